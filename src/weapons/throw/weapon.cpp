/*
 * Carries a thrown weapon from aiming through flight and impact back to the general pool, and
 * supplies the templates and bombs it is armed from. Aiming stores an angle and speed and turns
 * the start point, and the launch then reads both, so aiming must come before launching. The flags
 * activated and stopIt tell held, flying and stuck apart for the per-frame update, the flight
 * limit and the contact handler. Solid contacts make the weapon stick and hit the ragdoll or boss,
 * while the trigger volume separately turns tags into scores, effects and recalls through the
 * shared thrower.
 */
#include "weapons/throw/weapon.h"

#include <cmath>

#include "characters/ragdoll/markers.h"
#include "flow/object_pooler.h"
#include "platform/bound_event.h"
#include "platform/log.h"
#include "platform/world.h"
#include "weapons/bombs/explode_me.h"
#include "weapons/throw/ballistics.h"
#include "weapons/throw/throw_controller.h"
#include "weapons/throw/weapon_hits.h"

using engine::Vec3;

namespace weapon_links {

// Compares the exact runtime class name, so a component derived from the named class does not
// match. With several matches the first in component order wins, and without one the result is
// null.
engine::Component* FindByTypeName(const engine::SceneObject& o, std::string_view typeName) {
  for (const auto& c : o.Components()) {
    if (engine::CachedTypeName(typeid(*c)) == typeName) return c.get();
  }
  return nullptr;
}

}  // namespace weapon_links

// ---------------------------------------------------------------------------------------------
// ProjectileArc

void ProjectileArc::OnCreate() {
  if (!lineRenderer) lineRenderer = GetComponent<engine::LineRenderer>();
}

void ProjectileArc::UpdateArc(float speed, float distance, float gravity, float angle,
                              const Vec3& direction, bool /*valid*/) {
  // The points are computed in the arc's own space and know nothing of the heading; the rotation
  // below turns the whole line towards the target.
  ballistics::ArcPoints(speed, distance, gravity, angle, iterations, points_);
  if (engine::LineRenderer* line = lineRenderer.Get()) {
    line->SetPositionCount(static_cast<int>(points_.size()));
    line->SetPositions(points_);
  }
  // A zero or non-finite direction has no heading to look along, so the arc then keeps its last
  // rotation.
  if (engine::IsFinite(direction) && engine::Magnitude(direction) > engine::kEpsilon) {
    Owner().SetRotation(engine::LookRotation(direction));
  }
}

// ---------------------------------------------------------------------------------------------
// WeaponScript

void WeaponScript::OnFirstFrame() {
  // Remembers the configured minimum, because SetForce puts it back after each push; a value
  // raised by a caller therefore lasts for one SetForce only.
  minVelocityStart = minVelocity;
  thisTrans = &Owner();
  localRgb = GetComponent<engine::PhysicsBody>();
  localCollider = GetComponent<engine::Collider>();
  // The model's resting pose, which ResetModel restores.
  if (engine::SceneObject* m = model.Get()) {
    origLocPos = m->LocalPosition();
    origLocRot = m->LocalEulerAngles();
  }
  if (!limit) limit = GetComponent<engine::ProjectileLimit>();
  if (engine::ProjectileLimit* l = limit.Get()) {
    // Back in its held state: the pool hands this very copy out again.
    l->OnExpired = [this](engine::SceneObject&) {
      // Velocity is cleared before Stick turns the body kinematic. Stick leaves stopIt set and
      // ReturnToPool clears it again, so the copy ends with both flags false.
      if (engine::PhysicsBody* body = localRgb.Get()) body->SetVelocity(Vec3(0.0f));
      Stick();
      ReturnToPool();
    };
  }
}

// In flight: launched or dropped, and neither held, stuck nor carried by what it hit.
void WeaponScript::TrackFlight() {
  engine::ProjectileLimit* l = limit.Get();
  if (l == nullptr) return;
  const bool flying = activated && !stopIt && Owner().Parent() == nullptr;
  // Launch and Land are called only on a change of state, so the limit is not restarted on every
  // frame of one flight.
  if (flying && !l->InFlight()) {
    l->Launch();
  } else if (!flying && l->InFlight()) {
    l->Land();
  }
}

