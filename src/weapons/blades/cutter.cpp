/*
 * Moves a blade by setting its position every frame and turns trigger contacts into a cut, a jam
 * or a knock-back. Entering an object slows the blade and decides through canCut and stopMe what
 * follows; leaving it restores the speed and hands the object to the splitter, so the cut happens
 * on the way out. The launcher takes blades from the shared pool on a timer and sets their
 * velocity before switching them on.
 */
#include "weapons/blades/cutter.h"

#include <algorithm>

#include "characters/chase/chase.h"
#include "flow/object_pooler.h"
#include "platform/log.h"
#include "platform/world.h"
#include "weapons/blades/splitter.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

bool Tagged(const std::vector<std::string>& tags, const SceneObject& o) {
  return std::find(tags.begin(), tags.end(), o.Tag()) != tags.end();
}

}  // namespace

void CutterScript::OnCreate() {
  for (const auto* f : {&DrillFeedback, &StuckFeedBack}) {
    if (engine::FeedbackPlayer* player = f->Get()) player->Prepare(nullptr);
  }
}

// stopMe is overwritten here, so a value set before the first frame is lost; stopAtStart is the
// field to set. A TTL of zero or less starts no timer.
void CutterScript::OnFirstFrame() {
  rgbBullet = GetComponent<engine::PhysicsBody>();
  if (TTL > 0.0f) StartRoutine(KillAfter(TTL));
  stopMe = stopAtStart;
}

engine::TimedRoutine CutterScript::KillAfter(float seconds) {
  co_await engine::WaitSeconds{seconds};
  KillProjectile();
}

void CutterScript::KillProjectile() {
  if (engine::MeshRenderer* r = meshRen.Get()) r->SetEnabled(false);
  engine::Destroy(OwnerPtr());
}

void CutterScript::OnUpdate() {
  if (stopMe) return;
  const float dt = engine::World::Get().DeltaTime();
  // Velocity changes before the move, so this frame already uses the new value. With Drag 0.5 and
  // a frame of 0.02 s, a speed of 20 becomes 19.8.
  if (Drag != 0.0f) CutterVelocity -= CutterVelocity * Drag * dt;
  if (isBallistic) CutterVelocity += engine::Physics::Gravity() * dt;
  // Below a speed of 0.00001 there is no usable direction for LookRotation, so the blade keeps its
  // pose.
  if (glm::dot(CutterVelocity, CutterVelocity) < 1e-10f) return;
  Owner().SetPosition(Owner().Position() + CutterVelocity * dt);
  Owner().SetRotation(engine::LookRotation(CutterVelocity));
}

// The two calls undo each other: 20 drops to 10 on entry and returns to 20 on exit. The factors
// stack, so two overlapping objects bring it down to 5.
void CutterScript::StartFeedBack(bool start) {
  if (start) {
    CutterVelocity *= 0.5f;
    if (engine::FeedbackPlayer* f = DrillFeedback.Get()) f->Play();
  } else {
    CutterVelocity *= 2.0f;
    if (engine::FeedbackPlayer* f = DrillFeedback.Get()) f->Stop();
  }
}

engine::TimedRoutine CutterScript::DelayedStop(float delay) {
  if (engine::FeedbackPlayer* f = StuckFeedBack.Get()) f->Play();
  co_await engine::WaitSeconds{delay};
  stopMe = true;
  StartFeedBack(false);
}

void CutterScript::OnTriggerEnter(engine::Collider& other) {
  SceneObject& o = other.Owner();
  engine::Log::Info("Blade Triggered enter: " + o.Name());
  StartFeedBack(true);
  if (Tagged(TagsGotStuck, o)) {
    canCut = false;
  } else if (o.CompareTag("Enemy")) {
    engine::Log::Info("Saw has hit the Enemy");
    if (SceneObject* parent = o.Parent()) {
      if (ChaseScript* chaser = parent->GetComponent<ChaseScript>()) {
        if (engine::AnimationController* a = chaser->CharAnim.Get()) a->SetTrigger("Block");
      }
    }
    if (engine::FeedbackPlayer* f = StuckFeedBack.Get()) f->Play();
    // Stops OnUpdate from setting the position, which would fight the body that takes over below.
    // The blast centre lies one unit along +Z, so the blade is thrown towards -Z.
    stopMe = true;
    Owner().AddComponent<engine::BoxCollider>();
    if (engine::PhysicsBody* body = rgbBullet.Get()) {
      body->SetKinematic(false);
      body->SetUseGravity(true);
      body->AddExplosionForce(15.0f, Owner().Position() + Vec3(0, 0, 1), 2.0f, 2.2f,
                              engine::ForceMode::Impulse);
    }
  } else {
    canCut = true;
  }
}

void CutterScript::OnTriggerExit(engine::Collider& other) {
  engine::Log::Info("Blade Triggered exit: " + other.Owner().Name());
  if (!canCut) return;
  StartFeedBack(false);
  if (SplitterTrevok* splitter = slicerScript.Get())
    splitter->CutGameObjet(&other.Owner(), nullptr);
}

void ShootCutter::OnFirstFrame() {
  fireTimer = static_cast<float>(engine::World::Get().Time()) + RateOfFire;
  if (engine::FeedbackPlayer* f = ShootingFeedBack.Get()) f->Prepare(&Owner());
}

void ShootCutter::OnUpdate() {
  const auto now = static_cast<float>(engine::World::Get().Time());
  // RateOfFire is the number of seconds between shots, so a larger value fires more slowly; zero
  // or less never fires.
  if (now <= fireTimer || RateOfFire <= 0.0f) return;
  ShootProjectile();
  // Counted from now and not from the old deadline, so a long frame delays the next shot instead
  // of causing a burst.
  fireTimer = now + RateOfFire;
}

void ShootCutter::ShootProjectile() {
  const SceneObject* muzzle = StartPos.Get();
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  if (muzzle == nullptr || pool == nullptr || !CutterPrefab) return;
  const Vec3 d = engine::Normalized(muzzle->Forward());
  SceneObject* blade = pool->GetPooledObjectByName(CutterPrefab->name);
  if (blade == nullptr) {
    engine::Log::Warning("no pooled blade " + CutterPrefab->name);
    return;
  }
  blade->SetParent(nullptr, true);
  blade->SetPosition(muzzle->Position());
  blade->SetRotation(Owner().Rotation());
  if (CutterScript* cutter = blade->GetComponent<CutterScript>())
    cutter->CutterVelocity = d * CutterSpeedZ;
  blade->SetActive(true);
  if (engine::FeedbackPlayer* f = ShootingFeedBack.Get()) f->Play();
  DecalEnable(false);
}

void ShootCutter::DecalEnable(bool on) {
  if (SceneObject* decal = DecalSystem.Get()) decal->SetActive(on);
}
