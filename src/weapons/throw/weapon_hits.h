#pragma once

namespace engine {
class SceneObject;
}

// Hits on characters go through their ragdoll's hit entry with power 1.
namespace weapon_hits {

// The ragdoll on `root`, hit at `limb`, pushed along `shooter` when given. False without one.
bool HitRagdollRoot(engine::SceneObject& root, engine::SceneObject& limb,
                    engine::SceneObject* shooter);

// The first ragdoll under the root of `limb`'s hierarchy (in hierarchy order) that sits on
// `limb` or one of its ancestors, hit at `limb` and pushed along `shooter`. False without one.
bool HitRagdollAbove(engine::SceneObject& limb, engine::SceneObject& shooter);

}  // namespace weapon_hits
