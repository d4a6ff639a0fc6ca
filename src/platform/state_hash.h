#pragma once

#include <cstdint>
#include <string>

namespace engine {

class World;

// A fingerprint of a world's play state: every live object's name, world position and rotation,
// and every body's velocity and angular velocity, folded in scene, root and child order (values
// by their exact bits). Live means switched on and holding components or live children:
// switched-off objects and their subtrees, and empty groups above nothing live, are left out,
// so an object switched on or off changes the hash and content that stays off does not. Two
// runs that play alike give the same hash; any drift in play changes it.
std::uint64_t StateHash(const World& world);

// The hash as 16 hex digits.
std::string StateHashText(std::uint64_t hash);

}  // namespace engine
