#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/content.h"
#include "flow/flow_logger.h"
#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "support/test_world.h"

namespace {

// The ball duel as the executable plays it with --level set to the duel's place in the table:
// the "Game" scene, a demo script as input, the flow lines, frames of 1/60 s.
class DuelDemo : public ::testing::Test {
 protected:
  void TearDown() override { engine::Input::Reset(); }

  void Play(const char* script, float seconds) {
    engine::Physics::ResetSettings();
    engine::Input::Reset();
    content::RegisterAll();
    const char* source = std::getenv("KORVANI_SOURCE_DIR");
    const std::string path =
        std::string(source != nullptr ? source : ".") + "/content/demo/" + script;
    ASSERT_TRUE(engine::InstallInputScript(path)) << path;
    ASSERT_NE(engine::SceneLoader::LoadNow("Game", engine::LoadMode::Single), nullptr);
    const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
    ASSERT_NE(builder, nullptr);
    for (std::size_t i = 0; i < builder->levelsData.size(); ++i) {
      const engine::SceneObject* root = builder->levelsData[i].rootLevel.Get();
      if (root != nullptr && root->Name() == "DuelLevel") level = static_cast<int>(i);
    }
    ASSERT_GT(level, 0);
    Korvani::Tools::MyGameManager::CurLevelNum = level;
    tw->CreateObject("FlowLogger")->AddComponent<FlowLogger>([this](std::string_view line) {
      lines.emplace_back(line);
    });
    tw.StepSeconds(seconds);
  }

  int Find(const std::string& line, int from = 0) const {
    const auto it =
        std::find(lines.begin() + std::min<std::ptrdiff_t>(from, lines.size()), lines.end(), line);
    return it != lines.end() ? static_cast<int>(it - lines.begin()) : -1;
  }
  int FindPrefix(const std::string& prefix, int from = 0) const {
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i) {
      if (lines[static_cast<std::size_t>(i)].rfind(prefix, 0) == 0) return i;
    }
    return -1;
  }
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  std::string Level(const char* what) const { return std::string(what) + std::to_string(level); }

  int level = -1;
  std::vector<std::string> lines;
  TestWorld tw{1.0f / 60.0f};
};

TEST_F(DuelDemo, TwoShotsNearTheIndicatorsCentreWinTheDuel) {
  Play("duel_win.txt", 12.0f);
  const int won = Find(Level("won level "));
  ASSERT_GE(won, 0);
  // Serve, a shot, the opponent hurt, twice; the second shot finishes it before any return.
  const int first = Find("serve");
  const int hit = FindPrefix("player hit ", first);
  ASSERT_GT(hit, first);
  const int damaged = FindPrefix("opponent health ", hit);
  ASSERT_GT(damaged, hit);
  const int second = Find("serve", damaged);
  ASSERT_GT(second, damaged);
  EXPECT_GT(FindPrefix("player hit ", second), second);
  EXPECT_GE(Find("opponent health 0"), won - 1);
  EXPECT_EQ(FindPrefix("opponent hit "), -1);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(Count(Level("lost level ")), 0);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
  EXPECT_FLOAT_EQ(tw->TimeScale(), 1.0f);
}

TEST_F(DuelDemo, WeakShotsComeBackUntilThePlayerFallsAndTheRetryRevivesBoth) {
  Play("duel_lose.txt", 21.0f);
  const int lost = Find(Level("lost level "));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Level("won level ")), 0);
  // Two returns cost the player its 20; the opponent took both weak shots it returned.
  const int firstDamage = Find("player health 10");
  ASSERT_GE(firstDamage, 0);
  EXPECT_GT(Find("opponent hit 10"), Find("player hit 15"));
  EXPECT_GT(Find("player health 0", firstDamage), firstDamage);
  EXPECT_EQ(Count("opponent health 0"), 0);
  const int death = Find("screen death shown", lost);
  ASSERT_GT(death, lost);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);
  // The retry builds the duel again with both at full health, and the next attempt serves.
  const int rebuilt = Find(Level("level ") + " built: DuelSection@0 GOAL_Duel@15 points 0", death);
  ASSERT_GT(rebuilt, death);
  EXPECT_GT(Find("player health 20", rebuilt), rebuilt);
  EXPECT_GT(Find("opponent health 40", rebuilt), rebuilt);
  const int restart = Find("SectionStart", rebuilt);
  ASSERT_GT(restart, rebuilt);
  EXPECT_GT(Find("serve", restart), restart);
}

}  // namespace
