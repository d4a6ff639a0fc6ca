#include <gtest/gtest.h>

#include <string>

#include "platform/settings_store.h"
#include "support/demo_run.h"
#include "support/event_tape.h"

namespace {

constexpr const char* kTurretSections = "TurretSection1@0 GOAL_Turret@9 points 0";

class TurretDemo : public DemoRun {
 protected:
  std::string Built() const {
    return "level " + std::to_string(level) + " built: " + kTurretSections;
  }
};

TEST_F(TurretDemo, WinKnocksTheCrateOffItsHoverWithTheTurretsShell) {
  GameEventTape events;
  Play("turret_win.txt", 6.0f, "TurretLevel");
  const int won = Find(Of("won"));
  ASSERT_GE(won, 0);
  EXPECT_LT(Find(Built()), won);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(Count(Of("won")), 1);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_EQ(events.Count("CHECKPINS:1"), 1);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
}

TEST_F(TurretDemo, LoseBringsTheVaseDownAndTheRetryStartsASecondAttempt) {
  GameEventTape events;
  Play("turret_lose.txt", 10.0f, "TurretLevel");
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(events.Count("CHECKPINS:1"), 0);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);
  ExpectRetried(lost, Built());
}

}  // namespace
