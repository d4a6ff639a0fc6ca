#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "characters/runners/runners.h"
#include "flow/game_events.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

class ExplodeMe;
class SplitterTrevok;

// On an obstacle (or its parent) in a saw section: how the runner walks while the saw is in
// it and what the cut does to the saw.
class CutSettings : public engine::ScriptComponent {
 public:
  enum class CutObjectType : std::int32_t { Empty = 0, Shield = 1, Bonus = 2, Bomb = 3 };

  float CuttingSpeed = 2.0f;
  int MinSawSize = 2;
  CutObjectType CutOjbType = CutObjectType::Empty;
  std::vector<engine::MaterialPtr> CuttingMaterials;
};

// A circular saw carried by a runner (its grandparent): cuts obstacles in two when it comes
// out of them, grows on bonus blocks, shrinks on shields and bombs, and in the bonus section
// shrinks with every cut until it is gone and the level is completed.
class SawScript : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  SawScript();

  engine::Ref<engine::MeshRenderer> meshRen;
  engine::Ref<SplitterTrevok> slicerScript;
  std::vector<std::string> TagsGotStuck;
  engine::Ref<engine::FeedbackPlayer> DrillFeedback;
  engine::Ref<engine::FeedbackPlayer> DrillEndFeedback;
  engine::Ref<engine::FeedbackPlayer> StuckFeedBack;
  engine::Ref<engine::FeedbackPlayer> GrowFeedBack;
  engine::Ref<engine::FeedbackPlayer> ShrinkFeedBack;
  float MaxGrow = 5.0f;
  float MinGrow = 1.0f;
  engine::Vec3 GrowStep{1.0f};
  float GrowSpeed = 0.5f;
  engine::Ref<ExplodeMe> ExplodeParts;
  engine::Ref<engine::PhysicsBody> rgbBullet;
  bool canCut = false;
  std::string m_IntanceId;
  engine::Ref<AutoMove> autoMove_Controller;
  std::string m_InstanceTag;
  engine::Ref<engine::SceneObject> localTrans;
  bool InDestroyModus = false;
  bool EndTriggered = false;
  int SawGrowCount = 1;
  engine::Ref<CutSettings> cutSettingsScr;
  bool inShrinkProgress = false;

  void StartFeedBack(bool start);
  void ShrinkTrigger(int minSawGrow);
  void GrowSaw();
  void ShrinkModus(bool onlyShrink);

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  void EndRun();
  void KnockLoose();
  // A saw knocked loose by an enemy goes back under its runner for the next attempt.
  void PutBack();
  void ShowCount() const;

  engine::Vec3 startLocalPos_{0.0f};
  engine::Quat startLocalRot_ = engine::Identity();
  engine::Vec3 startLocalScale_{1.0f};
  engine::Ref<engine::BoxCollider> addedBox_;
};
