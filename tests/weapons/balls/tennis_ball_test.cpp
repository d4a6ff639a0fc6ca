/*
 * Checks how a tennis ball goes out of play and how the cannon answers with the next serve. A ball
 * that is too slow, crosses the level bounds or lands burning asks for a serve through one
 * SHOOTBALL event in each activation. The first tests keep the cannon off and count those events;
 * the others switch it on and look at its ball and its log. All of them share one arena with a
 * player and an opponent.
 */
#include "weapons/balls/tennis_ball.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/duel_arena.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

class TennisBallTest : public ::testing::Test {
 protected:
  // The ball alone: a ball out of play asks for no serve.
  void SetUp() override { arena.cannon->Owner().SetActive(false); }

  // The velocity is set before the first step, so the ball is not judged too slow on its first
  // frame unless the test wants that.
  SceneObject* Served(const Vec3& at, const Vec3& velocity) {
    SceneObject* b = arena.TakeBall(at);
    b->GetComponent<engine::PhysicsBody>()->SetVelocity(velocity);
    return b;
  }
  int Serves() { return LogLines(tw, "Shoot new Ball"); }

  // The arena is built on this world, so the world must be declared before it.
  TestWorld tw{1.0f / 60.0f};
  DuelArena arena{tw};
  GameEventTape events;
};

TEST_F(TennisBallTest, GoesOutOfPlayOncePerActivation) {
  // Slow: out at once, switched off 1 s later.
  SceneObject* b = Served(Vec3(0.0f, 0.2f, 5.0f), Vec3(1.0f, 0.0f, 1.0f));
  Ball* ball = b->GetComponent<Ball>();
  tw.Step();
  EXPECT_TRUE(ball->inactive);
  // The ball is already out, so this call changes nothing: no second event, and neither the
  // shorter delay nor the destruction it asks for.
  ball->SetInactive(0.1f, true);
  EXPECT_EQ(events.CountName("SHOOTBALL"), 1);
  tw.StepSeconds(0.9f);
  EXPECT_TRUE(b->ActiveSelf());
  tw.StepSeconds(0.2f);
  EXPECT_FALSE(b->ActiveSelf());
  // Switched on again it plays again; a fast ball is not out.
  b->SetActive(true);
  b->GetComponent<engine::PhysicsBody>()->SetVelocity(Vec3(0.0f, 3.0f, 10.0f));
  tw.Step(5);
  EXPECT_FALSE(ball->inactive);
  ball->SetInactive(0.5f, true);
  EXPECT_EQ(events.CountName("SHOOTBALL"), 2);
  // The flag true ends in destruction, after which the pointer must not be used; the id can still
  // be looked up.
  const int id = b->InstanceId();
  tw.StepSeconds(0.6f);
  EXPECT_FALSE(engine::Object::IsAlive(id));
}

TEST_F(TennisBallTest, LevelBoundsEndANormalBallButNotABurningOne) {
  SceneObject* bounds = tw->CreateObject("Bounds");
  bounds->SetTag("LevelBounds");
  bounds->SetPosition(Vec3(0.0f, 5.0f, 10.0f));
  auto* box = bounds->AddComponent<engine::BoxCollider>();
  box->SetTrigger(true);
  box->SetSize(Vec3(20.0f, 10.0f, 1.0f));
  for (bool burning : {false, true}) {
    SCOPED_TRACE(burning);
    SceneObject* b = Served(Vec3(0.0f, 3.0f, 8.0f), Vec3(0.0f, 4.0f, 12.0f));
    Ball* ball = b->GetComponent<Ball>();
    if (burning) ball->Flames();
    // The trigger begins at z 9.5, so at 12 m/s the ball enters it after 1.5 / 12 = 0.125 s.
    tw.StepSeconds(0.3f);
    EXPECT_EQ(ball->inactive, !burning);
    // The total stays at 1 in both rounds: the normal ball adds it, the burning one nothing.
    EXPECT_EQ(events.CountName("SHOOTBALL"), 1);
    if (!burning) {
      tw.StepSeconds(1.5f);
      EXPECT_FALSE(b->ActiveSelf());
    }
  }
}

