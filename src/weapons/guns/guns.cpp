/*
 * Runs the player's guns, their bullets and the targets that refill them, mostly in response to
 * MMGameEvent names. The hand-holding code takes a gun from the section pool, and at SectionStart
 * the gun logic reads its spawn point from that held gun, so a gun has to be in the hands by then.
 * A shot lowers the magazine, takes a bullet from the same pool and launches it; the bullet
 * handles its own first contact and returns itself. SectionCreated resets the magazine from the
 * settings store. Destroyed targets broadcast an event, by default AddBullets, which the guns turn
 * into more bullets.
 */
#include "weapons/guns/guns.h"

#include <algorithm>

#include "characters/boss/giant.h"
#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "flow/level_section_spawner.h"
#include "flow/multi_object_pooler.h"
#include "hud/praise/praise.h"
#include "platform/animation/animation.h"
#include "platform/bound_event.h"
#include "platform/feedback.h"
#include "platform/format.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/projectile_limit.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"

namespace {

namespace names = GameEventNames;
using engine::SceneObject;
using engine::Vec3;

// Looks the object up by the template's name, so the pool has to know it under exactly that name.
// Without a pool or a template the result is null, and callers have to handle that. Switching the
// object on is also left to them.
SceneObject* FromSectionPool(const engine::TemplatePtr& t) {
  MMObjectPooler* pool = MMObjectPooler::Instance.Get();
  return pool != nullptr && t ? pool->GetPooledByName(t->name) : nullptr;
}

// A number shown on a world text, written in with scrambled digits.
void TweenNumber(const engine::Ref<engine::WorldTextLabel>& label, const std::string& text) {
  if (engine::WorldTextLabel* l = label.Get()) {
    engine::ValueTween::Text(*l, text, 0.2f, true, engine::ScrambleMode::Numerals);
  }
}

// Equal bounds pin the value: GunSprint passes 0.82 twice for the empty magazine, while a bullet
// hit draws from 0 to 0.5.
void Praise(float low, float high) {
  if (EncouragingText* praise = EncouragingText::TryInstance()) {
    praise->ShowText(engine::Random::Range(low, high));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bullet

namespace {

// Shared end of a bullet's use, reached from DestroyMe and from the limit's OnExpired. Without a
// pool the bullet is just switched off.
void GiveBack(SceneObject& bullet) {
  if (MMObjectPooler* pool = MMObjectPooler::Instance.Get()) {
    pool->RemoveSceneObjectFromPool(&bullet, false);
  } else {
    bullet.SetActive(false);
  }
}

}  // namespace

void Bullet::OnCreate() {
  _rb = GetComponent<engine::PhysicsBody>();
  // Remembers the configured damage before Init adds a bonus to it; OnActivate restores this
  // value.
  DmgAmtInitial = _DamangAmt;
  if (!limit) limit = GetComponent<engine::ProjectileLimit>();
  if (engine::ProjectileLimit* l = limit.Get()) l->OnExpired = GiveBack;
}

void Bullet::OnActivate() {
  // The bonus of the last shot does not carry over to the next use.
  if (DmgAmtInitial > 0) _DamangAmt = DmgAmtInitial;
}

// Call this after switching the bullet on: OnActivate first puts the damage back, then the bonus
// is added here. With a base of 1 and a bonus of 2 each use deals 3; in the reverse order the
// activation would wipe the bonus.
void Bullet::Init(const Vec3& vel, bool hitsTarget, int dmgAmount) {
  engine::PlayIfSet(mFeedBack_Start);
  _hasHit = false;
  _hitsTarget = hitsTarget;
  _DamangAmt += dmgAmount;
  if (engine::PhysicsBody* body = _rb.Get()) {
    // A bullet that stuck to something in its last use comes back kinematic and with gravity on.
    // Both are undone and leftover motion is cleared before the new velocity is set.
    body->SetUseGravity(false);
    body->SetKinematic(false);
    body->SetVelocity(Vec3(0.0f));
    body->SetAngularVelocity(Vec3(0.0f));
    body->SetVelocity(vel);
  }
  if (hitsTarget) {
    if (SceneObject* trail = _trail.Get()) trail->SetActive(true);
  }
  if (engine::ProjectileLimit* l = limit.Get()) l->Launch();
  StartRoutine(DestroyMe(_LifeTime));
}

engine::TimedRoutine Bullet::DestroyMe(float delay) {
  co_await engine::WaitSeconds{delay};
  if (!Owner().ActiveInHierarchy()) co_return;
  // Giving it back switches it off, which ends the other give-back routine too.
  GiveBack(Owner());
}

// Only the first contact of a flight counts; _hasHit blocks later ones until the next Init. The
// choice of feedback rests on _hitsTarget, the forecast made by the ray at firing time, and not on
// what was really touched.
void Bullet::OnContactEnter(const engine::Contact& contact) {
  if (_hasHit) return;
  if (_hitsTarget) {
    engine::PlayIfSet(mFeedBack_HitTarget);
    if (engine::Random::Range(1, 3) == 2) Praise(0.0f, 0.5f);
  } else {
    engine::PlayIfSet(mFeedBack_Hit);
  }
  SceneObject* hit = contact.gameObject.Get();
  engine::PhysicsBody* body = _rb.Get();
  // Objects with these two tags do not hold the bullet: it keeps its velocity and gains gravity,
  // so it drops away. Anything else stops it, makes it kinematic and becomes its parent, so the
  // bullet moves along with what it struck.
  if (hit != nullptr && (hit->CompareTag("STOPREGION") || hit->CompareTag("Breakable"))) {
    if (body != nullptr) body->SetUseGravity(true);
  } else {
    if (body != nullptr) {
      body->SetVelocity(Vec3(0.0f));
      body->SetAngularVelocity(Vec3(0.0f));
      body->SetUseGravity(true);
      body->SetKinematic(true);
    }
    if (engine::ProjectileLimit* l = limit.Get()) l->Land();
    if (hit != nullptr) Owner().SetParent(hit, true);
  }
  if (hit != nullptr) {
    // The two lookups are independent, so an object carrying both markers passes the damage to
    // both the ragdoll and the giant. The ragdoll also learns which part was hit. _DamangAmt
    // already includes the bonus from Init.
    if (const CheckParent* marker = hit->GetComponent<CheckParent>()) {
      if (RagdollScript* ragdoll = marker->RagDollScr.Get()) ragdoll->ShootMe(hit, _DamangAmt);
    }
    if (const RootRef* root = hit->GetComponent<RootRef>()) {
      if (SceneObject* r = root->ROOTGameObj.Get()) {
        if (GiantCtrl* giant = r->GetComponent<GiantCtrl>()) {
          giant->TakeDamange(static_cast<float>(_DamangAmt));
        }
      }
    }
  }
  _hasHit = true;
  // This runs beside the lifetime routine started in Init, and the earlier one wins. With a life
  // of 3 s and a delay of 2 s, a hit after 0.5 s gives the bullet back at 2.5 s, while a hit after
  // 2 s still ends at 3 s.
  if (Owner().ActiveInHierarchy()) StartRoutine(DestroyMe(_DestroyDelay));
}

// ---------------------------------------------------------------------------------------------
// TargetIKHandler

TargetIKHandler::TargetIKHandler() {
  ListenTo<MMGameEvent>(this);
}

void TargetIKHandler::OnFirstFrame() {
  hasWeapon = false;
  SetWeapon(nullptr);
}

void TargetIKHandler::SetArmsWeight(float weight) {
  if (engine::IkRigLayer* rig = RIGArms.Get()) rig->Weight = weight;
}

// Replaces the held gun. Null means "take one from the pool by CurWeaponPrefab", and that gun is
// switched on here; a gun passed in is used as it is. The previous gun is destroyed, not handed
// back to the pool, so references to it must be fetched again. If no gun is found, CurWeapon stays
// null and InitWeapon does nothing.
void TargetIKHandler::SetWeapon(SceneObject* newWeapon) {
  if (SceneObject* old = CurWeapon.Get()) engine::World::Get().Destroy(old);
  CurWeapon = nullptr;
  if (newWeapon == nullptr) {
    newWeapon = FromSectionPool(CurWeaponPrefab);
    if (newWeapon != nullptr) {
      newWeapon->SetActive(true);
    } else {
      engine::Log::Error("No Weapon found with the Name: " +
                         (CurWeaponPrefab ? CurWeaponPrefab->name : std::string()));
    }
  }
  CurWeapon = newWeapon;
  InitWeapon();
}

// Depends on the layout of the gun model: its first child holds the grips, with the left one at
// index 0 and the right one at index 1. A missing grip leaves its target null, and that hand is
// then not moved.
void TargetIKHandler::FindGrips() {
  const SceneObject* gun = CurWeapon.Get();
  const SceneObject* grips = gun != nullptr && gun->ChildCount() > 0 ? gun->Child(0) : nullptr;
  childTargetL = grips != nullptr && grips->ChildCount() > 0 ? grips->Child(0) : nullptr;
  childTargetR = grips != nullptr && grips->ChildCount() > 1 ? grips->Child(1) : nullptr;
}

void TargetIKHandler::InitWeapon() {
  SceneObject* gun = CurWeapon.Get();
  if (gun == nullptr) return;
  hasWeapon = true;
  SetArmsWeight(1.0f);
  // Parenting comes first and the world pose second, so the gun ends up exactly at WeaponPosition
  // wherever the parent stands. The grips are read after that, because their positions depend on
  // where the gun now is.
  gun->SetParent(WeaponParentTrans.Get(), true);
  if (const SceneObject* pose = WeaponPosition.Get()) {
    gun->SetPositionAndRotation(pose->Position(), pose->Rotation());
  }
  FindGrips();
  if (SceneObject* l = LHTarget.Get(); l != nullptr && childTargetL) {
    l->SetPosition(childTargetL->Position());
    l->SetLocalRotation(childTargetL->LocalRotation());
  }
  if (SceneObject* r = RHTarget.Get(); r != nullptr && childTargetR) {
    r->SetPosition(childTargetR->Position());
    r->SetLocalRotation(childTargetR->LocalRotation());
  }
}

// The hand targets are not attached to the gun here, so they are moved onto the grips every frame
// to follow it. The world rotation used here replaces the local one that InitWeapon set.
void TargetIKHandler::OnUpdate() {
  if (!hasWeapon) return;
  if (SceneObject* l = LHTarget.Get(); l != nullptr && childTargetL) {
    l->SetPositionAndRotation(childTargetL->Position(), childTargetL->Rotation());
  }
  if (SceneObject* r = RHTarget.Get(); r != nullptr && childTargetR) {
    r->SetPositionAndRotation(childTargetR->Position(), childTargetR->Rotation());
  }
}

void TargetIKHandler::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == names::SectionPrepare) {
    // The arms are released first, and InitWeapon raises the weight to 1 again once a gun is
    // found. They stay released only if the pool has none.
    SetArmsWeight(0.0f);
    SetWeapon(nullptr);
  } else if (name == names::GameOver) {
    // Clearing the flag stops OnUpdate from moving the hands to the grips of a gun that is being
    // destroyed.
    hasWeapon = false;
    if (SceneObject* gun = CurWeapon.Get()) engine::World::Get().Destroy(gun);
    CurWeapon = nullptr;
    SetArmsWeight(0.0f);
  } else if (name == names::STOPPLAYER) {
    SceneObject* gun = CurWeapon.Get();
    const SceneObject* pose = WeaponPosRot_Shooting.Get();
    if (gun != nullptr && pose != nullptr) {
      gun->SetPositionAndRotation(pose->Position(), pose->Rotation());
    }
  } else if (name == names::GOPLAYER) {
    SceneObject* gun = CurWeapon.Get();
    const SceneObject* pose = WeaponPosition.Get();
    if (gun != nullptr && pose != nullptr) {
      // Unlike the shooting pose above, this copies local values. The gun returns to
      // WeaponPosition only if both hang under the same parent.
      gun->SetLocalPosition(pose->LocalPosition());
      gun->SetLocalRotation(pose->LocalRotation());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// GunBase

GunBase::GunBase() {
  ListenTo<MMGameEvent>(this);
}

void GunBase::OnCreate() {
  engine::PrepareIfSet(mFeedback_Init);
  engine::PrepareIfSet(mFeedback_Touch);
  engine::PrepareIfSet(mFeedback_NoBullets);
}

void GunBase::ShowCount() {
  TweenNumber(_txtNumOfBullets, engine::ToText(_NumOfBullets));
}

// The slot comes back parented but neither placed nor switched on; callers set its local pose and
// then show it. Null means no slot was available, and callers stop adding slots then.
SceneObject* GunBase::TakeSlot() {
  SceneObject* slot = FromSectionPool(BulletSlotPrefab);
  if (slot == nullptr) return nullptr;
  slot->SetParent(BulletSlotParent.Get(), true);
  return slot;
}

// Callers check that the magazine is not empty before calling. The count changes first and cannot
// drop below 0, then AfterShot may override it: 5 becomes 4, but with UnlimitedAmmo and a starting
// size of 5 it goes back to 5. Without a bullet template only the count changes.
void GunBase::ConsumeBullet() {
  _NumOfBullets = AfterShot(std::max(_NumOfBullets - 1, 0));
  ShowCount();
  if (!_bulletPrefab) return;
  if (WeaponCtrl* gun = weaponCtrlScr.Get()) {
    if (SceneObject* shown = gun->BulletAttachedOnWeapon.Get()) {
      // The model on the gun blinks off for a quarter of a second. The callback holds a Ref
      // instead of the pointer because the gun can be destroyed before the time is up. TakeHeldGun
      // makes this same object the spawn point, so its pose is read below while it is switched
      // off.
      shown->SetActive(false);
      const engine::Ref<SceneObject> ref(shown);
      engine::World::Get().CallDelayed(shown, 0.25f, [ref] {
        if (SceneObject* o = ref.Get()) o->SetActive(true);
      });
    }
  }
  const SceneObject* spawn = _spawnPoint.Get();
  if (spawn == nullptr) {
    engine::Log::Error("Gun on " + Owner().Name() + ": no spawn point; no bullet fired");
    return;
  }
  // The ray only forecasts whether the shot will meet the target layer within RayLength. Its
  // result selects the trail and the hit feedback; damage depends on the real contact.
  const bool hits = engine::Physics::Raycast(spawn->Position(), spawn->Forward(), RayLength,
                                             _targetLayer, engine::QueryTriggers::Collide);
  SceneObject* shot = FromSectionPool(_bulletPrefab);
  if (Bullet* bullet = shot != nullptr ? shot->GetComponent<Bullet>() : nullptr) {
    // A pooled bullet may still be a child of whatever it last stuck to, so it is detached before
    // it is placed. It has to be active before Init, because activation resets its damage.
    shot->SetParent(nullptr, true);
    shot->SetPositionAndRotation(spawn->Position(), spawn->Rotation());
    shot->SetActive(true);
    bullet->Init(spawn->Forward() * _bulletSpeed, hits, DamageBonus());
  }
  // The stack's top is the slot added last, which is also the highest one shown, so the pile
  // shrinks from above.
  if (!bulletStack.empty()) {
    if (SceneObject* top = bulletStack.top().Get()) top->SetActive(false);
    bulletStack.pop();
  }
  AfterConsume();
}

// Rebuilds the pile from the current count: old slots are hidden and dropped first, then new ones
// are stacked 0.05 apart. Five bullets sit at heights 0 to 0.20. If slots run out, fewer are
// shown, but the count stays as it is.
void GunBase::UpdateBulletSlot() {
  for (; !bulletStack.empty(); bulletStack.pop()) {
    if (SceneObject* slot = bulletStack.top().Get()) slot->SetActive(false);
  }
  if (!BulletSlotPrefab) return;
  for (int i = 0; i < _NumOfBullets; ++i) {
    SceneObject* slot = TakeSlot();
    if (slot == nullptr) break;
    slot->SetLocalPosition(Vec3(0.0f, 0.05f * static_cast<float>(i), 0.0f));
    slot->SetLocalRotation(engine::Identity());
    slot->SetActive(true);
    bulletStack.emplace(slot);
  }
}

// The count rises in one go on the next frame, while the slots appear one by one, 0.11 s apart.
// The old count is kept as the base of the new slots: with 3 bullets and 5 added, they go to
// heights 0.15 to 0.35. If no slot can be had, the routine ends but the bullets stay added.
engine::TimedRoutine GunBase::AddBullets(int num) {
  co_await engine::NextFrame{};
  const int old = _NumOfBullets;
  _NumOfBullets += num;
  ShowCount();
  if (FloatingTextManager* texts = FloatingTextManager::TryInstance()) {
    std::string text = "+";
    text += engine::ToText(num);
    texts->DoFloatingText(Owner().Position() + Vec3(0.0f, 1.5f, 0.0f), text,
                          engine::Color(0.0f, 1.0f, 0.0f, 1.0f), 3.0f, 1, 1.0f, 1.5f, 1.0f);
  }
  if (!BulletSlotPrefab) co_return;
  for (int i = 0; i < num; ++i) {
    SceneObject* slot = TakeSlot();
    if (slot == nullptr) co_return;
    slot->SetLocalPosition(
        Vec3(0.0f, 0.05f * static_cast<float>(old) + 0.05f * static_cast<float>(i), 0.0f));
    slot->SetLocalRotation(engine::Identity());
    slot->SetActive(true);
    engine::ValueTween::PunchScale(*slot, Vec3(0.4f), 0.1f, 6, 0.7f);
    bulletStack.emplace(slot);
    co_await engine::WaitSeconds{0.11f};
  }
}

void GunBase::Reset() {
  engine::PlayIfSet(mFeedback_Init);
  // The stored size wins over the starting size, which serves as the fallback. Writing the result
  // back to numOfBulletsStart makes an unlimited magazine refill to the same number.
  _NumOfBullets = engine::SettingsStore::GetInt(kBulletsKey, numOfBulletsStart);
  numOfBulletsStart = _NumOfBullets;
  ShowCount();
}

// Has to run again for each section, because TargetIKHandler destroys and replaces the gun at
// SectionPrepare. Without a held gun weaponCtrlScr becomes null, while _spawnPoint keeps its
// previous value.
bool GunBase::TakeHeldGun() {
  const TargetIKHandler* holder = targetIkH.Get();
  const SceneObject* gun = holder != nullptr ? holder->CurWeapon.Get() : nullptr;
  weaponCtrlScr = gun != nullptr ? gun->GetComponent<WeaponCtrl>() : nullptr;
  if (WeaponCtrl* ctrl = weaponCtrlScr.Get()) _spawnPoint = ctrl->BulletAttachedOnWeapon;
  return static_cast<bool>(weaponCtrlScr);
}

void GunBase::HandleAddBullets(const MMGameEvent& e) {
  int num = 0;
  // A value that does not parse is logged and dropped, leaving the magazine unchanged. DestoryCtrl
  // sends its BonusPoints as text through this path by default.
  if (!engine::TryParseInt(e.EventValue.str(), num)) {
    engine::Log::Warning("Gun: \"AddBullets\" needs a whole number, not \"" + e.EventValue.str() +
                         "\"");
    return;
  }
  StartRoutine(AddBullets(num));
}

// ---------------------------------------------------------------------------------------------
// GunAutoShoot

void GunAutoShoot::OnCreate() {
  GunBase::OnCreate();
  fireRateStart = FireRate;
  bulletSpeedStart = _bulletSpeed;
  numOfBulletsStart = _NumOfBullets;
  TemplateAt(0);
  // Overwrites any count stored earlier, so the first Reset reads back the configured magazine
  // unless another value is stored in between.
  engine::SettingsStore::SetInt(kBulletsKey, _NumOfBullets);
}

// An index outside the list keeps the current template, so with a single prefab the FireBullet
// event changes nothing.
void GunAutoShoot::TemplateAt(std::size_t index) {
  if (index < _BulletPrefabs.size()) _bulletPrefab = _BulletPrefabs[index];
}

// Takes back what the gates added during the last section; the damage bonus restarts from the
// stored upgrade level. The base call comes first because the slots are drawn from the count it
// loads.
void GunAutoShoot::Reset() {
  GunBase::Reset();
  FireRate = fireRateStart;
  _bulletSpeed = bulletSpeedStart;
  bulletDmgAmount = engine::SettingsStore::GetInt("PlayerUpgradeLevel", 0);
  TemplateAt(0);
  UpdateBulletSlot();
}

void GunAutoShoot::AfterConsume() {
  // ConsumeBullet has just removed one slot although the count was refilled, so the pile is drawn
  // again to match.
  if (UnlimitedAmmo) UpdateBulletSlot();
}

void GunAutoShoot::OnUpdate() {
  if (!canShoot) return;
  fireTime += engine::World::Get().DeltaTime();
  nextTimeToFire = 1.0f / FireRate;
  // FireRate is in shots per second, so a rate of 4 means a shot every 0.25 s. The timer restarts
  // from zero, which drops any surplus time and allows at most one shot per frame. An empty
  // magazine still plays the touch feedback at each interval but does not end the level.
  if (fireTime < 1.0f / FireRate) return;
  fireTime = 0.0f;
  engine::PlayIfSet(mFeedback_Touch);
  if (_NumOfBullets <= 0) {
    engine::Log::Warning("No More Bullets");
  } else {
    ConsumeBullet();
  }
}

void GunAutoShoot::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == names::SectionCreated) {
    Reset();
  } else if (name == names::SectionStart) {
    TakeHeldGun();
    canShoot = true;
  } else if (name == names::SectionCompleted || name == names::GameOver) {
    canShoot = false;
  } else if (name == names::AddBullets) {
    HandleAddBullets(e);
  } else if (name == names::FireRate || name == names::BulletSpeed) {
    float v = 0.0f;
    if (!engine::TryParseFloat(e.EventValue.str(), v)) return;
    if (name == names::BulletSpeed) {
      _bulletSpeed += v;
      return;
    }
    FireRate += v;
    // Keeps the rate within its limit and above zero, since OnUpdate divides by it. With a maximum
    // of 4, a rate of 3.5 plus 1 becomes 4; a rate of 1 minus 2 becomes 1.
    if (FireRate >= FireRateMax) FireRate = FireRateMax;
    if (FireRate <= 0.0f) FireRate = 1.0f;
  } else if (name == names::BulletPower) {
    int v = 0;
    if (engine::TryParseInt(e.EventValue.str(), v)) bulletDmgAmount += v;
  } else if (name == names::FireBullet) {
    TemplateAt(1);
  }
}

// ---------------------------------------------------------------------------------------------
// GunSprint

void GunSprint::Reset() {
  GunBase::Reset();
  UpdateBulletSlot();
}

// Reacts only to the frame in which the first finger lands, so holding it fires no more. Firing
// the last bullet does not lose the level; the next tap on the empty magazine does.
void GunSprint::OnUpdate() {
  if (!canRotate) return;
  if (engine::Input::TouchCount() < 1 ||
      engine::Input::GetTouch(0).phase != engine::TouchPhase::Began) {
    return;
  }
  // Hands the tap over to OnPhysicsStep, which applies the torque. Several taps between two
  // physics steps each fire a bullet but give one push.
  _touchBegan = true;
  engine::PlayIfSet(mFeedback_Touch);
  if (_NumOfBullets > 0) {
    ConsumeBullet();
    return;
  }
  engine::Log::Warning("No More Bullets");
  Praise(0.82f, 0.82f);
  engine::PlayIfSet(mFeedback_NoBullets);
  engine::World::Get().CallDelayed(this, 1.5f,
                                   [] { MMGameEvent::Trigger(names::GameOver, "Player"); });
  // Blocks further taps during the 1.5 s before GameOver goes out, so they cannot schedule it
  // again.
  canRotate = false;
}

void GunSprint::OnPhysicsStep() {
  if (!canRotate) return;
  engine::PhysicsBody* body = _rb.Get();
  if (body == nullptr) return;
  // Limits the spin carried over from earlier steps and removes rotation about the other axes. A
  // spin of 12 with a limit of 10 becomes 10. The new torque is added after this, so its effect is
  // limited only in the next step.
  const float spin =
      engine::Clamp(body->AngularVelocity().y, -_maxAngularVelocity, _maxAngularVelocity);
  body->SetAngularVelocity(Vec3(0.0f, spin, 0.0f));
  if (!_touchBegan) return;
  _touchBegan = false;
  body->AddTorque(engine::kUp * _torque, engine::ForceMode::Force);
}

void GunSprint::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == names::SectionCreated) {
    Reset();
  } else if (name == names::SectionStart) {
    TakeHeldGun();
    if (engine::PhysicsBody* body = _rb.Get()) body->SetKinematic(false);
    canRotate = true;
  } else if (name == names::SectionCompleted || name == names::GameOver) {
    canRotate = false;
  } else if (name == names::GOTONEXTSEC) {
    canRotate = false;
    const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
    // The five extra bullets are given only when CurSectionNum is above 0.
    if (builder != nullptr && builder->CurSectionNum > 0) StartRoutine(AddBullets(5));
  } else if (name == names::SECTIONREACHED) {
    canRotate = true;
    if (engine::PhysicsBody* body = _rb.Get()) {
      // A gentler push than a tap gives: with a torque of 120 this adds 40.
      body->AddTorque(engine::kUp * (_torque / 3.0f), engine::ForceMode::Force);
    }
  } else if (name == names::AddBullets) {
    HandleAddBullets(e);
  }
}

