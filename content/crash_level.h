#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The name of the crash course's root object, by which tests find its row in the level table.
inline constexpr const char* kCrashLevelName = "CrashLevel";

// Authors the crash course into the scene being built: one road section and a goal as
// section-pool rows. The player's runner swerves down a road of things that react to its
// touch: a crate wall that breaks into its pieces, gems that vanish when touched, a lamp post
// blown off as it passes, a crate falling from the sky that leaves a star where it lands, and a
// finish banner seen only from afar. Barriers across the middle of the road wreck the runner
// and lose the attempt; crossing the finish line wins it. Call it after the pools and the level
// flow's objects are created.
LevelData AddCrashLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
