#pragma once

#include <vector>

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"

class RagdollScript;

// An enemy that waits until the player comes near (or the bomb carrier enters a drop area),
// reacts and, after a delay and the end of its approach path, runs at the player. It falls
// through its ragdoll when a moving thrown weapon hits it, on a spike, or when the ground
// under its feet is gone. Saws and blades set "Block" on its animation, the drag throw
// "Float".
class ChaseScript : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  ChaseScript();

  engine::Ref<engine::AnimationController> CharAnim;
  engine::Ref<RagdollScript> RagDollScr;
  bool m_DisableGroundCheck = false;
  std::vector<engine::Ref<engine::SceneObject>> RayCastGrndTrans;
  float RayDistance = 0.7f;
  int GrndLayerMask = 0;
  bool MovePhysicsBody = true;
  float RgbRotationSpeed = 5.0f;
  float TriggerRadius = 5.0f;
  float ChaseSpeed = 5.0f;
  float ChaseDelay = 1.0f;
  float HitDistance = 1.0f;
  engine::Ref<engine::FeedbackPlayer> DetectFeedback;
  engine::Ref<engine::FeedbackPlayer> DamangeFeedback;

  engine::Ref<engine::SceneObject> localTrans;
  bool detected = false;
  engine::Ref<engine::SceneObject> TargetTrans;
  engine::Ref<engine::SphereCollider> triggerSphere;
  engine::Vec3 targetPos{0.0f};
  engine::Ref<engine::PhysicsBody> localRgb;
  bool PathMovementFinished = false;
  bool isGrounded = true;

  virtual void InitializeFeedbacks();
  void StopChasing() { detected = false; }
  void SetPathMoveStatus(bool finished) { PathMovementFinished = finished; }
  void DieNow(engine::SceneObject& obj, float force, float upForce);
  bool PlayerIsGrounded() const;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnContactExit(const engine::Contact& contact) override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();

 private:
  void ActivateMe(engine::Collider* other);
  engine::TimedRoutine ActivateChasing(engine::Ref<engine::SceneObject> target, float wait,
                                       bool withTarget);
  void Chase(engine::SceneObject& target);
  void HitByWeapon(engine::SceneObject& weapon);
  bool Animating() const;
  // Whether the ragdoll is already down: a lost ground stops asking it to fall again.
  bool Down() const;
};
