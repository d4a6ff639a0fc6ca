#include "flow/button_game_event.h"

#include "flow/game_events.h"
#include "platform/log.h"
#include "platform/scene_object.h"

namespace Korvani::Tools {

void ButtonMMGameEvent::ButtonAction(std::string name) {
  const std::string value = std::to_string(EventValue);
  // A button without a parent logs an empty parent name instead of failing.
  const engine::SceneObject* parent = Owner().Parent();
  const std::string where = Owner().Name() + " " + (parent != nullptr ? parent->Name() : "");
  engine::Log::Info("ButtonAction " + name + " " + value + " " + where);
  MMGameEvent::Trigger(name, value);
}

void ButtonMMGameEvent::ButtonActionStr(std::string name) {
  engine::Log::Info("ButtonActionStr " + name + " " + EventValStr);
  MMGameEvent::Trigger(name, EventValStr);
}

}  // namespace Korvani::Tools
