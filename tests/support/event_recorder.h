/*
 * Turns the game events delivered to it into strings, in delivery order, for a test to count
 * afterwards by full text or by name.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"

// Records every game event it receives as "name:value".
class EventRecorder : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  EventRecorder() { ListenTo<MMGameEvent>(this); }

  void OnMMEvent(MMGameEvent e) override {
    events.push_back(e.EventName.str() + ":" + e.EventValue.str());
  }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
  // Raises of `name` whatever their value.
  int CountName(const std::string& name) const {
    // The colon marks the end of the name, so counting "Ball" skips an event such as "BallLost:1".
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const std::string& e) {
      return e.starts_with(name + ":");
    }));
  }

  std::vector<std::string> events;
};
