/*
 * Runs a ball duel between a player and an opponent that share one template base, each naming the
 * other as its counterpart. A ball entering a character's trigger is judged by Meet as missed,
 * burning or received; a received one can cost health and is then sent back. The opponent answers
 * at once, while the player's return is spread over several steps: time stops, a power bar swings,
 * a press sets the strength and starts the hit animation, and the animation's event finally
 * launches the ball. Each side's DamangeAmount is what the other loses on its next hit, and
 * isDeath stops both. SetBall and SeekCounterpart have to fill in the ball and the counterpart
 * before a rally can work.
 */
#include "characters/duel/duel_characters.h"

#include <cmath>
#include <cstdlib>

#include "characters/input/health.h"
#include "characters/input/kit_characters.h"
#include "characters/ragdoll/ragdoll.h"
#include "flow/coins.h"
#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "hud/praise/praise.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time_scale.h"
#include "platform/world.h"
#include "weapons/balls/tennis_ball.h"

using engine::SceneObject;
using engine::Vec3;
using Korvani::Tools::Health;
namespace names = GameEventNames;

namespace {

// The sideways reach along x; a ball further off than this counts as missed in Meet.
constexpr float kReachX = 1.3f;

bool HasTarget(const Vec3& target) {
  // A zero vector stands for no target. The limit applies to the squared length, so it matches a
  // length of 1e-5.
  return glm::dot(target, target) >= 1e-10f;
}

// A pooled copy of a hit effect, placed and switched on.
void PlayHitEffect(const engine::TemplatePtr& effect, const Vec3& at) {
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  if (!effect || pool == nullptr) return;
  if (SceneObject* copy = pool->GetPooledObjectByName(effect->name)) {
    copy->SetPosition(at);
    copy->SetActive(true);
  }
}

// Sends the ball from `from` towards `aim` (flat direction as given) plus the upward speed.
void SendBall(engine::PhysicsBody* ball, const Vec3& from, const Vec3& aim, float speed, float up) {
  if (ball == nullptr) return;
  const Vec3 to = aim - from;
  // Normalising a zero vector is undefined, so a ball already at its aim gets the upward speed
  // only. Otherwise an aim straight along z with speed 26 and up 11 gives (0, 11, 26), which
  // replaces the velocity the ball had.
  const Vec3 dir = engine::Magnitude(to) < 1e-5f ? Vec3(0.0f) : engine::Normalized(to);
  ball->SetVelocity(dir * speed + engine::kUp * up);
}

// The damage of a duel hit (never a kit kill). True while health is left, with the damage
// shown on the character's side.
bool Damage(Health& health, SceneObject& self, int damage, bool withAnim, bool playerSide) {
  if (withAnim) {
    health.Damage(damage, &self, 1.0f, 0.0f, true);
  } else {
    health.Damage(damage, &self, true);
  }
  // The blow that uses up the health returns before the floating number is shown.
  if (health.CurrentHealth <= 0) return false;
  if (FloatingTextManager* texts = FloatingTextManager::TryInstance()) {
    texts->DoFloatingUI(engine::Format("-{0}", damage), engine::Color(1, 0, 0, 1), playerSide);
  }
  return true;
}

bool HealthLeft(const engine::Ref<Health>& health) {
  const Health* h = health.Get();
  // A character without a Health component counts as having health left, so the rally goes on.
  return h == nullptr || h->CurrentHealth >= 1;
}

// The ball of an entering collider: tagged "Ball" and carrying the component; a tagged
// object without it is reported and ignored.
Ball* EnteringBall(engine::Collider& other, const char* who) {
  SceneObject& o = other.Owner();
  if (!o.CompareTag("Ball")) return nullptr;
  Ball* ball = o.GetComponent<Ball>();
  if (ball == nullptr) {
    engine::Log::Warning(
        engine::Format("{0}: {1} is tagged Ball but has no Ball; ignored", who, o.Name()));
  }
  return ball;
}

// The first active object with the tag that carries T (other levels may hold objects with the
// same tag), else the first one with the tag.
template <class T>
SceneObject* FindTaggedWith(const char* tag) {
  const std::vector<SceneObject*> tagged = engine::World::Get().FindAllWithTag(tag);
  for (SceneObject* o : tagged) {
    if (o->GetComponent<T>() != nullptr) return o;
  }
  return tagged.empty() ? nullptr : tagged.front();
}

// A counterpart found by tag: its object and its component.
template <class T>
void FindCounterpart(const char* tag, engine::Ref<SceneObject>& trans, engine::Ref<T>& script) {
  SceneObject* o = FindTaggedWith<T>(tag);
  // When no tagged object carries the component, the transform is still set while the script stays
  // null, so users must check each of them.
  trans = o;
  script = o != nullptr ? o->GetComponent<T>() : nullptr;
}

void DropRagdoll(const engine::Ref<RagdollScript>& ragdoll) {
  if (RagdollScript* r = ragdoll.Get()) r->ShootMeRandom();
}

bool PressedThisFrame() {
  return engine::Input::GetMouseButtonDown(0) ||
         (engine::Input::TouchCount() > 0 &&
          engine::Input::GetTouch(0).phase == engine::TouchPhase::Began);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Both characters

template <class Self, class Counterpart>
DuelCharacter<Self, Counterpart>::DuelCharacter(float stillYaw) : stillYaw_(stillYaw) {
  // The resting yaw is 0 for the player and 180 for the opponent, so they face each other when not
  // walking.
  rotation = stillYaw;
  this->template ListenTo<MMGameEvent>(this);
  this->template ListenTo<engine::SwipeGesture>(this);
}

template <class Self, class Counterpart>
void DuelCharacter<Self, Counterpart>::LookUpParts() {
  SceneObject& self = this->Owner();
  localTrans = &self;
  _health = this->template GetComponent<Health>();
  _body = this->template GetComponent<engine::PhysicsBody>();
  // The first child serves as the ground checker, so the order of the children matters.
  _groundChecker = self.ChildCount() > 0 ? self.Child(0) : nullptr;
  engine::PrepareIfSet(HitBallFeedBack, &self);
  engine::PrepareIfSet(HitPowerBallFB, &self);
}

template <class Self, class Counterpart>
void DuelCharacter<Self, Counterpart>::SetBall(SceneObject* ball) {
  // The object, its body, its script and the look-at target change together, and a null ball
  // clears all four. The member Ball hides the type of that name in here, hence ::Ball.
  Ball = ball;
  rgbBall = ball != nullptr ? ball->GetComponent<engine::PhysicsBody>() : nullptr;
  ballScript = ball != nullptr ? ball->GetComponent<::Ball>() : nullptr;
  HeadLookAt = ball;
}

// Moves the character towards target at Speed, feeds the animator and turns the body. The yaw goes
// to one of the two walking angles on the way and back to the resting one on arrival, with pitch
// and roll kept.
template <class Self, class Counterpart>
void DuelCharacter<Self, Counterpart>::WalkToTarget(float rightYaw, float leftYaw) {
  if (!HasTarget(target)) return;
  SceneObject& self = this->Owner();
  const float dt = engine::Time::deltaTime();
  // Within 0.1 units the character counts as arrived. The target is not cleared, so later calls
  // still run and finish the turn back to the resting yaw.
  if (engine::Distance(self.Position(), target) > 0.1f) {
    moving = true;
    self.SetPosition(engine::MoveTowards(self.Position(), target, Speed * dt));
    right = target.x < self.Position().x;
  } else {
    moving = false;
  }
  if (engine::AnimationController* anim = CharAnim.Get()) {
    if (anim->GetBool("Right") != right) anim->SetBool("Right", right);
    anim->SetBool("Moving", moving);
  }
  rotation = !moving ? stillYaw_ : (right ? rightYaw : leftYaw);
  const Vec3 e = self.EulerAngles();
  self.SetRotation(
      engine::Slerp(self.Rotation(), engine::Euler(e.x, rotation, e.z), dt * TurnSpeed));
}

template <class Self, class Counterpart>
void DuelCharacter<Self, Counterpart>::ReadKitButtons(const char* dashLog) {
  ReadButtons(
      {CharAnim.Get(), _body.Get(), this->Owner(), JumpHeight, _isGrounded, DashDistance, dashLog});
}

template <class Self, class Counterpart>
auto DuelCharacter<Self, Counterpart>::Meet(const ::Ball& ball, const char* missLog) -> Contact {
  const float d = std::abs(this->Owner().Position().x - ball.Owner().Position().x);
  // Reach is tested before flames, so a burning ball that passes too far off does no damage. A
  // character at x 0.5 and a ball at x 2.0 are 1.5 apart, which is a miss.
  if (d > kReachX) {
    engine::Log::Info(engine::Format(missLog, d));
    if (engine::Random::Range(0, 2) == 0 && CharAnim) CharAnim->SetTrigger("Hit right");
    return Contact::Missed;
  }
  if (ball.InFlameMode()) {
    // The cast reaches the derived class's own TakeDamange, because the end of the duel differs
    // per side.
    static_cast<Self*>(this)->TakeDamange(true);
    return Contact::Burning;
  }
  return Contact::Received;
}

template <class Self, class Counterpart>
void DuelCharacter<Self, Counterpart>::Struck(bool maxPower, const engine::TemplatePtr& effect,
                                              const Vec3& at) {
  PlayHitEffect(effect, at);
  engine::PlayIfSet(maxPower ? HitPowerBallFB : HitBallFeedBack);
}

template <class Self, class Counterpart>
void DuelCharacter<Self, Counterpart>::SendTo(const Vec3& aim, float speed) {
  // The counterpart is told where the ball is going and walks there through WalkToTarget.
  if (Counterpart* other = OpponentScript.Get()) other->target = aim;
  SendBall(rgbBall.Get(), this->Owner().Position(), aim, speed, UpForce);
}

// Takes the counterpart's DamangeAmount off the health and returns true once none is left,
// dropping the ragdoll on the way. Without a Health component it returns false, and without a
// counterpart the damage is 0.
template <class Self, class Counterpart>
bool DuelCharacter<Self, Counterpart>::TakeHit(bool withAnim, bool playerSide) {
  Health* health = _health.Get();
  if (health == nullptr) return false;
  const Counterpart* other = OpponentScript.Get();
  // This covers the time before SeekCounterpart has filled in the reference.
  if (other == nullptr) other = Counterpart::TryInstance();
  const int damage = other != nullptr ? other->DamangeAmount : 0;
  if (Damage(*health, this->Owner(), damage, withAnim, playerSide)) return false;
  DropRagdoll(RagdollScript);
  return true;
}

template <class Self, class Counterpart>
engine::TimedRoutine DuelCharacter<Self, Counterpart>::ReceiveGuard(float seconds) {
  // While justHit is set the trigger handlers ignore balls, so one pass of the ball is not counted
  // twice.
  justHit = true;
  co_await engine::WaitSeconds{seconds};
  justHit = false;
}

template <class Self, class Counterpart>
engine::TimedRoutine DuelCharacter<Self, Counterpart>::SeekCounterpart(const char* tag) {
  // The tag pointer is used after the wait, so it must outlive the call; the callers pass string
  // literals.
  co_await engine::WaitSeconds{0.5f};
  FindCounterpart(tag, OpponentTrans, OpponentScript);
}

// The template's members are defined in a source file, so both pairings are instantiated here for
// other files to link against.
template class DuelCharacter<PlayerSwipeMove, OponnentTennis>;
template class DuelCharacter<OponnentTennis, PlayerSwipeMove>;

// ---------------------------------------------------------------------------------------------
// Player

PlayerSwipeMove::PlayerSwipeMove() : DuelCharacter(0.0f) {}

void PlayerSwipeMove::OnCreate() {
  // The parts are looked up on creation because OnFirstFrame already needs the Health component to
  // add what was bought.
  LookUpParts();
}

void PlayerSwipeMove::OnFirstFrame() {
  // Each row gives forward force, upward force and damage for a key that SetNewPower chooses. Key
  // 0 is the strongest and the values fall off to either side.
  PowerRange = {
      {-2.0f, {23.0f, 11.0f, 20}}, {-1.0f, {24.0f, 11.0f, 22}}, {0.0f, {26.0f, 11.0f, 25}},
      {1.0f, {16.0f, 11.5f, 18}},  {2.0f, {15.0f, 10.0f, 14}},  {3.0f, {10.0f, 9.0f, 10}},
      {4.0f, {5.0f, 2.0f, 5}},
  };
  TakeBoughtHealth();
}

void PlayerSwipeMove::TakeBoughtHealth(bool given) {
  Health* health = _health.Get();
  const IncrementalHelper* shop = IncrementalHelper::TryInstance();
  // The flag is set only after the other checks pass, so a call made before the health or the shop
  // exists can be repeated. Once taken, the bonus is not added again.
  if (boughtHealthTaken_ || health == nullptr || shop == nullptr) return;
  boughtHealthTaken_ = true;
  // With given set, the bonus is marked as taken without changing the health. Otherwise a maximum
  // of 100 and a purchase of 20 give 120, filled up at once.
  if (given) return;
  health->MaximumHealth += shop->CurrentPlayerHealth;
  health->InitialHealth = health->MaximumHealth;
  health->ResetHealthToMaxHealth();
}

void PlayerSwipeMove::OnUpdate() {
  if (isDeath) return;
  Move();
  PowerIndicator();
  ReadKitButtons("Character is Dashing");
  ChargingEffect();
}

void PlayerSwipeMove::Move() {
  // The player walks only if the last swipe was sideways; after any other direction the target is
  // left alone.
  if (curSwipeDirection != engine::SwipeDirection::Left &&
      curSwipeDirection != engine::SwipeDirection::Right) {
    return;
  }
  WalkToTarget(-90.0f, 91.0f);
}

// Runs the power bar in three stages, driven by showBar: open it and start the swing, read it on a
// press, then punch its scale and hide it.
void PlayerSwipeMove::PowerIndicator() {
  SceneObject* indicator = Indicator3dGO.Get();
  SceneObject* pivot = IndicatorLocation.Get();
  if (showBar && indicator != nullptr && !indicator->ActiveSelf()) {
    indicator->SetActive(true);
    MyIndicatorRotTween.Kill();
    if (pivot != nullptr) {
      const Vec3 e = pivot->LocalEulerAngles();
      // The lambda holds a reference instead of the raw pointer because the tween can outlive the
      // pivot.
      const engine::Ref<SceneObject> at(pivot);
      auto swing = [this, at, e](float yaw) {
        indicatorYaw_ = yaw;
        if (SceneObject* p = at.Get()) p->SetLocalRotation(engine::Euler(e.x, yaw, e.z));
      };
      // Placing the pivot at -90 first also sets indicatorYaw_, which the tween reads as its
      // starting value. The swing then runs between -90 and 90 in real time, since game time is
      // stopped while the bar shows.
      swing(-90.0f);
      MyIndicatorRotTween =
          engine::ValueTween::To([this] { return indicatorYaw_; }, swing, 90.0f,
                                 engine::Random::Range(rotPowerBarSpeedMin, rotPowerBarSpeedMax))
              .SetTarget(pivot)
              .SetLoops(-1, engine::LoopType::Yoyo)
              .SetEase(engine::TweenEase::InOutCubic)
              .SetRealTime();
    }
  }
  if (showBar && PressedThisFrame()) {
    MyIndicatorRotTween.Pause();
    // This is the y component of a quaternion, not an angle. For an untilted pivot it equals the
    // sine of half the yaw, so it runs from 0 at the centre to about 0.71 at either end.
    barProgressPower = pivot != nullptr ? std::abs(pivot->LocalRotation().y) : 0.0f;
    // The power has to be set before the next lines, which show DamangeAmount and pass on max.
    SetNewPower(barProgressPower);
    if (engine::WorldTextLabel* text = PowerTxt.Get()) text->SetText(engine::ToText(DamangeAmount));
    StartRoutine(HitAnimation(max));
    showBar = false;
    engine::Log::Info(
        engine::Format("DAMANGE: {2} FORCE: {0} UP: {1} ", Force, UpForce, DamangeAmount));
  }
  // The bar stays active until the punch completes, so without the IsActive test a new punch would
  // start on every frame in between.
  if (!showBar && indicator != nullptr && indicator->ActiveSelf() && !indicatorPunch_.IsActive()) {
    const engine::Ref<SceneObject> shown(indicator);
    indicatorPunch_ = engine::ValueTween::PunchScale(*indicator, Vec3(0.05f), 0.2f, 5, 1.0f)
                          .SetRealTime()
                          .SetEase(engine::TweenEase::InOutCubic)
                          .OnComplete([shown] {
                            if (SceneObject* o = shown.Get()) o->SetActive(false);
                          });
  }
}

// Turns a bar reading into force, lift and damage, where a lower reading is better. Without tilt
// the limits 0.65, 0.51, 0.31 and 0.11 lie near 81, 61, 36 and 13 degrees from the centre. A
// negative reading changes nothing.
void PlayerSwipeMove::SetNewPower(float p) {
  if (p < 0.0f) return;
  const float level = static_cast<float>(Korvani::Tools::MyGameManager::CurLevelNum);
  const int r = engine::Random::Range(0, 2);
  const IncrementalHelper* shop = IncrementalHelper::TryInstance();
  const int bought = shop != nullptr ? shop->CurrentPlayerPower : 0;
  float key = 0.0f;
  int extra = 0;
  if (p > 0.65f) {
    key = 4.0f;
    extra = r;
    if (::Ball* b = ballScript.Get()) b->SetInactive(3.0f, false);
  } else if (p > 0.51f) {
    key = 3.0f;
    extra = r;
  } else if (p > 0.31f) {
    key = 2.0f;
    extra = r + bought;
  } else if (p > 0.11f) {
    key = 1.0f;
    extra = r + bought;
  } else {
    // The innermost 0.05 takes the best row; the band up to 0.11 takes one of the two next to it
    // by a coin toss. Both count as power shots.
    key = p <= 0.05f ? 0.0f : (engine::Random::Range(0, 2) == 0 ? -1.0f : -2.0f);
    extra = bought;
    max = true;
    StartRoutine(PowerShotFor(0.5f));
  }
  const auto row = PowerRange.find(key);
  if (row == PowerRange.end()) return;
  // A centre hit on level 3 gives a force of 26 + 3 = 29 and 25 damage plus the bought power.
  Force = row->second.ForwardForce + level;
  UpForce = row->second.UpdwardForce;
  DamangeAmount = row->second.DamangeForce + extra;
}

engine::TimedRoutine PlayerSwipeMove::PowerShotFor(float seconds) {
  co_await engine::WaitSeconds{seconds};
  max = false;
}

void PlayerSwipeMove::OnTriggerEnter(engine::Collider& other) {
  if (isDeath) return;
  ::Ball* ball = EnteringBall(other, "PlayerSwipeMove");
  if (ball == nullptr || ball->inactive || justHit) return;
  switch (Meet(*ball, "Missed the Ball..")) {
    case Contact::Missed:
      // A ball the player misses is given up.
      ball->SetInactive(3.0f, false);
      return;
    case Contact::Burning:
      return;
    case Contact::Received:
      break;
  }
  // The first ball received costs no health, as the flag is set only at the end of this method.
  if (FirstTouchHappened) TakeDamange(false);
  if (!isDeath && HealthLeft(_health)) {
    showBar = true;
    // Time stands still while the bar swings; HitRoutine sets the scale back to 1 when the ball is
    // struck.
    engine::TimeScaleRequest::Trigger(engine::TimeScaleCommand::For, 0.0f, 60.0f);
    StartRoutine(ReceiveGuard(0.6f));
  }
  FirstTouchHappened = true;
}

// Picks the hit clip and, for a power shot, puts the ball where the clip can meet it. The power
// flag comes in as a copy because PowerShotFor clears max while this may still be running.
engine::TimedRoutine PlayerSwipeMove::HitAnimation(bool maxPower) {
  co_await engine::NextFrame{};
  if (engine::AnimationController* a = CharAnim.Get()) {
    // The clip has to play while game time is stopped; HitRoutine returns the animator to normal
    // updating.
    a->updateMode = engine::AnimationController::UpdateMode::UnscaledTime;
    a->Play("IDLE");
  }
  co_await engine::NextFrame{};
  SceneObject* ball = Ball.Get();
  int hit = 0;
  if (maxPower && ball != nullptr && ball->Position().y > 1.5f) {
    // The upper bound is left out, so this gives 10 or 11 for a high ball, and the other branch
    // gives 1 to 7.
    hit = engine::Random::Range(10, 12);
    if (const SceneObject* spawn = SpawnPos.Get()) ball->SetPosition(spawn->Position());
  } else {
    if (maxPower && ball != nullptr) {
      correctBallPos = ball->Position();
      // A ball at height 0.2 is raised to 0.5; one already higher keeps its height.
      correctBallPos.y = std::max(correctBallPos.y, 0.5f);
      correctBallPos.z += 0.3f;
      ball->SetPosition(correctBallPos);
    }
    hit = engine::Random::Range(1, 8);
  }
  if (engine::AnimationController* a = CharAnim.Get()) a->SetInteger("DynamicHIT", hit);
  co_await engine::NextFrame{};
  // The value is held for one frame and then cleared, so the same hit is not started again.
  if (engine::AnimationController* a = CharAnim.Get()) a->SetInteger("DynamicHIT", 0);
  engine::Log::Info(engine::Format("ANIMATION:{0}", hit));
}

void PlayerSwipeMove::HitTheBallAnimator() {
  if (IsLive()) StartRoutine(HitRoutine(max, barProgressPower));
}

// Launches the ball at the moment the animation strikes it, plays the effects and lets time run
// again.
engine::TimedRoutine PlayerSwipeMove::HitRoutine(bool maxPower, float reading) {
  co_await engine::NextFrame{};
  engine::Log::Info("HIT BALL");
  ::Ball* ball = ballScript.Get();
  SceneObject* ballObject = Ball.Get();
  // Only a power shot can return a burning ball. With any other shot time resumes and the ball
  // flies on.
  if (ball != nullptr && ball->InFlameMode() && !maxPower) {
    engine::TimeScaleRequest::Trigger(engine::TimeScaleCommand::Set, 1.0f);
  } else {
    // The flag marks the ball as the player's, which switches the charging effect off until the
    // opponent's HitBall clears it.
    if (ball != nullptr) ball->playerHit = true;
    const std::vector<engine::TemplatePtr>& effects = maxPower ? PrefabHitPowerVfx : PrefabHitVfx;
    if (maxPower && ball != nullptr) ball->Flames();
    engine::TemplatePtr effect;
    if (ballObject != nullptr && !effects.empty()) {
      effect = effects[static_cast<std::size_t>(
          engine::Random::Range(0, static_cast<int>(effects.size())))];
    }
    Struck(maxPower, effect, ballObject != nullptr ? ballObject->Position() : Vec3(0.0f));
    if (EncouragingText* praise = EncouragingText::TryInstance()) praise->ShowText(reading);
    if (const SceneObject* opponent = OpponentTrans.Get()) {
      engine::TimeScaleRequest::Trigger(engine::TimeScaleCommand::Set, 1.0f);
      // A power shot goes straight at the opponent, while a normal one lands at a random x within
      // MoveRange at the opponent's depth.
      const Vec3 aim = maxPower ? opponent->Position()
                                : Vec3(engine::Random::Range(-MoveRange, MoveRange), 0.0f,
                                       opponent->Position().z);
      // The clamp gives weak shots a minimum speed: the row of key 4 on level 2 makes 5 + 2 = 7,
      // which is raised to 10.
      SendTo(aim, engine::Clamp(Force, 10.0f, 40.0f));
    }
  }
  if (engine::AnimationController* a = CharAnim.Get()) {
    a->updateMode = engine::AnimationController::UpdateMode::Normal;
  }
}

void PlayerSwipeMove::TakeDamange(bool withAnim) {
  if (!TakeHit(withAnim, true)) return;
  MMGameEvent::Trigger(names::GameOver, "Player");
  isDeath = true;
  // The winner is flagged too, so neither side keeps moving or taking balls until the next
  // SectionStart.
  if (OponnentTennis* o = OpponentScript.Get()) o->isDeath = true;
}

void PlayerSwipeMove::ChargingEffect() {
  SceneObject* vfx = VfxCharging.Get();
  const SceneObject* ball = Ball.Get();
  const float d = ball != nullptr ? std::abs(Owner().Position().z - ball->Position().z) : 0.0f;
  // A distance of zero, which also stands for no ball, leaves the effect in its current state.
  if (d <= 0.0f || vfx == nullptr) return;
  const ::Ball* script = ballScript.Get();
  vfx->SetActive(d > 1.0f && d < BallRange && (script == nullptr || !script->playerHit));
}

void PlayerSwipeMove::OnLateUpdate() {
  if (isDeath) return;
  SceneObject* head = HeadTrans.Get();
  const SceneObject* look = HeadLookAt.Get();
  if (head != nullptr && look != nullptr) head->LookAt(look->Position());
}

void PlayerSwipeMove::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionPrepare) {
    if (Health* h = _health.Get()) h->Revive();
    moving = false;
    // Clearing the target keeps WalkToTarget from resuming a walk left over from the last round.
    target = Vec3(0.0f);
    if (engine::AnimationController* a = CharAnim.Get()) a->Play("IDLE");
  } else if (n == names::SectionCreated) {
    StartRoutine(SeekCounterpart("Enemy"));
  } else if (n == names::SectionStart) {
    isDeath = false;
  } else if (n == names::GameOver && e.EventValue == "Player") {
    isDeath = true;
  } else if (n == names::SectionCompleted) {
    engine::AnimationController* a = CharAnim.Get();
    if (a != nullptr && !VictoyAnimations.empty()) {
      a->Play(VictoyAnimations[static_cast<std::size_t>(
          engine::Random::Range(0, static_cast<int>(VictoyAnimations.size())))]);
    }
  }
}

