/*
 * Takes a throwable from a trigger contact or a bomb event, fixes it to the character and turns a
 * mouse swipe into its launch velocity. InitWeapon makes the body kinematic and finds the grips
 * that the hand targets then follow each frame. OnUpdate only measures the swipe, stores the
 * velocity and starts the throw animation. The weapon leaves the hand later, in ThrowWeapon, which
 * reads the stored swipe values and is reached through the registered Throw operation.
 */
#include "weapons/throw/pickup.h"

#include "flow/level_section_spawner.h"
#include "flow/object_pooler.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/world.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

SceneObject* ChildOf(const SceneObject* o, std::size_t i) {
  return o != nullptr && o->ChildCount() > i ? o->Child(i) : nullptr;
}

}  // namespace

WeaponHandler::WeaponHandler() {
  ListenTo<MMGameEvent>(this);
  ListenTo<VantorPointEvent>(this);
}

engine::Camera* WeaponHandler::Cam() const {
  if (engine::Camera* c = camToUse.Get()) return c;
  return engine::Camera::Main();
}

void WeaponHandler::OnFirstFrame() {
  localTrans = OwnerPtr();
  hasWeapon = false;
}

void WeaponHandler::OnMMEvent(MMGameEvent /*e*/) {}

void WeaponHandler::OnMMEvent(VantorPointEvent e) {
  if (e.PointsMethod != PointsMethods::AddBomb) return;
  if (weaponPrefabs.empty() || !weaponPrefabs.front()) {
    engine::Log::Info("No Weapons defined..");
    return;
  }
  // The template's name is the key for the pool; only the first template is handed out here.
  InitWeapon(weaponPrefabs.front()->name, nullptr);
}

void WeaponHandler::OnTriggerEnter(engine::Collider& other) {
  SceneObject& o = other.Owner();
  // The tag is read from the first child, not from the collider's own object, so the child count
  // has to be tested first.
  if (o.ChildCount() == 0 || hasWeapon || !o.Child(0)->CompareTag("Weapon")) return;
  engine::Log::Info("<color=blue>Weapon Collected: " + o.Name() + "</color>");
  InitWeapon("", &o);
}

void WeaponHandler::InitWeapon(const std::string& templateName, SceneObject* newWeaponGO) {
  engine::Log::Info("Player has Collected a Weapon");
  SceneObject* weapon = newWeaponGO;
  // A name takes precedence over the object passed in: the pooled copy replaces it, and a missing
  // pool or copy ends the pick-up below.
  if (!templateName.empty()) {
    ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
    weapon = pool != nullptr ? pool->GetPooledObjectByName(templateName) : nullptr;
  }
  // Only a throwable found is held: a failed look-up leaves the hands free.
  if (weapon == nullptr) return;
  hasWeapon = true;
  newBomb = weapon;
  newBombTrans = weapon;
  rgbWeapon = weapon->GetComponent<engine::PhysicsBody>();
  if (engine::PhysicsBody* b = rgbWeapon.Get()) b->SetKinematic(true);
  // The local scale is read before the parenting and written back after it, so the weapon keeps it
  // under the attach point.
  const Vec3 scale = weapon->LocalScale();
  weapon->SetParent(WeaponAttachPoint.Get(), false);
  weapon->SetLocalPosition(Vec3(0.0f));
  weapon->SetLocalRotation(engine::Identity());
  weapon->SetLocalScale(scale);
  weapon->SetActive(true);
  // The first child holds the left grip, then the right one. A missing grip leaves its reference
  // empty and HandsOnGrips skips that hand.
  SceneObject* grips = ChildOf(weapon, 0);
  childTargetL = ChildOf(grips, 0);
  childTargetR = ChildOf(grips, 1);
  if (engine::AnimationController* a = CharAnim.Get()) a->Play("HOLD");
  HandsOnGrips(false);
}

void WeaponHandler::HandsOnGrips(bool worldRotation) {
  for (auto [target, grip] : {std::pair{&LHTarget, &childTargetL}, {&RHTarget, &childTargetR}}) {
    SceneObject* t = target->Get();
    const SceneObject* g = grip->Get();
    if (t == nullptr || g == nullptr) continue;
    t->SetPosition(g->Position());
    // At the pick-up the targets take the grips' local rotation, while held their world one.
    if (worldRotation) {
      t->SetRotation(g->Rotation());
    } else {
      t->SetLocalRotation(g->LocalRotation());
    }
  }
}

