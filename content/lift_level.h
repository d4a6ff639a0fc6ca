#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// Authors the weight-lift level into the scene being built: one section where the lifter has
// the bar in his hands from the start (its grips lead his hand targets) and two buttons choose
// the load and start the lift: "LightLiftButton" (two weights: he lifts the bar up and down,
// which wins) and "HeavyLiftButton" (three weights: he staggers 30 back and collapses, which
// loses). The lifter's ragdoll is a civilian's, so his fall ends the attempt before the
// section's completion comes. Returns the row for the level table; the level is named
// "LiftLevel" (its root object).
LevelData AddLiftLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