void PlayerSwipeMove::OnMMEvent(engine::SwipeGesture e) {
  if (DisableSwipe) return;
  curSwipeDirection = e.Direction;
  const Vec3 p = Owner().Position();
  // Every direction but Left gives x = 4, yet Move acts on it only for a sideways swipe.
  target = Vec3(e.Direction == engine::SwipeDirection::Left ? -4.0f : 4.0f, p.y, p.z);
}

// ---------------------------------------------------------------------------------------------
// Opponent

OponnentTennis::OponnentTennis() : DuelCharacter(180.0f) {
  static const bool registered = [] {
    engine::RegisterOperation("SetDeath", &OponnentTennis::SetDeath);
    return true;
  }();
  (void)registered;
}

void OponnentTennis::OnFirstFrame() {
  LookUpParts();
}

void OponnentTennis::OnUpdate() {
  if (isDeath) return;
  WalkToTarget(90.0f, -91.0f);
  ReadKitButtons("OPPONENT: Character is Dashing");
}

void OponnentTennis::OnLateUpdate() {
  if (isDeath) return;
  // The clip is read now: it changes as the opponent falls.
  const engine::AnimationController* anim = CharAnim.Get();
  if (anim == nullptr || anim->CurrentClipName().empty()) return;
  SceneObject* head = HeadTrans.Get();
  const SceneObject* look = HeadLookAt.Get();
  if (head != nullptr && look != nullptr && anim->CurrentClipName() != "DieBack") {
    head->LookAt(look->Position());
  } else {
    // Without something to look at, or while falling, the target is cleared and the opponent stops
    // walking.
    target = Vec3(0.0f);
  }
}

