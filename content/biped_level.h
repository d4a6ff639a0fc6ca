#pragma once

#include "flow/level_section_spawner.h"
#include "platform/math.h"

class Example;

namespace engine {
class World;
class Scene;
class SceneObject;
}  // namespace engine

namespace content {

// The name of the biped level's root object, by which tests find its row in the level table.
inline constexpr const char* kBipedLevelName = "BipedLevel";

// Authors the biped level into the scene being built: a section where the self-balancing biped
// stands between a finish line and a floor sensor, and a cosmetic section ahead of it (balls
// bouncing in a pen, one with googly eyes, billboards, a spinner, a slowly falling crate under
// its canopy, a dissolving block, a pillar with smoothed normals, a ground marker and a sky
// that turns to dusk once the section is placed), then the goal, as section-pool rows. The
// level is drawn flat (the main camera's unlit replacement shader) while it is played; its
// camera keeps its line behind the start and follows the biped only across and up. "PushButton"
// switches the biped's pushes on: it walks through the finish, which wins; the Up key pushes it
// back hard: it goes limp and falls onto the floor sensor, which loses. Call it after the pools and
// the level flow's objects are created.
LevelData AddBipedLevel(engine::World& world, engine::Scene& scene);

// A self-balancing biped standing with its feet at `local` under `parent`: eleven parts in the
// order `Example` reads them, each limb a box body jointed to the part above it and the lower
// body held upright by a joint to the world. Its parts are children of an object "Biped";
// the upper body is tagged "Player". Its constant forces push it forward, switched off.
Example* AuthorBiped(engine::SceneObject& parent, const engine::Vec3& local);

}  // namespace content
