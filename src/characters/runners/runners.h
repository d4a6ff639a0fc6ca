#pragma once

#include <string>

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"

// The runners' speed easing: speeding up moves by a clamped fraction `factor` of the gap;
// slowing down (or a gap of 0.1 at most) takes the target at once.
float EaseRunnerSpeed(float speed, float target, float factor);

// What the walk/run runners share: the speed easing, the blend, the per-runner saw pause by
// instance id and the bonus-section dash.
class AutoMoveCommon : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  AutoMoveCommon();

  engine::Ref<engine::AnimationController> CharAnim;
  bool UseRgbMove = false;
  float m_Speed = 10.0f;
  float walkSpeed = 4.0f;
  float runSpeed = 7.0f;
  float m_lerpSpeed = 10.0f;
  engine::Ref<engine::FeedbackPlayer> DashFeedBack;
  bool stopMe = false;
  engine::Ref<engine::PhysicsBody> localRgb;
  engine::Ref<engine::SceneObject> localTrans;
  bool m_isWalking = true;
  float m_currentFloat = 0.0f;
  std::string m_instanceId;
  float walkSpeed_Init = 0.0f;
  float runSpeed_Init = 0.0f;
  bool isInDashMode = false;

  void SetWalkSpeed(float walkSpeed);

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDeactivate() override;
  void OnPhysicsStep() override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();

 protected:
  virtual float StartBlend() const = 0;
  // Moves the body by `delta` this step.
  virtual void MoveBody(engine::PhysicsBody& body, const engine::Vec3& delta) = 0;
  void SetBlend(float v);
  void Stop();
};

// Pushes a character along its facing: the transform every frame, or the body every step.
class AutoMove : public AutoMoveCommon {
 public:
  bool UseTransMove = false;
  engine::Vec3 AutoMoveVelocity{0.0f};
  bool isBallistic = false;
  float Drag = 0.0f;

  void OnFirstFrame() override;
  void OnUpdate() override;

 protected:
  float StartBlend() const override { return 0.5f; }
  void MoveBody(engine::PhysicsBody& body, const engine::Vec3& delta) override;
};

// The body-only runner; it keeps the x at which it stood before the first frame (unless that
// was exactly the origin).
class AutoMoveRgb : public AutoMoveCommon {
 public:
  engine::Vec3 PositionOfRigibBody{0.0f};

  void OnFirstFrame() override;

 protected:
  float StartBlend() const override { return 1.0f; }
  void MoveBody(engine::PhysicsBody& body, const engine::Vec3& delta) override;
};

// Carries the player to the next section's start along Z on "GOTONEXTSEC".
class MoveToPos : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  MoveToPos();

  engine::Ref<engine::PhysicsBody> Rgb_Ref;
  float MoveTime = 2.0f;
  float DelayAtStart = 0.5f;
  engine::Ref<engine::FeedbackPlayer> FeedBack_StartRun;
  engine::Ref<engine::FeedbackPlayer> FeedBack_StopRun;
  engine::Ref<engine::FeedbackPlayer> FeedBack_Jump;
  engine::Ref<engine::FeedbackPlayer> FeedBack_Victory;
  engine::Vec3 endPos{0.0f};

  void OnCreate() override;
  void OnMMEvent(MMGameEvent e) override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void StopRotation(bool reset);
  void Arrived();
};

// Walks the player forward every frame; asks for the next section on "SectionStart".
class PlayerMoveForward : public engine::ScriptComponent,
                          public engine::IEventListener<MMGameEvent> {
 public:
  PlayerMoveForward();

  engine::Ref<engine::PhysicsBody> Rgb_Ref;
  float speed = 2.0f;
  engine::Ref<engine::FeedbackPlayer> FeedBack_StartRun;
  engine::Ref<engine::FeedbackPlayer> FeedBack_StopRun;
  engine::Ref<engine::FeedbackPlayer> FeedBack_Jump;
  engine::Ref<engine::FeedbackPlayer> FeedBack_Victory;
  bool stopMe = false;
  engine::Ref<engine::SceneObject> localTrans;
  bool isInDashMode = false;
  std::string m_instanceId;

  void SetStopMe(bool value) { stopMe = value; }

  void OnCreate() override;
  void OnUpdate() override;
  void OnDeactivate() override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();

 private:
  void Stop();
  void StopRotation(bool reset);
};

// A companion that runs after the player and stops once it has caught up.
class PlayerFollow : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> PlayerTransform;
  float Speed = 0.5f;
  float Distance = 0.5f;
  bool LookAtPlayer = false;
  engine::Ref<engine::FeedbackPlayer> mFeedback_Run;
  engine::Ref<engine::FeedbackPlayer> mFeedback_RunStop;
  bool nearPlayer = false;
  bool stopMovement = false;

  void StartRun();
  void StopRun();

  void OnFirstFrame() override;
  void OnUpdate() override;

  static void RegisterOperations();
};

// Has an event handler but never subscribes: it does nothing.
class PlayerSplineHelper : public engine::ScriptComponent,
                           public engine::IEventListener<MMGameEvent> {
 public:
  void OnMMEvent(MMGameEvent /*e*/) override {}
};

// Raises "GOTONEXTSEC" with the level builder's player position for the current section; logs
// and raises nothing when the builder has no entry for it.
void RaiseGoToNextSection();