void OponnentTennis::OnTriggerEnter(engine::Collider& other) {
  if (isDeath) return;
  ::Ball* ball = EnteringBall(other, "OponnentTennis");
  if (ball == nullptr) return;
  const ::Ball* own = ballScript.Get();
  if (own == nullptr) {
    engine::Log::Info("OPPONENT: no ball handed over yet; " + other.Owner().Name() + " ignored");
    return;
  }
  if (own->inactive || justHit) return;
  // A missed ball runs on until its own rules retire it.
  if (Meet(*ball, "OPPONENT: Missed the Ball..:{0}") != Contact::Received) return;
  // The hit is paid for before the return, so an opponent that loses its last health does not
  // strike back.
  TakeDamange(false);
  if (isDeath || !HealthLeft(_health)) return;
  StartRoutine(ReceiveGuard(1.0f));
  if (engine::AnimationController* a = CharAnim.Get())
    a->SetTrigger(right ? "Hit left" : "Hit right");
  const int roll = engine::Random::Range(DamangeMin, DamangeMax);
  DamangeAmount = roll;
  // A roll near the top of the range makes a power hit. With DamangeMax 20 and PowerMaxDiff 3 it
  // must be above 17. Equal limits leave no range, so no hit counts as one.
  const bool power = DamangeMin < DamangeMax &&
                     static_cast<float>(DamangeMax) - PowerMaxDiff < static_cast<float>(roll) &&
                     roll <= DamangeMax;
  HitBall(power);
}

