#pragma once

#include <utility>
#include <vector>

#include "flow/game_events.h"
#include "platform/camera/rig.h"
#include "platform/feedback.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"
#include "platform/template.h"
#include "platform/tween/ease.h"
#include "weapons/bombs/bomb_drop.h"

class ExplodeMe;

// On the carrier: the rocket count, the rings of pooled rockets around it, the gate
// arithmetic, the drop of every rocket at once and the rocket camera.
class BombMultiplier : public engine::ScriptComponent,
                       public MMGameEventListener,
                       public engine::IEventListener<VantorPointEvent> {
 public:
  BombMultiplier();

  engine::Ref<engine::SceneObject> BombHolderRight;
  engine::Ref<engine::SceneObject> BombHolderLeft;
  engine::Ref<engine::SceneObject> BombHolderCenter;
  engine::TemplatePtr BombPrefab;
  engine::Ref<engine::SceneObject> CrossHair;
  engine::Ref<engine::SceneObject> m_HandSwipe;
  engine::Ref<engine::SceneObject> BombHolderAfterDrop;
  int MaxAmountOfBombs = 20;
  int FixedAmtPerRadius = 14;
  engine::Ref<engine::FeedbackPlayer> GrowFeedBack;
  int numOfBombsAdded = 1;
  std::vector<engine::Ref<engine::SceneObject>> bombsCollected;
  engine::Ref<engine::SceneObject> newBomb;
  engine::Ref<engine::SceneObject> newBombModelTrans;
  engine::Ref<engine::CameraShot> rocketCamera;
  float newRadius = 1.0f;
  bool isInProgress = false;

  void OnMMEvent(MMGameEvent e) override;
  void OnMMEvent(VantorPointEvent e) override;

  engine::SceneObject* CurrentBomb() const;
  void DropBomb(engine::SceneObject* obj);
  void FormatRocketsBeforeDrop();
  void AddNewBomb(int NumOfBombs);
  void AddNewBombConst(int NumOfBombs);
  void RemoveBombs(int a);
  void ShakeBombs(engine::SceneObject& BombTrans, float m_speed, engine::TweenEase m_Ease);
  void FormatFeedBack();
  void ResetMe();
  void ClearBombs();
  engine::TimedRoutine DelaydActivate(engine::Ref<engine::SceneObject> obj, float delay);

 private:
  void Gate(const VantorPointEvent& e);
  // Places one pooled rocket on the current ring at `angle` radians; false when the pool is
  // empty.
  bool AddRocket(float angle);
  void Collected();
  // `count` is the drop's rocket count, read before the carrier resets it.
  engine::TimedRoutine RocketCamera(float delay, bool on, int count);

  // The scale each shaken object had before its first shake, so overlapping shakes end there.
  std::vector<std::pair<engine::Ref<engine::SceneObject>, engine::Vec3>> baseScales_;
};

// On the carrier: the drop area arms 0.3 s after entry, a tap there releases every rocket, the
// castle trigger folds the rings; leaving the armed area loses the attempt.
class BombThroCtrlMulti : public bomb_drop::DropAreaSteps<BombThroCtrlMulti> {
 public:
  engine::Ref<BombMultiplier> m_CollectBombsScr;
  engine::Ref<engine::SceneObject> m_CameraExpl;
  engine::Ref<engine::SceneObject> m_HANDSHOWACTION;
  engine::Ref<engine::FeedbackPlayer> FeedbackInDropArea;
  bool m_CanDropTheBomb = false;
  engine::Ref<engine::SceneObject> m_DropAreaTrans;

  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  engine::TimedRoutine EnterDropArea();

  bool entering_ = false;
};

// On the holder that receives the dropped rockets: a horizontal drag moves them all sideways.
class ScaleTrans : public engine::ScriptComponent, public MMGameEventListener {
 public:
  ScaleTrans();

  engine::Ref<engine::SceneObject> m_TransToMove;
  float m_speedModifier = 0.01f;
  engine::Touch curTouch;
  std::vector<engine::Ref<ExplodeMe>> Bombs;
  std::vector<engine::Ref<engine::PhysicsBody>> BombRgbs;
  bool StopMe = false;

  void OnUpdate() override;
  void OnMMEvent(MMGameEvent e) override;
  void MoveRockets(float x);
};
