#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// Authors the tube-race level into the scene being built: one section of four lanes with
// walls that knock tubes off, a pad that starts the elimination countdown and the finish; the
// player's racer (root "Player", bar "Player1") and three computer racers ("Bot1" to "Bot3");
// the ranking, the eliminator and the name label under the level's environment. The tubes go
// into the general pool. Call it after the pools and the level flow's objects are created.
// The level's root is named "TubeRaceLevel".
LevelData AddTubeRaceLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
