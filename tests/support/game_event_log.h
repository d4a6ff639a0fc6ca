#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"

// Every game event it hears while live, as "name:value", in delivery order.
class GameEventLog : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  GameEventLog() { ListenTo<MMGameEvent>(this); }
  void OnMMEvent(MMGameEvent e) override {
    events.push_back(e.EventName.str() + ":" + e.EventValue.str());
  }
  // How many events carried `name` (any value).
  int CountName(const std::string& name) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& s) {
      return s.compare(0, name.size() + 1, name + ":") == 0;
    }));
  }
  int Count(const std::string& nameAndValue) const {
    return static_cast<int>(std::count(events.begin(), events.end(), nameAndValue));
  }

  std::vector<std::string> events;
};
