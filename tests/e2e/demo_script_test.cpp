#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "platform/settings_store.h"
#include "support/demo_run.h"

namespace {

constexpr const char* kThrowLevelBuilt =
    "level 0 built: ThrowSection1@-15 ThrowSection2@9 ThrowSection3@33 GOAL_Throw@57 points 6";

TEST_F(DemoRun, WinPlaysTheThrowLevelToTheWonScreenAndBuildsTheNext) {
  Play("win.txt", 22.0f);
  const int won = Find("won level 0");
  ASSERT_GE(won, 0);
  EXPECT_LT(Find(kThrowLevelBuilt), won);
  for (const char* reached : {"section 1 start (0, 0, 9)", "section 2 start (0, 0, 33)"})
    EXPECT_GE(Find(reached), 0) << reached;
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(Count("lost level 0"), 0);
  EXPECT_EQ(Count("screen death shown"), 0);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 1);
  // The level's reward and the coins picked on the runs between the sections, two a run.
  EXPECT_EQ(engine::SettingsStore::GetInt("MyCoins"), 50 + 3 * 2);
  // The won screen's button builds the next level of the table (the throw level again while
  // it is the only one).
  const auto next = std::find_if(lines.begin() + won, lines.end(), [](const std::string& l) {
    return l.starts_with("level ") && l.find(" built: ") != std::string::npos;
  });
  EXPECT_NE(next, lines.end());
}

TEST_F(DemoRun, LoseShowsTheDeathScreenAndRetryStartsTheLevelAgain) {
  Play("lose.txt", 29.0f);
  const int lost = Find("lost level 0");
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count("won level 0"), 0);
  const int death = Find("screen death shown", lost);
  ASSERT_GT(death, lost);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);
  // The retry builds the same level again, and its play button starts a new attempt.
  const int rebuilt = Find(kThrowLevelBuilt, death);
  ASSERT_GT(rebuilt, death);
  EXPECT_GT(Find("screen death hidden", death), death);
  EXPECT_GT(Find("SectionStart", rebuilt), rebuilt);
  EXPECT_EQ(Count("SectionStart"), 2);
}

}  // namespace
