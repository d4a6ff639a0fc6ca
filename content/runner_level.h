#pragma once

#include <vector>

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// Authors the two swerve levels and the raft into the scene being built; returns the two
// level-table rows, swerve first:
// - "SwerveLevel": the body-driven swerve runner on a road with edges, a hole and a rail
//   slide over a gap; the goal's finish line wins it, a fall off an edge loses it;
// - "RunnerLevel": the item-stack runner collects fish, passes one of two value gates,
//   swerves round the spikes and sells its stack in the end zone; an empty stack loses it.
// The runners, their cameras and their triggers live in the sections, so every attempt
// starts with fresh copies. The raft beside the road grows by one part with every level won.
// Call it after the pools and the level flow's objects are created.
std::vector<LevelData> AddRunnerLevels(engine::World& world, engine::Scene& scene);

}  // namespace content
