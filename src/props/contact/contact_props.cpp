/*
 * Engine contact and trigger callbacks filter what was touched, usually by tag, and then hide,
 * detach, push or pool objects. Reactions meant to happen once are latched by a flag, and delayed
 * ones run as routines that read their references again after the wait. "SectionPrepare" clears
 * the latch of the breakable model and of the plane, while the other latches here stay set. The
 * distance check is driven by game events instead of contacts: one starts its polling loop and
 * another ends it.
 */
#include "props/contact/contact_props.h"

#include "characters/racers/tube_race.h"
#include "flow/object_pooler.h"
#include "platform/world.h"
#include "props/reactions/event_reactions.h"
#include "weapons/bombs/spawners.h"

namespace names = GameEventNames;
using engine::SceneObject;
using engine::Vec3;

namespace {

bool IsCharacterTag(const SceneObject& o) {
  return o.CompareTag("Player") || o.CompareTag("Enemy");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ShowPartsExploded

ShowPartsExploded::ShowPartsExploded() {
  ListenTo<MMGameEvent>(this);
}

void ShowPartsExploded::OnCreate() {
  // The parent is recorded before ShowParts can detach the object, because OnMMEvent needs it to
  // hang the object back in place.
  curParent = Owner().Parent();
}

void ShowPartsExploded::OnTriggerEnter(engine::Collider& other) {
  if (!exploded && TagListed(TagsToTrigger, other.Owner().Tag())) ShowParts();
}

void ShowPartsExploded::ShowParts() {
  // Tested here as well as in OnTriggerEnter because ShowParts is public and can be called
  // directly. The flag goes up before objects are switched, so a call arriving during the switch
  // returns at once.
  if (exploded) return;
  exploded = true;
  if (SceneObject* root = RootObj.Get()) root->SetActive(false);
  if (removeParent) Owner().SetParent(nullptr, true);
  for (const auto& part : Parts) {
    if (SceneObject* p = part.Get()) p->SetActive(true);
  }
}

// Undoes ShowParts step by step. It does not ask whether the model ever broke: on a whole model
// the same calls set the state it already has.
void ShowPartsExploded::OnMMEvent(MMGameEvent e) {
  if (!(e.EventName == names::SectionPrepare)) return;
  exploded = false;
  if (SceneObject* root = RootObj.Get()) root->SetActive(true);
  if (removeParent) Owner().SetParent(curParent.Get(), true);
  // The pieces stay where they fell: a piece that must go back carries its own reset.
  for (const auto& part : Parts) {
    if (SceneObject* p = part.Get()) p->SetActive(false);
  }
}

// ---------------------------------------------------------------------------------------------
// HideAndExpl

void HideAndExpl::OnFirstFrame() {
  if (DisableAllRgb) {
    // Inactive children are included, so a body that is switched on later also starts with its
    // collisions off.
    for (engine::PhysicsBody* body : Owner().GetComponentsInChildren<engine::PhysicsBody>(true)) {
      body->SetDetectCollisions(false);
      allRgb.emplace_back(body);
    }
  }
  InitializeFeedbacks();
}

void HideAndExpl::InitializeFeedbacks() {
  engine::PrepareIfSet(RemoveFeedback, &Owner());
}

void HideAndExpl::OnContactEnter(const engine::Contact& contact) {
  const SceneObject* other = contact.gameObject.Get();
  if (triggered || other == nullptr || !TagListed(Tags, other->Tag())) return;
  // Raised before the delay starts, so more hits during the wait cannot start a second routine.
  // Nothing in this class lowers it again.
  triggered = true;
  StartRoutine(DelayedHide());
}

// With the default delay of 1, a hit at 3 s hides the mesh at about 4 s. The object itself stays
// active; just the renderer and the body's collisions go off, and both references are looked up
// after the wait because their objects may be gone by then.
engine::TimedRoutine HideAndExpl::DelayedHide() {
  co_await engine::WaitSeconds{ExplDelay};
  if (engine::Renderer* mesh = MeshToRemove.Get()) mesh->SetEnabled(false);
  if (engine::PhysicsBody* body = RgbToRemove.Get()) body->SetDetectCollisions(false);
  engine::PlayIfSet(RemoveFeedback);
}

// ---------------------------------------------------------------------------------------------
// RemoveOnContact

void RemoveOnContact::OnTriggerEnter(engine::Collider& other) {
  SceneObject& o = other.Owner();
  const SceneObject* parent = o.Parent();
  // The parent's tag decides, so a collider directly under a "Player" or "Enemy" object counts,
  // while a character object without a parent is ignored.
  if (parent == nullptr || !IsCharacterTag(*parent)) return;
  if (removeMe == RemoveMe::myself) {
    Owner().SetActive(false);
    return;
  }
  // A nested object that is itself tagged as a character must not go to the pool, so just its
  // untagged parts are sent there.
  if (IsCharacterTag(o)) return;
  StartRoutine(ReturnLater(&o));
}

// The object is held as a Ref for the whole second of waiting and tested again afterwards, since
// it can be destroyed in between.
engine::TimedRoutine RemoveOnContact::ReturnLater(engine::Ref<SceneObject> object) {
  co_await engine::WaitSeconds{1.0f};
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  if (pool != nullptr && object) pool->ReturnToPool(object.Get());
}

// ---------------------------------------------------------------------------------------------
// RemoveParentOnColl

void RemoveParentOnColl::OnFirstFrame() {
  mainRootTrans = FindRacerRoot(Owner());
  InitializeFeedbacks();
}

void RemoveParentOnColl::InitializeFeedbacks() {
  engine::PrepareIfSet(RemoveFeedback, &Owner());
}

void RemoveParentOnColl::OnTriggerEnter(engine::Collider& other) {
  const SceneObject& o = other.Owner();
  SceneObject* tube = RootTrans.Get();
  // The missing parent doubles as the "already fallen" state: after the drop, further contacts end
  // here until something attaches the tube again.
  if (o.CompareTag("Coin") || o.CompareTag("Player") || tube == nullptr ||
      tube->Parent() == nullptr) {
    return;
  }
  engine::PlayIfSet(RemoveFeedback);
  // A pooled tube comes back to whichever racer takes it next: its carrier is the one it sits
  // on now, not the one it first rode.
  mainRootTrans = FindRacerRoot(Owner());
  // Detached after the carrier lookup, because from here on the tube no longer hangs from its
  // racer.
  tube->SetParent(nullptr, true);
  const SceneObject* root = mainRootTrans.Get();
  // The event goes out even when no racer was found, with an empty name.
  MMGameEvent::Trigger(names::LostTube, engine::Text(root != nullptr ? root->Name() : ""));
}

// ---------------------------------------------------------------------------------------------
// DamageCtrlScr

DamageCtrlScr::DamageCtrlScr() {
  ListenTo<MMGameEvent>(this);
}

void DamageCtrlScr::OnActivate() {
  engine::PrepareIfSet(DeathFeedback, nullptr);
}

void DamageCtrlScr::OnContactEnter(const engine::Contact& contact) {
  if (const SceneObject* other = contact.gameObject.Get()) Touched(*other);
}

void DamageCtrlScr::OnTriggerEnter(engine::Collider& other) {
  Touched(other.Owner());
}

// Collisions and triggers both end here, so a hit reported through both callbacks crashes the
// plane once.
void DamageCtrlScr::Touched(const SceneObject& other) {
  if (!hasCollided && TagListed(m_TagsCollide, other.Tag())) Crash();
}

// The wreck is optional: without a pool, a template or a pooled object the crash still hides the
// model and announces the end.
void DamageCtrlScr::Crash() {
  engine::PlayIfSet(DeathFeedback);
  hasCollided = true;
  SceneObject* normal = m_ModelNormal.Get();
  if (normal != nullptr) normal->SetActive(false);
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  SceneObject* wreck = pool != nullptr && m_CrashedModelPrefab
                           ? pool->GetPooledObjectByName(m_CrashedModelPrefab->name)
                           : nullptr;
  if (wreck != nullptr) {
    m_CrashedModel = wreck;
    wreck->SetParent(nullptr, true);
    // The hidden model still supplies the position. The wreck is placed before it is activated, so
    // it does not show up at its old place; its rotation is left as the pool delivered it.
    if (normal != nullptr) wreck->SetPosition(normal->Position());
    wreck->SetActive(true);
    if (auto* body = wreck->GetComponent<engine::PhysicsBody>()) {
      body->AddForce(wreck->Forward() * 100.0f, engine::ForceMode::Impulse);
      body->AddTorque(Vec3(0.0f, 0.0f, 45.0f), engine::ForceMode::Impulse);
    }
    engine::Destroy(wreck, 3.0f);
  }
  // Sent last, with the owner's tag as text so that listeners can tell who crashed.
  MMGameEvent::Trigger(names::GameOver, engine::Text(Owner().Tag()));
}

void DamageCtrlScr::OnMMEvent(MMGameEvent e) {
  if (!(e.EventName == names::SectionPrepare)) return;
  hasCollided = false;
  if (SceneObject* normal = m_ModelNormal.Get()) normal->SetActive(true);
}

// ---------------------------------------------------------------------------------------------
// ExplodePart

void ExplodePart::OnFirstFrame() {
  // A body that is already assigned wins; the object's own one just fills the gap.
  if (!localRgb) localRgb = GetComponent<engine::PhysicsBody>();
}

void ExplodePart::OnContactEnter(const engine::Contact& contact) {
  const SceneObject* other = contact.gameObject.Get();
  Touched(ExplTypeCol::OnCollision, other != nullptr ? other->Tag() : std::string());
}

void ExplodePart::OnTriggerEnter(engine::Collider& other) {
  Touched(ExplTypeCol::OnTrigger, other.Owner().Tag());
}

// With OnCollision or OnTrigger chosen, the matching kind of contact is enough and the tag is
// ignored. With Both, either kind works but the tag must be listed. For example, an unlisted
// "Ground" collision explodes an OnCollision part but not a Both part.
void ExplodePart::Touched(ExplTypeCol kind, const std::string& tag) {
  if (ExplOnEvent == kind || (ExplOnEvent == ExplTypeCol::Both && TagListed(TagsCollide, tag))) {
    Explode();
  }
}

void ExplodePart::Explode() {
  if (m_HasExploded) return;
  // Set before the body is looked up, so a part without a body also uses up its one explosion.
  m_HasExploded = true;
  engine::PhysicsBody* body = localRgb.Get();
  if (body == nullptr) return;
  body->Owner().SetParent(nullptr, true);
  // A kinematic body does not respond to forces, so this must come before the explosion force.
  body->SetKinematic(false);
  body->AddExplosionForce(ExplForce, Owner().Position(), ForceRadius, UpForce,
                          engine::ForceMode::Impulse);
  // Destroys the object that carries the body. When that is the owner, this component goes with
  // it.
  engine::Destroy(&body->Owner(), 3.0f);
}

// ---------------------------------------------------------------------------------------------
// SpawnBonus

void SpawnBonus::OnFirstFrame() {
  InitializeFeedbacks();
}

void SpawnBonus::InitializeFeedbacks() {
  engine::PrepareIfSet(CollisionFeedback, &Owner());
}

// There is no latch: each contact with the ground asks the pool for another bonus. The feedback
// plays first and does not depend on the pool having one.
void SpawnBonus::OnContactEnter(const engine::Contact& contact) {
  const SceneObject* ground = contact.gameObject.Get();
  if (ground == nullptr || !ground->CompareTag("Ground") || !BonusPrefab) return;
  const Vec3 here = Owner().Position();
  if (engine::FeedbackPlayer* f = CollisionFeedback.Get()) f->PlayAt(here);
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  SceneObject* bonus = pool != nullptr ? pool->GetPooledObjectByName(BonusPrefab->name) : nullptr;
  if (bonus == nullptr) return;
  // The height is fixed whatever the crate's own height: a crate at (3, 1.2, -4) leaves its bonus
  // at (3, 0.5, -4).
  bonus->SetPosition(Vec3(here.x, 0.5f, here.z));
  const auto* zone = ground->GetComponent<CountPoints>();
  // Ground without a CountPoints component counts as not being the enemy's side, so the bonus
  // keeps the unturned rotation.
  const bool enemySide = zone != nullptr && zone->curZone == ZoneType::ENEMY;
  bonus->SetRotation(enemySide ? engine::Euler(0.0f, 180.0f, 0.0f) : engine::Identity());
  bonus->SetActive(true);
}

// ---------------------------------------------------------------------------------------------
// ShowObjectOnDistance

ShowObjectOnDistance::ShowObjectOnDistance() {
  ListenTo<MMGameEvent>(this);
}

// Called at the first frame and again at each section start, so a player who was missing the first
// time can still be found. A target already set is kept.
void ShowObjectOnDistance::FindTarget() {
  if (TargetPos) return;
  if (engine::World* w = engine::World::Current()) TargetPos = w->FindWithTag("Player");
}

void ShowObjectOnDistance::OnFirstFrame() {
  FindTarget();
  localTrans = &Owner();
}

void ShowObjectOnDistance::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) {
    FindTarget();
    checkVisibilty = true;
    StartRoutine(CheckVisibility());
  } else if (e.EventName == names::PLANEHITTED) {
    checkVisibilty = false;
  }
}

// The wait comes first, so the first decision falls `checkEachSec` after the start, and a stop
// takes effect at the next wake-up. With the default distance of 10, a target 12 away shows the
// object and one exactly 10 away hides it. A missing reference skips that round without ending the
// loop.
engine::TimedRoutine ShowObjectOnDistance::CheckVisibility() {
  for (;;) {
    co_await engine::WaitSeconds{checkEachSec};
    // Once checking is off the object keeps its last state.
    if (!checkVisibilty) co_return;
    const SceneObject* target = TargetPos.Get();
    const SceneObject* self = localTrans.Get();
    SceneObject* shown = OjbetToShow.Get();
    if (target != nullptr && self != nullptr && shown != nullptr) {
      shown->SetActive(glm::distance(self->Position(), target->Position()) > ShowAtDistance);
    }
  }
}
