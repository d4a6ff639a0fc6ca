/*
 * Remembers where and when the primary pointer went down and, on release, publishes a SwipeGesture
 * if the stroke was long and quick enough.
 */
#include "platform/input/swipe.h"

#include <cmath>

#include "platform/event_bus.h"
#include "platform/input/input.h"
#include "platform/world.h"

namespace engine {

void SwipeDetector::OnUpdate() {
  const double now = World::Get().UnscaledTime();
  if (Input::GetMouseButtonDown()) {
    tracking_ = true;
    start_ = Input::MousePosition();
    startTime_ = now;
  }
  // A release whose press was not seen here has no start point and is ignored.
  if (!tracking_ || !Input::GetMouseButtonUp()) return;
  tracking_ = false;
  const Vec2 end = Input::MousePosition();
  const Vec2 d = end - start_;
  const float duration = static_cast<float>(now - startTime_);
  if (glm::length(d) < MinDistance || duration > MaxDuration) return;
  SwipeGesture g;
  // A tie counts as horizontal: a stroke of (60, 60) gives Right.
  if (std::abs(d.x) >= std::abs(d.y)) {
    g.Direction = d.x > 0 ? SwipeDirection::Right : SwipeDirection::Left;
  } else {
    g.Direction = d.y > 0 ? SwipeDirection::Up : SwipeDirection::Down;
  }
  g.StartPosition = start_;
  g.EndPosition = end;
  g.Duration = duration;
  g.Angle = glm::degrees(std::atan2(d.y, d.x));
  g.Length = glm::length(d);
  EventBus<SwipeGesture>::Publish(g);
}

}  // namespace engine
