#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The name of the bomb level's root object, by which tests find its row in the level table.
inline constexpr const char* kBombLevelName = "BombLevel";

struct BombLevel {
  // The row to put into the level table.
  LevelData row;
};

// Authors the bomb level into the scene being built: one long section and a goal as
// section-pool rows. The section carries the flying carrier (it picks up the bombs on its road,
// carries one growing bomb and drops it with a tap inside the drop area), the drop area with
// its reticle, ragdoll enemies and breakable crates around the target, a row of barrels whose
// chain reaches one more enemy, and a timed crate spawner over a scoring zone; the carried
// bombs and the crates are rows of the general pool. Leaving the drop area with the bomb loses
// the attempt; the blast bringing every enemy down wins it. Call it after the pools and the
// level flow's objects are created; put `row` into the level table where the level should be
// played.
BombLevel AddBombLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
