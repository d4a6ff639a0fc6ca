#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

inline constexpr const char* kAimLevelName = "AimLevel";

// Authors the aim and drag-throw level into the scene being built: the pick-and-throw hand in
// the level's environment, and one section with a pistol lying ahead of it (its laser marks
// what it aims at), a toy van parked to its left (thrown, it lands and goes off in a blast
// half a second later), a flag held up by a joint on the right (a blast tearing it loose wins),
// a crate hovering on the left (bringing it down wins) and a vase on the right (bringing it
// down loses). A throw landing hard on the ground earns a word of praise. The pistol fires the
// turret's shells while the hand holds it, along the hand, which turns to the finger. Returns the
// row for the level table; the level is named "AimLevel" (its root object).
LevelData AddAimLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
