#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The name of the crowd level's root object, by which tests find its row in the level table.
inline constexpr const char* kCrowdLevelName = "CrowdLevel";

// Authors the crowd level into the scene being built: three throw sections of ragdoll enemies
// (the third with a computer thrower) and a goal, played by the level's thrower with a crowd of
// thrower units behind it. The units stand in a box formation and throw where the player's
// cursor is; reaching each section adds two units, and every new attempt starts again from
// one. Call it after the throw level (its weapons and weapon manager) is authored.
LevelData AddCrowdLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
