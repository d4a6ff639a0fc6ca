#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The name of the pickup level's root object, by which tests find its row in the level table.
inline constexpr const char* kPickupLevelName = "PickupLevel";

// Authors the pickup level into the scene being built: one road section and a goal as
// section-pool rows. The player's runner walks into the axes lying on the road and throws the
// one in its hands with a swipe; three chasers sleep ahead and run at it once it comes near:
// one only a thrown axe stops, one runs over a spike strip, one runs into a gap in the road
// and loses the ground. A chaser that reaches the runner loses the attempt; all three down
// wins it. Call it after the pools and the level flow's objects are created.
LevelData AddPickupLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
