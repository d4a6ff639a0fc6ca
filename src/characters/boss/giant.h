#pragma once

#include <string_view>
#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"
#include "platform/routine.h"
#include "platform/template.h"

namespace engine {
class AnimationController;
class FeedbackPlayer;
class PhysicsBody;
}  // namespace engine
class RagdollScript;
class ZINTProgressBar;

// The boss giant: hits wear its health bar down; near the end it plays its finishing pose, and
// at zero it falls as a ragdoll and counts as one fallen enemy.
class GiantCtrl : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  GiantCtrl();

  engine::Ref<engine::AnimationController> AnimatorGiant;
  engine::Ref<ZINTProgressBar> ProgressGiant;
  engine::Ref<engine::SceneObject> ParentRagDoll;
  engine::Ref<RagdollScript> RagDollScr;
  engine::TemplatePtr DmgNumberPrefab;
  engine::Ref<engine::FeedbackPlayer> FeedBackHit;
  engine::Ref<engine::FeedbackPlayer> FeedBackRoar;
  engine::Ref<engine::FeedbackPlayer> FeedBackDie;

  std::vector<engine::Ref<engine::PhysicsBody>> rbs;
  bool finishHim = false;

  void TakeDamange(float dmgAmt);
  void GiantStartROAR();
  static bool isPlaying(const engine::AnimationController& anim, std::string_view stateName);

  void OnFirstFrame() override;
  void OnActivate() override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();

 private:
  engine::TimedRoutine Die(float delay);
  engine::TimedRoutine Roar(float delay);
};
