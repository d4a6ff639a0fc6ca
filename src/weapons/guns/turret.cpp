/*
 * Fires turret projectiles on a timer and, separately, shots that hit at once and are only drawn
 * as a moving trail. A turret hands its pooled projectile a velocity, and the projectile then
 * moves itself every frame until a contact or its time limit ends it. The trail shots find their
 * end point by raycast before anything moves; a routine then slides the trail there and starts
 * another routine for each bounce.
 */
#include "weapons/guns/turret.h"

#include <algorithm>

#include "flow/object_pooler.h"
#include "platform/bound_event.h"
#include "platform/feedback.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh.h"
#include "platform/world.h"

using engine::SceneObject;
using engine::Time;
using engine::Vec3;

namespace {

constexpr float kDefaultTTL = 15.0f;
constexpr float kHitLinger = 0.1f;
constexpr float kPushForce = 100.0f;
constexpr float kMissLength = 100.0f;
constexpr float kSurfaceOffset = 1e-4f;

// Very short vectors give zero instead of a division by almost nothing. SpawnTrail relies on this
// when the trail starts at its end point.
Vec3 NormalisedOrZero(const Vec3& v) {
  const float length = glm::length(v);
  return length > 0.00001f ? v / length : Vec3(0.0f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// WeaponScriptCtrl

namespace Korvani {

void WeaponScriptCtrl::OnFirstFrame() {
  // RateOfFire is the number of seconds between shots, so a larger value fires more slowly. The
  // first shot also waits that long.
  fireTimer = Time::time() + RateOfFire;
  if (engine::FeedbackPlayer* f = ShootingFeedBack.Get()) f->Prepare(&Owner());
}

void WeaponScriptCtrl::OnUpdate() {
  if (Time::time() > fireTimer) Fire();
}

void WeaponScriptCtrl::Fire() {
  Vec3 d = Owner().Forward();
  if (Inaccuracy != 0.0f) {
    const glm::vec2 spread = engine::Random::InsideUnitCircle() * Inaccuracy;
    // The spread is added along the world's x and y axes, before normalising, so it turns the shot
    // without changing its speed. Facing along z with an Inaccuracy of 0.1, the shot strays by up
    // to about 6 degrees.
    d += Vec3(spread.x, spread.y, 0.0f);
  }
  d = NormalisedOrZero(d);
  // A missing pool, template or projectile skips the shot; the timer still moves on so a
  // broken turret does not retry every frame.
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  SceneObject* shot =
      pool != nullptr && projPrefab ? pool->GetPooledObjectByName(projPrefab->name) : nullptr;
  projectileScript* projectile = shot != nullptr ? shot->GetComponent<projectileScript>() : nullptr;
  if (projectile != nullptr) {
    shot->SetParent(nullptr, true);
    const SceneObject* muzzle = startPos.Get();
    shot->SetPositionAndRotation(muzzle != nullptr ? muzzle->Position() : Owner().Position(),
                                 Owner().Rotation());
    shot->SetActive(true);
    projectile->muzzleVelocity = d * projMuzzleVelocity;
  }
  fireTimer = Time::time() + RateOfFire;
  if (projectile != nullptr) engine::PlayIfSet(ShootingFeedBack);
}

}  // namespace Korvani

// ---------------------------------------------------------------------------------------------
// projectileScript

void projectileScript::OnFirstFrame() {
  // A TTL of 0 stands for the default lifetime, not for an instant end.
  if (TTL == 0.0f) TTL = kDefaultTTL;
  rgbBullet = GetComponent<engine::PhysicsBody>();
  StartRoutine(TimeoutAfter(TTL));
}

engine::TimedRoutine projectileScript::TimeoutAfter(float seconds) {
  co_await engine::WaitSeconds{seconds};
  projectileTimeout();
}

// Ends both the lifetime and the linger after a hit. The projectile is destroyed here, not handed
// back to the pool.
void projectileScript::projectileTimeout() {
  if (engine::MeshRenderer* mesh = meshRen.Get()) mesh->SetEnabled(false);
  engine::Destroy(&Owner());
}

void projectileScript::OnUpdate() {
  if (stopMe) return;
  const float dt = Time::deltaTime();
  // Drag and gravity change the velocity before the step uses it. At speed 10 with Drag 0.5 and a
  // frame of 0.02 s, drag takes off 0.1.
  if (Drag != 0.0f) muzzleVelocity -= muzzleVelocity * Drag * dt;
  if (isBallistic) muzzleVelocity += engine::Physics::Gravity() * dt;
  // Below a speed of about 0.00001 there is no usable direction, so the projectile neither moves
  // nor turns.
  if (glm::dot(muzzleVelocity, muzzleVelocity) < 1e-10f) return;
  const Vec3 position = Owner().Position() + muzzleVelocity * dt;
  Owner().SetPosition(position);
  Owner().LookAt(position + engine::Normalized(muzzleVelocity));
}

void projectileScript::OnContactEnter(const engine::Contact& contact) {
  stopMe = true;
  if (SceneObject* hit = contact.gameObject.Get()) {
    if (engine::PhysicsBody* body = hit->GetComponent<engine::PhysicsBody>()) {
      // The struck body is freed first so that the force can move it. The push follows the
      // projectile's up axis, not its flight, and acts at the body's own position.
      body->SetKinematic(false);
      body->AddForceAtPosition(Owner().Up() * kPushForce, body->Position(),
                               engine::ForceMode::Force);
    }
  }
  // The lifetime routine keeps running, so the projectile goes after 0.1 s or at the end of its
  // TTL, whichever comes first.
  if (Owner().ActiveInHierarchy()) StartRoutine(TimeoutAfter(kHitLinger));
}

// ---------------------------------------------------------------------------------------------
// BounceBall

BounceBall::BounceBall() {
  RegisterOperations();
}

void BounceBall::OnFirstFrame() {
  if (!BulletSpawnPoint) BulletSpawnPoint = &Owner();
  // Dating the last shot one second back lets the first one pass at once, provided ShootDelay is
  // below 1.
  LastShootTime = Time::time() - 1.0f;
  Shoot();
}

void BounceBall::Shoot() {
  if (!(Time::time() > LastShootTime + ShootDelay)) return;
  engine::Log::Info("Shoot Bad Ball");
  const SceneObject* spawn = BulletSpawnPoint.Get();
  if (spawn == nullptr) spawn = &Owner();
  const Vec3 origin = spawn->Position();
  const Vec3 d = Owner().Forward();
  SceneObject* trail = nullptr;
  if (BulletTrail) {
    engine::InstantiateOptions options;
    options.position = origin;
    options.rotation = engine::Identity();
    trail = engine::World::Get().Instantiate(*BulletTrail, options);
  }
  engine::RaycastHit hit;
  // Assumes a miss: the trail then ends 100 units ahead. A hit replaces the end point and supplies
  // the normal for the bounce.
  Vec3 end = origin + d * kMissLength;
  Vec3 normal(0.0f);
  const bool impact = engine::Physics::Raycast(origin, d, hit, engine::Physics::kInfinity, Mask);
  if (impact) {
    end = hit.point;
    normal = hit.normal;
  }
  if (trail != nullptr) StartRoutine(SpawnTrail(trail, end, normal, BounceDistance, impact));
  LastShootTime = Time::time();
}

engine::TimedRoutine BounceBall::SpawnTrail(engine::Ref<SceneObject> Trail, Vec3 HitPoint,
                                            Vec3 HitNormal, float budget, bool MadeImpact) {
  // The trail can vanish while the routine waits, so the pointer is fetched again from the Ref
  // after each pause.
  SceneObject* trail = Trail.Get();
  if (trail == nullptr) co_return;
  const Vec3 start = trail->Position();
  const Vec3 dir = NormalisedOrZero(HitPoint - start);
  const float startingDistance = glm::length(HitPoint - start);
  float distance = startingDistance;
  while (distance > 0.0f) {
    // The remaining distance shrinks by Speed per second and gives the progress: with 4 of 10
    // units left the trail is at 0.6 of the way. A start equal to the end skips the loop, so there
    // is no division by zero.
    const float t = std::clamp(1.0f - distance / startingDistance, 0.0f, 1.0f);
    trail->SetPosition(start + (HitPoint - start) * t);
    distance -= Time::deltaTime() * Speed;
    co_await engine::WaitSeconds{0.0f};
    trail = Trail.Get();
    if (trail == nullptr) co_return;
  }
  trail->SetPosition(HitPoint);
  if (MadeImpact && BouncingBullets && budget > 0.0f) {
    // Mirrors the direction at the surface: (0.6, -0.8, 0) on a floor with normal (0, 1, 0)
    // becomes (0.6, 0.8, 0).
    const Vec3 r = dir - 2.0f * glm::dot(dir, HitNormal) * HitNormal;
    engine::RaycastHit hit;
    // Cast from just off the surface: a ray from the surface itself may find it again, and a
    // zero-length bounce would then bounce on for ever.
    if (engine::Physics::Raycast(HitPoint + r * kSurfaceOffset, r, hit, budget, Mask)) {
      // Each leg uses up the bounce distance: with 20 left and the next hit 8 away, 12 remain.
      co_await engine::WaitRoutine{StartRoutine(SpawnTrail(
          Trail, hit.point, hit.normal, budget - glm::length(hit.point - HitPoint), true))};
    } else {
      // With nothing in reach, the trail flies out the remaining distance; the zero budget and the
      // false flag make this the last leg.
      co_await engine::WaitRoutine{
          StartRoutine(SpawnTrail(Trail, HitPoint + r * budget, Vec3(0.0f), 0.0f, false))};
    }
  }
  if (SceneObject* done = Trail.Get()) {
    const engine::TrailRenderer* renderer = done->GetComponent<engine::TrailRenderer>();
    // The delay equals the renderer's trail time, so the tail can fade before the object goes.
    engine::Destroy(done, renderer != nullptr ? renderer->time : 0.0f);
  }
}

void BounceBall::RegisterOperations() {
  // Registers once, however many BounceBall objects are built.
  static const bool registered = [] {
    engine::RegisterOperation("Shoot", &BounceBall::Shoot);
    return true;
  }();
  (void)registered;
}
