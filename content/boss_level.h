#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// Authors the boss level into the scene being built, for the thrower of the throw level: a
// throw section of two ragdoll enemies, then the giant's arena (the giant with his health bar
// over his head, hit numbers and the finishing pose) and an empty goal; the missed-throw icons
// (three throws that land on the arena's ground lose the attempt) and their reset at every
// start.
// Returns the row for the level table; the level is named "BossLevel" (its root object).
LevelData AddBossLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
