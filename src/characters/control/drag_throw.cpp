/*
 * Lets a finger turn a hand and, in TouchAndDrag, pick, drag and throw bodies. A press casts a ray
 * and Pick takes the body out of the simulation, pulls it to the hand and remembers the parts its
 * kind needs. While the finger is down, Drag moves the object and TurnToFinger aims the hand; the
 * release calls Throw, which gives the body back to physics and pushes it along the hand's
 * forward. Pick and Throw are a pair: what one switches off, the other restores.
 */
#include "characters/control/drag_throw.h"

#include <cmath>
#include <string>

#include "characters/chase/chase.h"
#include "characters/ragdoll/ragdoll.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/path_mover.h"
#include "platform/tween/tween.h"
#include "platform/world.h"
#include "props/contact/contact_props.h"
#include "weapons/guns/turret.h"
#include "weapons/throw/pickup.h"

using engine::Input;
using engine::Vec3;

void TurnToFinger(engine::SceneObject& hand, const Vec3& clickOffset, float rotateSpeed) {
  engine::Camera* cam = engine::Camera::Main();
  if (cam == nullptr) return;
  const engine::Plane plane(engine::kUp, hand.Position() + clickOffset);
  const engine::Ray through = cam->ScreenPointToRay(Input::MousePosition());
  float enter = 0.0f;
  // A ray that misses the plane gives no point to aim at, so the hand keeps its rotation.
  if (!plane.Raycast(through, enter)) return;
  const Vec3 to = through.GetPoint(enter) - hand.Position();
  // A point almost on the hand itself has no usable direction for LookRotation.
  if (engine::Magnitude(to) < 1e-5f) return;
  // Each frame covers a share of the remaining turn: with speed 5 and dt 0.02 that is a tenth, so
  // the hand slows as it nears the finger.
  hand.SetRotation(engine::Slerp(hand.Rotation(), engine::LookRotation(to),
                                 rotateSpeed * engine::World::Get().DeltaTime()));
}

float AngleBetweenPoints(const engine::Vec2& a, const engine::Vec2& b) {
  // With x as the first argument the angle is measured from the y axis: a difference of (0, 1)
  // gives 0 degrees and (1, 0) gives 90.
  return glm::degrees(std::atan2(a.x - b.x, a.y - b.y));
}

void TouchMoveRotate::OnFirstFrame() {
  engine::PrepareIfSet(PickUpFeedback, &Owner());
}

void TouchMoveRotate::OnUpdate() {
  if (ControlDisabled || !Input::GetMouseButton()) return;
  TurnToFinger(Owner(), clickOffset, RotateSpeed);
}

void TouchAndDrag::OnFirstFrame() {
  readyToDrag = true;
}

void TouchAndDrag::OnUpdate() {
  engine::Camera* cam = refCam.Get();
  if (ControlDisabled || cam == nullptr) return;
  if (Input::GetMouseButtonDown()) {
    ray = cam->ScreenPointToRay(Input::MousePosition());
    if (engine::Physics::Raycast(ray.origin, ray.direction, rayHitInfo, kPickDistance, layerM,
                                 engine::QueryTriggers::Ignore) &&
        rayHitInfo.body != nullptr) {
      Pick(*rayHitInfo.body);
    }
  }
  if (Input::GetMouseButton()) {
    if (engine::SceneObject* held = curWeaponTrans.Get(); held != nullptr && readyToDrag) {
      Drag(*held);
    }
    TurnToFinger(Owner(), clickOffset, RotateSpeed);
  } else if (Input::GetMouseButtonUp()) {
    // Throw reads the references that Pick stored, so it must run before they are reset.
    if (engine::PhysicsBody* body = curWeaponRgb.Get()) Throw(*body);
    // Holds Drag back at the next pick until a pull tween completes, so that the two do not both
    // set the object's position.
    readyToDrag = false;
    curWeaponRgb.Reset();
    curWeaponTrans.Reset();
  }
}

