/*
 * Tests a bowling throw from release through the pin count to the return of the ball. Section
 * events make the shooter collect the pins of the current section, and a throw then starts a timed
 * countdown that ends in a CHECKPINS event carrying the score. A pin scores when it lies outside
 * the zone, so the tests move pins away instead of rolling the ball. Delays run on world time,
 * which makes the size of each step part of the check.
 */
#include "weapons/bowling/bowling.h"

#include <gtest/gtest.h>

#include <string>

#include "flow/level_section_spawner.h"
#include "platform/physics/physics.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "support/game_event_log.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// A lane: ten pins standing in a scoring zone, a ball on a swinging launcher.
class Bowling : public ::testing::Test {
 protected:
  Bowling() {
    engine::Physics::ResetSettings();
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
    builder = tw->CreateObject("Builder")->AddComponent<LevelSectionSpawner>();
    section = tw->CreateObject("Lane");
    SceneObject* zone = tw->CreateObject("Zone", section);
    // The zone spans x -2 to 2, y 0 to 1 and z 18 to 22. The pins stand within it, at x -0.5 to
    // 0.4 and z 19 to 19.6.
    zone->SetLocalPosition({0.0f, 0.5f, 20.0f});
    zone->AddComponent<engine::BoxCollider>()->SetSize({4.0f, 1.0f, 4.0f});
    zone->GetComponent<engine::BoxCollider>()->SetTrigger(true);
    zone->AddComponent<PointColliderType>();
    for (int i = 0; i < 10; ++i) {
      SceneObject* pin = tw->CreateObject("Pin" + std::to_string(i), section);
      pin->SetTag("Pin");
      pin->SetLocalPosition({0.3f * float(i % 4) - 0.5f, 0.5f, 19.0f + 0.3f * float(i / 4)});
      pin->AddComponent<engine::BoxCollider>()->SetSize({0.2f, 0.6f, 0.2f});
      auto* body = pin->AddComponent<engine::PhysicsBody>();
      // Kinematic pins do not fall or get pushed, so only KnockOut can take one out of the zone.
      body->SetKinematic(true);
      pin->AddComponent<TypeStrikePin>();
      pins.push_back(pin);
    }
    builder->listSections = {section};
    SceneObject* launcher = tw->CreateObject("Launcher");
    swing = launcher->AddComponent<engine::SwingOscillator>();
    SceneObject* ball = tw->CreateObject("Ball", launcher);
    ball->SetLocalPosition({0.0f, -1.0f, 0.0f});
    ballBody = ball->AddComponent<engine::PhysicsBody>();
    ballBody->SetKinematic(true);
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    strike = tw->CreateObject("Strike")->AddComponent<StrikeShoot>();
    strike->BowlingBallRb = ballBody;
    strike->BowlingBallLauncherWiggler = swing;
    for (SceneObject* pin : pins)
      strike->Pins.emplace_back(pin->GetComponent<engine::PhysicsBody>());
    tw.Step();
    // The section list and the pins must be in place before this event, because the shooter
    // gathers its pin colliders from the current section when it arrives.
    MMGameEvent::Trigger(GameEventNames::SectionCreated);
    MMGameEvent::Trigger(GameEventNames::SectionStart);
  }
  void KnockOut(int count) {
    // The spot is far outside the zone on x and z. The pins may overlap there, as only their
    // position matters.
    for (int i = 0; i < count; ++i)
      pins[std::size_t(i)]->SetLocalPosition({5.0f, 0.0f, 30.0f});
  }

  TestWorld tw;
  GameEventLog* log = nullptr;
  LevelSectionSpawner* builder = nullptr;
  SceneObject* section = nullptr;
  std::vector<SceneObject*> pins;
  engine::SwingOscillator* swing = nullptr;
  engine::PhysicsBody* ballBody = nullptr;
  StrikeShoot* strike = nullptr;
};

