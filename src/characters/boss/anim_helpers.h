#pragma once

#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/bound_event.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace engine {
class AnimationController;
class Collider;
class FeedbackPlayer;
class IkChainSolver;
class PhysicsBody;
class SpriteRenderer;
}  // namespace engine
class RagdollScript;

// Plays named states on a character, and its win and lose effects.
class AnimPlayHelper : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  AnimPlayHelper();

  engine::Ref<engine::AnimationController> PlayerAnimator;
  std::string AnimationNamePlayOnStart;
  std::string AnimationNamePlayOnDemand;
  engine::BoundEventList EventOnBallShoot;
  engine::Ref<engine::FeedbackPlayer> FeedBackWon;
  engine::Ref<engine::FeedbackPlayer> FeedBackLose;

  void PlayAnimation(std::string stateName);
  void PlayAnimOnDemand();
  // Animation event.
  void BallShoot();

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();
};

// A character that reacts to its start with a hit and to chosen tags with a block.
class RuvoAnimator : public engine::ScriptComponent {
 public:
  RuvoAnimator();

  engine::Ref<engine::AnimationController> RuvoAnim;
  std::vector<std::string> TagsToCheck;

  void PlayHitAnim();

  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;

  static void RegisterOperations();
};

// Swaps a face's eye and mouth sprites.
class EmotionManager : public engine::ScriptComponent {
 public:
  EmotionManager();

  engine::Ref<engine::SpriteRenderer> SR_Eyes;
  engine::Ref<engine::SpriteRenderer> SR_Mouth;
  std::vector<std::string> EyeShocked;
  std::vector<std::string> MouthShocked;
  std::vector<std::string> EyeHappy;
  std::vector<std::string> MouthHappy;

  void SETShocked();
  void SETHappy();

  static void RegisterOperations();
};

// Turns a bone by a constant offset in its own frame after the animation has posed it.
class FixAnimRot : public engine::ScriptComponent {
 public:
  FixAnimRot();

  engine::Ref<engine::SceneObject> Bone;
  engine::Vec3 Offset{0.0f};
  bool IsPlayerDead = false;

  void PlayerIsDead(bool dead);

  void OnFirstFrame() override;
  void OnLateUpdate() override;

  static void RegisterOperations();

 private:
  // The bone's pose before the offset: what the animation (or anything else) last wrote.
  engine::Quat base_ = engine::Identity();
  engine::Quat written_ = engine::Identity();
  bool hasWritten_ = false;
};

// The weight lift: the lifter picks up a bar whose grips become its hands' targets, then lifts
// it or collapses under it, which completes the section.
class AdjustTargets : public engine::ScriptComponent {
 public:
  AdjustTargets();

  engine::Ref<engine::AnimationController> CharAnim;
  engine::Ref<engine::SceneObject> LHTarget;
  engine::Ref<engine::SceneObject> RHTarget;
  engine::Ref<engine::SceneObject> CM_CAM;
  std::vector<engine::Ref<engine::IkChainSolver>> AllIKs;
  engine::Ref<engine::FeedbackPlayer> CatchFeedBack;
  engine::Ref<engine::FeedbackPlayer> CatchFeedBackFun;

  bool hasWeapon = false;
  engine::Ref<engine::SceneObject> childTargetL;
  engine::Ref<engine::SceneObject> childTargetR;
  engine::Ref<engine::SceneObject> Weapon;
  int NumberOfWeights = 0;
  engine::Ref<engine::PhysicsBody> rgbLocal;
  engine::Ref<RagdollScript> ragdollScript;

  void SetNumOfWeights(int n);
  void StartWalkingBack();

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;

  static void RegisterOperations();
};
