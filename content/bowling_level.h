#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The name of the bowling level's root object, by which tests find its row in the level table.
inline constexpr const char* kBowlingLevelName = "BowlingLevel";

// Authors the bowling level: a lane section with ten pins standing in a scoring zone, and the
// bowler under the level's environment (a launcher swinging the ball from side to side; a
// release lets the ball go, "CHECKPINS" counts the pins knocked out, and ten win the level). A
// miss only brings the ball back for another throw. The ball and its launcher are put back in
// their start poses for every attempt. Call it after the pools and the level flow's objects are
// created.
LevelData AddBowlingLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
