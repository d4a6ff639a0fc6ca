#include "characters/duel/duel_characters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "characters/input/input_manager.h"
#include "characters/ragdoll/ragdoll.h"
#include "flow/coins.h"
#include "flow/game_manager.h"
#include "platform/input/input.h"
#include "support/duel_arena.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

class DuelTest : public ::testing::Test {
 protected:
  void TearDown() override {
    engine::Input::Reset();
    Korvani::Tools::MyGameManager::CurLevelNum = 0;
  }

  void Tap() {
    engine::Input::PointerDown(engine::Vec2(540.0f, 960.0f));
    tw.Step();
    engine::Input::PointerUp(engine::Vec2(540.0f, 960.0f));
  }

  float IndicatorYaw() const {
    const SceneObject* pivot = arena.player->IndicatorLocation.Get();
    return 2.0f * glm::degrees(std::asin(std::abs(pivot->LocalRotation().y)));
  }

  TestWorld tw{1.0f / 60.0f};
  DuelArena arena{tw};
  GameEventTape events;
};

struct ShotRow {
  float yaw;  // the indicator's angle from its centre when the tap stops it
  float force;
  float up;
  std::set<int> damage;  // with the random 0 or 1 and the bought power of 9
  bool power;
  bool givesUp;
};

TEST_F(DuelTest, TheIndicatorsAngleChoosesTheShotTableRow) {
  Korvani::Tools::MyGameManager::CurLevelNum = 3;
  tw->CreateObject("Shop")->AddComponent<IncrementalHelper>()->CurrentPlayerPower = 9;
  const ShotRow rows[] = {
      {0.0f, 26 + 3, 11.0f, {25 + 9}, true, false},            // row 0: the exact centre
      {20.0f, 16 + 3, 11.5f, {18 + 9, 19 + 9}, false, false},  // row 1
      {45.0f, 15 + 3, 10.0f, {14 + 9, 15 + 9}, false, false},  // row 2
      {66.0f, 10 + 3, 9.0f, {10, 11}, false, false},           // row 3: no bought power
      {85.0f, 5 + 3, 2.0f, {5, 6}, false, true},               // row 4: the ball is given up
  };
  SceneObject* pivot = arena.player->IndicatorLocation.Get();
  for (const ShotRow& row : rows) {
    SCOPED_TRACE(row.yaw);
    SceneObject* ball = arena.TakeBall(Vec3(0.0f, 1.0f, 5.0f));
    arena.player->max = false;
    pivot->SetLocalRotation(engine::Euler(0.0f, -row.yaw, 0.0f));
    arena.player->SetNewPower(std::abs(pivot->LocalRotation().y));
    EXPECT_FLOAT_EQ(arena.player->Force, row.force);
    EXPECT_FLOAT_EQ(arena.player->UpForce, row.up);
    EXPECT_TRUE(row.damage.count(arena.player->DamangeAmount)) << arena.player->DamangeAmount;
    EXPECT_EQ(arena.player->max, row.power);
    EXPECT_EQ(ball->GetComponent<Ball>()->inactive, row.givesUp);
    ball->SetActive(false);
  }
  // Near the centre, rows -1 and -2 are an even draw; both are power shots with bought power.
  std::set<float> forces;
  for (int i = 0; i < 40; ++i) {
    pivot->SetLocalRotation(engine::Euler(0.0f, 9.0f, 0.0f));
    arena.player->SetNewPower(std::abs(pivot->LocalRotation().y));
    EXPECT_TRUE(arena.player->max);
    EXPECT_FLOAT_EQ(arena.player->UpForce, 11.0f);
    const bool minusOne = arena.player->Force == 24.0f + 3.0f;
    EXPECT_EQ(arena.player->DamangeAmount, (minusOne ? 22 : 20) + 9);
    forces.insert(arena.player->Force);
  }
  EXPECT_EQ(forces, (std::set<float>{23.0f + 3.0f, 24.0f + 3.0f}));
  // The power flag runs down in game time; a reading below 0 changes nothing.
  tw.StepSeconds(0.6f);
  EXPECT_FALSE(arena.player->max);
  const int damage = arena.player->DamangeAmount;
  arena.player->SetNewPower(-0.1f);
  EXPECT_EQ(arena.player->DamangeAmount, damage);
  EXPECT_FALSE(arena.player->max);
}

