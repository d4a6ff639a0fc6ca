#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The name of the saw level's root object, by which tests find its row in the level table.
inline constexpr const char* kSawLevelName = "SawLevel";

// Authors the saw level into the scene being built: one road section and a goal as
// section-pool rows. The player's swerve runner carries a saw in front of it; the road has a
// plain block, a lane of bonus blocks that grow the saw, a shield across the road that costs a
// size step (and breaks a saw that has not grown), a bomb block that shrinks the saw and
// explodes, a blade launcher beside the road whose blades cut the posts they pass, and the
// bonus stretch where every cut shrinks the saw until it is gone and the level is won. Call it
// after the pools and the level flow's objects are created.
LevelData AddSawLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
