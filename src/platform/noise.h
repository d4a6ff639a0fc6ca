#pragma once

namespace engine {

// Smooth 2D gradient noise in [0, 1]: 0.5 on every whole-number grid point, the same value for
// the same point on every run.
float PerlinNoise(float x, float y);

}  // namespace engine