TEST_F(DuelTest, TimeStandsStillFromTheReceiveUntilTheHitFrameSendsTheBall) {
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  ASSERT_TRUE(arena.StepUntil([&] { return arena.player->showBar; }, 3.0f));
  EXPECT_FLOAT_EQ(tw->TimeScale(), 0.0f);
  SceneObject* ball = arena.player->Ball.Get();
  const Vec3 frozen = ball->Position();
  const double fixedTime = tw->FixedTime();
  // The indicator swings in real time while nothing else moves; stop it near its centre.
  ASSERT_TRUE(arena.StepUntil([&] { return IndicatorYaw() < 4.0f; }, 2.5f));
  EXPECT_EQ(ball->Position(), frozen);
  EXPECT_EQ(tw->FixedTime(), fixedTime);
  Tap();
  EXPECT_FALSE(arena.player->showBar);
  EXPECT_TRUE(arena.player->max);
  // The hit clip plays in real time; its frame sends the ball and lets time run again.
  engine::AnimationController* anim = arena.player->CharAnim.Get();
  ASSERT_TRUE(arena.StepUntil([&] { return anim->CurrentStateName().rfind("Hit", 0) == 0; }, 0.2f));
  EXPECT_FLOAT_EQ(tw->TimeScale(), 0.0f);
  EXPECT_EQ(tw->FixedTime(), fixedTime);
  ASSERT_TRUE(arena.StepUntil([&] { return tw->TimeScale() == 1.0f; }, 0.5f));
  EXPECT_TRUE(tw.log().Contains("HIT BALL"));
  Ball* script = ball->GetComponent<Ball>();
  EXPECT_TRUE(script->playerHit);
  EXPECT_TRUE(script->InFlameMode());
  const Vec3 v = ball->GetComponent<engine::PhysicsBody>()->Velocity();
  EXPECT_GT(v.z, 20.0f);  // straight at the opponent with row 0's force
  EXPECT_EQ(arena.player->CharAnim->updateMode, engine::AnimationController::UpdateMode::Normal);
  EXPECT_EQ(arena.opponent->target, arena.opponent->Owner().Position());
  tw.Step(3);
  EXPECT_GT(tw->FixedTime(), fixedTime);
  // The burning ball hurts the opponent without a return and breaks the floor behind it; one
  // serve follows.
  ASSERT_TRUE(arena.StepUntil([&] { return arena.OpponentHealth().CurrentHealth < 40; }, 2.0f));
  EXPECT_EQ(arena.OpponentHealth().CurrentHealth, 40 - arena.player->DamangeAmount);
  ASSERT_TRUE(arena.StepUntil([&] { return events.CountName("SHOOTBALL") > 0; }, 4.0f));
  tw.StepSeconds(2.0f);
  EXPECT_EQ(events.CountName("SHOOTBALL"), 1);
  EXPECT_NE(arena.cannon->CurrentBall.Get(), ball);
}

TEST_F(DuelTest, ABallOutOfReachIsMissedAndServedAgain) {
  struct Case {
    float offset;
    bool received;
  };
  for (const Case& c : {Case{1.31f, false}, Case{1.3f, true}}) {
    SCOPED_TRACE(c.offset);
    arena.player->FirstTouchHappened = true;
    SceneObject* ball = arena.TakeBall(Vec3(c.offset, 1.0f, 0.0f));
    const int shoots = events.CountName("SHOOTBALL");
    arena.player->OnTriggerEnter(*ball->GetComponent<engine::Collider>());
    EXPECT_EQ(arena.player->showBar, c.received);
    EXPECT_EQ(ball->GetComponent<Ball>()->inactive, !c.received);
    EXPECT_EQ(events.CountName("SHOOTBALL"), shoots + (c.received ? 0 : 1));
    EXPECT_EQ(tw->TimeScale(), c.received ? 0.0f : 1.0f);
    EXPECT_EQ(arena.PlayerHealth().CurrentHealth, c.received ? 10 : 20);
    if (!c.received) {
      EXPECT_TRUE(tw.log().Contains("Missed the Ball.."));
      // The cannon grows in 0.3 s and serves 1 s later.
      tw.StepSeconds(1.2f);
      EXPECT_EQ(arena.cannon->CurrentBall.Get(), nullptr);
      tw.StepSeconds(0.2f);
      ASSERT_NE(arena.cannon->CurrentBall.Get(), nullptr);
      EXPECT_TRUE(arena.cannon->CurrentBall->ActiveInHierarchy());
      EXPECT_FALSE(arena.player->FirstTouchHappened);
      arena.cannon->CurrentBall->SetActive(false);
    }
  }
}

