#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The name of the archery level's root object, by which tests find its row in the level table.
inline constexpr const char* kArcheryLevelName = "ArcheryLevel";

// Authors the archery level into the scene being built: a range section with three enemies and
// a bystander standing ahead of the archer, a goal, and the arrows as section-pool rows. The
// archer stands in the level's environment with its reticle: a press draws the bow and puts the
// reticle where the finger points (at chest height), the release shoots an arrow at it along
// the arc, and a new arrow is on the bow just under a second later. Arrows stick where they hit
// and knock down whom they hit: the three enemies down win the level, the bystander down loses
// the attempt. Call it after the pools and the level flow's objects are created.
LevelData AddArcheryLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