void WeaponScript::OnUpdate() {
  // Must run before the stopIt return: a weapon that has just stuck still needs its Land call, or
  // the limit would go on treating it as in flight.
  TrackFlight();
  if (stopIt) return;
  if (activated && engine::Magnitude(lastFrameVelocity) > 0.0f) {
    Owner().SetRotation(engine::LookRotation(lastFrameVelocity));
  } else {
    // Reached when held, and also just after a launch while the stored velocity is still zero.
    numOfHits = 0;
    // Held: kept on the hand. Setting the same value again would only mark the subtree's world
    // values for recomputing (bit for bit the same: -0 is not what the setter stores).
    const Vec3& at = Owner().LocalPosition();
    // Negative zero compares equal to zero, so the sign bits are tested separately; a position of
    // -0 is still rewritten to plain zero.
    const bool atHand =
        at == Vec3(0.0f) && !std::signbit(at.x) && !std::signbit(at.y) && !std::signbit(at.z);
    if (Owner().Parent() != nullptr && !atHand) Owner().SetLocalPosition(Vec3(0.0f));
  }
  if (engine::SceneObject* t = trail.Get()) t->SetActive(activated);
  // Read last, so the rotation above follows the velocity of the previous update, and Reflect,
  // SetForce and SetVelocity work from this stored value rather than the body's current one.
  if (engine::PhysicsBody* body = localRgb.Get()) lastFrameVelocity = body->Velocity();
}

std::optional<WeaponScript::AimSolution> WeaponScript::SolveAim(const Vec3& target, float angle) {
  const Vec3 start = startPoint ? startPoint->Position() : Owner().Position();
  const Vec3 planar = engine::ProjectOnPlane(target - start, engine::kUp);
  const float distance = engine::Magnitude(planar);
  // Positive when the launch point is above the target: a start at y 2 and a target at y 0 give 2.
  const float height = start.y - target.y;
  const float g = engine::Magnitude(engine::Physics::Gravity());
  const std::optional<float> speed =
      ballistics::LaunchSpeed(distance, height, g, angle * ballistics::kDegToRad);
  if (!speed) return std::nullopt;
  // Written only after a speed was found, so a failed solve leaves the earlier angle and speed as
  // a matching pair. The angle is kept in degrees, though the solver and the arc take radians.
  currentAngle = angle;
  currentSpeed = *speed;
  return AimSolution{planar, distance, g};
}

void WeaponScript::SetTargetWithAngle(const Vec3& point, float angle) {
  const auto aim = SolveAim(point + Vec3(0.0f, 0.0f, 1.5f), angle);
  // Out of reach for this angle: the previous aim stands.
  if (!aim) return;
  if (ProjectileArc* arc = projectileArc.Get()) {
    arc->UpdateArc(currentSpeed, aim->distance, aim->gravity, currentAngle * ballistics::kDegToRad,
                   aim->planar, true);
  }
  SetTurret(aim->planar, currentAngle);
}

// Splits the aim in two: the thrower's whole body turns to the heading, and the start point takes
// the angle. ShootMe launches along the start point's up axis, so changing these Euler angles
// changes the throw itself.
void WeaponScript::SetTurret(const Vec3& planarDirection, float turretAngle) {
  if (ThrowController* ctrl = throwCtrl.Get();
      ctrl != nullptr && engine::Magnitude(planarDirection) > engine::kEpsilon) {
    ctrl->Owner().SetRotation(engine::LookRotation(planarDirection));
  }
  if (engine::SceneObject* s = startPoint.Get()) {
    s->SetLocalEulerAngles(Vec3(0.0f, 90.0f, turretAngle));
  }
}

// Uses the speed left by the last successful SolveAim; without one, currentSpeed is still 0 and
// the weapon simply drops.
void WeaponScript::ShootMe() {
  activated = true;
  stopIt = false;
  engine::PhysicsBody* body = localRgb.Get();
  if (body == nullptr) return;
  body->SetUseGravity(true);
  body->SetKinematic(false);
  const Vec3 up = startPoint ? startPoint->Up() : Owner().Up();
  body->SetVelocity(up * currentSpeed);
  // Collision detection is not touched at launch. If it was off, it comes on 0.15 seconds later,
  // once the weapon has had time to move away.
  StartRoutine(StartDetecting());
}

// Pushes with a force instead of setting a velocity. The y of dir is ignored, and the angle's
// number itself serves as the lift factor: dir (0, 0, 1), angle 0, firingAngle 45 and a strength
// of 1 give the force (0, 45, 1).
void WeaponScript::SetForce(const Vec3& dir, float angle) {
  activated = true;
  stopIt = false;
  const float a = angle == 0.0f ? firingAngle : angle;
  // A weapon at rest has no stored speed, so minVelocity keeps the push from being zero.
  const float s = std::max(engine::Magnitude(lastFrameVelocity), minVelocity);
  if (engine::PhysicsBody* body = localRgb.Get()) {
    body->SetUseGravity(true);
    body->SetKinematic(false);
    // In world axes, as `dir` is given: the thrower sets the weapon's Euler angles from its
    // forward vector, a roll of a degree or so that would lean the strong lift sideways.
    body->AddForce(Vec3(dir.x * s, a * s, dir.z * s), engine::ForceMode::Force);
    body->SetDetectCollisions(true);
  }
  minVelocity = minVelocityStart;
}

