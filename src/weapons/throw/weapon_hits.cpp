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
  // In hierarchy order the first is the one nearest the root, among the objects a walk from the
  // root reaches (an inactive one hides everything under it): found by walking up from the limb
  // rather than through the whole hierarchy. Found first, hit after: the hit changes the tree.
  RagdollScript* hit = nullptr;
  for (engine::SceneObject* o = &limb; o != nullptr; o = o->Parent()) {
    if (!o->ActiveInHierarchy()) {
      hit = nullptr;
    } else if (RagdollScript* ragdoll = o->GetComponent<RagdollScript>()) {
      hit = ragdoll;
    }
  }
  if (hit == nullptr) return false;
  hit->shooter = &shooter;
  hit->ShootMe(&limb, 1);
  return true;
}

}  // namespace weapon_hits
