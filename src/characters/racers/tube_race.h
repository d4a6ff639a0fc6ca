#pragma once

#include <string>
#include <vector>

#include "characters/ragdoll/ragdoll.h"
#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"
#include "platform/template.h"

// Marks a racer's root object. Racers sit inside sections under the level's root, so their
// root is the nearest object carrying this marker (the hierarchy's top when none does).
class RacerRoot : public engine::ScriptComponent {};
engine::SceneObject* FindRacerRoot(engine::SceneObject& o);
// The name of a racer's root object: the value its race events carry.
std::string RacerName(const engine::Ref<engine::SceneObject>& root);

// Moves a racer towards its track end at its own speed; tubes slow it, boost pads speed it up.
class PlayerMove : public engine::ScriptComponent, public MMGameEventListener {
 public:
  PlayerMove();

  bool isAI = false;
  float Speed = 1.0f;
  float BoostAmount = 4.0f;
  float BoostDuration = 2.0f;
  float BoostSlowdown = 0.5f;
  engine::Ref<engine::FeedbackPlayer> BoostFeedback;
  // Idle until the race starts: before it, the track end is not known yet.
  bool Stop = true;
  engine::Vec3 TargetPos{0.0f};
  engine::Vec3 endPos{0.0f};
  engine::Vec3 startingPos{0.0f};
  float initialSpeed = 1.0f;
  float step = 0.0f;
  float dist = 0.0f;
  bool inBoostMode = false;
  engine::Ref<engine::SceneObject> localTrans;
  engine::Ref<engine::SceneObject> rootTrans;

  void OnCreate() override;
  void OnUpdate() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  engine::TimedRoutine BoostRoutine();
  engine::RoutineHandle boost_{};
};

// The same racer mover under a second name.
class PlayerMoveJoystick : public PlayerMove {};

// Builds a racer's tower: a tube per tap (or per draw of a computer racer), the body on top.
class PlayerAddNewTube : public engine::ScriptComponent, public MMGameEventListener {
 public:
  PlayerAddNewTube();

  engine::Ref<engine::PhysicsBody> mainTubeTrans;
  engine::TemplatePtr prefabTube;
  engine::Ref<engine::SceneObject> parentTubes;
  int maxTube = 10;
  float delayAdd = 0.5f;
  bool isAI = false;
  engine::Ref<engine::FeedbackPlayer> AddNewFeedback;
  int numOfTubes = 0;
  float localDelay = 0.0f;
  bool notReady = true;
  engine::Ref<engine::SceneObject> newTube;
  engine::Vec3 vZero{0.0f};
  engine::Vec3 newPos{0.0f};
  engine::Ref<engine::SceneObject> rootTrans;

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnMMEvent(MMGameEvent e) override;

  // Takes a tube from the general pool and puts it on top; false when none is free.
  bool AddTube();

 private:
  engine::TimedRoutine ComputerRoutine();
  // Tubes still under the tower and those knocked off go back to the pool.
  void ReturnTubes();
  std::vector<engine::Ref<engine::SceneObject>> placed_;
};

// A racer's body: a crash into anything but the finish or another racer brings it down.
class PlayerCheckCol : public engine::ScriptComponent, public MMGameEventListener {
 public:
  PlayerCheckCol();

  engine::Ref<RagdollScript> RagDoll;
  engine::Ref<engine::SceneObject> HeadRagDoll;
  std::vector<engine::Ref<engine::IkChainSolver>> Iks;
  bool isDead = false;
  engine::Ref<engine::SceneObject> rootTrans;

  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;
};

// The human racer: its elimination by the ranking is the player's fall.
class PlayerCheckGO : public engine::ScriptComponent, public MMGameEventListener {
 public:
  PlayerCheckGO();

  engine::Ref<engine::FeedbackPlayer> feedBackDeath;

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;
};

// The winner's victory animation.
class AnimHelper : public engine::ScriptComponent, public MMGameEventListener {
 public:
  AnimHelper();

  engine::Ref<engine::AnimationController> anim;
  std::string VictoryAnim = "victory";
  bool hasWon = false;
  engine::Ref<engine::SceneObject> rootTrans;

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;
};

// The end of the racers' track: tells them where it is when the race starts.
class TrackEnd : public engine::ScriptComponent, public MMGameEventListener {
 public:
  TrackEnd();

  void OnMMEvent(MMGameEvent e) override;
};