engine::TimedRoutine WeaponScript::StartDetecting() {
  co_await engine::WaitSeconds{0.15f};
  if (engine::PhysicsBody* body = localRgb.Get()) body->SetDetectCollisions(true);
}

// Waits while the weapon stays visible where it stuck, then hands it back.
engine::TimedRoutine WeaponScript::DestroSlow(float time) {
  co_await engine::WaitSeconds{time};
  ReturnToPool();
}

void WeaponScript::ReturnToPool() {
  // A pooled copy must not keep stopIt, or OnUpdate would return early on its next use and it
  // would neither follow the hand nor show its trail.
  stopIt = false;
  if (ObjectPooler* pool = ObjectPooler::SharedInstance.Get()) {
    pool->ReturnToPool(&Owner());
  } else {
    engine::Log::Warning("WeaponScript: no general pool to take the weapon back");
  }
}

void WeaponScript::ShowModel() {
  if (engine::SceneObject* m = model.Get()) m->SetActive(true);
}

void WeaponScript::ResetModel() {
  ShowModel();
  if (engine::SceneObject* m = model.Get()) {
    m->SetLocalEulerAngles(origLocRot);
    m->SetLocalPosition(origLocPos);
  }
  hasHitted = false;
  hasHittedShield = false;
}

void WeaponScript::InitializeFeedbacks() {
  if (engine::FeedbackPlayer* f = HitShieldFeedBack.Get()) f->Prepare(&Owner());
}

float WeaponScript::GetCurSpeed() const {
  return engine::Magnitude(lastFrameVelocity);
}

// Flies straight, with gravity off. The direction is not normalised here, so its length scales the
// speed: a length of 2 doubles it.
void WeaponScript::SetVelocity(const Vec3& direction) {
  stopIt = false;
  activated = true;
  if (engine::PhysicsBody* body = localRgb.Get()) {
    body->SetUseGravity(false);
    body->SetKinematic(false);
    body->SetVelocity(direction * std::max(engine::Magnitude(lastFrameVelocity), minVelocity));
    body->SetDetectCollisions(true);
  }
}

// Mirrors the flight direction about n, which must have unit length. A velocity of (3, -4, 0)
// against n (0, 1, 0) gives speed 5 and direction (0.6, 0.8, 0). Near standstill the direction is
// zero, so Bounce then sets no motion despite its minimum speed.
Vec3 WeaponScript::Reflect(const Vec3& n, float& speed) const {
  speed = engine::Magnitude(lastFrameVelocity);
  const Vec3 d = speed <= 0.00001f ? Vec3(0.0f) : lastFrameVelocity / speed;
  return d - 2.0f * glm::dot(d, n) * n;
}

void WeaponScript::Bounce(const Vec3& collisionNormal) {
  float speed = 0.0f;
  const Vec3 reflected = Reflect(collisionNormal, speed);
  speed = std::max(speed, minVelocity);
  if (engine::PhysicsBody* body = localRgb.Get()) body->SetVelocity(reflected * speed);
}

void WeaponScript::BounceForce(const Vec3& collisionNormal) {
  float speed = 0.0f;
  // The angle 0 selects firingAngle, so the lift comes from there and only the reflected x and z
  // count.
  SetForce(Reflect(collisionNormal, speed), 0.0f);
}

// Moves the object itself along a parabola instead of using the physics body. With d 9.8, gravity
// 9.8 and 45 degrees, v is 9.8, vx about 6.93 and the flight lasts about 1.41 seconds.
engine::TimedRoutine WeaponScript::SimulateProjectile(Vec3 TargetPos) {
  co_await engine::WaitSeconds{1.5f};
  const float d = engine::Distance(Owner().Position(), TargetPos);
  const float a = firingAngle * ballistics::kDegToRad;
  const float denominator = std::sin(2.0f * a) / gravity;
  // Stops before the square root and division when the angle gives no range, such as 0 degrees, or
  // the target is already reached. The negated tests also catch NaN.
  if (!(denominator > 0.0f) || !(d > 0.0f)) co_return;
  const float v = std::sqrt(d / denominator);
  const float vx = v * std::cos(a);
  const float vy = v * std::sin(a);
  const float duration = d / vx;
  Owner().LookAt(TargetPos);
  float elapsed = 0.0f;
  while (elapsed < duration) {
    const float dt = engine::Time::deltaTime();
    Owner().Translate(Vec3(0.0f, (vy - gravity * elapsed) * dt, vx * dt));
    elapsed += dt;
    co_await engine::NextFrame{};
  }
}

