#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/content.h"
#include "flow/flow_logger.h"
#include "flow/game_manager.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "support/test_world.h"

namespace {

constexpr const char* kThrowLevelBuilt =
    "level 0 built: ThrowSection1@-15 ThrowSection2@9 ThrowSection3@33 GOAL_Throw@57 points 6";

std::string DemoPath(const char* name) {
  const char* source = std::getenv("KORVANI_SOURCE_DIR");
  return std::string(source != nullptr ? source : ".") + "/content/demo/" + name;
}

// The game as the executable plays it: the "Game" scene loaded alone, the demo script
// feeding the input, the flow lines collected, frames of 1/60 s.
class DemoRun : public ::testing::Test {
 protected:
  void TearDown() override { engine::Input::Reset(); }

  void Play(const char* script, float seconds) {
    engine::Physics::ResetSettings();
    engine::Input::Reset();
    Korvani::Tools::MyGameManager::CurLevelNum = 0;
    content::RegisterAll();
    ASSERT_TRUE(engine::InstallInputScript(DemoPath(script))) << DemoPath(script);
    ASSERT_NE(engine::SceneLoader::LoadNow("Game", engine::LoadMode::Single), nullptr);
    tw->CreateObject("FlowLogger")->AddComponent<FlowLogger>([this](std::string_view line) {
      lines.emplace_back(line);
    });
    tw.StepSeconds(seconds);
  }

  int Count(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // Index of the first line equal to `line` at or after `from`; -1 when there is none.
  int Find(const std::string& line, int from = 0) const {
    const auto it =
        std::find(lines.begin() + std::min<std::ptrdiff_t>(from, lines.size()), lines.end(), line);
    return it != lines.end() ? static_cast<int>(it - lines.begin()) : -1;
  }

  std::vector<std::string> lines;
  TestWorld tw{1.0f / 60.0f};
};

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
