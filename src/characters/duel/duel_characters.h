#pragma once

#include <map>
#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/input/swipe.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/template.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphics.h"

class Ball;
class OponnentTennis;
class RagdollScript;
namespace Korvani::Tools {
class Health;
}

// One row of the player's shot table.
struct PowerRanges {
  float ForwardForce = 0.0f;
  float UpdwardForce = 0.0f;
  int DamangeForce = 0;
};

// The player of the ball duel. A ball reaching it stops game time and swings the power
// indicator in real time; the tap picks a row of the shot table, a real-time hit animation
// follows and its `HITBALL` frame sends the ball back and lets time run again. Every ball of a
// rally after the first costs health; no health left loses the attempt.
class PlayerSwipeMove : public engine::GlobalSingleton<PlayerSwipeMove>,
                        public engine::IEventListener<MMGameEvent>,
                        public engine::IEventListener<engine::SwipeGesture> {
 public:
  PlayerSwipeMove();

  std::map<float, PowerRanges> PowerRange;

  bool DisableSwipe = true;
  float Speed = 5.0f;
  float TurnSpeed = 5.0f;
  float JumpHeight = 2.0f;
  float DashDistance = 5.0f;
  float MoveRange = 4.0f;
  float BallRange = 3.0f;
  float UpForce = 8.5f;
  float Force = 12.0f;
  int DamangeAmount = 10;
  engine::Ref<engine::AnimationController> CharAnim;
  engine::Ref<engine::SceneObject> HeadTrans;
  engine::Ref<engine::SceneObject> HeadLookAt;
  engine::Ref<engine::SceneObject> Ball;
  engine::Ref<engine::SceneObject> OpponentTrans;
  engine::Ref<engine::SceneObject> SpawnPos;
  engine::Ref<::RagdollScript> RagdollScript;
  std::vector<std::string> VictoyAnimations{"Victory", "Victory2", "Victory3"};
  engine::Ref<engine::SceneObject> Indicator3dGO;
  engine::Ref<engine::SceneObject> IndicatorLocation;
  float rotPowerBarSpeedMin = 0.2f;
  float rotPowerBarSpeedMax = 2.0f;
  engine::Ref<engine::WorldTextLabel> PowerTxt;
  engine::Ref<engine::FeedbackPlayer> HitBallFeedBack;
  engine::Ref<engine::FeedbackPlayer> HitPowerBallFB;
  std::vector<engine::TemplatePtr> PrefabHitVfx;
  std::vector<engine::TemplatePtr> PrefabHitPowerVfx;
  engine::Ref<engine::SceneObject> VfxCharging;

  engine::SwipeDirection curSwipeDirection = engine::SwipeDirection::Left;
  // Where to run; (0, 0, 0) is no target.
  engine::Vec3 target{0.0f};
  bool moving = false;
  bool right = false;
  float rotation = 0.0f;
  bool showBar = false;
  bool max = false;
  bool justHit = false;
  bool isDeath = false;
  // The current serve has touched the player once.
  bool FirstTouchHappened = false;
  float barProgressPower = 0.0f;
  engine::Vec3 correctBallPos{0.0f};
  engine::ValueTween MyIndicatorRotTween;
  engine::Ref<engine::SceneObject> localTrans;
  engine::Ref<engine::PhysicsBody> _body;
  engine::Ref<Korvani::Tools::Health> _health;
  engine::Ref<engine::PhysicsBody> rgbBall;
  engine::Ref<::Ball> ballScript;
  engine::Ref<OponnentTennis> OpponentScript;
  bool _isGrounded = true;
  engine::Ref<engine::SceneObject> _groundChecker;

  void SetBall(engine::SceneObject* ball);
  void SetTarget(const engine::Vec3& pos) { target = pos; }
  void HitTheBallAnimator();
  void TakeDamange(bool withAnim);
  void SetNewPower(float reading);
  // The health bought in the shop, once per copy: the shop's first frame gives it to the player
  // it finds, and a copy placed later takes it at its own first frame. `given`: the shop has
  // raised this copy already.
  void TakeBoughtHealth(bool given = false);

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;
  void OnMMEvent(engine::SwipeGesture e) override;

 private:
  void Move();
  void PowerIndicator();
  void ChargingEffect();
  engine::TimedRoutine HitAnimation(bool maxPower);
  engine::TimedRoutine HitRoutine(bool maxPower, float reading);
  engine::TimedRoutine PowerShotFor(float seconds);
  engine::TimedRoutine ReceiveGuard();
  engine::TimedRoutine FindOpponent();

  bool boughtHealthTaken_ = false;
  // The indicator's swing yaw, in degrees from the centre.
  float indicatorYaw_ = 0.0f;
  engine::ValueTween indicatorPunch_;
};