// Kinematic with gravity off, the body no longer falls and can be carried by a parent.
void WeaponScript::Stick() {
  activated = false;
  stopIt = true;
  if (engine::PhysicsBody* body = localRgb.Get()) {
    body->SetUseGravity(false);
    body->SetKinematic(true);
  }
}

void WeaponScript::ReturnSlowly(float seconds) {
  // Without destroyMe the weapon stays where it stuck. The active check matters after parenting
  // too, since an inactive parent makes the weapon inactive as well.
  if (destroyMe && Owner().ActiveInHierarchy()) StartRoutine(DestroSlow(seconds));
}

void WeaponScript::OnContactEnter(const engine::Contact& contact) {
  // Stick sets stopIt, so only the first contact of a throw counts.
  if (stopIt) return;
  ThrowController* ctrl = throwCtrl.Get();
  engine::PhysicsBody* body = localRgb.Get();
  // Tested before Stick, which would make the body kinematic and silence the player's feedback.
  if (ctrl != nullptr && !ctrl->isAIController && body != nullptr && !body->IsKinematic()) {
    if (engine::FeedbackPlayer* f = HitShieldFeedBack.Get()) f->Play();
  }
  engine::SceneObject* hit = contact.gameObject.Get();
  // A limb names its character through RootRef, and the tag is checked on that root rather than on
  // the limb.
  const RootRef* rootRef = hit != nullptr ? hit->GetComponent<RootRef>() : nullptr;
  engine::SceneObject* root = rootRef != nullptr ? rootRef->ROOTGameObj.Get() : nullptr;
  const bool character =
      root != nullptr &&
      (root->CompareTag("Obstacle") || root->CompareTag("Enemy") || root->CompareTag("Player"));
  if (!character) {
    Stick();
    ReturnSlowly(1.5f);
    return;
  }
  Stick();
  // Attached to the limb that was struck, so the weapon moves along with it.
  Owner().SetParent(hit, true);
  if (engine::Component* giant = weapon_links::FindByTypeName(*root, "GiantCtrl")) {
    // The boss is called by operation name with 10 damage and keeps the weapon for 10 seconds; it
    // never reaches the ragdoll hit below.
    if (!engine::OperationRegistry::Invoke(*giant, "TakeDamange", 10)) {
      engine::Log::Warning("WeaponScript: the boss takes no damage call yet");
    }
    ReturnSlowly(10.0f);
    return;
  }
  ReturnSlowly(2.0f);
  // The thrower is passed as the shooter, so without one the weapon sticks but knocks nobody down.
  if (ctrl != nullptr) weapon_hits::HitRagdollRoot(*root, *hit, &ctrl->Owner());
}

// ---------------------------------------------------------------------------------------------
// WeaponTrigger

void WeaponTrigger::OnFirstFrame() {
  // The nearest holder up the hierarchy: a thrower placed inside a section is not a root.
  if (!throwCtrl) throwCtrl = Owner().GetComponentInParent<ThrowController>();
  localRgb = GetComponent<engine::PhysicsBody>();
  localCollider = GetComponent<engine::Collider>();
}

void WeaponTrigger::HitEffect(engine::Collider& other) {
  if (engine::FeedbackPlayer* f = HitShieldFeedBack.Get()) {
    f->PlayAt(other.ClosestPointOnBounds(Owner().Position()));
  }
}

// With the default FeverUpdHitNum of 5, the sixth hit raises the event and restarts the count.
// While a fever weapon is ready the count keeps growing, so the first hit after that may raise it
// at once.
void WeaponTrigger::CountHit() {
  ++numOfHits;
  ThrowController* ctrl = throwCtrl.Get();
  if (ctrl != nullptr && !ctrl->feverWeaponIsready && !ctrl->isAIController &&
      numOfHits > FeverUpdHitNum) {
    MMGameEvent::Trigger(GameEventNames::FEVERUPDATE);
    numOfHits = 0;
  }
}

void WeaponTrigger::RecallWithHiding() {
  ThrowController* ctrl = throwCtrl.Get();
  // While a fever weapon is ready, shields and ragdolls do not call the weapon back.
  if (ctrl != nullptr && !ctrl->feverWeaponIsready) ctrl->WeaponStartPull(true);
}

