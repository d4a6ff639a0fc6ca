/*
 * Runs a bowling throw from touch release to ball reset. StartBall frees the ball and stops the
 * launcher's swing, while ThrowBall, a separately registered operation, pushes it and starts a
 * countdown. The countdown or an event then starts ResetSceneCo, which counts the pins and puts
 * the ball back. Flags gate these steps: isReady and isRunning follow the section events,
 * _ballThrown blocks a second start, and isReseting keeps resets from overlapping.
 */
#include "weapons/bowling/bowling.h"

#include <string>

#include "flow/level_section_spawner.h"
#include "hud/praise/praise.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene_object.h"

namespace names = GameEventNames;
using engine::SceneObject;

void StrikeBall::OnContactEnter(const engine::Contact& contact) {
  const SceneObject* other = contact.gameObject.Get();
  if (other != nullptr && other->CompareTag("Pin")) MMGameEvent::Trigger(names::PinTouched);
}

// ---------------------------------------------------------------------------------------------
// StrikeShoot

StrikeShoot::StrikeShoot() {
  ListenTo<MMGameEvent>(this);
  RegisterOperations();
}

void StrikeShoot::RegisterOperations() {
  // The static local makes the registration run once, however many StrikeShoot instances are
  // constructed.
  static const bool registered = [] {
    engine::RegisterOperation("StartBall", &StrikeShoot::StartBall);
    engine::RegisterOperation("ThrowBall", &StrikeShoot::ThrowBall);
    engine::RegisterOperation("CountPointsBowling", &StrikeShoot::CountPointsBowling);
    engine::RegisterOperation("ResetBallNow", &StrikeShoot::ResetBallNow);
    return true;
  }();
  (void)registered;
}

void StrikeShoot::OnFirstFrame() {
  Initialization();
}

void StrikeShoot::OnActivate() {
  // A reset cut short by a deactivation would otherwise block every later reset.
  isReseting = false;
}

void StrikeShoot::Initialization() {
  if (engine::PhysicsBody* ball = BowlingBallRb.Get()) {
    // The pose is stored relative to the parent, and ResetSceneCo restores it the same way, so the
    // ball returns to its launcher even if the launcher has moved.
    _initialBallPosition = ball->Owner().LocalPosition();
    _initialBallRotation = ball->Owner().LocalRotation();
  }
  for (const auto& ref : Pins) {
    engine::PhysicsBody* pin = ref.Get();
    if (pin == nullptr) continue;
    _strikePins.push_back({pin, pin->Owner().Position(), pin->Owner().Rotation()});
    _pinColliders.emplace_back(pin->Owner().GetComponent<engine::Collider>());
  }
  isReady = false;
  isRunning = false;
}

// Points the scoring at the current section's zone and pins, replacing the colliders gathered in
// Initialization. If there is no valid section, the previous ones stay in use.
void StrikeShoot::GetSectionData() {
  LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
  if (builder == nullptr) return;
  const int at = builder->CurSectionNum;
  if (at < 0 || at >= static_cast<int>(builder->listSections.size())) {
    engine::Log::Warning(Owner().Name() + ": no section " + std::to_string(at) + " to bowl in");
    return;
  }
  SceneObject* section = builder->listSections[static_cast<std::size_t>(at)].Get();
  if (section == nullptr) return;
  // Cleared first, so that a section without a zone makes both counts return early instead of
  // measuring against the previous section's zone.
  PointsCollider = {};
  if (auto* zone = section->GetComponentInChildren<PointColliderType>())
    PointsCollider = zone->Owner().GetComponent<engine::Collider>();
  _pinColliders.clear();
  for (TypeStrikePin* pin : section->GetComponentsInChildren<TypeStrikePin>()) {
    pin->isDown = false;
    _pinColliders.emplace_back(pin->Owner().GetComponent<engine::Collider>());
  }
}

