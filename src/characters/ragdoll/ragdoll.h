#pragma once

#include <string>
#include <vector>

#include "characters/ragdoll/markers.h"
#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/bound_event.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/routine.h"
#include "platform/template.h"

// The kind reported with "RAGDOLLDOWN".
enum class RagDollType { Player = 0, Civil = 1, Enemy = 2, Attacker = 3 };

// The one way a character is brought down. While alive its limbs are kinematic and animated;
// the hit that takes the lives to zero switches them to physics, pushes the hit limb and
// reports the fall.
class RagdollScript : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  RagdollScript();

  RagDollType mRagDollType = RagDollType::Player;
  int Lives = 1;
  float force = 50.0f;
  float upForce = 0.0f;
  float DestroyOrDisableAfter = 3.0f;
  engine::Ref<engine::SceneObject> parentRagdoll;
  engine::Ref<engine::AnimationController> anim;
  engine::TemplatePtr DmgNumberPrefab;
  bool destroyOnDead = false;
  bool disableOnDead = false;
  bool GotAimed = false;
  bool useThisBombVal = false;
  float bombRadius = 0.0f;
  float bombUpward = 0.0f;
  float bombForce = 0.0f;
  engine::Ref<engine::FeedbackPlayer> HitDamageableFeedback;
  engine::BoundEventList PreDeath;
  engine::BoundEventList DeathEvent;
  engine::BoundEventList ResetEvent;
  engine::Ref<engine::SceneObject> shooter;
  bool bombExpl = false;
  std::vector<engine::Ref<engine::PhysicsBody>> rbs;
  engine::Ref<engine::PhysicsBody> pointRgb;
  engine::Vec3 bombPos{0.0f};
  engine::Vec3 forceDirection{0.0f};
  int EnemyHitPower = 1;

  // Hit entries.
  void ShootMe(engine::SceneObject* point, int hitPower);
  void ShootMeRandom();
  // ShootMeRandom for a caller that reports the fall itself.
  void ShootMeRandomWithoutReport();
  void BombShootMeRandom();
  void KickMeFromShip();
  void SetBombParam(const engine::Vec3& pos, float radius, float upward, float bForce);
  void MakeRagDoll();
  void Ragdoll(bool state, engine::PhysicsBody* point, bool skipGameEvent = false);
  void ResetRagdoll();
  // Bound by editor lists; it has no effect.
  void CheckBodyPart(engine::SceneObject* hittedTrans);

  void OnCreate() override;
  void OnActivate() override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();

 private:
  engine::TimedRoutine ResetRoutine();
  engine::TimedRoutine DisableRoutine(float delay);
  void SetLimbsKinematic(bool kinematic);
  void SetAnim(bool on);
  void RaiseDown(const std::string& value);
  void FallAtRandomLimb(bool skipGameEvent);
  // A limb drawn from index 0 to `count` − 1 (exclusive upper bound); null when missing.
  engine::PhysicsBody* DrawLimb(int count);
};

// On a limb or hit volume: routes a trigger hit to the owning ragdoll.
class HelperRagdollRef : public engine::ScriptComponent {
 public:
  engine::Ref<RagdollScript> RagDollScrRef;
  engine::Ref<engine::SceneObject> RootTransform;

  void OnTriggerEnter(engine::Collider& other) override;
};

// On a foot or body collider: a contact with a listed tag is a hit.
class CheckRagdollFeet : public engine::ScriptComponent {
 public:
  engine::Ref<RagdollScript> rgl;
  std::vector<std::string> TagsToCheck;

  void OnContactEnter(const engine::Contact& contact) override { Check(contact); }
  void OnContactExit(const engine::Contact& contact) override { Check(contact); }

 private:
  void Check(const engine::Contact& contact);
};

// On the player's death-ragdoll template: the kick it gets when it replaces the player.
class RagDollRef : public engine::ScriptComponent {
 public:
  engine::Ref<engine::PhysicsBody> mRgbToKick;
  engine::Ref<engine::SceneObject> ExplPos;
  float ForceExpl = 500.0f;
  float ForceRadius = 10.0f;
  float ForceUp = 5.0f;
  engine::ForceMode ModeF = engine::ForceMode::Force;

  void KickMe();
};

// Replaces the dead player by a pooled ragdoll for the rest of the attempt.
class PlayerCtrlDeath : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  PlayerCtrlDeath();

  engine::TemplatePtr mRagdollPrefab;
  engine::Ref<engine::SceneObject> mCurrentCharTrans;
  engine::Ref<engine::FeedbackPlayer> mFeedBackDeath;
  engine::Ref<engine::SceneObject> mRagdoll;

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  // One death ragdoll per attempt, however many "GameOver" raises arrive.
  bool diedThisAttempt_ = false;
};

// Marks a character whose renderers turn to the death material once aimed at.
class MyTargets : public engine::ScriptComponent {
 public:
  bool Aimed = false;
  std::vector<engine::Ref<engine::Renderer>> playerRendere;
  engine::MaterialPtr DeathMat;

  void SetAimed();
  void ResetMe();

  static void RegisterOperations();
};

// Logs the tag of whatever it touches.
class CheckChaseCollision : public engine::ScriptComponent {
 public:
  engine::Ref<RagdollScript> rgl;

  void OnContactEnter(const engine::Contact& contact) override;
};
