#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

enum class SwipeDirection { None, Left, Right, Up, Down };

// Raised on the bus when a pointer stroke ends far and fast enough.
struct SwipeGesture {
  SwipeDirection Direction = SwipeDirection::None;
  Vec2 StartPosition{0.0f};
  Vec2 EndPosition{0.0f};
  float Duration = 0.0f;  // seconds, unscaled
  float Angle = 0.0f;     // of the stroke, degrees anticlockwise from screen right, (-180, 180]
  float Length = 0.0f;    // of the stroke, pixels
};

// Watches the primary pointer; a release at least `MinDistance` pixels from the press, within
// `MaxDuration` seconds, raises one SwipeGesture along the stroke's dominant axis.
class SwipeDetector : public ScriptComponent {
 public:
  float MinDistance = 50.0f;
  float MaxDuration = 1.0f;

  void OnUpdate() override;

 private:
  bool tracking_ = false;
  Vec2 start_{0.0f};
  double startTime_ = 0.0;
};

}  // namespace engine