void StrikeShoot::OnUpdate() {
  if (!isReady || isRunning || engine::Input::TouchCount() < 1) return;
  const engine::TouchPhase phase = engine::Input::GetTouch(0).phase;
  if (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Canceled) StartBall();
}

void StrikeShoot::StartBall() {
  if (_ballThrown) return;
  if (engine::PhysicsBody* ball = BowlingBallRb.Get()) ball->SetKinematic(false);
  engine::PlayIfSet(ThrowBallFeedback);
  if (engine::SwingOscillator* swing = BowlingBallLauncherWiggler.Get()) swing->SetEnabled(false);
  _ballThrown = true;
}

void StrikeShoot::ThrowBall() {
  if (engine::PhysicsBody* ball = BowlingBallRb.Get()) {
    ball->SetKinematic(false);
    // Relative force follows the ball's own axes, so its orientation at the release sets the
    // direction. The same vector serves as torque: with the default (0, 0, 10) the ball is pushed
    // along its z axis and spun around it.
    ball->AddRelativeForce(ThrowingForce, engine::ForceMode::Impulse);
    ball->AddRelativeTorque(ThrowingForce, engine::ForceMode::Impulse);
  }
  // The handle is kept so that ResetBallNow can cancel the countdown. With the default delays, the
  // pins are counted about 5 s after the throw (4 + 1) and the ball can be thrown again at about
  // 6.2 s.
  countdown_ = StartRoutine(ResetCountdown());
}

engine::TimedRoutine StrikeShoot::ResetCountdown() {
  co_await engine::WaitSeconds{MaxDurationBeforeReset};
  // This routine is finishing, so its handle is dropped before a later ResetBallNow could try to
  // stop it.
  countdown_ = {};
  if (!isReseting) StartRoutine(ResetSceneCo(false, false));
}

void StrikeShoot::ResetBallNow(bool skipPoints) {
  if (isReseting) return;
  StartRoutine(ResetSceneCo(true, skipPoints));
  if (countdown_) StopRoutine(countdown_);
  countdown_ = {};
}

// skipPointsCnt only shortens the pause after the count; the pins are counted either way. Each
// exit must clear isReseting, or later resets would be refused until the next activation.
engine::TimedRoutine StrikeShoot::ResetSceneCo(bool skipDelay, bool skipPointsCnt) {
  isReseting = true;
  if (isRunning) {
    isReseting = false;
    co_return;
  }
  if (skipDelay)
    co_await engine::NextFrame{};
  else
    co_await engine::WaitSeconds{DelayBeforeReset};
  CountPoints();
  if (skipPointsCnt)
    co_await engine::NextFrame{};
  else
    co_await engine::WaitSeconds{DelayForPoints};
  // Checked again because the move to the next section may have begun, or the ball may have gone,
  // during the waits.
  engine::PhysicsBody* ball = BowlingBallRb.Get();
  if (isRunning || ball == nullptr) {
    isReseting = false;
    co_return;
  }
  // Clearing both velocities keeps the last throw's motion out of the next one; the kinematic ball
  // then stays put until StartBall or ThrowBall frees it.
  ball->SetVelocity(engine::Vec3(0.0f));
  ball->SetAngularVelocity(engine::Vec3(0.0f));
  ball->SetKinematic(true);
  ball->Owner().SetLocalRotation(_initialBallRotation);
  co_await engine::WaitSeconds{0.1f};
  if (engine::PhysicsBody* b = BowlingBallRb.Get())
    b->Owner().SetLocalPosition(_initialBallPosition);
  engine::PlayIfSet(ResetFeedback);
  co_await engine::WaitSeconds{0.1f};
  if (engine::SwingOscillator* swing = BowlingBallLauncherWiggler.Get()) swing->SetEnabled(true);
  // Cleared only once the ball is back and swinging, so a touch released during the reset cannot
  // start another throw.
  _ballThrown = false;
  isReseting = false;
}

