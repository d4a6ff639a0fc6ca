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

// What the duel's two characters share: the run to a target, the kit buttons, the served ball,
// meeting it, the hit effect, the return shot, the receive guard and the damage the
// counterpart's last shot does. `Self` is the
// character, `Counterpart` the one across the court.
template <class Self, class Counterpart>
class DuelCharacter : public engine::GlobalSingleton<Self>,
                      public engine::IEventListener<MMGameEvent>,
                      public engine::IEventListener<engine::SwipeGesture> {
 public:
  std::map<float, PowerRanges> PowerRange;

  float Speed = 5.0f;
  float TurnSpeed = 5.0f;
  float JumpHeight = 2.0f;
  float DashDistance = 5.0f;
  float MoveRange = 4.0f;
  float UpForce = 8.5f;
  float Force = 12.0f;
  int DamangeAmount = 10;
  engine::Ref<engine::AnimationController> CharAnim;
  engine::Ref<engine::SceneObject> HeadTrans;
  engine::Ref<engine::SceneObject> HeadLookAt;
  engine::Ref<engine::SceneObject> Ball;
  // The counterpart's object.
  engine::Ref<engine::SceneObject> OpponentTrans;
  engine::Ref<::RagdollScript> RagdollScript;
  engine::Ref<engine::FeedbackPlayer> HitBallFeedBack;
  engine::Ref<engine::FeedbackPlayer> HitPowerBallFB;

  // Where to run; (0, 0, 0) is no target.
  engine::Vec3 target{0.0f};
  bool moving = false;
  bool right = false;
  float rotation = 0.0f;
  bool justHit = false;
  bool isDeath = false;
  engine::Ref<engine::SceneObject> localTrans;
  engine::Ref<engine::PhysicsBody> _body;
  engine::Ref<Korvani::Tools::Health> _health;
  engine::Ref<engine::PhysicsBody> rgbBall;
  engine::Ref<::Ball> ballScript;
  engine::Ref<Counterpart> OpponentScript;
  bool _isGrounded = true;
  engine::Ref<engine::SceneObject> _groundChecker;

  void SetBall(engine::SceneObject* ball);
  void SetTarget(const engine::Vec3& pos) { target = pos; }

 protected:
  // How a ball that reached the character is met.
  enum class Contact { Missed, Burning, Received };

  explicit DuelCharacter(float stillYaw);

  // The character's own parts and its feedback players.
  void LookUpParts();
  // Towards `target` when there is one, facing `stillYaw` at rest and the given yaws on the run.
  void WalkToTarget(float rightYaw, float leftYaw);
  void ReadKitButtons(const char* dashLog);
  // A miss (out of reach: `missLog` with the distance as {0}, "Hit right" on an even draw) or a
  // burning ball (its fire costs health, with the hit animation); else the ball is received.
  Contact Meet(const ::Ball& ball, const char* missLog);
  // The hit's effect at `at` and its feedback.
  void Struck(bool maxPower, const engine::TemplatePtr& effect, const engine::Vec3& at);
  // The ball's new flight towards `aim`, where the counterpart runs to meet it.
  void SendTo(const engine::Vec3& aim, float speed);
  // The damage of the counterpart's last shot; true when it took the last health (the ragdoll
  // falls).
  bool TakeHit(bool withAnim, bool playerSide);
  engine::TimedRoutine ReceiveGuard(float seconds);
  // Finds the counterpart by its tag, 0.5 s later.
  engine::TimedRoutine SeekCounterpart(const char* tag);

 private:
  float stillYaw_;
};

// The player of the ball duel. A ball reaching it stops game time and swings the power
// indicator in real time; the tap picks a row of the shot table, a real-time hit animation
// follows and its `HITBALL` frame sends the ball back and lets time run again. Every ball of a
// rally after the first costs health; no health left loses the attempt.
class PlayerSwipeMove : public DuelCharacter<PlayerSwipeMove, OponnentTennis> {
 public:
  PlayerSwipeMove();

  bool DisableSwipe = true;
  float BallRange = 3.0f;
  engine::Ref<engine::SceneObject> SpawnPos;
  std::vector<std::string> VictoyAnimations{"Victory", "Victory2", "Victory3"};
  engine::Ref<engine::SceneObject> Indicator3dGO;
  engine::Ref<engine::SceneObject> IndicatorLocation;
  float rotPowerBarSpeedMin = 0.2f;
  float rotPowerBarSpeedMax = 2.0f;
  engine::Ref<engine::WorldTextLabel> PowerTxt;
  std::vector<engine::TemplatePtr> PrefabHitVfx;
  std::vector<engine::TemplatePtr> PrefabHitPowerVfx;
  engine::Ref<engine::SceneObject> VfxCharging;

  engine::SwipeDirection curSwipeDirection = engine::SwipeDirection::Left;
  bool showBar = false;
  bool max = false;
  // The current serve has touched the player once.
  bool FirstTouchHappened = false;
  float barProgressPower = 0.0f;
  engine::Vec3 correctBallPos{0.0f};
  engine::ValueTween MyIndicatorRotTween;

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

  bool boughtHealthTaken_ = false;
  // The indicator's swing yaw, in degrees from the centre.
  float indicatorYaw_ = 0.0f;
  engine::ValueTween indicatorPunch_;
};

// The duel's computer opponent: returns every ball that reaches it at once, with a shot of
// random strength, and wins the section for the player when its health runs out.
class OponnentTennis : public DuelCharacter<OponnentTennis, PlayerSwipeMove> {
 public:
  OponnentTennis();

  float UpForceMin = 10.0f;
  float UpForceMax = 16.0f;
  float ForceMin = 10.0f;
  float ForceMax = 10.0f;
  float PowerMaxDiff = 2.0f;
  int DamangeMin = 10;
  int DamangeMax = 10;
  engine::TemplatePtr PrefabHitVfx;
  engine::TemplatePtr PrefabHitPowerVfx;

  void SetDeath() { isDeath = true; }
  void TakeDamange(bool withAnim);
  void HitBall(bool maxPower);

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;
  void OnMMEvent(engine::SwipeGesture) override {}
};

extern template class DuelCharacter<PlayerSwipeMove, OponnentTennis>;
extern template class DuelCharacter<OponnentTennis, PlayerSwipeMove>;

// On the animated model below a duel character: the hit clips' `HITBALL` frame reaches the
// player (only below the object tagged "Player"); `THROWWEIGHT` raises its game event.
class AnimHitHelper : public engine::ScriptComponent {
 public:
  AnimHitHelper() { RegisterOperations(); }
  void HITBALL();
  void THROWWEIGHT();

  static void RegisterOperations();
};
