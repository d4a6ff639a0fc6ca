#pragma once

#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/feedback.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/routine.h"
#include "platform/template.h"

// The HUD side of rocket placement: the add, remove and confirm buttons and the rocket budget.
class RocketManager : public engine::ScriptComponent, public MMGameEventListener {
 public:
  RocketManager();

  engine::TemplatePtr PrefabRocket;
  int MaxRocketLevel = 2;
  std::vector<engine::Ref<engine::SceneObject>> AllRocketsAdded;
  bool CanAddNew = true;

  void OnCreate() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  void Add();
  void Remove();
  void ShowBudget() const;

  // The budget as authored, given back to every new attempt.
  int budget_ = 2;
};

// On each rocket: a drag moves its mount over the surfaces it may stick to, letting go fixes it
// there, and once fired it pushes what it sticks to every `CooldownDuration` seconds.
class MoveTargetReticle : public engine::ScriptComponent, public MMGameEventListener {
 public:
  MoveTargetReticle();

  engine::Ref<engine::SceneObject> m_TransToMove;
  std::vector<engine::Ref<engine::Renderer>> RocketRendere;
  engine::MaterialPtr MaterialMove;
  engine::MaterialPtr MaterialNormal;
  engine::MaterialPtr MaterialNotAllowed;
  float CooldownDuration = 0.5f;
  float PushForce = 20.0f;
  float yOffset = 2.0f;
  int layerMask = -1;
  std::vector<std::string> TagsCantAttach;
  engine::Ref<engine::FeedbackPlayer> FeedBackPushRocket;
  engine::Ref<engine::FeedbackPlayer> FeedBackReleaseFinger;
  engine::Ref<engine::FeedbackPlayer> FeedBackPressFinger;
  engine::Touch curTouch;
  engine::RaycastHit hit;
  engine::Vec3 newPos{0.0f};
  engine::Ref<engine::SceneObject> lastTrans;
  bool CanMove = true;
  engine::Ref<engine::PhysicsBody> attachedBody;
  bool isBoosting = false;
  engine::Vec3 touchPosition{0.0f};

  void OnCreate() override;
  void OnUpdate() override;
  void OnMMEvent(MMGameEvent e) override;

  void PushRocket();
  void SetNotAllowedMaterial();
  void SetMoveMaterial();
  void SetNormalMaterial();
  void SetRendererActive(bool active);

 private:
  void Drag();
  void Release();
  void ShowMaterial(const engine::MaterialPtr& material);
  engine::TimedRoutine Boost();
};

// On the plane: press and release drop bombs while ready; after every bomb slot is used the
// drops cool down.
class BombReleaseAutFly : public engine::ScriptComponent, public MMGameEventListener {
 public:
  BombReleaseAutFly();

  engine::TemplatePtr prefabBomb;
  engine::Ref<engine::SceneObject> bombHolder;
  float bombSpeed = 150.0f;
  float zOffset = 10.0f;
  float coolDownTime = 2.0f;
  engine::Ref<engine::FeedbackPlayer> FeedBackReleaseBomb;
  engine::Ref<engine::SceneObject> bomb;
  engine::Ref<engine::PhysicsBody> bombRgb;
  bool isDragging = false;
  engine::Vec3 bombDirection{0.0f};
  float nextFiretime = 0.0f;
  int bombThrown = 0;
  int bombSlots = 0;
  bool coolDownActive = false;
  bool isReadyToThrow = false;

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnMMEvent(MMGameEvent e) override;

  void PrePareBomb();
  engine::TimedRoutine DelayedStart();
};

// A simpler dropper answering the same two events.
class BombRelease : public engine::ScriptComponent, public MMGameEventListener {
 public:
  BombRelease();

  engine::TemplatePtr prefabBomb;
  engine::Ref<engine::SceneObject> bombHolder;
  float bombSpeed = 150.0f;
  engine::Ref<engine::FeedbackPlayer> FeedBackReleaseBomb;
  engine::Ref<engine::SceneObject> bomb;
  engine::Ref<engine::PhysicsBody> bombRgb;

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;
};

// Launches a pooled missile from its own position on "STARTMISSLE".
class MissleLauncher : public engine::ScriptComponent, public MMGameEventListener {
 public:
  MissleLauncher();

  engine::TemplatePtr prefabMissle;
  engine::Ref<engine::FeedbackPlayer> StartMissleFeedback;
  // Optional: the plane to home in on, where several objects carry the player's tag.
  engine::Ref<engine::SceneObject> missleTarget;

  void OnCreate() override;
  void OnMMEvent(MMGameEvent e) override;
};

// Flies at the player's plane, turning at most `turn` degrees a step, and reports the hit.
class Missle : public engine::ScriptComponent, public MMGameEventListener {
 public:
  Missle();

  engine::Ref<engine::SceneObject> rocketTarget;
  engine::Ref<engine::PhysicsBody> rocketRgb;
  float turn = 5.0f;
  float rocketSpeed = 10.0f;
  bool canFly = true;
  engine::Ref<engine::SceneObject> rocketTrans;

  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnMMEvent(MMGameEvent) override {}
};

// A homing mover that finds its target by tag.
class MissileFollow : public engine::ScriptComponent {
 public:
  float speed = 15.0f;
  float rotationSpeed = 1.0f;
  float focusDistance = 5.0f;
  engine::Ref<engine::SceneObject> target;
  bool isFollowingTarget = true;
  std::string targetTag;
  std::string enterTagPls =
      "Please enter the tag of the object you'd like to target, in the field 'Target Tag' in "
      "the Inspector.";
  bool faceTarget = false;
  bool IsReady = false;
  engine::Vec3 tempVector{0.0f};

  void OnFirstFrame() override;
  void OnUpdate() override;
  void MoveForward(float rate);
};

// Flies a rigid body forward, turning it towards an optional target.
class AutMoveForward : public engine::ScriptComponent {
 public:
  engine::Ref<engine::PhysicsBody> rgbLocal;
  float m_Speed = 10.0f;
  float turnDegree = 20.0f;
  engine::Ref<engine::SceneObject> rocketTarget;
  engine::Ref<engine::SceneObject> rocketTrans;

  void OnFirstFrame() override;
  void OnPhysicsStep() override;
};