TEST_F(Bowling, ReleaseLetsTheBallGoOnceAndTheCountdownCountsPinsOutOfTheZoneOncePerSection) {
  EXPECT_EQ(strike->PinColliders().size(), 10u);
  strike->StartBall();
  // A repeated start changes nothing: the ball stays thrown, free to move, and the launcher stays
  // still.
  strike->StartBall();
  EXPECT_TRUE(strike->BallThrown());
  EXPECT_FALSE(ballBody->IsKinematic());
  EXPECT_FALSE(swing->Enabled());
  strike->ThrowBall();
  KnockOut(10);
  tw.StepSeconds(4.9f);
  EXPECT_EQ(log->CountName("CHECKPINS"), 0);
  tw.StepSeconds(0.2f);  // 4 s, then 1 s before the count
  EXPECT_EQ(log->Count("CHECKPINS:10"), 1);
  EXPECT_EQ(strike->ConsecutiveStrikes, 1);
  tw.StepSeconds(1.3f);  // 1 s for the points, 0.1 s, back, 0.1 s
  EXPECT_FALSE(strike->BallThrown());
  EXPECT_TRUE(swing->Enabled());
  EXPECT_TRUE(ballBody->IsKinematic());
  EXPECT_FLOAT_EQ(ballBody->Owner().LocalPosition().y, -1.0f);
  // A second throw in the section counts only pins newly out: none.
  MMGameEvent::Trigger(GameEventNames::ResetBall);
  tw.StepSeconds(1.5f);
  EXPECT_EQ(log->Count("CHECKPINS:0"), 1);
  EXPECT_EQ(strike->ConsecutiveStrikes, 0);
  EXPECT_EQ(strike->TotalPoints, 10);
}

TEST_F(Bowling, SomePinsCountedByBoundsAndTheEditorCountTakesEveryPinOut) {
  KnockOut(3);
  strike->CountPoints();
  EXPECT_EQ(strike->LastScore, 3);
  // The three pins were marked as counted by the first call, so the second finds none.
  // CountPointsBowling below ignores those marks and reports 3 again.
  strike->CountPoints();
  EXPECT_EQ(strike->LastScore, 0);
  strike->CountPointsBowling();
  EXPECT_EQ(strike->LastScore, 3);
  // The fixture does not clear the log, so its two section events come first.
  EXPECT_EQ(log->events, (std::vector<std::string>{"SectionCreated:", "SectionStart:",
                                                   "CHECKPINS:3", "CHECKPINS:0", "CHECKPINS:3"}));
}

// Kept as designed: the new section's untouched pins are reported as "CHECKPINS" "0".
TEST_F(Bowling, SectionReachedStopsTheCountdownAndResetsTheBallTheNextFrame) {
  strike->StartBall();
  strike->ThrowBall();
  MMGameEvent::Trigger(GameEventNames::GOTONEXTSEC);
  EXPECT_TRUE(strike->IsRunning());
  MMGameEvent::Trigger(GameEventNames::SECTIONREACHED);
  EXPECT_TRUE(strike->IsReseting());
  tw.Step();
  EXPECT_EQ(log->Count("CHECKPINS:0"), 1);
  // Longer than the 5 s a countdown needs, so one that was still running would have added a second
  // CHECKPINS.
  tw.StepSeconds(6.0f);
  EXPECT_EQ(log->CountName("CHECKPINS"), 1);  // the countdown was stopped
  EXPECT_FALSE(strike->BallThrown());
}

TEST_F(Bowling, WhileRunningTheResetEndsWithoutMovingTheBallAndAnActivationClearsACutReset) {
  strike->StartBall();
  MMGameEvent::Trigger(GameEventNames::GOTONEXTSEC);
  // Between sections the reset finishes at once and leaves the ball as thrown, instead of putting
  // it back on the launcher.
  strike->ResetBallNow(false);
  EXPECT_FALSE(strike->IsReseting());
  EXPECT_TRUE(strike->BallThrown());
  // A reset cut by a deactivation does not block the next one.
  MMGameEvent::Trigger(GameEventNames::SECTIONREACHED);
  ASSERT_TRUE(strike->IsReseting());
  // No step may come before this, since a frame would let the pending reset finish and nothing
  // would be cut short.
  strike->Owner().SetActive(false);
  strike->Owner().SetActive(true);
  EXPECT_FALSE(strike->IsReseting());
}

TEST_F(Bowling, ASectionIndexOutsideTheListIsRefused) {
  // The list holds one section, so only index 0 is valid. The refusal is logged and the ten
  // colliders gathered earlier are kept.
  builder->CurSectionNum = 3;
  MMGameEvent::Trigger(GameEventNames::SectionCreated);
  EXPECT_EQ(strike->PinColliders().size(), 10u);
  EXPECT_TRUE(tw.log().Contains("no section 3"));
}

}  // namespace