TEST_F(TennisBallTest, ABurningBallBreaksTheFloorAndAsksForOneServe) {
  int broken = 0;
  arena.player->ballScript.Reset();
  for (bool outFirst : {false, true}) {
    SCOPED_TRACE(outFirst);
    SceneObject* b = Served(Vec3(0.0f, 2.0f, 5.0f), Vec3(0.0f, 2.0f, 10.0f));
    Ball* ball = b->GetComponent<Ball>();
    // The builder runs for each broken floor made, so the counter needs no search for the pieces.
    ball->brokenFloor = engine::MakeTemplate("BrokenFloor", [&broken](SceneObject&) { ++broken; });
    ball->Flames();
    // Given up by a character before it lands: it asked for its serve then.
    if (outFirst) ball->SetInactive(3.0f, false);
    // Read after the early SetInactive, so that event is already included. The landing then adds
    // one in the first round, 0 to 1, and none in the second, which stays at 2.
    const int before = events.CountName("SHOOTBALL");
    const int id = b->InstanceId();
    ASSERT_TRUE(arena.StepUntil([&] { return !engine::Object::IsAlive(id); }, 3.0f));
    EXPECT_EQ(events.CountName("SHOOTBALL"), outFirst ? before : before + 1);
    EXPECT_EQ(events.CountName("SHOOTBALL"), outFirst ? 2 : 1);
  }
  EXPECT_EQ(broken, 2);
}

TEST_F(TennisBallTest, TheCannonServesAtTheStartAndAfterEachBallWhileThePlayerLives) {
  arena.cannon->Owner().SetActive(true);
  arena.cannon->UpForce = 1.0f;
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  tw.StepSeconds(1.25f);
  // No ball after 1.25 s but one after 1.35 s puts the serve about 1.3 s after the start.
  EXPECT_EQ(arena.cannon->CurrentBall.Get(), nullptr);
  tw.StepSeconds(0.1f);
  SceneObject* first = arena.cannon->CurrentBall.Get();
  ASSERT_NE(first, nullptr);
  const Vec3 v = first->GetComponent<engine::PhysicsBody>()->Velocity();
  // The serve leaves at 10 m/s towards a point 1.5 m up and about 12.37 m away. That is a slope of
  // about 6.9 degrees, so the horizontal part is about 9.93 m/s.
  EXPECT_NEAR(std::hypot(v.x, v.z), 10.0f * std::cos(std::atan2(1.5f, std::hypot(3.0f, 12.0f))),
              0.2f);
  EXPECT_EQ(arena.player->ballScript.Get(), first->GetComponent<Ball>());
  EXPECT_EQ(arena.opponent->ballScript.Get(), first->GetComponent<Ball>());
  EXPECT_FALSE(first->GetComponent<Ball>()->playerHit);
  tw.Step(3);
  EXPECT_FALSE(first->GetComponent<Ball>()->inactive);
  // A "SHOOTBALL" while the player's ball is still in play serves nothing.
  const int serves = Serves();
  MMGameEvent::Trigger(GameEventNames::SHOOTBALL);
  first->GetComponent<Ball>()->SetInactive(0.2f, false);
  // Outlasts the serve delay. Just one serve is added, which shows that the earlier event was
  // dropped and not kept for later.
  tw.StepSeconds(1.4f);
  EXPECT_EQ(Serves(), serves + 1);
  // The player dead: no serve.
  arena.player->isDeath = true;
  arena.cannon->CurrentBall->GetComponent<Ball>()->SetInactive(0.2f, false);
  tw.StepSeconds(1.5f);
  EXPECT_EQ(Serves(), serves + 1);
}

TEST_F(TennisBallTest, NoServeWithoutAPlayer) {
  arena.cannon->Owner().SetActive(true);
  // The player is switched off and the cannon's reference dropped as well, so the serve has no
  // target left.
  arena.player->Owner().SetActive(false);
  arena.cannon->Player.Reset();
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  tw.StepSeconds(1.5f);
  EXPECT_EQ(arena.cannon->CurrentBall.Get(), nullptr);
  EXPECT_TRUE(tw.log().Contains("no player to serve to"));
}

}  // namespace
