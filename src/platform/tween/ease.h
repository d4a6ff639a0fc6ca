#pragma once

namespace engine {

// Easing curves: each maps progress in [0, 1] to eased progress with f(0) = 0 and f(1) = 1
// (the elastic curve overshoots in between).
enum class TweenEase {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  OutElastic,
};

float EvaluateEase(TweenEase ease, float t);

}  // namespace engine
