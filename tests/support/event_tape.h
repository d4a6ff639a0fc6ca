#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "flow/game_events.h"

// Records every game event raised while it lives, as "name:value" and by name alone (events
// raised by name only keep the previous value, so count those by name).
class GameEventTape : public engine::IEventListener<MMGameEvent> {
 public:
  GameEventTape() { engine::EventBus<MMGameEvent>::Subscribe(this); }
  ~GameEventTape() override { engine::EventBus<MMGameEvent>::Unsubscribe(this); }
  GameEventTape(const GameEventTape&) = delete;
  GameEventTape& operator=(const GameEventTape&) = delete;

  void OnMMEvent(MMGameEvent e) override {
    events.push_back(e.EventName.str() + ":" + e.EventValue.str());
    names.push_back(e.EventName.str());
  }
  int Count(const std::string& nameAndValue) const {
    return static_cast<int>(std::count(events.begin(), events.end(), nameAndValue));
  }
  int CountName(const std::string& name) const {
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }

  std::vector<std::string> events;
  std::vector<std::string> names;
};