void StrikeShoot::Praise(float min, float max) {
  if (EncouragingText* praise = EncouragingText::TryInstance())
    praise->ShowText(engine::Random::Range(min, max));
}

void StrikeShoot::Report(int n) {
  TotalPoints += n;
  MMGameEvent::Trigger(names::CHECKPINS, std::to_string(n));
}

// Counts pins whose bounds no longer touch the zone, each once, since isDown excludes it from
// later counts. If one throw clears 7 pins and the next the other 3, the scores are 7 and 3;
// neither is a strike, which needs all 10 in one count.
void StrikeShoot::CountPoints() {
  const engine::Collider* zone = PointsCollider.Get();
  if (zone == nullptr) return;
  const engine::Bounds zoneBounds = zone->WorldBounds();
  int n = 0;
  for (const auto& ref : _pinColliders) {
    const engine::Collider* pinCollider = ref.Get();
    if (pinCollider == nullptr || pinCollider->WorldBounds().Intersects(zoneBounds)) continue;
    auto* pin = pinCollider->Owner().GetComponent<TypeStrikePin>();
    if (pin == nullptr || pin->isDown) continue;
    ++n;
    pin->isDown = true;
  }
  LastScore = n;
  if (n == 10) {
    ++ConsecutiveStrikes;
    engine::PlayIfSet(StrikeFeedback);
    Praise(0.0f, 0.2f);
  } else if (n > 0) {
    ConsecutiveStrikes = 0;
    engine::PlayIfSet(NoStrikeFeedback);
    Praise(0.0f, 0.5f);
  } else {
    ConsecutiveStrikes = 0;
    Praise(0.62f, 0.72f);
  }
  Report(n);
}

// Works from the pins still in the zone, on a fixed set of ten: 4 standing gives 6. A null
// collider therefore counts as knocked down, and isDown is neither read nor set.
void StrikeShoot::CountPointsBowling() {
  const engine::Collider* zone = PointsCollider.Get();
  if (zone == nullptr) return;
  const engine::Bounds zoneBounds = zone->WorldBounds();
  int standing = 0;
  for (const auto& ref : _pinColliders) {
    const engine::Collider* pinCollider = ref.Get();
    if (pinCollider != nullptr && pinCollider->WorldBounds().Intersects(zoneBounds)) ++standing;
  }
  const int n = 10 - standing;
  LastScore = n;
  if (n == 10) {
    ++ConsecutiveStrikes;
    engine::PlayIfSet(StrikeFeedback);
  } else {
    ConsecutiveStrikes = 0;
    engine::PlayIfSet(NoStrikeFeedback);
  }
  Praise(0.0f, 0.5f);
  // Report adds n to TotalPoints only afterwards, so the log line has to add it itself.
  engine::Log::Info(
      engine::Format("<color=yellow>Total Points: {0} / Points: {1} </color>", TotalPoints + n, n));
  Report(n);
}

void StrikeShoot::OnMMEvent(MMGameEvent e) {
  const engine::Text name = e.EventName;
  if (name == names::SectionStart) {
    isReady = true;
  } else if (name == names::SectionCompleted || name == names::GameOver) {
    isReady = false;
  } else if (name == names::SectionCreated) {
    GetSectionData();
  } else if (name == names::GOTONEXTSEC) {
    isRunning = true;
    GetSectionData();
  } else if (name == names::SECTIONREACHED) {
    // Must be cleared before the reset is requested, because ResetSceneCo gives up while isRunning
    // is set.
    isRunning = false;
    ResetBallNow(true);
  } else if (name == names::ResetBall) {
    ResetBallNow(false);
  } else if (name == names::PinTouched) {
    // Several pins can be touched in quick succession, so the feedback is not restarted while it
    // is still playing.
    engine::FeedbackPlayer* hit = HitTheBallFeedback.Get();
    if (hit != nullptr && !hit->IsPlaying()) hit->Play();
  }
}
