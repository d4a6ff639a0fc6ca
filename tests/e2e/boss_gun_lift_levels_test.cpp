#include <gtest/gtest.h>

#include <string>

#include "platform/settings_store.h"
#include "support/demo_run.h"
#include "support/event_tape.h"

namespace {

constexpr const char* kBossSections = "BossSection1@-15 BossArena@9 GOAL_Boss@33 points 3";
constexpr const char* kGunSections = "GunSection1@0 GOAL_Gun@9 points 3";
constexpr const char* kLiftSections = "LiftSection1@0 GOAL_Lift@9 points 0";

class LevelDemo : public DemoRun {
 protected:
  std::string Built(const char* sections) const {
    return "level " + std::to_string(level) + " built: " + sections;
  }
  // The level built with `sections` is won, once, with its won screen and the next level kept;
  // the line of the win, or -1.
  int ExpectWin(const char* sections) const {
    const int won = Find(Of("won"));
    EXPECT_GE(won, 0);
    if (won < 0) return won;
    EXPECT_LT(Find(Built(sections)), won);
    EXPECT_GT(Find("screen won shown", won), won);
    EXPECT_EQ(Count(Of("won")), 1);
    EXPECT_EQ(Count(Of("lost")), 0);
    EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
    return won;
  }
  // After the loss at line `lost`: the death screen, its retry builds the same level again and
  // the level screen's button starts the second attempt.
  void ExpectRetry(int lost, const char* sections) const {
    const int death = Find("screen death shown", lost);
    ASSERT_GT(death, lost);
    const int rebuilt = Find(Built(sections), death);
    ASSERT_GT(rebuilt, death);
    EXPECT_GT(Find("SectionStart", rebuilt), rebuilt);
    EXPECT_EQ(Count("SectionStart"), 2);
  }
};

TEST_F(LevelDemo, BossWinWearsTheGiantDownHitByHitAndCountsHimOnce) {
  GameEventTape events;
  Play("boss_win.txt", 14.0f, "BossLevel");
  const int won = ExpectWin(kBossSections);
  ASSERT_GE(won, 0);
  EXPECT_GE(Find("section 1 start (0, 0, 9)"), 0);
  // Each hit shows the bar's value; the second leaves him in his finishing pose.
  int at = 0;
  for (const char* hit : {"boss hit, health 11", "boss hit, health 1", "boss hit, health -9"}) {
    const int next = Find(hit, at);
    ASSERT_GT(next, at) << hit;
    at = next;
  }
  EXPECT_LT(at, won);
  // Two enemies and the giant make the level's three points: the giant's fall is one of them.
  EXPECT_EQ(events.Count("RAGDOLLDOWN:Enemy"), 3);
  EXPECT_EQ(events.CountName("HEALTIS0"), 1);
  EXPECT_EQ(events.CountName("MissedKnife"), 0);
}

TEST_F(LevelDemo, BossLoseMissesThreeTimesAndRetryStartsAgain) {
  GameEventTape events;
  Play("boss_lose.txt", 18.0f, "BossLevel");
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(events.Count("MissedKnife:1"), 3);
  EXPECT_EQ(events.Count("GameOver:Player"), 1);
  EXPECT_EQ(events.Count("RAGDOLLDOWN:Enemy"), 2);
  EXPECT_EQ(Find("boss hit, health 11"), -1);
  ExpectRetry(lost, kBossSections);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);
}

TEST_F(LevelDemo, GunWinShootsThroughTheGatesAndDownsTheThreeEnemies) {
  GameEventTape events;
  Play("gun_win.txt", 7.0f, "GunLevel");
  ExpectWin(kGunSections);
  for (const char* gate : {"FireRate:1", "BulletSpeed:4", "BulletPower:1"})
    EXPECT_EQ(events.Count(gate), 1) << gate;
  EXPECT_EQ(events.Count("RAGDOLLDOWN:Enemy"), 3);
  EXPECT_EQ(events.CountName("GameOver"), 0);
  // The magazine is kept for the next section.
  EXPECT_EQ(engine::SettingsStore::GetInt("Bullets"), 6);
}

TEST_F(LevelDemo, GunLoseShootsTheBystanderAndRetryStartsAgain) {
  GameEventTape events;
  Play("gun_lose.txt", 9.0f, "GunLevel");
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(events.Count("RAGDOLLDOWN:Civil"), 1);
  ExpectRetry(lost, kGunSections);
}

TEST_F(LevelDemo, LiftWinRaisesTheLightBarUpAndDown) {
  GameEventTape events;
  Play("lift_win.txt", 7.0f, "LiftLevel");
  ExpectWin(kLiftSections);
  EXPECT_EQ(events.CountName("SectionCompleted"), 1);
  EXPECT_EQ(events.CountName("RAGDOLLDOWN"), 0);
}

TEST_F(LevelDemo, LiftLoseCollapsesUnderTheHeavyBarAndItsCompletionWinsNothing) {
  GameEventTape events;
  Play("lift_lose.txt", 11.0f, "LiftLevel");
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(events.Count("RAGDOLLDOWN:Civil"), 1);
  // The walk back still ends with the section's completion, which comes after the loss.
  EXPECT_EQ(events.CountName("SectionCompleted"), 1);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(Count("screen won shown"), 0);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);
  ExpectRetry(lost, kLiftSections);
}

}  // namespace
