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
  // Found first, hit after: the hit changes the tree the search walks.
  RagdollScript* hit = nullptr;
  limb.Root()->ForEachComponentInChildren<RagdollScript>([&](RagdollScript& ragdoll) {
    const engine::SceneObject& owner = ragdoll.Owner();
    if (hit == nullptr && (&owner == &limb || limb.IsChildOf(&owner))) hit = &ragdoll;
  });
  if (hit == nullptr) return false;
  hit->shooter = &shooter;
  hit->ShootMe(&limb, 1);
  return true;
}

}  // namespace weapon_hits
