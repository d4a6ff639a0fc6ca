#include <gtest/gtest.h>

#include <string>

#include "hud/widgets/fill_bars.h"
#include "platform/physics/physics.h"
#include "platform/settings_store.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "support/demo_run.h"

namespace {

class TubeRaceDemo : public DemoRun {
 protected:
  void PlayRace(const char* script, float seconds) { Play(script, seconds, "TubeRaceLevel"); }
};

TEST_F(TubeRaceDemo, FourTubesEarlyCarryThePlayerOverTheWallsAndFirstOverTheLine) {
  PlayRace("tube_race_win.txt", 24.0f);
  const int start = Find("SectionStart");
  ASSERT_GE(start, 0);
  // Ranked from the start: the player leads, the countdown runs and the last racer goes.
  const int crown = Find("crown Player1", start);
  ASSERT_GT(crown, start);
  const int countdown = Find("elimination countdown 6", start);
  ASSERT_GT(countdown, start);
  const int eliminated = Find("eliminated Bot3", countdown);
  ASSERT_GT(eliminated, countdown);
  EXPECT_EQ(Count("tube added Player"), 4);
  EXPECT_GE(Count("tube lost Player"), 3);
  const int won = Find(Of("won"));
  ASSERT_GT(won, eliminated);
  // Ranked live past the countdown: the crown goes to the computer racer ahead, and back to the
  // player once its tower has carried it in front, before the line.
  const int toBot = Find("crown Bot1", eliminated);
  ASSERT_GT(toBot, eliminated);
  const int back = Find("crown Player1", toBot);
  ASSERT_GT(back, toBot);
  EXPECT_LT(back, Find("finish crossed", start));
  EXPECT_GE(Find("finish crossed", start), 0);
  EXPECT_LT(Find("finish crossed", start), won);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
  // The player's generated name is stored.
  const std::string name = engine::SettingsStore::GetString("CurPlayer");
  ASSERT_GE(name.size(), 4u);
  EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'Z') << name;
}

// Tubes knocked off by the first wall fall (their bodies are dynamic) instead of hanging where
// they were hit, and a moment later are free copies of the pool again, kinematic as they were
// handed out.
TEST_F(TubeRaceDemo, AKnockedOffTubeFallsAndGoesBackToThePool) {
  PlayRace("tube_race_win.txt", 1.0f);
  std::vector<engine::Ref<engine::SceneObject>> lost;
  for (int frame = 0; frame < 60 * 12 && lost.empty(); ++frame) {
    tw.Step();
    if (Count("tube lost Player") == 0) continue;
    for (engine::SceneObject* tube : tw->FindAllWithTag("Tube")) {
      if (tube->Parent() == nullptr) lost.emplace_back(tube);
    }
  }
  ASSERT_FALSE(lost.empty());
  tw.StepSeconds(0.5f);
  for (const auto& tube : lost) {
    ASSERT_TRUE(tube);
    EXPECT_TRUE(tube->ActiveInHierarchy());
    EXPECT_FALSE(tube->GetComponent<engine::PhysicsBody>()->IsKinematic());
  }
  tw.StepSeconds(2.0f);
  // Back in the pool, or handed out again onto a racer's tower (the computer racers build on).
  for (const auto& tube : lost) {
    ASSERT_TRUE(tube);
    EXPECT_TRUE(!tube->ActiveSelf() || tube->Parent() != nullptr);
    EXPECT_TRUE(tube->GetComponent<engine::PhysicsBody>()->IsKinematic());
  }
}

// The race's bars fill with their racers' progress; the ranking that follows the elimination
// stands them in order, leader first, and the eliminated racer's bar is off.
TEST_F(TubeRaceDemo, TheRankingBarsFillAndStandInRankingOrder) {
  PlayRace("tube_race_win.txt", 1.0f);
  for (int frame = 0; frame < 60 * 12 && Find("eliminated Bot3") < 0; ++frame)
    tw.Step();
  ASSERT_GE(Find("eliminated Bot3"), 0);
  // The ranking waits a frame.
  tw.Step();
  tw.Step();
  const engine::SceneObject* bars = tw->FindObjectByName("RaceBars");
  ASSERT_NE(bars, nullptr);
  std::vector<const Korvani::Tools::FillBarWidget*> shown;
  for (const engine::SceneObject* row : bars->Children()) {
    const auto* bar = row->GetComponent<Korvani::Tools::FillBarWidget>();
    ASSERT_NE(bar, nullptr);
    if (row->ActiveSelf()) {
      shown.push_back(bar);
    } else {
      EXPECT_EQ(bar->PlayerID, "Bot3");
    }
  }
  ASSERT_EQ(shown.size(), 3u);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_GT(shown[i]->BarProgress(), 0.3f) << shown[i]->PlayerID;
    EXPECT_FLOAT_EQ(shown[i]->ForegroundBar->FillAmount(), shown[i]->BarProgress());
    if (i > 0) {
      EXPECT_GE(shown[i - 1]->BarProgress(), shown[i]->BarProgress());
    }
  }
}

TEST_F(TubeRaceDemo, WithoutTubesThePlayerRunsIntoTheFirstWall) {
  PlayRace("tube_race_lose.txt", 12.0f);
  const int start = Find("SectionStart");
  ASSERT_GE(start, 0);
  EXPECT_EQ(Count("tube added Player"), 0);
  const int lost = Find(Of("lost"));
  ASSERT_GT(lost, start);
  EXPECT_EQ(Find("fall Attacker", start), lost - 1);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_GT(Find("screen death shown", lost), lost);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);
  // The race goes on without the player: the countdown still takes the last one out.
  EXPECT_GT(Find("eliminated Bot3", start), start);
}

}  // namespace
