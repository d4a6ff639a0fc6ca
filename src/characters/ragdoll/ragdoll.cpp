/*
 * Brings characters down and stands them up again. The hit entries ignore a character already
 * down, find or draw a limb and pass it to Ragdoll, which takes lives and, once they run out,
 * pushes the limb and reports the fall unless told not to. GotAimed marks the fallen state until
 * ResetRoutine clears it, a frame after a reset is asked for. Trigger and contact relays feed
 * ShootMe, and PlayerCtrlDeath swaps the player for a pooled ragdoll on GameOver.
 */
#include "characters/ragdoll/ragdoll.h"

#include <algorithm>

#include "flow/multi_object_pooler.h"
#include "platform/hit_popup.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/world.h"

using engine::PhysicsBody;
using engine::SceneObject;
using engine::Vec3;

RagdollScript::RagdollScript() {
  ListenTo<MMGameEvent>(this);
  // Feedbacks and trigger relays call the hit entries by name.
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void RagdollScript::RegisterOperations() {
  engine::RegisterOperation<RagdollScript>("ShootMeRandom", &RagdollScript::ShootMeRandom);
  engine::RegisterOperation<RagdollScript>("BombShootMeRandom", &RagdollScript::BombShootMeRandom);
  engine::RegisterOperation<RagdollScript>("KickMeFromShip", &RagdollScript::KickMeFromShip);
  engine::RegisterOperation<RagdollScript>("MakeRagDoll", &RagdollScript::MakeRagDoll);
  engine::RegisterOperation<RagdollScript>("ResetRagdoll", &RagdollScript::ResetRagdoll);
}

// rbs has to be filled before the closing Ragdoll(false) call, which makes the limbs kinematic by
// walking that list.
void RagdollScript::OnCreate() {
  if (HitDamageableFeedback) HitDamageableFeedback->Prepare(&Owner());
  if (!parentRagdoll) engine::Log::Error("Please set the parentRagdoll parameter");
  if (!anim) anim = Owner().GetComponent<engine::AnimationController>();
  rbs.clear();
  if (SceneObject* root = parentRagdoll.Get()) {
    // Children are switched on after their parent's components are created, so ask which
    // limbs are meant to be active rather than which are already.
    for (PhysicsBody* b : root->GetComponentsInChildren<PhysicsBody>(true)) {
      // A limb counts if its own switch and those of all its ancestors are on: a hand that is on
      // under an arm that is off stays out of rbs.
      bool active = true;
      for (const SceneObject* o = b->OwnerPtr(); o != nullptr && active; o = o->Parent()) {
        active = o->ActiveSelf();
      }
      if (active) rbs.emplace_back(b);
    }
  }
  Ragdoll(false, nullptr);
}

// A character switched off after its fall still has GotAimed set, so its next activation stands it
// up again.
void RagdollScript::OnActivate() {
  if (GotAimed) StartRoutine(ResetRoutine());
}

void RagdollScript::OnMMEvent(MMGameEvent e) {
  if (e.EventName != GameEventNames::SectionPrepare) return;
  StartRoutine(ResetRoutine());
  ResetEvent.Invoke();
}

void RagdollScript::SetLimbsKinematic(bool kinematic) {
  for (const auto& ref : rbs) {
    if (PhysicsBody* b = ref.Get()) b->SetKinematic(kinematic);
  }
}

void RagdollScript::SetAnim(bool on) {
  if (engine::AnimationController* a = anim.Get()) a->SetEnabled(on);
}

void RagdollScript::RaiseDown(const std::string& value) {
  MMGameEvent::Trigger(GameEventNames::RAGDOLLDOWN, engine::Text(value));
}

PhysicsBody* RagdollScript::DrawLimb(int count) {
  if (rbs.empty()) return nullptr;
  // The max keeps the range from being empty: with one limb some callers pass 1 - 1 = 0, the range
  // becomes 0 to 1 exclusive, and index 0 is drawn.
  const int i = engine::Random::Range(0, std::max(1, count));
  return i < static_cast<int>(rbs.size()) ? rbs[static_cast<std::size_t>(i)].Get() : nullptr;
}

// The hit power stays in EnemyHitPower, so later random hits take the same number of lives. A null
// point, or one without a physics body, costs no lives.
void RagdollScript::ShootMe(SceneObject* point, int hitPower) {
  if (GotAimed) return;
  EnemyHitPower = hitPower;
  pointRgb = point != nullptr ? point->GetComponent<PhysicsBody>() : nullptr;
  if (PhysicsBody* b = pointRgb.Get()) Ragdoll(true, b);
}

void RagdollScript::ShootMeRandom() {
  FallAtRandomLimb(false);
}

void RagdollScript::ShootMeRandomWithoutReport() {
  FallAtRandomLimb(true);
}

void RagdollScript::FallAtRandomLimb(bool skipGameEvent) {
  if (GotAimed) return;
  if (rbs.empty()) {
    engine::Log::Warning("ShootMeRandom on " + Owner().Name() + ": no limbs");
    return;
  }
  pointRgb = DrawLimb(static_cast<int>(rbs.size()) - 1);
  if (PhysicsBody* b = pointRgb.Get()) Ragdoll(true, b, skipGameEvent);
}

void RagdollScript::BombShootMeRandom() {
  if (GotAimed) return;
  // Makes Ragdoll choose the explosion push even when a shooter is set.
  bombExpl = true;
  bombPos = Owner().Position();
  if (rbs.empty()) {
    engine::Log::Warning("BombShootMeRandom on " + Owner().Name() + ": no limbs");
    return;
  }
  pointRgb = DrawLimb(static_cast<int>(rbs.size()) - 1);
  if (PhysicsBody* b = pointRgb.Get()) Ragdoll(true, b);
}

// Passes the full limb count, so each entry of rbs can be drawn. The fall is not reported, because
// BoatController counts every RAGDOLLDOWN as a newly collected crew member and would win back the
// one it just lost.
void RagdollScript::KickMeFromShip() {
  if (GotAimed) return;
  engine::Log::Info("KICK ME FROM THE SHIP");
  bombExpl = true;
  bombPos = Owner().Position();
  pointRgb = DrawLimb(static_cast<int>(rbs.size()));
  if (PhysicsBody* b = pointRgb.Get()) Ragdoll(true, b, true);
}

void RagdollScript::SetBombParam(const Vec3& pos, float radius, float upward, float bForce) {
  bombPos = pos;
  if (useThisBombVal) return;
  bombRadius = radius;
  bombUpward = upward;
  bombForce = bForce;
}

void RagdollScript::MakeRagDoll() {
  if (GotAimed) return;
  Lives -= EnemyHitPower;
  if (Lives > 0) return;
  PreDeath.Invoke();
  SetLimbsKinematic(false);
  GotAimed = true;
  SetAnim(false);
  DeathEvent.Invoke();
  // Indexed by the value of RagDollType, so the order must follow the enum: Civil is 1 and picks
  // the second name.
  static const char* const kNames[] = {"Player", "Civil", "Enemy", "Attacker"};
  RaiseDown(kNames[static_cast<int>(mRagDollType)]);
}

// With state false this makes the limbs kinematic, turns the animator on and leaves the lives
// alone. With state true it is one hit: at 3 lives and a hit power of 2, the first leaves 1 and
// returns at the lives test, the second leaves -1 and goes on to the fall.
void RagdollScript::Ragdoll(bool state, PhysicsBody* point, bool skipGameEvent) {
  SetLimbsKinematic(!state);
  if (!state) {
    SetAnim(true);
    return;
  }
  if (engine::FeedbackPlayer* f = HitDamageableFeedback.Get()) f->PlayAt(Owner().Position());
  Lives -= EnemyHitPower;
  if (DmgNumberPrefab) {
    engine::HitNumberPopup::Spawn(DmgNumberPrefab, Owner().Position() + Vec3(0, 0.5f, 0),
                                  std::to_string(EnemyHitPower));
  }
  if (Lives > 0) return;
  PreDeath.Invoke();
  // Set ahead of the wall event and DeathEvent, so a listener that calls a hit entry on this
  // character finds it already down.
  GotAimed = true;
  SetAnim(false);
  if (MainEnemy* m = Owner().GetComponent<MainEnemy>()) m->TriggerWallDown();
  if (point != nullptr) {
    if (bombExpl) {
      point->AddExplosionForce(bombForce, bombPos, bombRadius, bombUpward,
                               engine::ForceMode::Impulse);
    } else if (SceneObject* s = shooter.Get()) {
      const Vec3 f = s->Forward();
      forceDirection = Vec3(f.x, upForce, f.z);
      // The shooter's forward gives the horizontal part and upForce replaces its height: forward
      // (0, 0.3, 1) with force 50 and upForce 0.5 pushes by (0, 25, 50).
      point->AddForce(Vec3(f.x * force, upForce * force, f.z * force), engine::ForceMode::Impulse);
    } else {
      const Vec3 f = Owner().Forward();
      forceDirection = Vec3(f.x, upForce, f.z);
      // With no shooter the limb is thrown against the character's own facing: forward (0, 0, 1)
      // and force 50 give (0, 0, -50).
      point->AddForce(-f * force, engine::ForceMode::Impulse);
    }
  }
  DeathEvent.Invoke();
  if (destroyOnDead) {
    engine::World::Get().Destroy(OwnerPtr(), DestroyOrDisableAfter);
  } else if (disableOnDead) {
    StartRoutine(DisableRoutine(DestroyOrDisableAfter));
  }
  if (skipGameEvent) return;
  switch (mRagDollType) {
    case RagDollType::Civil:
      RaiseDown("Civil");
      break;
    case RagDollType::Attacker:
      RaiseDown("Attacker");
      break;
    case RagDollType::Enemy:
      RaiseDown("Enemy");
      break;
    default:
      RaiseDown(Owner().Tag());
      break;
  }
}

void RagdollScript::ResetRagdoll() {
  StartRoutine(ResetRoutine());
}

void RagdollScript::CheckBodyPart(SceneObject* /*hittedTrans*/) {}

// On a fallen character GotAimed stays set through the one-frame wait, so the hit entries ignore
// it until it stands again.
engine::TimedRoutine RagdollScript::ResetRoutine() {
  co_await engine::NextFrame{};
  Ragdoll(false, nullptr);
  GotAimed = false;
  Lives = 1;
}

engine::TimedRoutine RagdollScript::DisableRoutine(float delay) {
  DeathEvent.Invoke();
  co_await engine::WaitSeconds{delay};
  Owner().SetActive(false);
}

// ---------------------------------------------------------------------------------------------

void HelperRagdollRef::OnTriggerEnter(engine::Collider& other) {
  engine::Log::Info(Owner().Name() + " has Triggered with " + other.Owner().Name());
  RagdollScript* r = RagDollScrRef.Get();
  if (r == nullptr) return;
  // Set before ShootMe, since Ragdoll takes the push direction from the shooter.
  r->shooter = &other.Owner();
  r->ShootMe(&Owner(), 1);
}

// Runs on entering and on leaving a contact, so a single touch can count as two hits of power 1
// while lives remain. An empty tag list matches nothing.
void CheckRagdollFeet::Check(const engine::Contact& contact) {
  const SceneObject* other = contact.gameObject.Get();
  RagdollScript* r = rgl.Get();
  if (other == nullptr || r == nullptr) return;
  if (std::find(TagsToCheck.begin(), TagsToCheck.end(), other->Tag()) == TagsToCheck.end()) return;
  r->ShootMe(&Owner(), 1);
}

void RagDollRef::KickMe() {
  PhysicsBody* b = mRgbToKick.Get();
  if (b == nullptr) {
    engine::Log::Warning("RagDollRef on " + Owner().Name() + " has no body to kick");
    return;
  }
  const Vec3 centre = ExplPos ? ExplPos->Position() : Owner().Position();
  b->AddExplosionForce(ForceExpl, centre, ForceRadius, ForceUp, ModeF);
}

PlayerCtrlDeath::PlayerCtrlDeath() {
  ListenTo<MMGameEvent>(this);
}

void PlayerCtrlDeath::OnFirstFrame() {
  if (engine::FeedbackPlayer* f = mFeedBackDeath.Get()) f->Prepare(nullptr);
}

void PlayerCtrlDeath::OnMMEvent(MMGameEvent e) {
  if (e.EventName == GameEventNames::GameOver) {
    if (diedThisAttempt_) return;
    diedThisAttempt_ = true;
    if (engine::FeedbackPlayer* f = mFeedBackDeath.Get()) f->Play();
    SceneObject* character = mCurrentCharTrans.Get();
    const Vec3 at = character != nullptr ? character->Position() : Owner().Position();
    if (character != nullptr) character->SetActive(false);
    MMObjectPooler* pool = MMObjectPooler::Instance.Get();
    if (pool == nullptr || !mRagdollPrefab) return;
    mRagdoll = pool->GetPooledByName(mRagdollPrefab->name);
    if (SceneObject* r = mRagdoll.Get()) {
      // Moved before the kick, because KickMe centres its blast on the ragdoll's own position when
      // ExplPos is not set.
      r->SetPosition(at);
      r->SetActive(true);
      if (RagDollRef* kick = r->GetComponent<RagDollRef>()) kick->KickMe();
    }
  } else if (e.EventName == GameEventNames::SectionPrepare) {
    diedThisAttempt_ = false;
    if (SceneObject* character = mCurrentCharTrans.Get()) character->SetActive(true);
    if (SceneObject* r = mRagdoll.Get()) engine::World::Get().Destroy(r);
  }
}

void MyTargets::RegisterOperations() {
  engine::RegisterOperation<MyTargets>("SetAimed", &MyTargets::SetAimed);
  engine::RegisterOperation<MyTargets>("ResetMe", &MyTargets::ResetMe);
}

void MyTargets::SetAimed() {
  Aimed = true;
  if (playerRendere.empty()) return;
  for (const auto& ref : playerRendere) {
    if (engine::Renderer* r = ref.Get()) r->SetSharedMaterials({DeathMat, DeathMat});
  }
}

void MyTargets::ResetMe() {
  Aimed = false;
}

void CheckChaseCollision::OnContactEnter(const engine::Contact& contact) {
  const SceneObject* other = contact.gameObject.Get();
  engine::Log::Info("CHECKCHAse: " + (other != nullptr ? other->Tag() : std::string()));
}
