#pragma once

#include <cstdint>
#include <string>

namespace engine {

class World;

// A fingerprint of a world's play state: every object's name, active flag, world position and
// rotation, and every body's velocity and angular velocity, folded in scene, root and child
// order (values by their exact bits). Two runs that play alike give the same hash; any drift
// in play changes it.
std::uint64_t StateHash(const World& world);

// The hash as 16 hex digits.
std::string StateHashText(std::uint64_t hash);

}  // namespace engine
