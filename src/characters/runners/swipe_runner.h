#pragma once

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/input/swipe.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"

// An endless-runner player: runs forward by itself from each section start (half speed rising
// to full in 1.5 s) and answers swipes with a jump, a slide or a two-unit side step.
class SwipeAndRunAction : public engine::ScriptComponent,
                          public engine::IEventListener<engine::SwipeGesture>,
                          public MMGameEventListener {
 public:
  enum class BodyMoveType { MoveTransform = 0, MoveRigibody = 1 };

  static constexpr float kStep = 2.0f;
  static constexpr float kBoostSeconds = 1.5f;
  static constexpr float kSlideSeconds = 2.0f;

  SwipeAndRunAction();

  engine::SwipeDirection curSwipeDirection = engine::SwipeDirection::None;
  engine::Ref<engine::AnimationController> AnimChar;
  engine::Ref<engine::CapsuleCollider> CapsulColl;
  float RunSpeed = 10.0f;
  BodyMoveType BMoveType = BodyMoveType::MoveTransform;
  float xMin = -10.0f;  // not used for movement
  float xMax = 10.0f;
  engine::Ref<engine::FeedbackPlayer> feedbackJump;
  engine::Ref<engine::FeedbackPlayer> feedbackLaneChange;
  engine::Ref<engine::FeedbackPlayer> feedbackSlide;
  bool isDead = false;
  bool isMoving = false;
  engine::Ref<engine::SceneObject> localTrans;
  engine::Ref<engine::PhysicsBody> localRgb;
  float initialRunSpeed = 0.0f;
  bool isJumping = false;
  bool isSliding = false;

  // Editor-bound.
  void SetPlayerIsDead(bool dead) { isDead = dead; }
  void InitFeedBacks();

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;
  void OnMMEvent(engine::SwipeGesture e) override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();

 private:
  void Jump();
  void Slide();
  void Step(float side, const char* trigger);
  void Trigger(const char* name);
  engine::TimedRoutine Boost();
  engine::TimedRoutine StandUp(float centreY);

  engine::RoutineHandle boost_;
};

// The name a swipe direction is logged with ("Empty" for none).
const char* SwipeDirectionName(engine::SwipeDirection d);
