#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

// Swings its object's local rotation about `Axis` around the rotation it had when it first ran:
// angle = Amplitude × sin(2π × Frequency × t), t being the game time it has been enabled.
// Disabling stops it where it stands; enabling again goes on from there.
class SwingOscillator : public Component {
 public:
  Vec3 Axis{0.0f, 0.0f, 1.0f};
  float Amplitude = 30.0f;  // degrees
  float Frequency = 0.5f;   // swings per second

  float Elapsed() const { return elapsed_; }

  void OnFirstFrame() override;
  void OnUpdate() override;

 private:
  Quat rest_{1.0f, 0.0f, 0.0f, 0.0f};
  float elapsed_ = 0.0f;
};

}  // namespace engine
