#pragma once

#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"
#include "platform/feedback.h"
#include "platform/math.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"
#include "platform/swing_oscillator.h"

// Marks a pin; `isDown` once it has been counted in its section.
class TypeStrikePin : public engine::ScriptComponent {
 public:
  bool isDown = false;
};

// Marks the collider of a lane's scoring zone.
class PointColliderType : public engine::ScriptComponent {};

// On the ball: touching a pin raises "PinTouched".
class StrikeBall : public engine::ScriptComponent {
 public:
  void OnContactEnter(const engine::Contact& contact) override;
};

// Runs the bowling lanes: the ball swings on its launcher until the touch is released, rolls
// into the pins, and a while later the pins knocked out of the scoring zone are counted
// ("CHECKPINS") and the ball goes back on the launcher.
class StrikeShoot : public engine::ScriptComponent, public MMGameEventListener {
 public:
  StrikeShoot();

  struct StrikePin {
    engine::Ref<engine::PhysicsBody> body;
    engine::Vec3 position{0.0f};
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  engine::Ref<engine::PhysicsBody> BowlingBallRb;
  engine::Ref<engine::Collider> PointsCollider;
  std::vector<engine::Ref<engine::PhysicsBody>> Pins;
  engine::Ref<engine::SwingOscillator> BowlingBallLauncherWiggler;
  engine::Vec3 ThrowingForce{0.0f, 0.0f, 10.0f};
  float MaxDurationBeforeReset = 4.0f;
  float DelayBeforeReset = 1.0f;
  float DelayForPoints = 1.0f;
  engine::Ref<engine::FeedbackPlayer> ThrowBallFeedback;
  engine::Ref<engine::FeedbackPlayer> ResetFeedback;
  engine::Ref<engine::FeedbackPlayer> StrikeFeedback;
  engine::Ref<engine::FeedbackPlayer> NoStrikeFeedback;
  engine::Ref<engine::FeedbackPlayer> HitTheBallFeedback;
  int LastScore = 0;
  int TotalPoints = 0;
  int ConsecutiveStrikes = 0;

  bool BallThrown() const { return _ballThrown; }
  bool IsReady() const { return isReady; }
  bool IsRunning() const { return isRunning; }
  bool IsReseting() const { return isReseting; }
  const std::vector<StrikePin>& StrikePins() const { return _strikePins; }
  const std::vector<engine::Ref<engine::Collider>>& PinColliders() const { return _pinColliders; }

  virtual void Initialization();
  virtual void StartBall();
  // Bound to the release in the editor.
  virtual void ThrowBall();
  void ResetBallNow(bool skipPoints);
  virtual engine::TimedRoutine ResetCountdown();
  virtual engine::TimedRoutine ResetSceneCo(bool skipDelay, bool skipPointsCnt);
  virtual void CountPoints();
  // The count that takes every pin out of the zone, counted or not; bound in the editor.
  virtual void CountPointsBowling();
  void GetSectionData();

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnActivate() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  static void RegisterOperations();
  void Praise(float min, float max);
  void Report(int n);

  bool _ballThrown = false;
  engine::Vec3 _initialBallPosition{0.0f};
  engine::Quat _initialBallRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::vector<StrikePin> _strikePins;
  std::vector<engine::Ref<engine::Collider>> _pinColliders;
  engine::RoutineHandle countdown_;
  bool isReady = false;
  bool isRunning = false;
  bool isReseting = false;
};
