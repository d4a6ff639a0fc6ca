#pragma once

#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/routine.h"
#include "platform/template.h"

// Level objects that react to being touched, acting on themselves or on what they meet.
// Several put themselves back on "SectionPrepare".

// A breakable model: swaps to its pre-broken pieces once, whole again on "SectionPrepare".
class ShowPartsExploded : public engine::ScriptComponent, public MMGameEventListener {
 public:
  ShowPartsExploded();

  engine::Ref<engine::SceneObject> RootObj;
  std::vector<engine::Ref<engine::SceneObject>> Parts;
  std::vector<std::string> TagsToTrigger;
  bool removeParent = false;

  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;
  void ShowParts();
  bool Exploded() const { return exploded; }

 private:
  bool exploded = false;
  engine::Ref<engine::SceneObject> curParent;
};

// A weapon that hides itself a while after its first listed hit, once per life.
class HideAndExpl : public engine::ScriptComponent {
 public:
  engine::Ref<engine::Renderer> MeshToRemove;
  engine::Ref<engine::PhysicsBody> RgbToRemove;
  float ExplDelay = 1.0f;
  bool DisableAllRgb = false;
  std::vector<std::string> Tags;
  engine::Ref<engine::FeedbackPlayer> RemoveFeedback;

  void OnFirstFrame() override;
  void OnContactEnter(const engine::Contact& contact) override;
  virtual void InitializeFeedbacks();
  bool Triggered() const { return triggered; }

 private:
  engine::TimedRoutine DelayedHide();

  bool triggered = false;
  std::vector<engine::Ref<engine::PhysicsBody>> allRgb;
};

// Vanishes (or sends what touched it back to the pool) when a character's part touches it.
class RemoveOnContact : public engine::ScriptComponent {
 public:
  enum class RemoveMe { myself = 0, other = 1 };
  RemoveMe removeMe = RemoveMe::myself;

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::TimedRoutine ReturnLater(engine::Ref<engine::SceneObject> object);
};

// A tube that falls off its carrier at the first foreign contact.
class RemoveParentOnColl : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> RootTrans;
  engine::Ref<engine::FeedbackPlayer> RemoveFeedback;

  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  virtual void InitializeFeedbacks();

 private:
  engine::Ref<engine::SceneObject> mainRootTrans;
};

// A plane that crashes at a listed contact: the wreck flies off and the attempt is over.
class DamageCtrlScr : public engine::ScriptComponent, public MMGameEventListener {
 public:
  DamageCtrlScr();

  engine::TemplatePtr m_CrashedModelPrefab;
  engine::Ref<engine::SceneObject> m_ModelNormal;
  std::vector<std::string> m_TagsCollide;
  engine::Ref<engine::FeedbackPlayer> DeathFeedback;

  void OnActivate() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;
  bool HasCollided() const { return hasCollided; }

 private:
  void Touched(const engine::SceneObject& other);
  void Crash();

  bool hasCollided = false;
  engine::Ref<engine::SceneObject> m_CrashedModel;
};

// A part blown off its parent at its first contact.
class ExplodePart : public engine::ScriptComponent {
 public:
  enum class ExplTypeCol { OnCollision = 0, OnTrigger = 1, Both = 2 };

  bool ExplodeOnCollision = true;
  engine::Ref<engine::PhysicsBody> localRgb;
  float ExplForce = 100.0f;
  float UpForce = 10.0f;
  float ForceRadius = 5.0f;
  ExplTypeCol ExplOnEvent = ExplTypeCol::OnCollision;
  std::vector<std::string> TagsCollide;

  void OnFirstFrame() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnTriggerEnter(engine::Collider& other) override;
  bool HasExploded() const { return m_HasExploded; }

 private:
  void Touched(ExplTypeCol kind, const std::string& tag);
  void Explode();

  bool m_HasExploded = false;
};

// A falling crate that leaves a bonus from the general pool wherever it meets the ground.
class SpawnBonus : public engine::ScriptComponent {
 public:
  engine::TemplatePtr BonusPrefab;
  engine::Ref<engine::FeedbackPlayer> CollisionFeedback;

  void OnFirstFrame() override;
  void OnContactEnter(const engine::Contact& contact) override;
  virtual void InitializeFeedbacks();
};

// An object shown only while the target (the player) is farther than `ShowAtDistance`.
class ShowObjectOnDistance : public engine::ScriptComponent, public MMGameEventListener {
 public:
  ShowObjectOnDistance();

  engine::Ref<engine::SceneObject> OjbetToShow;
  float ShowAtDistance = 10.0f;
  float checkEachSec = 2.0f;
  engine::Ref<engine::SceneObject> TargetPos;

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;
  bool Checking() const { return checkVisibilty; }

 private:
  void FindTarget();
  engine::TimedRoutine CheckVisibility();

  engine::Ref<engine::SceneObject> localTrans;
  bool checkVisibilty = false;
};