TEST_F(DuelTest, DamageAndDeathOnBothSides) {
  Korvani::Tools::Health& playerHealth = arena.PlayerHealth();
  Korvani::Tools::Health& opponentHealth = arena.OpponentHealth();
  // The opponent pays the player's damage on every ball and returns it at the player.
  arena.player->DamangeAmount = 25;
  SceneObject* ball = arena.TakeBall(Vec3(0.0f, 2.0f, 14.0f));
  arena.opponent->OnTriggerEnter(*ball->GetComponent<engine::Collider>());
  EXPECT_EQ(opponentHealth.CurrentHealth, 15);
  EXPECT_EQ(arena.opponent->DamangeAmount, 10);
  EXPECT_LT(ball->GetComponent<engine::PhysicsBody>()->Velocity().z, 0.0f);
  EXPECT_FALSE(ball->GetComponent<Ball>()->playerHit);
  EXPECT_EQ(arena.player->target.z, 0.0f);
  // The first ball of a serve is free; the next costs the opponent's damage; a burning ball
  // costs it too, with no indicator.
  arena.player->FirstTouchHappened = false;
  arena.player->OnTriggerEnter(*ball->GetComponent<engine::Collider>());
  EXPECT_EQ(playerHealth.CurrentHealth, 20);
  arena.player->showBar = false;
  tw.StepSeconds(0.7f);  // the receive guard counts game time
  EXPECT_TRUE(arena.player->justHit);
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);  // the retry: both revived
  engine::TimeScaleRequest::Trigger(engine::TimeScaleCommand::Set, 1.0f);
  EXPECT_EQ(opponentHealth.CurrentHealth, 40);
  tw.StepSeconds(0.7f);
  ball->GetComponent<Ball>()->Flames();
  arena.player->OnTriggerEnter(*ball->GetComponent<engine::Collider>());
  EXPECT_EQ(playerHealth.CurrentHealth, 10);
  EXPECT_FALSE(arena.player->showBar);
  arena.player->OnTriggerEnter(*ball->GetComponent<engine::Collider>());
  EXPECT_EQ(playerHealth.CurrentHealth, 0);
  EXPECT_EQ(events.Count("GameOver:Player"), 1);
  EXPECT_EQ(events.Count("RAGDOLLDOWN:Player"), 1);
  EXPECT_TRUE(arena.player->isDeath);
  EXPECT_TRUE(arena.opponent->isDeath);
  EXPECT_TRUE(arena.player->RagdollScript->GotAimed);
  arena.player->OnTriggerEnter(*ball->GetComponent<engine::Collider>());
  EXPECT_EQ(events.Count("GameOver:Player"), 1);

  // A new attempt; the opponent's last health wins the section.
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  EXPECT_EQ(playerHealth.CurrentHealth, 20);
  tw.StepSeconds(0.5f);  // the opponent's own receive guard runs out
  ball->SetActive(false);
  ball = arena.TakeBall(Vec3(0.0f, 2.0f, 14.0f));
  arena.player->DamangeAmount = 40;
  arena.opponent->OnTriggerEnter(*ball->GetComponent<engine::Collider>());
  EXPECT_EQ(opponentHealth.CurrentHealth, 0);
  EXPECT_EQ(events.Count("SectionCompleted:Player"), 1);
  EXPECT_TRUE(arena.opponent->isDeath);
  EXPECT_TRUE(arena.player->isDeath);
  // No serve follows a won duel.
  tw.StepSeconds(2.0f);
  const int serves = LogLines(tw, "Shoot new Ball");
  ball->GetComponent<Ball>()->SetInactive(0.1f, false);
  EXPECT_EQ(events.CountName("SHOOTBALL"), 1);
  tw.StepSeconds(2.0f);
  EXPECT_EQ(LogLines(tw, "Shoot new Ball"), serves);
}

