/*
 * Steps a small world in 0.05 s frames to show which clocks halt at a time scale of 0 and how
 * timed holds end. The fixture puts a body, routines and an animation on one actor and adds two
 * objects for tweens; the tests trigger requests, step, then read counters, flags and positions.
 * Physics, game-time waits and scaled tweens must stand still while frame waits and their
 * real-time counterparts go on.
 */
#include "platform/time_scale.h"

#include <gtest/gtest.h>

#include "platform/animation/animation.h"
#include "platform/bound_event.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// Counts what each kind of clock lets through.
class Clocks : public ScriptComponent {
 public:
  void OnPhysicsStep() override { ++physicsSteps; }
  void Hit() { ++hits; }

  TimedRoutine GameWait() {
    co_await WaitSeconds{0.5f};
    gameWaitDone = true;
  }
  TimedRoutine RealWait() {
    co_await WaitRealSeconds{0.5f};
    realWaitDone = true;
  }
  // Has no end of its own: each resume adds one, so the count equals the frames stepped since the
  // routine was started.
  TimedRoutine Frames() {
    for (;;) {
      co_await NextFrame{};
      ++frames;
    }
  }

  int physicsSteps = 0;
  int hits = 0;
  int frames = 0;
  bool gameWaitDone = false;
  bool realWaitDone = false;
};

// The loop a stopped-time moment lives in: the manager, a falling body, the three kinds of
// routine waits, a scaled and a real-time tween, and an animation with an event.
class TimeStop : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Swing state's event names its target only by the string "Hit", so the operation has to
    // be registered under that name.
    RegisterOperation<Clocks>("Hit", &Clocks::Hit);
    Physics::ResetSettings();
    manager = tw->CreateObject("TimeScale")->AddComponent<TimeScaleManager>();
    SceneObject* o = tw->CreateObject("Actor");
    o->SetPosition(Vec3(0, 10, 0));
    body = o->AddComponent<PhysicsBody>();
    o->AddComponent<SphereCollider>();
    clocks = o->AddComponent<Clocks>();
    anim = o->AddComponent<AnimationController>();
    anim->AddState({"Idle", 1.0f, true, "", {}});
    anim->AddState({"Swing", 1.0f, false, "", {{0.3f, "Hit", {}}}});
    scaled = tw->CreateObject("Scaled");
    real = tw->CreateObject("Real");
    // These 5 frames pass 0.25 s at normal scale, so the tests take baselines for step count and
    // height instead of assuming the starting values.
    tw.Step(5);
  }

  void StartAll() {
    clocks->StartRoutine(clocks->GameWait());
    clocks->StartRoutine(clocks->RealWait());
    clocks->StartRoutine(clocks->Frames());
    ValueTween::MoveX(*scaled, 10.0f, 1.0f).SetEase(TweenEase::Linear);
    ValueTween::MoveX(*real, 10.0f, 1.0f).SetEase(TweenEase::Linear).SetRealTime();
  }

  TestWorld tw{0.05f};
  TimeScaleManager* manager = nullptr;
  PhysicsBody* body = nullptr;
  Clocks* clocks = nullptr;
  AnimationController* anim = nullptr;
  SceneObject* scaled = nullptr;
  SceneObject* real = nullptr;
};

TEST_F(TimeStop, WhileStoppedOnlyRealTimeAndFramesGoOn) {
  // The 60 s hold outlasts the 2 s stepped before Set is triggered, so time cannot resume by
  // itself in between.
  TimeScaleRequest::Trigger(TimeScaleCommand::For, 0.0f, 60.0f);
  EXPECT_FLOAT_EQ(tw->TimeScale(), 0.0f);
  StartAll();
  const int steps = clocks->physicsSteps;
  const float y = body->Owner().Position().y;
  anim->updateMode = AnimationController::UpdateMode::UnscaledTime;
  anim->Play("Swing");
  tw.StepSeconds(1.0f);

  EXPECT_EQ(clocks->physicsSteps, steps);
  EXPECT_FLOAT_EQ(body->Owner().Position().y, y);
  EXPECT_FALSE(clocks->gameWaitDone);
  EXPECT_FLOAT_EQ(scaled->Position().x, 0.0f);
  // 1 s in frames of 0.05 s is 20 frames; waiting for the next frame does not depend on the scale.
  EXPECT_EQ(clocks->frames, 20);
  EXPECT_TRUE(clocks->realWaitDone);
  EXPECT_NEAR(real->Position().x, 10.0f, 1e-4f);
  EXPECT_EQ(clocks->hits, 1);  // the event arrives from the real-time controller

  // Back on game time, the controller stands still with the rest.
  anim->updateMode = AnimationController::UpdateMode::Normal;
  anim->Play("Swing");
  tw.StepSeconds(1.0f);
  EXPECT_EQ(clocks->hits, 1);
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.0f);

  // Set resumes at once; the hold that was running changes nothing when it would have ended.
  TimeScaleRequest::Trigger(TimeScaleCommand::Set, 1.0f);
  tw.StepSeconds(0.6f);
  EXPECT_GT(clocks->physicsSteps, steps);
  EXPECT_LT(body->Owner().Position().y, y);
  EXPECT_TRUE(clocks->gameWaitDone);
  EXPECT_GT(scaled->Position().x, 0.0f);
  // Swing was restarted while time stood still and stayed at 0; the 0.6 s of game time since Set
  // carries it past its event at 0.3, raising the count from 1 to 2.
  EXPECT_EQ(clocks->hits, 2);
  tw.StepSeconds(60.0f);
  EXPECT_FLOAT_EQ(tw->TimeScale(), 1.0f);
}

TEST_F(TimeStop, AHoldRunsOutInRealTimeAndANewRequestReplacesIt) {
  TimeScaleRequest::Trigger(TimeScaleCommand::For, 0.0f, 1.0f);
  tw.StepSeconds(0.9f);
  EXPECT_FLOAT_EQ(tw->TimeScale(), 0.0f);
  tw.StepSeconds(0.2f);
  EXPECT_FLOAT_EQ(tw->TimeScale(), 1.0f);

  TimeScaleRequest::Trigger(TimeScaleCommand::For, 0.0f, 5.0f);
  tw.StepSeconds(1.0f);
  // Arrives with 4 s of the first hold left. The new hold ends within the next 0.5 + 0.6 s, and
  // the last 4 s step past the moment the first would have expired, which must not disturb the
  // scale.
  TimeScaleRequest::Trigger(TimeScaleCommand::For, 0.25f, 1.0f);
  tw.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(tw->TimeScale(), 0.25f);
  tw.StepSeconds(0.6f);
  EXPECT_FLOAT_EQ(tw->TimeScale(), 1.0f);
  tw.StepSeconds(4.0f);
  EXPECT_FLOAT_EQ(tw->TimeScale(), 1.0f);
}

}  // namespace
