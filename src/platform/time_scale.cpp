/*
 * Turns time-scale requests from the event bus into changes of the world's time scale, with at
 * most one timed reset waiting.
 */
#include "platform/time_scale.h"

#include "platform/world.h"

namespace engine {

void TimeScaleRequest::Trigger(TimeScaleCommand command, float scale, float duration) {
  EventBus<TimeScaleRequest>::Publish(TimeScaleRequest{command, scale, duration});
}

TimeScaleManager::TimeScaleManager() {
  ListenTo<TimeScaleRequest>(this);
}

void TimeScaleManager::OnMMEvent(TimeScaleRequest request) {
  // The old wait is stopped first, or the reset of an earlier For would cut a newer request short.
  StopRoutine(pending_);
  pending_ = {};
  switch (request.Command) {
    case TimeScaleCommand::Reset:
      Time::SetTimeScale(1.0f);
      break;
    case TimeScaleCommand::Set:
      Time::SetTimeScale(request.TimeScale);
      break;
    case TimeScaleCommand::For:
      Time::SetTimeScale(request.TimeScale);
      pending_ = StartRoutine(ResetAfter(request.Duration));
      break;
  }
}

TimedRoutine TimeScaleManager::ResetAfter(float seconds) {
  // Waits in real seconds, so a scale of 0 cannot hold up its own reset.
  co_await WaitRealSeconds{seconds};
  Time::SetTimeScale(1.0f);
}

}  // namespace engine