// ---------------------------------------------------------------------------------------------
// DestoryCtrl

DestoryCtrl::DestoryCtrl() {
  RegisterOperations();
}

void DestoryCtrl::OnFirstFrame() {
  if (engine::WorldTextLabel* t = TmpBonusAmt.Get()) t->SetText(engine::ToText(BonusPoints) + "x");
  if (engine::WorldTextLabel* t = TmpLivesTxt.Get()) t->SetText(engine::ToText(Lives));
  engine::PrepareIfSet(FeedBack_Hit);
  engine::PrepareIfSet(FeedBack_Explode);
}

// Each call takes one life, so 2.5 lives last three calls. Once isDestroyed is set, further calls
// do nothing and the bonus is paid once.
void DestoryCtrl::DecreasLives() {
  if (isDestroyed) return;
  engine::PlayIfSet(FeedBack_Hit);
  Lives -= 1.0f;
  if (Lives <= 0.0f) {
    engine::PlayIfSet(FeedBack_Explode);
    isDestroyed = true;
    Lives = 0.0f;
    // The named event goes out for coin targets too; IsCoinBonus adds the coins on top.
    // isDestroyed is already set here, so a listener that calls back in returns at once.
    MMGameEvent::Trigger(MMEventBonusName, engine::ToText(BonusPoints));
    if (IsCoinBonus) VantorPointEvent::Trigger(PointsMethods::AddCoin, BonusPoints, "");
  }
  if (engine::WorldTextLabel* t = TmpLivesTxt.Get()) {
    engine::ValueTween::Text(*t, engine::ToText(Lives), 0.2f, true, engine::ScrambleMode::Numerals);
    engine::ValueTween::PunchScale(t->Owner(), Vec3(0.1f, 0.1f, 0.0f), 0.1f, 5, 0.5f);
  }
}

void DestoryCtrl::RegisterOperations() {
  // Every constructor calls this, but the static initialiser registers the operation just once. It
  // makes DecreasLives callable by name.
  static const bool registered = [] {
    engine::RegisterOperation("DecreasLives", &DestoryCtrl::DecreasLives);
    return true;
  }();
  (void)registered;
}
