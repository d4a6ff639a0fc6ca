#pragma once

#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"

class RagdollScript;
class FindAndAttackTarget;
class HausHelper;

// What the raid's two fighting units share: the chasing enemy's run, turn and ground test, the
// animation writes that skip a disabled controller, and the feedbacks of a target pick and a
// blow taken.
class RaidUnit : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  RaidUnit();

  engine::Ref<engine::AnimationController> CharAnim;
  int Lives = 2;
  bool MovePhysicsBody = true;
  float RgbRotationSpeed = 5.0f;
  float ChaseSpeed = 5.0f;
  float ChaseDelay = 1.0f;
  engine::Ref<engine::FeedbackPlayer> DetectFeedback;
  engine::Ref<engine::FeedbackPlayer> DamangeFeedback;

  engine::Ref<engine::SceneObject> localTrans;
  engine::Ref<engine::PhysicsBody> localRgb;
  bool detected = false;
  int runAnim = 0;
  int jumpAnim = 0;
  int reactAnim = 0;
  int attackAnim = 0;
  int dieAnim = 0;
  engine::Ref<engine::SceneObject> TargetTrans;
  engine::Vec3 targetPos{0.0f};
  bool PathMovementFinished = false;
  bool isGrounded = true;
  bool IsDead = false;
  bool isAttacking = false;
  float mTimeWait = 0.0f;

  virtual void InitializeFeedbacks();
  void StopChasing() { detected = false; }
  void SetPathMoveStatus(bool finished) { PathMovementFinished = finished; }

  void OnUpdate() override;

  static void RegisterOperations();

 protected:
  bool Animating() const;
  // Runs at `target`, the point run at being its position with x drawn within ±`xSpread`.
  void RunAt(engine::SceneObject& target, float xSpread);
  virtual void Chase(engine::SceneObject& target) = 0;
  void SetAnim(const char* name, bool on);
  void Trigger(const char* name);
  // Runs at `target` unless attacking, then tells whether `reach` covers `targetPos`.
  bool StepAndReach(engine::SceneObject& target, float reach);
  // Leaving reach: "Attack" off when it was on, "Run" on.
  void RunAgain();
  // In reach: attacking, "Attack" on once; true when a second has passed since the last blow.
  bool BlowDue();
  // The target fell or was wrecked: stand, and search again after a second.
  void TargetGone();
  virtual void SearchAgain() = 0;
  void Play(const engine::Ref<engine::FeedbackPlayer>& feedback);
  // Nothing moves while the level is solved; "Run" is off then. True when solved.
  bool StoppedBySolvedLevel();
};

// A raider of the player's side: when the island's last guard falls it runs at the first
// standing house of the level and strikes it once a second until it is wrecked, then the next.
// A guard's blow costs it a life and is struck back at the first guard that hit it. The level
// is lost when the last listed raider falls.
class FindTargetAndMoveTo : public RaidUnit {
 public:
  FindTargetAndMoveTo();

  engine::Ref<RagdollScript> RagDollScr;
  bool m_DisableGroundCheck = false;
  std::vector<engine::Ref<engine::SceneObject>> RayCastGrndTrans;
  float RayDistance = 0.7f;
  int GrndLayerMask = 0;
  std::vector<std::string> mTagsToCheck;
  float TriggerRadius = 5.0f;
  float HitDistance = 1.0f;
  engine::Ref<engine::SphereCollider> triggerSphere;
  engine::Ref<HausHelper> m_TargetHausScript;
  engine::Ref<FindAndAttackTarget> m_AttackerScript;

  void TakeDamage(engine::SceneObject* attacker, int dmgAmount);
  void Hit() {}
  void DieNow(engine::SceneObject& obj, float force, float upForce);
  bool PlayerIsGrounded() const;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnContactExit(const engine::Contact& contact) override;
  void OnMMEvent(MMGameEvent e) override;

 protected:
  void SearchAgain() override;

 private:
  void Chase(engine::SceneObject& target) override;
  engine::TimedRoutine CheckNext(float wait);
  void CheckIfGameOver();
  void SpikeTouched(const engine::Contact& contact);
};

// A guard of the island: when the island is reached it picks a standing raider at random, runs
// at it and strikes it once a second until it falls, then picks again. Its fall is announced
// with "GOALGUARDDOWNN".
class FindAndAttackTarget : public RaidUnit {
 public:
  FindAndAttackTarget();

  float StopDistance = 1.0f;
  engine::Ref<engine::FeedbackPlayer> DieFeedBack;
  engine::Ref<engine::FeedbackPlayer> HitFeedBack;
  engine::Ref<FindTargetAndMoveTo> m_TargeScript;
  std::vector<engine::Ref<FindTargetAndMoveTo>> playerAttackers;

  void TakeDamage(int dmgAmount);
  void Hit();
  void DieNow();
  void InitializeFeedbacks() override;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();

 protected:
  void SearchAgain() override;

 private:
  void Chase(engine::SceneObject& target) override;
  engine::TimedRoutine CheckNext(float wait);
};

// A house of the island: blows take its lives; the last one wrecks it for good. While live it
// is listed in the level builder's houses.
class HausHelper : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  HausHelper();

  int Lives = 5;
  bool HausIsDestoryed = false;
  engine::Ref<engine::FeedbackPlayer> mFeedBackExplode;

  void Damage(int dmgValue);

  void OnActivate() override;
  void OnDeactivate() override;
  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent) override {}
};
