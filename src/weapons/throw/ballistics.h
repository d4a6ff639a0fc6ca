#pragma once

#include <optional>
#include <vector>

#include "platform/math.h"

namespace ballistics {

// Launch speed L of a throw at elevation `angleRadians` that lands `distance` away on the
// ground plane and `height` below the start (negative: above), under `gravity`:
// L² = g·d² / (2·cos a·(d·sin a + h·cos a)). Empty when no finite speed reaches the point
// (d = 0, g ≤ 0, cos a ≤ 0, or d·sin a + h·cos a ≤ 0).
std::optional<float> LaunchSpeed(float distance, float height, float gravity, float angleRadians);

// The n + 1 points (0, y_i, x_i) of the flight over `distance` in n equal steps of x.
std::vector<engine::Vec3> ArcPoints(float speed, float distance, float gravity, float angleRadians,
                                    int iterations);
// The same into `points` (replaced), which keeps its storage.
void ArcPoints(float speed, float distance, float gravity, float angleRadians, int iterations,
               std::vector<engine::Vec3>& points);

inline constexpr float kDegToRad = 0.017453292f;

}  // namespace ballistics
