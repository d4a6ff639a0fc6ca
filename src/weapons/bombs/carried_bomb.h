#pragma once

#include <vector>

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/routine.h"
#include "platform/template.h"
#include "weapons/bombs/bomb_drop.h"

class ExplodeMe;

// On the carrier: takes bombs from the general pool at every AddBomb points event, carries one
// growing bomb under the aiming cross, drops it over a drop area and resets after its blast.
class CollectBombs : public engine::ScriptComponent,
                     public MMGameEventListener,
                     public engine::IEventListener<VantorPointEvent> {
 public:
  CollectBombs();

  engine::Ref<engine::SceneObject> BombHolderRight;
  engine::Ref<engine::SceneObject> BombHolderLeft;
  engine::Ref<engine::SceneObject> BombHolderCenter;
  engine::TemplatePtr BombPrefab;
  engine::Ref<engine::SceneObject> CrossHair;
  engine::Ref<engine::SceneObject> m_HandSwipe;
  engine::Ref<engine::FeedbackPlayer> GrowFeedBack;
  int numOfBombsAdded = 0;
  std::vector<engine::Ref<engine::SceneObject>> bombsCollected;
  engine::Ref<engine::SceneObject> newBomb;
  engine::Ref<engine::SceneObject> newBombModelTrans;

  void OnMMEvent(MMGameEvent e) override;
  void OnMMEvent(VantorPointEvent e) override;

  engine::SceneObject* CurrentBomb() const;
  void DropBomb(engine::SceneObject* obj);
  void AddNewBomb();
  void AddNewBombs();
  void ResetMe();
  void ClearBombs();

 private:
  engine::SceneObject* TakeBomb();
  void Collected(engine::SceneObject& bomb);
  void Grow(engine::SceneObject& bomb);
  // Switches the dropped bomb's camera on or off after `delay`; on, it shows the swipe hint
  // for 1 s.
  engine::TimedRoutine BombCamera(float delay, bool on);

  engine::Ref<engine::SceneObject> bombCamera_;
};

// On the carrier: knows whether it is inside a drop area and turns the tap there into a drop.
// Leaving the area with the bomb still carried loses the attempt.
class BombThroCtrl : public bomb_drop::DropAreaSteps<BombThroCtrl> {
 public:
  engine::Ref<CollectBombs> m_CollectBombsScr;
  engine::Ref<engine::SceneObject> m_CameraExpl;
  engine::Ref<engine::SceneObject> m_HANDSHOWACTION;
  engine::Ref<engine::FeedbackPlayer> FeedbackInDropArea;
  bool m_CanDropTheBomb = false;
  engine::Ref<engine::SceneObject> m_DropAreaTrans;

  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;
};

// On the carrier: every collected bomb makes the carried bomb bigger, stronger and newly
// coloured, and leans the carrier's body further.
class BombCollectHelper : public engine::ScriptComponent,
                          public MMGameEventListener,
                          public engine::IEventListener<VantorPointEvent> {
 public:
  BombCollectHelper();

  engine::Ref<engine::SceneObject> bombTransform;
  engine::Ref<ExplodeMe> bombExplScr;
  engine::Ref<engine::IkRigLayer> BodyRotationRig;
  float radiusExtend = 2.0f;
  float upForceExtend = 1.0f;
  float minForceExtend = 50.0f;
  float maxForceExtend = 50.0f;
  std::vector<engine::Color> feedBackColors;
  engine::Vec3 bombTransLocalScale{1.0f};

  void OnMMEvent(MMGameEvent e) override;
  void OnMMEvent(VantorPointEvent e) override;
};

// On the bomb, enabled by the drop: flies the bomb towards its reticle; a drag moves the
// reticle over the ground.
class MoveRocket : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> m_TransToMove;
  float m_speedModifier = 0.01f;
  engine::Ref<engine::PhysicsBody> m_RgbToMove;
  float m_Speed = 10.0f;
  engine::Touch curTouch;

  void OnUpdate() override;
  void OnPhysicsStep() override;
  void SetReticle(engine::SceneObject* reticleTrans, const engine::Vec3& newPos);
};

// Keeps a ground marker under its parent object.
class MoveReticle : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> parentTrans;
  engine::Ref<engine::SceneObject> localTrans;
  engine::Vec3 movePos{0.0f};

  void OnCreate() override;
  void OnUpdate() override;
};

// Marks the reticle object of a drop area.
class IamReticle : public engine::ScriptComponent {};
