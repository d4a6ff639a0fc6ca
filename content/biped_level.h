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

// A self-balancing biped standing with its feet at `local` under `parent`: eleven parts in the
// order `Example` reads them, each limb a box body jointed to the part above it and the lower
// body held upright by a joint to the world. Its parts are children of an object "Biped";
// the upper body is tagged "Player". Its constant forces push it forward, switched off.
Example* AuthorBiped(engine::SceneObject& parent, const engine::Vec3& local);

}  // namespace content
