/*
 * Handles an arrow from the hand to its return to the pool. ArrowThrowCtrl places a pooled arrow
 * in the hand, aims it every frame while the button is held, releases it after a short delay and
 * then fetches the next one. ArrowScript gives the released arrow its speed, turns it along its
 * flight, and stops it on contact or expiry. Input counts only while isReady, which game events
 * switch, and hasWeapon, which a button release clears and InitWeapon sets, are both true.
 */
#include "weapons/archery/archery.h"

#include "characters/ragdoll/ragdoll.h"
#include "flow/multi_object_pooler.h"
#include "platform/bound_event.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "weapons/throw/ballistics.h"

using engine::Vec3;

namespace names = GameEventNames;

// ---------------------------------------------------------------------------------------------
// ArrowScript

void ArrowScript::OnUpdate() {
  // After StickArrow this keeps the arrow at the angle it had on impact.
  if (stopIt) return;
  // Uses the velocity read in the previous update. A zero velocity has no direction to look along,
  // so the rotation stays.
  if (activated && engine::Magnitude(lastFrameVelocity) > 0.0f)
    Owner().SetRotation(engine::LookRotation(lastFrameVelocity));
  if (engine::PhysicsBody* body = localRgb.Get()) lastFrameVelocity = body->Velocity();
}

void ArrowScript::SetTargetWithAngle(const Vec3& point, float angle) {
  const auto aim = SolveAim(point, angle);
  // Out of reach for this angle: the previous aim stands.
  if (!aim) return;
  if (ProjectileArc* arc = projectileArc.Get()) {
    // ShootMe hides the arc, so the first aim of the next draw has to show it again.
    if (!arc->Owner().ActiveInHierarchy()) arc->Owner().SetActive(true);
    // The arc is drawn two degrees steeper than the arrow is aimed and takes radians: an angle of
    // 30 is drawn as 32 degrees, about 0.56. SetTurret below gets the plain angle in degrees.
    arc->UpdateArc(currentSpeed, aim->distance, aim->gravity,
                   (currentAngle + 2.0f) * ballistics::kDegToRad, aim->planar, true);
  }
  SetTurret(aim->planar, currentAngle);
}

void ArrowScript::SetTurret(const Vec3& planarDirection, float turretAngle) {
  const ArrowThrowCtrl* ctrl = throwCtrl.Get();
  engine::AnimationController* anim = ctrl != nullptr ? ctrl->mCharAnimator.Get() : nullptr;
  // A target straight above or below leaves almost no horizontal direction, so the character keeps
  // its facing.
  if (anim != nullptr && engine::Magnitude(planarDirection) > engine::kEpsilon)
    anim->Owner().SetRotation(engine::LookRotation(planarDirection));
  // This tilt decides the shot, because ShootMe fires along the start point's up direction.
  if (engine::SceneObject* s = startPoint.Get())
    s->SetLocalEulerAngles(Vec3(0.0f, 90.0f, turretAngle));
}

void ArrowScript::ShootMe() {
  activated = true;
  stopIt = false;
  if (engine::SceneObject* t = trail.Get()) t->SetActive(true);
  if (ProjectileArc* arc = projectileArc.Get()) {
    if (arc->Owner().ActiveSelf()) arc->Owner().SetActive(false);
  }
  engine::PhysicsBody* body = localRgb ? localRgb.Get() : GetComponent<engine::PhysicsBody>();
  if (body == nullptr) return;
  localRgb = body;
  // Ends the kinematic state that InitWeapon gave the arrow in the hand, before the velocity is
  // set.
  body->SetUseGravity(true);
  body->SetKinematic(false);
  const Vec3 up = startPoint ? startPoint->Up() : Owner().Up();
  body->SetVelocity(up * currentSpeed);
  if (engine::ProjectileLimit* l = limit.Get()) {
    // An arrow that meets nothing goes back where arrows come from, not to the general pool.
    l->OnExpired = [this](engine::SceneObject&) {
      StickArrow();
      ReturnToSectionPool();
    };
    l->Launch();
  }
  // Collisions are still off from InitWeapon and come on 0.2 seconds later, so the arrow cannot
  // hit anything right at the launch point.
  StartRoutine(StartDetecting());
}

engine::TimedRoutine ArrowScript::StartDetecting() {
  co_await engine::WaitSeconds{0.2f};
  if (engine::PhysicsBody* body = localRgb.Get()) body->SetDetectCollisions(true);
}