void OponnentTennis::HitBall(bool maxPower) {
  const SceneObject* ballObject = Ball.Get();
  const Vec3 at = ballObject != nullptr ? ballObject->Position() : Owner().Position();
  Struck(maxPower, maxPower ? PrefabHitPowerVfx : PrefabHitVfx, at);
  if (maxPower) Force = engine::Random::Range(ForceMin, ForceMax);
  ::Ball* ball = ballScript.Get();
  if (ball != nullptr) {
    ball->playerHit = false;
    if (maxPower) {
      ball->Flames();
    } else if (ball->InFlameMode()) {
      // A burning ball is not sent back by a normal hit, although the effect and the feedback have
      // already played.
      return;
    }
  }
  const SceneObject* player = OpponentTrans.Get();
  if (player == nullptr) {
    engine::Log::Warning("OPPONENT: no player to return the ball to");
    return;
  }
  const Vec3 aim(engine::Random::Range(-MoveRange, MoveRange), 0.0f, player->Position().z);
  // About half of the returns draw a new force and lift; the others use the values already set.
  if (engine::Random::Range(0, 2) == 0) {
    Force = engine::Random::Range(ForceMin, ForceMax);
    UpForce = engine::Random::Range(UpForceMin, UpForceMax);
  }
  SendTo(aim, Force);
}

