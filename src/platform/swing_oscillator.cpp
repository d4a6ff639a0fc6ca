/*
 * Computes each frame's rotation afresh from the rest rotation and the total elapsed time, so
 * rounding in one frame's rotation never carries into the next.
 */
#include "platform/swing_oscillator.h"

#include <cmath>

#include "platform/scene_object.h"
#include "platform/world.h"

namespace engine {

void SwingOscillator::OnFirstFrame() {
  rest_ = Owner().LocalRotation();
}

void SwingOscillator::OnUpdate() {
  elapsed_ += World::Get().DeltaTime();
  constexpr float kTwoPi = 6.28318530718f;
  // With the defaults, 0.5 seconds gives sin(π/2), so 30 degrees.
  const float angle = Amplitude * std::sin(kTwoPi * Frequency * elapsed_);
  Owner().SetLocalRotation(rest_ * glm::angleAxis(glm::radians(angle), glm::normalize(Axis)));
}

}  // namespace engine
