#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The name of the bots level's root object, by which tests find its row in the level table.
inline constexpr const char* kBotsLevelName = "BotsLevel";

// Authors the bots level into the scene being built: one road section, baked for the bots'
// navigation when it is placed, and a goal. The player's swerve runner leads a crowd: bots
// patrolling across the road join it when it touches them and run behind it in its
// formation; a rival leader patrols with a crowd of its own, a checkpoint eliminates the
// rival, a guard at the roadside turns to face the runner, and a block across the middle of the
// road loses the attempt. Crossing the finish line wins it. Call it after the pools and the
// level flow's objects are created.
LevelData AddBotsLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
