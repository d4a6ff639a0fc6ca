#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The name of the raid level's root object, by which tests find its row in the level table.
inline constexpr const char* kRaidLevelName = "RaidLevel";

// Authors the island raid level into the scene being built: one section and a goal as
// section-pool rows. The player steers the boat across the water with the finger: each
// castaway it runs into joins the crew, each spike it hits throws the newest member overboard.
// At the island the crew and the main member land as raiders; the island's guards run at them
// and trade blows, and once the last guard is down the raiders wreck the houses. The first
// raider near the houses also sends the two scouts waiting in the harbour behind the start
// running in to wreck them too. Every guard
// and every house brought down is a fallen enemy of the level: all of them down wins it; the
// last raider down loses it. Call it after the pools and the level flow's objects are created.
LevelData AddRaidLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