void TouchAndDrag::Pick(engine::PhysicsBody& body) {
  engine::SceneObject& picked = body.Owner();
  curWeaponRgb = &body;
  curWeaponTrans = &picked;
  // What the last pick-up remembered belongs to that object only.
  enemyChaseScr.Reset();
  wpnScr.Reset();
  hideAndExpl.Reset();
  mmPathMove.Reset();

  // While held, the body neither falls nor collides, and its position is set directly by the tween
  // and by Drag.
  body.SetUseGravity(false);
  body.SetKinematic(true);
  body.SetDetectCollisions(false);
  const Vec3 hand =
      (destPoint.Get() != nullptr ? destPoint->Position() : Owner().Position()) + clickOffset;
  // The callback holds a reference instead of this because the hand may be gone when the tween
  // ends.
  engine::Ref<TouchAndDrag> self(this);
  engine::ValueTween::Move(picked, hand, kPullSeconds)
      .SetEase(engine::TweenEase::InOutSine)
      .OnComplete([self] {
        if (TouchAndDrag* t = self.Get()) t->readyToDrag = true;
      });

  BombSettings* settings = picked.GetComponent<BombSettings>();
  if (settings == nullptr) {
    engine::Log::Warning("No BombSettings found on:" + picked.Name());
    // ChaseScript::HitByWeapon makes an enemy fall only if the weapon carries these settings, so a
    // plain object gets them here.
    settings = picked.AddComponent<BombSettings>();
  }
  bombSet = settings;
  // The enemy test must come before the retagging below, which overwrites the tag it reads.
  if (picked.Tag() == "Enemy") {
    if (ChaseScript* chaser = picked.GetComponent<ChaseScript>()) {
      enemyChaseScr = chaser;
      if (engine::AnimationController* anim = chaser->CharAnim.Get()) anim->SetTrigger("Float");
    }
  }
  // ChaseScript::OnContactEnter looks for this tag, so anything picked up counts as a weapon once
  // thrown.
  if (picked.Tag() != "Weapon") picked.SetTag("Weapon");
  if (settings->WeaponType == WeaponType::Pistol) {
    engine::ValueTween::LocalRotate(picked, engine::Identity(), kPullSeconds);
    if (auto* turret = picked.GetComponentInChildren<Korvani::WeaponScriptCtrl>(true)) {
      wpnScr = turret;
      turret->SetEnabled(true);
    }
  } else if (settings->WeaponType == WeaponType::Vehicle) {
    for (RagdollScript* passenger : picked.GetComponentsInChildren<RagdollScript>(true))
      passenger->ShootMeRandom();
    hideAndExpl = picked.GetComponent<HideAndExpl>();
    mmPathMove = picked.GetComponent<engine::PathMover>();
    // A path still running would go on moving the vehicle against the drag.
    if (engine::PathMover* path = mmPathMove.Get()) path->Stop();
  }
  engine::Log::Info("Picked " + picked.Name());
  engine::PlayIfSet(PickUpFeedback);
}

void TouchAndDrag::Drag(engine::SceneObject& held) {
  if (engine::AnimationController* anim = handAnim.Get();
      anim != nullptr && !anim->IsInState("DRAG")) {
    anim->Play("DRAG");
  }
  const engine::Vec2 touch = Input::MousePosition();
  const Vec3 p = refCam->ScreenToWorldPoint(Vec3(touch.x, touch.y, kDragDepth));
  const Vec3 from = held.Position() + clickOffset;
  // With MoveSpeed 10 and dt 0.02 the object closes a fifth of the gap; the clamp keeps frames
  // longer than 0.1 s from overshooting the finger.
  const float k = engine::Clamp01(engine::World::Get().DeltaTime() * MoveSpeed);
  held.SetPosition(from + (p - from) * k);
  const BombSettings* settings = bombSet.Get();
  // A vehicle keeps its own rotation, while other objects turn with the hand.
  if (settings == nullptr || settings->WeaponType != WeaponType::Vehicle) {
    held.SetRotation(Owner().Rotation());
  }
}

void TouchAndDrag::Throw(engine::PhysicsBody& body) {
  if (engine::AnimationController* anim = handAnim.Get()) anim->Play("IDLE");
  if (ChaseScript* chaser = enemyChaseScr.Get()) {
    if (engine::AnimationController* anim = chaser->CharAnim.Get()) anim->Play("IDLE1");
  }
  // The body must stop being kinematic before the push, since forces do not move a kinematic body.
  body.SetKinematic(false);
  body.SetUseGravity(true);
  body.SetDetectCollisions(true);
  // VelocityChange leaves mass out, so a ThrowForce of 50 adds the same speed to a light and a
  // heavy object.
  body.AddForceAtPosition(Owner().Forward() * ThrowForce, body.Position(),
                          engine::ForceMode::VelocityChange);
  if (const BombSettings* settings = bombSet.Get();
      settings != nullptr && settings->WeaponType == WeaponType::Axe) {
    body.SetAngularVelocity(Vec3(-20.0f, 0.0f, 0.0f));
  }
  if (Korvani::WeaponScriptCtrl* turret = wpnScr.Get()) turret->SetEnabled(false);
  if (HideAndExpl* hide = hideAndExpl.Get()) hide->SetEnabled(true);
}
