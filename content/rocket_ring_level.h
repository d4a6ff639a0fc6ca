#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The name of the ring-multiplier level's root object, by which tests find its row in the
// level table.
inline constexpr const char* kRocketRingLevelName = "RocketRingLevel";

// Authors the ring-multiplier road into the scene being built: the carrier flies through an
// add, a multiply and a subtract gate that change its rings of rockets, folds them flat at the
// castle and drops them all with a tap inside the drop area over the enemies; a drag moves the
// falling rockets sideways. Leaving the drop area with the rockets loses the attempt; the
// blasts bringing every enemy down win it. Call it after the pools and the level flow's
// objects are created.
LevelData AddRocketRingLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