TEST_F(DuelTest, TheOpponentsDamageRollAndPowerBand) {
  arena.opponent->DamangeMin = 10;
  arena.opponent->DamangeMax = 15;
  std::set<int> rolls;
  arena.player->DamangeAmount = 0;
  for (int i = 0; i < 60; ++i) {
    SceneObject* ball = arena.TakeBall(Vec3(0.0f, 2.0f, 14.0f));
    arena.opponent->justHit = false;
    arena.opponent->OnTriggerEnter(*ball->GetComponent<engine::Collider>());
    const int roll = arena.opponent->DamangeAmount;
    rolls.insert(roll);
    EXPECT_EQ(ball->GetComponent<Ball>()->InFlameMode(), roll == 14) << roll;
    ball->SetActive(false);
    ball->GetComponent<Ball>()->flames->SetActive(false);
  }
  EXPECT_EQ(rolls, (std::set<int>{10, 11, 12, 13, 14}));
}

TEST_F(DuelTest, StrayBallsAndMissingPartsAreIgnoredWithALog) {
  // A "Ball"-tagged object without the ball component.
  SceneObject* stray = tw->CreateObject("Stray");
  stray->SetTag("Ball");
  auto* collider = stray->AddComponent<engine::SphereCollider>();
  arena.player->OnTriggerEnter(*collider);
  EXPECT_FALSE(arena.player->showBar);
  EXPECT_TRUE(tw.log().Contains("Stray is tagged Ball but has no Ball"));
  // The opponent before any ball was handed to it.
  SceneObject* ball = arena.pool->GetPooledObjectByName(arena.ball->name);
  ball->SetActive(true);
  arena.opponent->OnTriggerEnter(*ball->GetComponent<engine::Collider>());
  EXPECT_EQ(arena.OpponentHealth().CurrentHealth, 40);
  EXPECT_TRUE(tw.log().Contains("OPPONENT: no ball handed over yet"));
  // A dash while time stands still leaves the body's speed alone.
  arena.player->_body->SetKinematic(false);
  engine::TimeScaleRequest::Trigger(engine::TimeScaleCommand::For, 0.0f, 10.0f);
  Korvani::Tools::InputManager::Instance()->DashButtonDown();
  tw.Step();
  EXPECT_TRUE(engine::IsFinite(arena.player->_body->Velocity()));
  EXPECT_TRUE(tw.log().Contains("Character is Dashing"));
}

TEST_F(DuelTest, TheOpponentReadsItsClipWhenItLooksAtTheBall) {
  engine::AnimationController* anim = arena.opponent->CharAnim.Get();
  anim->AddState({"DieBack", 1.0f, false, {}, {}});
  arena.TakeBall(Vec3(0.0f, 1.0f, 7.0f));
  arena.opponent->target = Vec3(2.0f, 0.0f, 14.0f);
  tw.Step();
  EXPECT_NE(arena.opponent->target, Vec3(0.0f));
  anim->Play("DieBack");
  tw.Step();
  EXPECT_EQ(arena.opponent->target, Vec3(0.0f));
}

}  // namespace

namespace {

TEST(DuelShop, BoughtHealthRaisesTheDuelPlayersMaximumOncePerCopy) {
  TestWorld tw;
  DuelArena arena(tw);
  EXPECT_EQ(arena.PlayerHealth().MaximumHealth, 20);  // no shop: the authored health
  auto* shop = tw->CreateObject("Shop")->AddComponent<IncrementalHelper>();
  shop->CurrentPlayerHealth = 25;
  tw.Step();  // the shop's first frame finds the player
  EXPECT_EQ(arena.PlayerHealth().MaximumHealth, 45);
  EXPECT_EQ(arena.PlayerHealth().CurrentHealth, 45);
  arena.player->TakeBoughtHealth();
  EXPECT_EQ(arena.PlayerHealth().MaximumHealth, 45);
  // A copy placed after the shop's first frame takes it at its own; a retry revives to it.
  SceneObject* court = tw->CreateObject("Court2");
  auto* later = content::AuthorDuelPlayer(*court, Vec3(0.0f))->GetComponent<PlayerSwipeMove>();
  tw.Step(2);
  EXPECT_EQ(later->_health->MaximumHealth, 45);
  later->_health->Damage(30, nullptr, true);
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  EXPECT_EQ(later->_health->CurrentHealth, 45);
}

}  // namespace