// Shared by contact and expiry. Setting stopIt ends the turning in OnUpdate, and the kinematic
// body no longer falls.
void ArrowScript::StickArrow() {
  activated = false;
  stopIt = true;
  if (engine::ProjectileLimit* l = limit.Get()) l->Land();
  if (engine::PhysicsBody* body = localRgb.Get()) {
    body->SetUseGravity(false);
    body->SetKinematic(true);
  }
}

void ArrowScript::OnContactEnter(const engine::Contact& contact) {
  // Arrows of an AI controller, or without a controller, make no hit feedback.
  if (const ArrowThrowCtrl* ctrl = throwCtrl.Get(); ctrl != nullptr && !ctrl->isAIController)
    engine::PlayIfSet(feedbackArrowHit);
  engine::SceneObject* hit = contact.gameObject.Get();
  if (hit != nullptr && (hit->CompareTag("Obstacle") || hit->CompareTag("Enemy"))) {
    // As a child of what it hit, the arrow moves along with it. Its collisions are then switched
    // off so that it causes no further contacts while stuck there.
    Owner().SetParent(hit, true);
    StickArrow();
    if (engine::PhysicsBody* body = localRgb.Get()) body->SetDetectCollisions(false);
    if (const HelperRagdollRef* ref = hit->GetComponent<HelperRagdollRef>()) {
      if (RagdollScript* ragdoll = ref->RagDollScrRef.Get()) {
        // The shooter is set before the ragdoll's ShootMe so that it is already known when the hit
        // is handled.
        ragdoll->shooter = &Owner();
        ragdoll->ShootMe(hit, 1);
      }
    }
  } else {
    StickArrow();
  }
  // The active state is tested only now because the arrow may have become a child of the hit
  // object, and is then inactive whenever that object is.
  if (destroyMe && Owner().ActiveInHierarchy()) StartRoutine(DestroSlow(mDelayToDestroyArrow));
}

engine::TimedRoutine ArrowScript::DestroSlow(float time) {
  co_await engine::WaitSeconds{time};
  // Lets OnUpdate run again when the arrow is reused; `activated` is still false, so it does not
  // turn before the next shot.
  stopIt = false;
  ReturnToSectionPool();
}

void ArrowScript::ReturnToSectionPool() {
  if (MMObjectPooler* pool = MMObjectPooler::Instance.Get()) {
    pool->RemoveSceneObjectFromPool(&Owner(), false);
  } else {
    engine::Log::Warning("ArrowScript: no section pool to take the arrow back");
  }
}

void ArrowScript::InitializeFeedbacks() {
  engine::PrepareIfSet(feedbackArrowHit);
}

// ---------------------------------------------------------------------------------------------
// ArrowThrowCtrl

ArrowThrowCtrl::ArrowThrowCtrl() {
  ListenTo<MMGameEvent>(this);
  // The release animation's event calls THROWNOW by name.
  static const bool registered = [] {
    engine::RegisterOperation<ArrowThrowCtrl>("THROWNOW", &ArrowThrowCtrl::THROWNOW);
    return true;
  }();
  (void)registered;
}

void ArrowThrowCtrl::OnFirstFrame() {
  InitializeFeedbacks();
}

void ArrowThrowCtrl::InitializeFeedbacks() {
  engine::PrepareIfSet(feedBThrowStart, &Owner());
  engine::PrepareIfSet(feedBThrow, &Owner());
}

engine::TemplatePtr ArrowThrowCtrl::FirstWeapon() const {
  return mWeapons.empty() ? nullptr : mWeapons.front();
}

void ArrowThrowCtrl::SetAnimatorOn(bool on) {
  if (engine::AnimationController* anim = mCharAnimator.Get()) anim->SetEnabled(on);
}

void ArrowThrowCtrl::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == names::SectionCreated) {
    // Does nothing while an arrow is already in the hand, so a repeated event takes no second one
    // from the pool.
    InitWeapon(FirstWeapon(), true);
  } else if (name == names::SectionStart || name == names::SECTIONREACHED) {
    isReady = true;
  } else if (name == names::SectionCompleted || name == names::GameOver ||
             name == names::GOTONEXTSEC) {
    isReady = false;
  } else if (name == names::SectionPrepare) {
    if (engine::SceneObject* reticle = mTargetReticleTrans.Get())
      reticle->SetLocalPosition(Vec3(0.0f, 0.2f, 5.0f));
  }
}

