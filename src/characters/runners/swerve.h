#pragma once

#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/bound_event.h"
#include "platform/camera/camera.h"
#include "platform/feedback.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"

class RagdollScript;

// What the two body-driven swerve controllers share: the finger held anywhere slides the body
// sideways by the world-space movement of the touch point, clamped to a corridor, while it
// moves forward at an eased walk or run speed every physics step.
class SwerveCommon : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  SwerveCommon();

  float m_Speed = 10.0f;
  float walkSpeed = 4.0f;
  float runSpeed = 7.0f;
  float m_lerpSpeed = 10.0f;
  float SwipeSpeed = 5.0f;
  float ZDistance = 10.0f;
  float yTouchOffset = 0.0f;
  float MinTouchDuration = 0.0f;
  float xMin = -10.0f;
  float xMax = 10.0f;
  engine::Ref<engine::FeedbackPlayer> DashFeedBack;
  engine::BoundEventList OnPutFinger;
  engine::BoundEventList OnReleaseFinger;
  engine::Vec3 mousePosition{0.0f};
  engine::Vec3 lastMousePos{0.0f};
  engine::Ref<engine::Camera> myCam;
  engine::Ref<engine::SceneObject> localTrans;
  engine::Ref<engine::PhysicsBody> localRgb;
  std::string m_instanceId;
  bool notTouching = true;
  float totalDownTime = 0.0f;
  engine::Vec3 newPosForTrans{0.0f};
  bool PlayerCanMove = false;
  bool m_isWalking = false;
  float walkSpeed_Init = 0.0f;
  float runSpeed_Init = 0.0f;

  void SetWalkSpeed(float speed) { walkSpeed = speed; }
  void SetPlayerCanMove(bool canMove) { PlayerCanMove = canMove; }

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

 protected:
  // The touch point of this step in world space, at `ZDistance` in front of the camera.
  engine::Vec3 TouchPoint() const;
  // Reads the finger for this step; a held step (after the hold time) sets the x of
  // `newPosForTrans`. Returns the touch point's x movement of a held step (0 otherwise).
  float ReadFinger();
  // Eases the speed towards the walk or run target; returns the target's blend.
  float UpdateSpeed();
  // Moves the body forward from `newPosForTrans` by the speed of this step.
  void MoveForward();
  virtual void Stop();
};

// The full swerve runner: the body-driven swerve with the animation blend, a ground check
// whose failure turns the runner into a ragdoll, and a rail-slide mode in which physics
// pushes it along.
class SwerveTouchRgb : public SwerveCommon {
 public:
  SwerveTouchRgb();

  engine::Ref<engine::BoxCollider> RailSlideCol;
  engine::Ref<engine::AnimationController> M_Anim;
  engine::Ref<RagdollScript> M_RagdollScr;
  bool m_InitialShouldWalk = false;
  std::vector<engine::Ref<engine::SceneObject>> RayCastGrndTrans;
  float RayDistance = 0.7f;
  int GrndLayerMask = engine::Physics::kAllLayers;
  float m_currentFloat = 0.0f;
  bool isGrounded = true;
  bool IsInRailSlideMode = false;

  void ActivateRailSlide(bool activateSlide);
  void DieNow(engine::SceneObject* obj, float force, float upForce);
  // Any ground ray hits within `RayDistance`.
  bool GroundCheck() const;

  void OnActivate() override;
  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnMMEvent(MMGameEvent e) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  static void RegisterOperations();

 protected:
  void Stop() override;

 private:
  engine::TimedRoutine GroundRoutine();
  void SetBlend(float v);
};

// The swerve controller of a vehicle: a plane model that banks while swerving, a bomb drop
// area in which the finger does nothing; no ground check, no animation.
class TouchControl : public SwerveCommon {
 public:
  TouchControl() { m_isWalking = true; }

  engine::Ref<engine::SceneObject> m_AirPlaneModel;
  float tiltEffectAngle = 20.0f;
  float tiltEffectSpeed = 90.0f;
  engine::Quat targetRotation = engine::Identity();
  bool inDropArea = false;

  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnMMEvent(MMGameEvent e) override;

 protected:
  void Stop() override;
};

// The simple swerve runner: the first touch's pixel movement slides it sideways; it runs
// forward by the transform every frame or by the body every step, faster on later levels.
class SwerveTouch : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  enum class BodyMoveType { MoveTransform = 0, MoveRigibody = 1 };

  SwerveTouch();

  float SwipeSpeed = 0.025f;
  float RunSpeed = 10.0f;
  BodyMoveType BMoveType = BodyMoveType::MoveTransform;
  float xMin = -10.0f;
  float xMax = 10.0f;
  engine::BoundEventList OnPutFinger;
  engine::BoundEventList OnReleaseFinger;
  bool isDead = false;
  bool isMoving = false;
  engine::Ref<engine::Camera> myCam;
  engine::Ref<engine::SceneObject> localTrans;
  engine::Ref<engine::PhysicsBody> localRgb;
  std::string m_instanceId;
  engine::Vec3 newPosForTrans{0.0f};
  engine::Touch touch;
  bool isHoldingFinger = false;
  float mStartRunSpeed = 0.0f;

  void SetPlayerIsDead(bool dead) { isDead = dead; }
  void ChangeStartSpeed(float newSpeedValue) { mStartRunSpeed = newSpeedValue; }

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();

 private:
  // What the finger did since the last move: frames without a physics step add up.
  struct FingerSteps {
    bool began = false;
    bool ended = false;
    float dx = 0.0f;
  };
  void StartValues();
  void TakeFrameTouch();
  void Move(float step);

  FingerSteps carried_;
  int stepFrame_ = -1;
};
