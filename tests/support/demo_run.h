#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "content/content.h"
#include "flow/flow_logger.h"
#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics.h"
#include "platform/scene.h"
#include "support/test_world.h"

inline std::string DemoPath(const char* name) {
  const char* source = std::getenv("KORVANI_SOURCE_DIR");
  return std::string(source != nullptr ? source : ".") + "/content/demo/" + name;
}

// The game as the executable plays it: the "Game" scene loaded alone, the demo script
// feeding the input, the flow lines collected, frames of 1/60 s.
class DemoRun : public ::testing::Test {
 protected:
  void TearDown() override { engine::Input::Reset(); }

  // With `levelName`, plays the level whose root object has that name (as `--level` would);
  // its index in the built table is kept in `level` (-1 when there is no such level).
  void Play(const char* script, float seconds, const char* levelName = nullptr) {
    engine::Physics::ResetSettings();
    engine::Input::Reset();
    Korvani::Tools::MyGameManager::CurLevelNum = 0;
    content::RegisterAll();
    ASSERT_TRUE(engine::InstallInputScript(DemoPath(script))) << DemoPath(script);
    ASSERT_NE(engine::SceneLoader::LoadNow("Game", engine::LoadMode::Single), nullptr);
    if (levelName != nullptr) {
      level = LevelIndex(levelName);
      ASSERT_GE(level, 0) << levelName;
      Korvani::Tools::MyGameManager::CurLevelNum = level;
    }
    tw->CreateObject("FlowLogger")->AddComponent<FlowLogger>([this](std::string_view line) {
      lines.emplace_back(line);
    });
    tw.StepSeconds(seconds);
  }

  static int LevelIndex(std::string_view name) {
    const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
    if (builder == nullptr) return -1;
    for (std::size_t i = 0; i < builder->levelsData.size(); ++i) {
      const engine::SceneObject* root = builder->levelsData[i].rootLevel.Get();
      if (root != nullptr && root->Name() == name) return static_cast<int>(i);
    }
    return -1;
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
  // "<what> level N" for the level played.
  std::string Of(const char* what) const {
    return std::string(what) + " level " + std::to_string(level);
  }
  // After the loss at line `lost`: the death screen, the level built again (its `built` line)
  // and a second attempt started.
  void ExpectRetried(int lost, const std::string& built) const {
    const int death = Find("screen death shown", lost);
    ASSERT_GT(death, lost);
    const int rebuilt = Find(built, death);
    ASSERT_GT(rebuilt, death);
    EXPECT_GT(Find("SectionStart", rebuilt), rebuilt);
    EXPECT_EQ(Count("SectionStart"), 2);
  }

  std::vector<std::string> lines;
  int level = 0;
  TestWorld tw{1.0f / 60.0f};
};
