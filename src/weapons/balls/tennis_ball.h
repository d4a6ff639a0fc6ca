#pragma once

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/template.h"

// The duel's ball: goes out of play when it slows down or leaves the level bounds, burns after
// a full-power hit and then breaks the floor where it lands. Going out of play raises
// "SHOOTBALL" once per activation, which asks the cannon for the next serve.
class Ball : public engine::ScriptComponent {
 public:
  Ball() { RegisterOperations(); }
  engine::Ref<engine::PhysicsBody> rb;
  engine::Ref<engine::Renderer> ballRendere;
  // Ring under the ball; its bool "Paused" mirrors the body's kinematic flag.
  engine::Ref<engine::AnimationController> circle;
  engine::Ref<engine::SceneObject> flames;
  float offset = 0.0f;
  engine::Vec3 SizeOnMaxPower{2.0f, 2.0f, 2.0f};
  engine::TemplatePtr ballEffect;
  engine::Ref<engine::SceneObject> ballEffectParent;
  engine::MaterialPtr flameMat;
  engine::TemplatePtr brokenFloor;
  engine::TemplatePtr wrongSideEffect;
  bool inactive = false;
  // Who hit it last: true the player, false the opponent or the cannon.
  bool playerHit = false;

  // Once per activation: out of play, "SHOOTBALL", and after `delay` s destroyed or switched off.
  void SetInactive(float delay, bool destroy);
  void Flames();
  bool InFlameMode() const;
  void SetLastHit(bool player) { playerHit = player; }
  bool GetLastHit() const { return playerHit; }
  // Declared out: the wrong-side effect where it is, and the ball goes.
  void Out();
  engine::TimedRoutine DisableMe(float delay, bool destroy);

  void OnActivate() override;
  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnContactEnter(const engine::Contact& contact) override;

  static void RegisterOperations();

 private:
  void RaiseShootBall();
  void Spawn(const engine::TemplatePtr& t, float below, engine::SceneObject* parent);

  // "SHOOTBALL" went out for this activation.
  bool shootRaised_ = false;
};

// The ball cannon: serves a ball from the general pool at the player at the start of the duel
// and whenever the ball in play has gone out of play, as long as the player lives.
class ShootProjectile : public engine::GlobalSingleton<ShootProjectile>,
                        public engine::IEventListener<MMGameEvent> {
 public:
  ShootProjectile();

  engine::TemplatePtr prefabBall;
  engine::Ref<engine::SceneObject> Player;
  engine::Ref<engine::SceneObject> SpawnPos;
  engine::Ref<engine::SceneObject> CannonPivot;
  float UpForce = 1.0f;
  float Force = 10.0f;
  engine::Ref<engine::FeedbackPlayer> ShootFeedBack;
  engine::Ref<engine::SceneObject> CurrentBall;

  void NewBall();
  engine::TimedRoutine ShootNewProjectile(float delay);
  void InitializeFeedbacks();

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  void Serve();
};
