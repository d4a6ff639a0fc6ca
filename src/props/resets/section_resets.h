#pragma once

#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics.h"
#include "platform/tween/ease.h"

// Puts the moved objects of a section back for the next attempt, and moves obstacles on their
// own.

// Start poses of a set of bodies: local position and world rotation, parallel to the bodies.
struct BodyPoses {
  std::vector<engine::Ref<engine::PhysicsBody>> allRigidbodies;
  std::vector<engine::Vec3> startPositions;
  std::vector<engine::Quat> startRotation;

  void Record(const engine::SceneObject& root, bool includeInactive);
  bool Empty() const { return allRigidbodies.empty(); }
};

// On "SectionPrepare" every body under it (inactive ones included) goes back to its start pose
// with the kinematic and active flags of the editor.
class ResetMyPosAndRot : public engine::ScriptComponent, public MMGameEventListener {
 public:
  ResetMyPosAndRot();

  bool IsKinematicAfterReset = true;
  bool IsActiveAfterReset = true;

  void ResetMe();

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  BodyPoses poses_;
};

// Places its object at an editor pose on the section events; a companion with two children is
// switched on and off with the section and its children put 80 in front and behind.
class ResetTransformPosRot : public engine::ScriptComponent, public MMGameEventListener {
 public:
  ResetTransformPosRot();

  engine::Vec3 StartPosition{0.0f};
  engine::Quat StartRotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Ref<engine::SceneObject> TransToResetWithMe;
  engine::Ref<engine::PhysicsBody> RgbToReset;

  void OnMMEvent(MMGameEvent e) override;

 private:
  void Place();
};

// An editor-bound reset of the bodies under it (active ones at the first frame) that have gone
// dynamic; kinematic ones stay where they are.
class ResetMyParts : public engine::ScriptComponent {
 public:
  ResetMyParts();

  void ResetBomb();

  void OnFirstFrame() override;

  static void RegisterOperations();

 private:
  BodyPoses poses_;
};

// Copies chosen axes of the player's position once, before its first frame.
class SetSamePosAsPlayer : public engine::ScriptComponent {
 public:
  bool m_Xpos = false;
  bool m_Ypos = false;
  bool m_Zpos = false;
  engine::Ref<engine::SceneObject> m_PlayerTransform;

  void OnFirstFrame() override;
};

// Moves to a local target on "SectionStart" and, when looping, back and forth until the
// section is completed or it is switched off.
class MoveObstacle : public engine::ScriptComponent, public MMGameEventListener {
 public:
  MoveObstacle();

  engine::Vec3 moveTo{0.0f};
  float moveTime = 1.0f;
  engine::TweenEase easeFun = engine::TweenEase::Linear;
  bool loop = false;
  float delayStart = 0.0f;
  float delayEnd = 0.0f;

  bool HasStarted() const { return hasStarted; }

  void OnFirstFrame() override;
  void OnDeactivate() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  void StartMoving();
  void MoveOut();
  void MoveBack();

  engine::Ref<engine::SceneObject> localTrans;
  engine::Vec3 startPos{0.0f};
  bool hasStarted = false;
  bool initLoop = false;
};

// Switches its ships on when the section is created or "ActivateShips" is raised.
class LevelObject : public engine::ScriptComponent, public MMGameEventListener {
 public:
  LevelObject();

  std::vector<engine::Ref<engine::SceneObject>> m_ShipsToActivate;

  void DoActivateShips();

  void OnMMEvent(MMGameEvent e) override;
};
