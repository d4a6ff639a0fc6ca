#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The name of the plate road's root object, by which tests find its row in the level table.
inline constexpr const char* kPlatesLevelName = "PlatesLevel";

// Authors the timed plate road: a carrier walks the road on its own, steered sideways by the
// player, picking up plates that it carries in two rows; bars sweep across the road and beams
// jut in from its sides, knocking the plates they touch off. Losing the last plate, or reaching
// the end line carrying none, loses the level; otherwise the section timer, counting the run
// down on its bar, wins it when it runs out and the chest at the road's end opens. The carrier
// lives under the level's environment and is put back at its start for every attempt. Call it
// after the pools and the level flow's objects are created.
LevelData AddPlatesLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
