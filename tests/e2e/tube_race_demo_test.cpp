#include <gtest/gtest.h>

#include <string>

#include "characters/racers/tube_race.h"
#include "hud/rankings/rankings.h"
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

  // Steps frames until a line starting with `prefix` is logged, at most `seconds`; the index of
  // that line, -1 when none came.
  int StepUntil(const std::string& prefix, float seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0f) && FindStart(prefix) < 0; ++frame)
      tw.Step();
    return FindStart(prefix);
  }
  // Index of the first line starting with `prefix`; -1 when there is none.
  int FindStart(const std::string& prefix) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].starts_with(prefix)) return static_cast<int>(i);
    }
    return -1;
  }

  // The racer still in the race whose bar shows the least progress.
  static std::string LastOnTrack() {
    std::string last;
    float least = 2.0f;
    for (const auto& [id, ref] : RankingManager::Instance()->players) {
      const Korvani::Tools::FillBarWidget* bar = ref.Get();
      if (bar != nullptr && bar->BarProgress() < least) {
        least = bar->BarProgress();
        last = id;
      }
    }
    return last;
  }
};

TEST_F(TubeRaceDemo, FourTubesBeforeTheFirstWallCarryThePlayerOverAndFirstOverTheLine) {
  PlayRace("tube_race_win.txt", 24.0f);
  const int start = Find("SectionStart");
  ASSERT_GE(start, 0);
  // Faster than the computer racers while they stack, the player leads all the way: the crown
  // never leaves it, and the last racer at the countdown's end goes.
  const int crown = Find("crown Player1", start);
  ASSERT_GT(crown, start);
  for (const std::string& line : lines) {
    if (line.starts_with("crown ")) {
      EXPECT_EQ(line, "crown Player1");
    }
  }
  const int countdown = Find("elimination countdown 6", start);
  ASSERT_GT(countdown, start);
  const int eliminated = Find("eliminated Bot3", countdown);
  ASSERT_GT(eliminated, countdown);
  EXPECT_EQ(Count("tube added Player"), 4);
  EXPECT_GE(Count("tube lost Player"), 3);
  const int won = Find(Of("won"));
  ASSERT_GT(won, eliminated);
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
  // The race goes on without the player: the computer racers pass it, one of them takes the
  // crown, and the countdown takes out the fallen player, last by then.
  const int crown = Find("crown Bot1", lost);
  ASSERT_GT(crown, lost);
  EXPECT_GT(Find("eliminated Player1", crown), crown);
  EXPECT_EQ(Count(Of("lost")), 1);
}

// The countdown names whoever is last when it runs out, not who was last when it started:
// the start's ranking puts the computer racer registered last at the bottom, and in the first
// two races below it passes the player before the end. Stacking six tubes at once slows the
// player below every computer racer; without tubes it falls at the first wall; with its tubes
// just before the wall it stays ahead and the slowest computer racer goes.
struct EliminationCase {
  const char* script;
  const char* eliminated;
};

class TubeRaceElimination : public TubeRaceDemo,
                            public ::testing::WithParamInterface<EliminationCase> {};

TEST_P(TubeRaceElimination, TheRacerLastWhenTheCountdownRunsOutGoes) {
  const EliminationCase& c = GetParam();
  PlayRace(c.script, 0.5f);
  // The start's ranking: every bar at the start line, in the order the bars were registered.
  ASSERT_GE(StepUntil("crown ", 2.0f), 0);
  tw.Step();
  EXPECT_EQ(EliminateScript::Instance()->lastPosPlayer, "Bot3");
  const int countdown = StepUntil("elimination countdown ", 3.0f);
  ASSERT_GE(countdown, 0);
  std::string last;
  for (int frame = 0; frame < 60 * 7 && FindStart("eliminated ") < 0; ++frame) {
    last = LastOnTrack();
    tw.Step();
  }
  EXPECT_GE(Find(std::string("eliminated ") + c.eliminated, countdown), 0);
  EXPECT_EQ(last, c.eliminated);
  tw.StepSeconds(1.0f);
  int eliminations = 0;
  for (const std::string& line : lines)
    eliminations += line.starts_with("eliminated ") ? 1 : 0;
  EXPECT_EQ(eliminations, 1);
}

INSTANTIATE_TEST_SUITE_P(Races, TubeRaceElimination,
                         ::testing::Values(EliminationCase{"tube_race_eliminated.txt", "Player1"},
                                           EliminationCase{"tube_race_lose.txt", "Player1"},
                                           EliminationCase{"tube_race_win.txt", "Bot3"}));

// Ranked live: the crown goes from the player, first at the start, to the computer racer that
// passes it, and only the leader's crown shows.
TEST_F(TubeRaceDemo, TheCrownPassesToTheRacerThatTakesTheLead) {
  PlayRace("tube_race_eliminated.txt", 0.5f);
  const int first = StepUntil("crown Player1", 2.0f);
  ASSERT_GE(first, 0);
  const int handed = StepUntil("crown Bot1", 4.0f);
  ASSERT_GT(handed, first);
  tw.Step();
  int racers = 0;
  for (const CrownCntrl* crown : engine::FindObjectsOfType<CrownCntrl>()) {
    if (crown->Owner().GetComponent<RacerRoot>() == nullptr) continue;
    ++racers;
    ASSERT_TRUE(crown->Crown);
    EXPECT_EQ(crown->Crown->ActiveSelf(), crown->PlName == "Bot1") << crown->PlName;
  }
  EXPECT_EQ(racers, 4);
  // The player, slowed by its six tubes, is last when the countdown runs out, and loses.
  tw.StepSeconds(8.0f);
  const int eliminated = Find("eliminated Player1", handed);
  ASSERT_GT(eliminated, handed);
  EXPECT_EQ(Count(Of("lost")), 1);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_GT(Find("screen death shown", eliminated), eliminated);
  EXPECT_EQ(Count("tube added Player"), 6);
}

}  // namespace
