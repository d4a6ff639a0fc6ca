#pragma once

#include <vector>

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/component.h"
#include "platform/feedback.h"
#include "platform/render/material.h"
#include "platform/routine.h"
#include "platform/ui/graphics.h"
#include "weapons/bombs/spawners.h"

class ExplodeMe;

// One rope or chain holding a door: balls that reach it take their size off its value; at 0
// it is cut and the player may go on.
class RopeScriptZint : public engine::ScriptComponent {
 public:
  engine::Ref<engine::WorldTextLabel> TextRopeValue;
  int RopeValue = 5;
  engine::Ref<engine::FeedbackPlayer> FeedBackCutted;
  engine::Ref<engine::FeedbackPlayer> FeedBackRopeValChgd;
  bool Cutted = false;

  void DecreaseRopeVal(int _amount);

  void OnFirstFrame() override;
};

// Hands the "ChainDoor" hits of the level to its first rope not yet cut.
class ChainManager : public engine::ScriptComponent, public MMGameEventListener {
 public:
  ChainManager();

  RopeScriptZint* CurRope() const { return curRope.Get(); }

  void OnMMEvent(MMGameEvent e) override;

 private:
  std::vector<engine::Ref<RopeScriptZint>> allRopeScriptZint;
  engine::Ref<RopeScriptZint> curRope;
};

// A treasure chest that opens on the win and closes again with the camera reset.
class ChestHelper : public engine::ScriptComponent, public MMGameEventListener {
 public:
  ChestHelper();

  engine::Ref<engine::AnimationController> chestAnim;
  // The coins bursting out: a feedback with a particles step.
  engine::Ref<engine::FeedbackPlayer> coinParticle;

  void OnMMEvent(MMGameEvent e) override;
};

// A boss figure that blows up on the win and can show the level score.
class BossHelper : public engine::ScriptComponent, public MMGameEventListener {
 public:
  BossHelper();

  engine::Ref<ExplodeMe> expldScr;
  engine::Ref<engine::WorldTextLabel> BossScore;

  void OnMMEvent(MMGameEvent e) override;
};

// The level props' timed spawner: bombs by default, from every level on.
class TimeSpawnerMulti : public BombSpawnerMulti {
 public:
  TimeSpawnerMulti() { SpawnStartAtLevel = 0; }
};

class SetSkyBox : public engine::ScriptComponent {
 public:
  SetSkyBox();

  engine::MaterialPtr m_SkyBox;

  void SetMaterial();

  static void RegisterOperations();
};

// A text holder next to a crowd, data only: its one look at the crowd formations changes
// nothing, so it is not made.
class SetNumOfChilds : public engine::ScriptComponent {
 public:
  engine::Ref<engine::WorldTextLabel> mTxtMesh;
  engine::Ref<engine::SceneObject> mParentTrans;
};

// Marks a goal gate.
class GoalGate : public engine::ScriptComponent {};
