#pragma once

#include "platform/component.h"

namespace engine {

enum class TimeScaleCommand { Reset, Set, For };

// A request to the time-scale manager, published on the bus.
struct TimeScaleRequest {
  TimeScaleCommand Command = TimeScaleCommand::Reset;
  float TimeScale = 1.0f;
  float Duration = 0.0f;  // seconds of real time, for `For`

  static void Trigger(TimeScaleCommand command, float scale = 1.0f, float duration = 0.0f);
};

// Applies time-scale requests to the world: Reset goes back to 1, Set and For take the
// requested scale (For only for its duration of real time).
class TimeScaleManager : public ScriptComponent, public IEventListener<TimeScaleRequest> {
 public:
  TimeScaleManager();
  void OnMMEvent(TimeScaleRequest request) override;

 private:
  TimedRoutine ResetAfter(float seconds);
  RoutineHandle pending_;
};

}  // namespace engine
