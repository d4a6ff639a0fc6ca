/*
 * Shared steps for bomb carriers and drop-area controllers, written as free functions that keep no
 * state of their own. A bomb passes through them in order: TakePooled fetches it, Mount hangs it
 * under a holder and switches it on, and Release lets physics and its mover take over. DestroyHeld
 * ends the attempt for bombs still on a carrier's list. Objects arrive mostly as Refs that are
 * resolved at the moment of use, so one that has gone is skipped.
 */
#include "weapons/bombs/bomb_drop.h"

#include <string>

#include "flow/object_pooler.h"
#include "hud/gui_manager.h"
#include "platform/projectile_limit.h"
#include "platform/render/render_settings.h"
#include "platform/world.h"
#include "weapons/bombs/carried_bomb.h"

namespace bomb_drop {

using engine::SceneObject;

void SetShown(const engine::Ref<SceneObject>& o, bool shown) {
  if (SceneObject* s = o.Get()) s->SetActive(shown);
}

void ReportCount(int count) {
  if (auto* hud = Korvani::Tools::GUIManager::TryInstance()) hud->UpdateSawCount(count);
}

void SetFog(float start, float end) {
  if (!engine::RenderSettings::Fog()) return;
  engine::RenderSettings::SetFogStartDistance(start);
  engine::RenderSettings::SetFogEndDistance(end);
}

// No pool, an empty prefab and an exhausted pool all end in the same warning and a null result,
// which callers must test. The bomb is not switched on here.
SceneObject* TakePooled(const SceneObject& carrier, const engine::TemplatePtr& prefab,
                        std::string_view what) {
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  SceneObject* bomb =
      pool != nullptr && prefab ? pool->GetPooledObjectByName(prefab->name) : nullptr;
  if (bomb == nullptr) {
    engine::Log::Warning(carrier.Name() + ": the general pool has no free " + std::string(what));
  }
  return bomb;
}

SceneObject* Mount(SceneObject& bomb, SceneObject* holder, const engine::Vec3& localPosition,
                   const engine::Quat& localRotation) {
  bomb.SetParent(holder, false);
  bomb.SetLocalPosition(localPosition);
  bomb.SetLocalRotation(localRotation);
  // Switched on last, so activation code such as ExplodeMe::OnActivate finds the bomb already in
  // its mounted pose.
  bomb.SetActive(true);
  return bomb.ChildCount() > 0 ? bomb.Child(0) : nullptr;
}

void Release(SceneObject& bomb, const engine::Vec3& push, const engine::Vec3& at) {
  if (auto* body = bomb.GetComponent<engine::PhysicsBody>()) {
    // Must come before the push, because a kinematic body does not react to forces.
    body->SetKinematic(false);
    body->AddForceAtPosition(push, at, engine::ForceMode::Impulse);
  }
  if (auto* limit = bomb.GetComponent<engine::ProjectileLimit>()) limit->Launch();
  if (auto* mover = bomb.GetComponent<MoveRocket>()) mover->SetEnabled(true);
}

void DestroyHeld(std::vector<engine::Ref<SceneObject>>& held) {
  for (const auto& ref : held) {
    if (SceneObject* bomb = ref.Get()) {
      bomb->SetParent(nullptr, true);
      bomb->SetActive(false);
      engine::Destroy(bomb);
    }
  }
  held.clear();
}

void ResetCross(const engine::Ref<SceneObject>& cross, float scale, bool hide) {
  SceneObject* c = cross.Get();
  if (c == nullptr) return;
  c->SetLocalScale(engine::Vec3(scale));
  if (hide) c->SetActive(false);
}

// The Ref is held by value in the coroutine and resolved again after the wait, as the object may
// be destroyed meanwhile.
engine::TimedRoutine ActivateLater(engine::Ref<SceneObject> object, float delay) {
  co_await engine::WaitSeconds{delay};
  if (SceneObject* o = object.Get()) o->SetActive(true);
}

engine::TimedRoutine ShowFor(engine::Ref<SceneObject> object, float seconds) {
  SetShown(object, true);
  co_await engine::WaitSeconds{seconds};
  SetShown(object, false);
}

}  // namespace bomb_drop
