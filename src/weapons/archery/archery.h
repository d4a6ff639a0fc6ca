#pragma once

#include <vector>

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"
#include "platform/template.h"
#include "weapons/throw/weapon.h"

class ArrowThrowCtrl;

// The arrow: the thrown weapon's aim and launch, but it flies without a pull back, sticks into
// what it hits and goes back to the section pool.
class ArrowScript : public WeaponScript {
 public:
  // The archer (the thrown weapon's own `throwCtrl` stays empty).
  engine::Ref<ArrowThrowCtrl> throwCtrl;
  float mDelayToDestroyArrow = 2.0f;
  engine::Ref<engine::FeedbackPlayer> feedbackArrowHit;

  void OnUpdate() override;
  void OnContactEnter(const engine::Contact& contact) override;

  // Aims at `point` itself; the arc is drawn 2 degrees steeper than the flight.
  void SetTargetWithAngle(const engine::Vec3& point, float angle);
  // Turns the archer's animated object, not the archer's root.
  void SetTurret(const engine::Vec3& planarDirection, float turretAngle);
  void ShootMe();
  void InitializeFeedbacks() override;
  engine::TimedRoutine StartDetecting();
  engine::TimedRoutine DestroSlow(float time);

 private:
  void StickArrow();
  void ReturnToSectionPool();
};

// The archer: press draws, moving the reticle aims, release shoots; a new arrow comes from the
// section pool 0.94 s after each release.
class ArrowThrowCtrl : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  ArrowThrowCtrl();

  bool isAIController = false;
  engine::Ref<engine::AnimationController> mCharAnimator;
  std::vector<engine::TemplatePtr> mWeapons;
  engine::Ref<engine::SceneObject> mHand;
  engine::Ref<engine::SceneObject> mTargetReticleTrans;
  engine::Ref<engine::SceneObject> firePoint;
  engine::Ref<engine::SceneObject> targetPoint;
  engine::Ref<engine::SceneObject> curvePoint;
  engine::Ref<ProjectileArc> projectileArc;
  float defaultFireAngle = 45.0f;
  engine::Ref<engine::SceneObject> dotStartPoit;
  engine::Ref<engine::FeedbackPlayer> feedBThrowStart;
  engine::Ref<engine::FeedbackPlayer> feedBThrow;
  engine::Ref<ArrowScript> currentArrowScript;
  engine::Ref<engine::PhysicsBody> currentArrowRgb;
  engine::Ref<engine::SceneObject> currentArrowTrans;
  bool hasWeapon = false;
  bool isDragging = false;
  bool isReady = false;

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnMMEvent(MMGameEvent e) override;

  void InitWeapon(const engine::TemplatePtr& weaponPrefab, bool createNew);
  engine::TimedRoutine ThrowArrow(float delay);
  engine::TimedRoutine CreateNewWeapon(float delay);
  void THROWNOW();
  void InitializeFeedbacks();

 private:
  engine::TemplatePtr FirstWeapon() const;
  void SetAnimatorOn(bool on);
};
