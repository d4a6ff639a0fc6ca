#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"
#include "platform/template.h"

class EncouragingText;
class SetColor;

// The one explosion of the game, on every bomb, rocket, barrel and breakable explosive. Once
// per arming: the model goes, the pre-broken parts fly, smoke puffs and, when it affects
// others, props shatter, armed bombs in range go off (nested, depth first), ragdolls are
// blown away, joints tear and bodies are pushed. Switching the object on again re-arms it.
class ExplodeMe : public engine::ScriptComponent {
 public:
  std::vector<std::string> tagsCollide;
  int layerCheck = 0;
  int layerCheckParts = 0;
  float minForce = 250.0f;
  float maxForce = 750.0f;
  float radius = 10.0f;
  float upForce = 1.0f;
  engine::Ref<engine::SceneObject> model;
  bool disableColliderOnExpl = false;
  bool exlodeOnCollision = false;
  bool affectOthers = false;
  bool detonateBombs = false;
  bool destroyOnDisable = true;
  bool SkipTriggerExpl = true;
  engine::Ref<engine::SceneObject> parentParts;
  engine::TemplatePtr smokeParticle;
  int maxSmokeParticles = 5;
  float ResetTime = 10.0f;
  float partsMinForce = 250.0f;
  float partsMaxForce = 750.0f;
  float partsUpForce = 1.0f;
  float partsRadius = 10.0f;
  engine::Ref<engine::FeedbackPlayer> BombPreExplosionFeedB;
  engine::Ref<engine::FeedbackPlayer> HitDamageableFeedback;
  engine::Ref<engine::FeedbackPlayer> HitDamangeInAir;
  engine::Ref<engine::FeedbackPlayer> ResetFeedback;
  engine::Ref<SetColor> BombSetColor;

  // Let go by its carrier: a loose bomb raises "BOMBExlpoded", a carried one "BOMBLOST".
  bool BombIsDetached = false;

  ExplodeMe();

  void OnFirstFrame() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnTriggerEnter(engine::Collider& other) override;

  void Explode(bool _avoidPlayer);
  void PreapreExpl();
  void ResetBomb();
  void SetBombIsDetached(bool detached) { BombIsDetached = detached; }
  engine::TimedRoutine DeactivateMe(float delay);
  virtual void InitializeFeedbacks();

  bool HasExploded() const { return bombHasExploded; }
  bool IsArmed() const { return !bombHasExploded; }
  const std::vector<engine::Ref<engine::PhysicsBody>>& Parts() const { return parts_; }
  const std::vector<engine::Vec3>& StartPositions() const { return startPositions; }
  std::size_t OverlapCapacity() const { return overlapColl.size(); }
  engine::Vec3 BlastCentre() const;

 private:
  void GatherParts();
  void BlowParts(bool firstExplosion);
  void AffectOthers(bool avoidPlayer);
  // Copies the first `count` results into handles: a nested blast may destroy what it found.
  void TakeHits(int count);
  void HitRagdoll(class RagdollScript& ragdoll, float force);
  void ShowPraise(float maxValue);

  std::vector<engine::Collider*> overlapColl;
  std::vector<engine::Ref<engine::Collider>> hits_;
  std::vector<engine::Ref<engine::PhysicsBody>> parts_;
  std::vector<engine::Vec3> startPositions;
  std::vector<engine::Quat> startRotation;
  bool partsGathered_ = false;
  bool posesRecorded_ = false;
  bool bombHasExploded = false;
  engine::Ref<engine::Collider> bombCollider;
  engine::Ref<engine::PhysicsBody> bombRgb;
  engine::Ref<EncouragingText> praise_;
  bool praiseLooked_ = false;
};
