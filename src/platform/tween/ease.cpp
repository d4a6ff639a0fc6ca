/*
 * Maps linear progress to eased progress with one closed formula per curve, after pinning both
 * ends.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

}  // namespace

float EvaluateEase(TweenEase ease, float t) {
  if (t <= 0.0f) return 0.0f;
  // The exact end matters: at 1 the elastic formula would give about 1.0005, and a tween would
  // stop beside its end value.
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case TweenEase::Linear:
      return t;
    case TweenEase::InSine:
      return 1.0f - std::cos(t * kPi / 2.0f);
    case TweenEase::OutSine:
      return std::sin(t * kPi / 2.0f);
    case TweenEase::InOutSine:
      return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case TweenEase::InQuad:
      return t * t;
    case TweenEase::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case TweenEase::InOutQuad:
      // The halves join at 0.5, where both 2 * 0.25 and 1 - 1 / 2 give 0.5.
      return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case TweenEase::InCubic:
      return t * t * t;
    case TweenEase::OutCubic:
      return 1.0f - std::pow(1.0f - t, 3.0f);
    case TweenEase::InOutCubic:
      return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case TweenEase::OutElastic:
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * kPi / 3.0f)) +
             1.0f;
  }
  // Reached only by a value outside the enum, which then runs linear.
  return t;
}

}  // namespace engine
