#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The name of the puff-ball road's root object, by which tests find its row in the level table.
inline constexpr const char* kPuffBallLevelName = "PuffBallLevel";

// Authors the puff-ball road: a runner follows the road's path and stacks the puff balls it
// runs through on its back (a crate on the way knocks one off); at the stop line it unloads the
// stack and takes the first ball on its blower. Holding the finger inflates the ball, letting go
// shoots it at the chained door ahead; the door's rope loses the size of each ball that reaches
// it, and when it is cut the runner goes on to the finish line past the chest, which opens on
// the win. Running out of balls with the rope still holding loses the level. The runner lives
// under the level's environment and is put back at its start for every attempt. Call it after
// the pools and the level flow's objects are created.
LevelData AddPuffBallLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
