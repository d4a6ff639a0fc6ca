#pragma once

#include <cstdint>
#include <string>

namespace engine {

class World;

// A fingerprint of a world's play state: every switched-on object's name, world position and
// rotation, and every body's velocity and angular velocity, folded in scene, root and child
// order (values by their exact bits). Switched-off objects and their subtrees are left out: an
// object switched on or off changes the hash, one that stays off does not. Two runs that play
// alike give the same hash; any drift in play changes it.
std::uint64_t StateHash(const World& world);

// The hash as 16 hex digits.
std::string StateHashText(std::uint64_t hash);

}  // namespace engine
