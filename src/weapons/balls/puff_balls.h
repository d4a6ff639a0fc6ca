#pragma once

#include <array>
#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/render/material.h"
#include "platform/routine.h"
#include "platform/spline_path.h"
#include "platform/template.h"

namespace engine {
class AnimationController;
class Collider;
class FeedbackPlayer;
class PhysicsBody;
class WorldTextLabel;
}  // namespace engine
class TargetIKHandler;

// Runs the character along the section's path and drives its animation; an obstacle costs a
// ball.
class PathFollower : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  PathFollower();

  engine::Ref<engine::SplinePath> pathCreator;
  engine::EndOfPathInstruction endOfPathInstruction = engine::EndOfPathInstruction::Stop;
  engine::Ref<engine::AnimationController> CharAnimator;
  float Speed = 5.0f;
  bool RotationIgnoreXZ = true;
  float DistanceStartPoint = 5.0f;
  float distanceTravelled = 5.0f;
  engine::Ref<engine::FeedbackPlayer> FeedBackLoose;
  engine::Ref<engine::FeedbackPlayer> FeedBackHitObstacle;
  bool canRun = false;

  void OnPathChanged();

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnDeactivate() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  void Follow(engine::SplinePath* path);
  void Run(bool run, float blend);

  int pathListener_ = 0;
  engine::Ref<engine::SplinePath> listenedPath_;
};

// The stack of collected puff balls on the runner's back.
class BallStacking : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  BallStacking();

  engine::TemplatePtr BallPrefab;
  engine::Ref<engine::SceneObject> BallHolderTransform;
  engine::Ref<engine::SceneObject> FirstBallPosAndRot;
  engine::Ref<engine::SceneObject> TargetEndLocation;
  float yOffSet = 0.35f;
  std::vector<engine::MaterialPtr> BallMat;
  engine::Ref<engine::WorldTextLabel> TxtBallSize;
  engine::Ref<engine::FeedbackPlayer> FeedBackPickUp;
  int NumOfBallsHolding = 0;
  std::vector<engine::Ref<engine::SceneObject>> BallsHolding;
  engine::Ref<engine::SceneObject> localTrans;
  engine::Ref<engine::SceneObject> childTargetL;
  engine::Ref<engine::SceneObject> childTargetR;
  engine::Vec3 curScale{1.0f};
  engine::Ref<engine::SceneObject> lastBall;
  engine::MaterialPtr curMat;

  void AddNewBall(engine::SceneObject* newBallTrans);
  engine::MaterialPtr RemoveNextBall();
  void InitBallSettings();
  void BallSizeTxtSet(bool visible, bool reset);
  engine::TimedRoutine ReorderStack();
  engine::TimedRoutine DeloadBalls();
  void LoseBall();
  void RemoveAllBalls();

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;
};

class ConstantForceInDir;

// The blower: takes the next ball from the stack, inflates it while the touch is held and
// shoots it when the touch ends.
class BallShooting : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  BallShooting();

  engine::Ref<engine::SceneObject> ParentTrans;
  engine::Ref<engine::SceneObject> ShootingPos;
  engine::Ref<BallStacking> BallStackingScript;
  engine::Ref<TargetIKHandler> TargetIKH;
  engine::Ref<engine::WorldTextLabel> TxtBallSize;
  engine::TemplatePtr PrefabBall;
  float ShootPower = 10.0f;
  float BlowRate = 0.5f;
  float MaxScale = 3.5f;
  engine::Ref<engine::FeedbackPlayer> FeedBackShoot;
  engine::Ref<engine::FeedbackPlayer> FeedBackGrow;
  int ballSize = 0;
  bool blowingUp = false;
  engine::Ref<engine::SceneObject> CurrentBall;
  float TimeFly = 0.0f;
  bool isRunning = false;
  std::vector<engine::Ref<engine::SceneObject>> allBallsShooted;
  engine::Ref<ConstantForceInDir> constFInDir;

  void AddNewBall(engine::SceneObject* newBallTrans);
  void ThrowBall();
  engine::TimedRoutine ThrowBallI(float delay);
  void RemoveAllBalls();

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  void Grow();
  int StackCount() const;
  void NoMoreBalls();
};

// On every shot puff ball: the steady push along the aim, the burst on spikes while it is still
// being inflated, and the one report of the chained door it reaches.
class ConstantForceInDir : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> DirTrans;
  float Force = 0.0f;
  engine::Ref<engine::Collider> CollBall;
  engine::Ref<engine::SceneObject> MeshObject;
  bool TouchedChain = false;
  int BallSize = 0;
  bool IsInGrowMode = false;
  bool hasExploded = false;
  engine::Ref<engine::FeedbackPlayer> FeedBackExpl;
  engine::Ref<engine::PhysicsBody> localRgb;

  void OnFirstFrame() override;
  // A ball taken again from the pool starts as a new ball.
  void OnActivate() override;
  void OnPhysicsStep() override;
  void OnContactEnter(const engine::Contact& contact) override;
};

// A burst point: the first puff ball that hits it turns into rings of new balls.
class BallExplode : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  BallExplode();

  engine::Ref<engine::WorldTextLabel> TxtMultiplyInfo;
  int layerCheck = 0;
  int BallRings = 1;
  int BallExplodeCount = 10;
  std::vector<engine::TemplatePtr> BallPrefabs;
  bool ApplyExplosionForce = false;
  float ExplosionDelay = 0.0f;
  engine::Ref<engine::PhysicsBody> localRgb;
  float ExplForce = 100.0f;
  float ForceRadius = 4.0f;
  float UpForce = 2.0f;
  bool hasExploded = false;
  std::vector<engine::Ref<engine::SceneObject>> BallsCreatedOnRuntime;

  engine::TimedRoutine Expl(float delay);
  void ClearAllBalls();
  static engine::Vec3 RandomCircle(const engine::Vec3& center, float radius, int angle);

  void OnFirstFrame() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  std::array<engine::Collider*, 100> found_{};
};