// The duel's computer opponent: returns every ball that reaches it at once, with a shot of
// random strength, and wins the section for the player when its health runs out.
class OponnentTennis : public engine::GlobalSingleton<OponnentTennis>,
                       public engine::IEventListener<MMGameEvent>,
                       public engine::IEventListener<engine::SwipeGesture> {
 public:
  OponnentTennis();

  std::map<float, PowerRanges> PowerRange;

  float Speed = 5.0f;
  float TurnSpeed = 5.0f;
  float JumpHeight = 2.0f;
  float DashDistance = 5.0f;
  float MoveRange = 4.0f;
  float UpForce = 8.5f;
  float UpForceMin = 10.0f;
  float UpForceMax = 16.0f;
  float Force = 12.0f;
  float ForceMin = 10.0f;
  float ForceMax = 10.0f;
  float PowerMaxDiff = 2.0f;
  int DamangeAmount = 10;
  int DamangeMin = 10;
  int DamangeMax = 10;
  engine::Ref<engine::AnimationController> CharAnim;
  engine::Ref<engine::SceneObject> HeadTrans;
  engine::Ref<engine::SceneObject> HeadLookAt;
  engine::Ref<engine::SceneObject> Ball;
  // The player.
  engine::Ref<engine::SceneObject> OpponentTrans;
  engine::Ref<::RagdollScript> RagdollScript;
  engine::Ref<engine::FeedbackPlayer> HitBallFeedBack;
  engine::Ref<engine::FeedbackPlayer> HitPowerBallFB;
  engine::TemplatePtr PrefabHitVfx;
  engine::TemplatePtr PrefabHitPowerVfx;

  engine::Vec3 target{0.0f};
  bool moving = false;
  bool right = false;
  float rotation = 180.0f;
  bool justHit = false;
  bool isDeath = false;
  engine::Ref<engine::SceneObject> localTrans;
  engine::Ref<engine::PhysicsBody> _body;
  engine::Ref<Korvani::Tools::Health> _health;
  engine::Ref<engine::PhysicsBody> rgbBall;
  engine::Ref<::Ball> ballScript;
  engine::Ref<PlayerSwipeMove> OpponentScript;
  bool _isGrounded = true;
  engine::Ref<engine::SceneObject> _groundChecker;

  void SetBall(engine::SceneObject* ball);
  void SetTarget(const engine::Vec3& pos) { target = pos; }
  void SetDeath() { isDeath = true; }
  void TakeDamange(bool withAnim);
  void HitBall(bool maxPower);

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;
  void OnMMEvent(engine::SwipeGesture) override {}

 private:
  engine::TimedRoutine ReceiveGuard();
  engine::TimedRoutine FindPlayer();
};

// On the animated model below a duel character: the hit clips' `HITBALL` frame reaches the
// player (only below the object tagged "Player"); `THROWWEIGHT` raises its game event.
class AnimHitHelper : public engine::ScriptComponent {
 public:
  AnimHitHelper() { RegisterOperations(); }
  void HITBALL();
  void THROWWEIGHT();

  static void RegisterOperations();
};