void WeaponHandler::OnUpdate() {
  // hasWeapon stays true for a second after a throw, but newBombTrans is cleared at once, so the
  // hands let go with the weapon.
  if (newBombTrans && hasWeapon) {
    HandsOnGrips(true);
  }
  const float now = static_cast<float>(engine::World::Get().Time());
  if (engine::Input::GetMouseButtonDown(0)) {
    const engine::Vec2 p = engine::Input::MousePosition();
    startPos = Vec3(p.x, p.y, 0.0f);
    startTime = now;
  }
  if (!engine::Input::GetMouseButtonUp(0) || !newBombTrans || !hasWeapon) return;
  engine::Camera* cam = Cam();
  if (cam == nullptr) return;
  const engine::Vec2 p = engine::Input::MousePosition();
  const Vec3 s = cam->ScreenToWorldPoint(Vec3(startPos.x, startPos.y, ZDist));
  // The press stored startPos in screen pixels; from here it holds a world point at depth ZDist,
  // until the next press.
  startPos = s;
  const Vec3 e = cam->ScreenToWorldPoint(Vec3(p.x, p.y, ZDist));
  // The swipe in the character's own axes; the throw turns it into world axes once.
  const Vec3 swipe = Owner().InverseTransformDirection(e - s);
  engine::Log::Info("DIR2:" + engine::VectorText(swipe));
  swipeDist = engine::Magnitude(swipe);
  // A swipe of 2 units in 0.25 s gives a power of 8; with the time floor of 0.01 s the same swipe
  // can give at most 200.
  throwPower = swipeDist / std::max(now - startTime, kMinSwipeSeconds);
  // Too short a swipe keeps the weapon in the hand and leaves velocityWeapon as it was.
  if (swipeDist <= SwipeLimit) return;
  velocityWeapon = engine::Normalized(swipe) * throwPower;
  if (engine::AnimationController* a = CharAnim.Get()) a->Play("THROW");
  engine::Log::Info("THROW Velocity: " + engine::VectorText(velocityWeapon));
}

void WeaponHandler::ThrowWeapon() {
  SceneObject* weapon = newBomb.Get();
  if (weapon == nullptr) return;  // nothing held
  const BombSettings* settings = weapon->GetComponent<BombSettings>();
  if (settings != nullptr) {
    // The swipe's own y is replaced, while z is added to: length 2 with ForceY 5 gives y = 7, and
    // z = 8 with ForceZ 10 gives 18.
    velocityWeapon.y = swipeDist + settings->ForceY;
    velocityWeapon.z += settings->ForceZ;
    engine::Log::Info("NEW Velocity: " + engine::VectorText(velocityWeapon));
  }
  const Vec3 v = Owner().Rotation() * velocityWeapon;
  engine::Log::Info("GLOBAL VELOCTIY: " + engine::VectorText(v));
  SceneObject* section = nullptr;
  if (const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance())
    section = builder->newSection.Get();
  weapon->SetParent(section, true);
  if (engine::PhysicsBody* body = rgbWeapon.Get()) {
    // The body was made kinematic at the pick-up and has to be dynamic again to fly with the
    // velocity set next.
    body->SetKinematic(false);
    body->SetVelocity(v);
    if (settings != nullptr && settings->WeaponType == WeaponType::Axe)
      body->SetAngularVelocity(Vec3(-6.0f, 0.0f, 0.0f));
  }
  // With newBomb empty, a second Throw returns at the top. hasWeapon stays set until DelayReset
  // ends, so OnTriggerEnter refuses a new pick-up for that second.
  newBomb = {};
  newBombTrans = {};
  StartRoutine(DelayReset(1.0f));
}

engine::TimedRoutine WeaponHandler::DelayReset(float delay) {
  co_await engine::WaitSeconds{delay};
  hasWeapon = false;
}

HelperThrow::HelperThrow() {
  // The static local makes the registration run once, at the first construction, however many
  // helpers exist.
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void HelperThrow::RegisterOperations() {
  engine::RegisterOperation<HelperThrow>("Throw", &HelperThrow::Throw);
}

void HelperThrow::Throw() {
  if (WeaponHandler* handler = WeaponHandler::TryInstance()) handler->ThrowWeapon();
}
