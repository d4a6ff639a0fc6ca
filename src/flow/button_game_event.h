#pragma once

#include <string>

#include "platform/component.h"

namespace Korvani::Tools {

// Placed on interface buttons; the button's click list calls ButtonAction or ButtonActionStr.
class ButtonMMGameEvent : public engine::ScriptComponent {
 public:
  int EventValue = 1;
  std::string EventValStr = "Player";

  void ButtonAction(std::string name);
  void ButtonActionStr(std::string name);
};

}  // namespace Korvani::Tools