void OponnentTennis::TakeDamange(bool withAnim) {
  if (!TakeHit(withAnim, false)) return;
  // The opponent's defeat completes the section, whereas the player's ends the game.
  MMGameEvent::Trigger(names::SectionCompleted, "Player");
  isDeath = true;
  if (PlayerSwipeMove* p = PlayerSwipeMove::TryInstance()) p->isDeath = true;
}

void OponnentTennis::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionPrepare) {
    // Health comes back at SectionPrepare, but the opponent acts again only when SectionStart
    // clears isDeath.
    if (Health* h = _health.Get()) h->Revive();
  } else if (n == names::SectionCreated) {
    StartRoutine(SeekCounterpart("Player"));
  } else if (n == names::SectionStart) {
    isDeath = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Animation events

void AnimHitHelper::RegisterOperations() {
  static const bool registered = [] {
    engine::RegisterOperation("HITBALL", &AnimHitHelper::HITBALL);
    engine::RegisterOperation("THROWWEIGHT", &AnimHitHelper::THROWWEIGHT);
    return true;
  }();
  (void)registered;
}

void AnimHitHelper::HITBALL() {
  const SceneObject* parent = Owner().Parent();
  // The event counts only if the direct parent is tagged "Player"; the same clip under any other
  // parent does nothing here.
  if (parent == nullptr || !parent->CompareTag("Player")) return;
  if (PlayerSwipeMove* player = PlayerSwipeMove::TryInstance()) player->HitTheBallAnimator();
}

void AnimHitHelper::THROWWEIGHT() {
  MMGameEvent::Trigger(names::THROWWEIGHT);
}
