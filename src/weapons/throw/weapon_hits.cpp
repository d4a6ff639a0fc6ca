#include "weapons/throw/weapon_hits.h"

#include "characters/ragdoll/ragdoll.h"

namespace weapon_hits {

bool HitRagdollRoot(engine::SceneObject& root, engine::SceneObject& limb,
                    engine::SceneObject* shooter) {
  RagdollScript* ragdoll = root.GetComponent<RagdollScript>();
  if (ragdoll == nullptr) return false;
  if (shooter != nullptr) ragdoll->shooter = shooter;
  ragdoll->ShootMe(&limb, 1);
  return true;
}

bool HitRagdollAbove(engine::SceneObject& limb, engine::SceneObject& shooter) {
  for (RagdollScript* ragdoll : limb.Root()->GetComponentsInChildren<RagdollScript>()) {
    const engine::SceneObject& owner = ragdoll->Owner();
    if (&owner != &limb && !limb.IsChildOf(&owner)) continue;
    ragdoll->shooter = &shooter;
    ragdoll->ShootMe(&limb, 1);
    return true;
  }
  return false;
}

}  // namespace weapon_hits
