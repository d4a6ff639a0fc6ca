#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// Authors the kit level into the scene being built: its level manager (a scene root switched
// with the level) spawns the kit player, moved by the stick ("Player1_Horizontal" and
// "Player1_Vertical"), at the level's start and points the kit camera at it. Spikes across the
// road, open on the right, kill the player, who respawns at the start after the manager's
// fades; the flag at the road's end wins; falling off the road loses. "ExitButton" leaves for
// the "Game" scene through the loading screen. Returns the row for the level table; the level
// is named "KitLevel" (its root object).
LevelData AddKitLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