// The score reaches only a computer thrower; a player raises the same PointUser event for an enemy
// and a bomb.
void WeaponTrigger::EnemyOrBomb(int aiScore) {
  hasHitted = true;
  hasHittedShield = false;
  if (ThrowController* ctrl = throwCtrl.Get()) {
    if (ctrl->isAIController) {
      ctrl->IncreaseAIScore(aiScore);
    } else {
      MMGameEvent::Trigger(GameEventNames::PointUser);
    }
  }
  CountHit();
}

void WeaponTrigger::HitRagdoll(engine::Collider& other) {
  HitEffect(other);
  engine::SceneObject& hit = other.Owner();
  // Without a ragdoll above the limb there is no recall either, only the effect and a log entry.
  if (!weapon_hits::HitRagdollAbove(hit, Owner())) {
    engine::Log::Info("NO RAGDOLL");
    return;
  }
  RecallWithHiding();
}

void WeaponTrigger::OnTriggerEnter(engine::Collider& other) {
  const std::string& tag = other.Owner().Tag();
  if (tag == "Enemy") {
    EnemyOrBomb(1);
  } else if (tag == "Bomb") {
    EnemyOrBomb(3);
  } else if (tag == "Shield") {
    HitEffect(other);
    // Keeps an earlier enemy hit on record: with one hit counted, touching a shield leaves
    // hasHitted true.
    if (numOfHits == 0) hasHitted = false;
    hasHittedShield = true;
    RecallWithHiding();
  } else if (tag == "Obstacle") {
    HitEffect(other);
    // Recalls with the model still visible and, unlike a shield, even while a fever weapon is
    // ready.
    if (ThrowController* ctrl = throwCtrl.Get()) ctrl->WeaponStartPull(false);
  } else if (tag == "Ground") {
    HitEffect(other);
  } else if (tag == "RagDoll") {
    HitRagdoll(other);
  } else if (tag == "LevelBounds") {
    MMGameEvent::Trigger(GameEventNames::CASTLECAM);
  } else if (tag == "INCASTLE") {
    if (ThrowController* ctrl = throwCtrl.Get()) ctrl->WeaponStartPull(true);
  }
}

void WeaponTrigger::ResetModel() {
  hasHitted = false;
  hasHittedShield = false;
}

void WeaponTrigger::InitializeFeedbacks() {
  if (engine::FeedbackPlayer* f = HitShieldFeedBack.Get()) f->Prepare(&Owner());
}

// ---------------------------------------------------------------------------------------------
// WeaponMgr

WeaponMgr::WeaponMgr() {
  ListenTo<MMGameEvent>(this);
}

engine::TemplatePtr WeaponMgr::GetWeaponIdx(int idx) const {
  if (idx < 0 || idx >= Count()) {
    engine::Log::Error("WeaponMgr: no weapon template at index " + std::to_string(idx));
    return nullptr;
  }
  return weaponPrefabs[static_cast<std::size_t>(idx)];
}

void WeaponMgr::OnMMEvent(MMGameEvent e) {
  // The bomb is attached when the section is built, with its ExplodeMe disabled, and that
  // component is enabled only at SectionStart.
  if (e.EventName == GameEventNames::SectionCreated) {
    if (!ActivateAutoAddWeapon) return;
    if (weaponPrefabs.empty() || !weaponPrefabs.front()) {
      engine::Log::Info("No Weapons defined..");
      return;
    }
    engine::Log::Info("Get new Bomb..");
    ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
    // Looked up by the name of the first template, so the pool must hold copies under that same
    // name.
    engine::SceneObject* bomb =
        pool != nullptr ? pool->GetPooledObjectByName(weaponPrefabs.front()->name) : nullptr;
    if (bomb == nullptr) {
      engine::Log::Warning("WeaponMgr: the general pool has no free \"" +
                           weaponPrefabs.front()->name + "\"");
      return;
    }
    bomb->SetParent(WeaponAttachPoint.Get(), false);
    bomb->SetLocalPosition(Vec3(0.0f));
    bomb->SetLocalRotation(engine::Identity());
    bomb->SetActive(true);
    // Kept so that SectionStart can find this bomb; if the reference is empty by then, nothing is
    // enabled.
    newBomb = bomb;
    if (auto* explode = bomb->GetComponent<ExplodeMe>()) {
      explode->SetEnabled(false);
    }
  } else if (e.EventName == GameEventNames::SectionStart) {
    if (!ActivateAutoAddWeapon) return;
    if (engine::SceneObject* bomb = newBomb.Get()) {
      if (auto* explode = bomb->GetComponent<ExplodeMe>()) {
        explode->SetEnabled(true);
      }
    }
  }
}