void ArrowThrowCtrl::OnUpdate() {
  // After a release, input stays blocked until the next arrow is in the hand: 0.22 seconds to the
  // shot, 0.22 after it and 0.5 in CreateNewWeapon, about 0.94 in all.
  if (!isReady || !hasWeapon) return;
  if (engine::Input::GetMouseButtonDown(0) && !isDragging) {
    isDragging = true;
    if (engine::AnimationController* anim = mCharAnimator.Get()) anim->Play("Charge");
    engine::PlayIfSet(feedBThrowStart);
  } else if (engine::Input::GetMouseButtonUp(0)) {
    // A release shoots even when no draw had started.
    hasWeapon = false;
    isDragging = false;
    StartRoutine(ThrowArrow(0.22f));
  }
  // Also runs in the frame of the press, but not in that of the release, so the shot uses the aim
  // of the last frame held.
  if (isDragging && hasWeapon) {
    ArrowScript* arrow = currentArrowScript.Get();
    const engine::SceneObject* reticle = mTargetReticleTrans.Get();
    if (arrow != nullptr && reticle != nullptr)
      arrow->SetTargetWithAngle(reticle->Position(), defaultFireAngle);
  }
}

engine::TimedRoutine ArrowThrowCtrl::ThrowArrow(float delay) {
  if (engine::AnimationController* anim = mCharAnimator.Get()) anim->Play("Throw");
  co_await engine::WaitSeconds{delay};
  engine::PlayIfSet(feedBThrow);
  if (engine::SceneObject* arrow = currentArrowTrans.Get()) {
    // Detached before the shot, so that the hand's movement no longer carries the arrow.
    arrow->SetParent(nullptr, true);
    if (engine::PhysicsBody* body = currentArrowRgb.Get())
      body->SetDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);
    if (ArrowScript* script = currentArrowScript.Get()) script->ShootMe();
  }
  co_await engine::WaitSeconds{delay};
  StartRoutine(CreateNewWeapon(0.5f));
}

engine::TimedRoutine ArrowThrowCtrl::CreateNewWeapon(float delay) {
  co_await engine::WaitSeconds{delay};
  InitWeapon(FirstWeapon(), true);
}

void ArrowThrowCtrl::THROWNOW() {
  StartRoutine(ThrowArrow(0.0f));
}

void ArrowThrowCtrl::InitWeapon(const engine::TemplatePtr& weaponPrefab, bool createNew) {
  if (hasWeapon) return;
  // The animator stays off while the arrow is attached, so a new early return below this line
  // would have to switch it on again.
  SetAnimatorOn(false);
  if (createNew) {
    MMObjectPooler* pool = MMObjectPooler::Instance.Get();
    engine::SceneObject* fresh =
        weaponPrefab && pool != nullptr ? pool->GetPooledByName(weaponPrefab->name) : nullptr;
    if (fresh != nullptr) {
      // The parent comes first, because the position and angles below are relative to the hand.
      fresh->SetParent(mHand.Get(), false);
      fresh->SetLocalPosition(Vec3(0.0f));
      fresh->SetLocalEulerAngles(Vec3(20.0f, 90.0f, 0.0f));
      fresh->SetActive(true);
      currentArrowTrans = fresh;
    }
  }
  if (engine::SceneObject* arrow = currentArrowTrans.Get()) {
    currentArrowRgb = arrow->GetComponent<engine::PhysicsBody>();
    currentArrowScript = arrow->GetComponent<ArrowScript>();
    if (ArrowScript* script = currentArrowScript.Get()) {
      // Set anew for each arrow taken, since a pooled one may have been used before and needs this
      // controller's start point and arc.
      script->throwCtrl = this;
      script->startPoint = dotStartPoit;
      script->projectileArc = projectileArc;
      if (engine::PhysicsBody* body = currentArrowRgb.Get()) {
        // Holds the arrow still and without contacts in the hand. It also clears what an earlier
        // flight left behind, and ShootMe and StartDetecting undo it.
        body->SetDetectCollisions(false);
        body->SetKinematic(true);
      }
    } else {
      engine::Log::Error("No Weaponscript");
    }
  } else {
    engine::Log::Error("HAS NO WEAPON..PLEASE CHECK");
  }
  hasWeapon = true;
  SetAnimatorOn(true);
  engine::Log::Info("NEW ARROW CREATED");
}
