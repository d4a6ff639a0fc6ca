#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

// The game's random draws: one process-wide generator (xoshiro128**, seeded through
// splitmix64), so a seed gives the same sequence on every platform and library version.
// Until Seed is called it follows a fixed default seed.
class Random {
 public:
  static void Seed(std::uint64_t seed);

  // [min, maxExclusive); min when the range is empty or inverted.
  static int Range(int min, int maxExclusive);
  // Both bounds included; the bounds may come in either order.
  static float Range(float min, float max);
  // [0, 1], both included.
  static float Value();

  static glm::vec3 InsideUnitSphere();
  static glm::vec3 OnUnitSphere();
  static glm::vec2 InsideUnitCircle();
};

}  // namespace engine
