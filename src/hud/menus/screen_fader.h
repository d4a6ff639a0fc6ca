#pragma once

#include "flow/kit_level_manager.h"
#include "platform/component.h"
#include "platform/routine.h"

namespace engine {
class CanvasGroup;
}

// Covers and reveals the screen for the screen fades of its id: its canvas group's alpha goes
// to 1 (cover) or 0 (reveal) over the fade's duration, in real time when the fade asks for it.
// A new fade starts from the alpha the last one left. While covered it takes the presses.
class ScreenFader : public engine::ScriptComponent, public engine::IEventListener<ScreenFadeEvent> {
 public:
  ScreenFader();

  int FaderID = 0;
  engine::Ref<engine::CanvasGroup> Group;

  void OnCreate() override;
  void OnMMEvent(ScreenFadeEvent e) override;

 private:
  engine::TimedRoutine Fade(float to, float duration, bool unscaled);

  engine::RoutineHandle fade_{};
};
