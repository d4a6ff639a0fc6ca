/*
 * Solves a drag-free throw in the vertical plane: one function finds the launch speed that reaches
 * a point, the others sample the path flown at a given speed.
 */
#include "weapons/throw/ballistics.h"

#include <algorithm>
#include <cmath>

namespace ballistics {

std::optional<float> LaunchSpeed(float distance, float height, float gravity, float angleRadians) {
  const float c = std::cos(angleRadians);
  const float s = std::sin(angleRadians);
  // Written as negated comparisons so that NaN input fails them too and comes back empty.
  if (!(distance > 0.0f) || !(gravity > 0.0f) || !(c > 0.0f)) return std::nullopt;
  const float reach = distance * s + height * c;
  if (!(reach > 0.0f)) return std::nullopt;
  // For distance 10, height 0, gravity 10 and 45 degrees, reach is 7.07, the divisor is the root
  // of 10 and the speed is 10.
  const float speed = distance * std::sqrt(gravity) / std::sqrt(c * 2.0f * reach);
  if (!std::isfinite(speed)) return std::nullopt;
  return speed;
}

std::vector<engine::Vec3> ArcPoints(float speed, float distance, float gravity, float angleRadians,
                                    int iterations) {
  std::vector<engine::Vec3> points;
  ArcPoints(speed, distance, gravity, angleRadians, iterations, points);
  return points;
}

void ArcPoints(float speed, float distance, float gravity, float angleRadians, int iterations,
               std::vector<engine::Vec3>& points) {
  const int n = std::max(iterations, 1);
  const float horizontal = speed * std::cos(angleRadians);
  const float vertical = speed * std::sin(angleRadians);
  points.clear();
  points.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const float x = static_cast<float>(i) * distance / static_cast<float>(n);
    // Without forward speed there is no time per x, so t stays 0 and the heights are all 0.
    const float t = horizontal > 0.0f ? x / horizontal : 0.0f;
    points.emplace_back(0.0f, vertical * t - gravity * t * t * 0.5f, x);
  }
}

}  // namespace ballistics
