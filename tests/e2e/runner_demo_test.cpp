#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "characters/ragdoll/ragdoll.h"
#include "characters/runners/collect_items.h"
#include "characters/runners/swerve.h"
#include "content/content.h"
#include "flow/coins.h"
#include "flow/flow_logger.h"
#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "flow/raft_manager.h"
#include "hud/gui_manager.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "support/demo_run.h"
#include "support/test_world.h"

namespace {

using Korvani::Tools::MyGameManager;

// The level table's look-up by name, as the demo runs do it.
struct LevelTable : DemoRun {
  using DemoRun::LevelIndex;
};

// The game as the executable plays it, from the level of the given name in the table: the
// "Game" scene loaded alone, a demo script feeding the input, frames of 1/60 s.
class RunnerDemo : public ::testing::Test {
 protected:
  void TearDown() override { engine::Input::Reset(); }

  void Play(const char* level, const char* script, float seconds, float fps = 60.0f) {
    tw = std::make_unique<TestWorld>(1.0f / fps);
    for (const auto& [key, value] : stored)
      engine::SettingsStore::SetInt(key, value);
    engine::Physics::ResetSettings();
    engine::Input::Reset();
    MyGameManager::CurLevelNum = 0;
    content::RegisterAll();
    ASSERT_TRUE(engine::InstallInputScript(DemoPath(script))) << DemoPath(script);
    scene = engine::SceneLoader::LoadNow("Game", engine::LoadMode::Single);
    ASSERT_NE(scene, nullptr);
    index = LevelTable::LevelIndex(level);
    ASSERT_GE(index, 1) << level;
    MyGameManager::CurLevelNum = index;
    (*tw)->CreateObject("FlowLogger")->AddComponent<FlowLogger>([this](std::string_view line) {
      lines.emplace_back(line);
    });
    tw->StepSeconds(seconds);
  }

  // The component of the level's placed sections.
  template <class T>
  T* Placed() const {
    for (const auto& ref : LevelSectionSpawner::TryInstance()->listSections) {
      if (ref && ref->ActiveInHierarchy()) {
        if (T* t = ref->GetComponentInChildren<T>()) return t;
      }
    }
    return nullptr;
  }

  int Count(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  std::string Level(const char* what) const { return std::string(what) + std::to_string(index); }

  std::unique_ptr<TestWorld> tw;
  engine::Scene* scene = nullptr;
  int index = -1;
  std::vector<std::string> lines;
  // Values in the store before the game starts.
  std::vector<std::pair<const char*, int>> stored;
};

// Coins after a level's win: the level reward for level `index` plus the sale.
// The coins in the fish lane, which both item-stack demos run through: paid when picked, won
// or lost.
constexpr int kLaneCoins = 2;

int Reward(int index) {
  return 50 * (index + 1);
}

TEST_F(RunnerDemo, TheStackWinSellsSevenItemsAndGrowsTheRaftAtAnyFrameRate) {
  for (float fps : {30.0f, 60.0f, 144.0f}) {
    // One part short of the raft's first level: the win's part completes it.
    stored = {{"LastActiveMod", 1}};
    lines.clear();
    Play("RunnerLevel", "runner_win.txt", 12.0f, fps);
    ASSERT_GE(index, 1);
    EXPECT_EQ(Count(Level("won level ")), 1) << fps;
    EXPECT_EQ(Count(Level("lost level ")), 0) << fps;
    EXPECT_EQ(Count("screen won shown"), 1) << fps;
    EXPECT_EQ(engine::SettingsStore::GetInt("MyCoins"), Reward(index) + 7 * 10 + kLaneCoins) << fps;
    EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), index + 1) << fps;
    EXPECT_EQ(engine::SettingsStore::GetInt("LastRaftLevel"), 1) << fps;
    EXPECT_EQ(engine::SettingsStore::GetInt("LastActiveMod"), 0) << fps;
    const RaftManager* raft = RaftManager::TryInstance();
    ASSERT_NE(raft, nullptr);
    EXPECT_EQ(raft->mCurrentRaftLevel, 1);
    EXPECT_TRUE(raft->mRaftLevelGroups[1]->Child(0)->ActiveSelf());
    // The start screen's gauge: the new level's first part of its four, and the level to come.
    const auto* gui = Korvani::Tools::GUIManager::TryInstance();
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(gui->RAFT_LEVEL_SLIDER.Get(), nullptr);
    EXPECT_FLOAT_EQ(gui->RAFT_LEVEL_SLIDER->MaxValue(), 4.0f) << fps;
    EXPECT_FLOAT_EQ(gui->RAFT_LEVEL_SLIDER->Value(), 1.0f) << fps;
    ASSERT_NE(gui->RAFTING_LEVEL_TO.Get(), nullptr);
    EXPECT_EQ(gui->RAFTING_LEVEL_TO->GetText(), "2") << fps;
  }
}

TEST_F(RunnerDemo, TheStackLoseRunsIntoTheSpikesUntilTheStackIsGone) {
  Play("RunnerLevel", "runner_lose.txt", 8.0f);
  EXPECT_EQ(Count(Level("lost level ")), 1);
  EXPECT_EQ(Count(Level("won level ")), 0);
  EXPECT_EQ(Count("screen death shown"), 1);
  const auto* stack = Placed<CollectItems>();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->StackCount(), 0);
  EXPECT_TRUE(stack->noMoreBoxes);
  EXPECT_TRUE(tw->log().Contains("NO MORE BOXES.. GAME OVER.."));
  EXPECT_EQ(engine::SettingsStore::GetInt("MyCoins"), kLaneCoins);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);  // never won
}

TEST_F(RunnerDemo, TheSwerveWinSlidesOverTheGapAndCrossesTheFinish) {
  Play("SwerveLevel", "swerve_win.txt", 3.0f);
  const SwerveTouchRgb* runner = Placed<SwerveTouchRgb>();
  ASSERT_NE(runner, nullptr);
  EXPECT_TRUE(runner->IsInRailSlideMode);  // over the gap, pushed along the rails
  tw->StepSeconds(6.0f);
  EXPECT_EQ(Count(Level("won level ")), 1);
  EXPECT_EQ(Count(Level("lost level ")), 0);
  EXPECT_FALSE(runner->IsInRailSlideMode);
  EXPECT_NEAR(runner->Owner().Position().x, -1.5f, 0.05f);
  EXPECT_EQ(engine::SettingsStore::GetInt("MyCoins"), Reward(index));
  EXPECT_EQ(engine::SettingsStore::GetInt("LastActiveMod"), 1);
}

TEST_F(RunnerDemo, TheSwerveLoseFallsOffTheEdgeAsARagdoll) {
  Play("SwerveLevel", "swerve_lose.txt", 5.0f);
  EXPECT_EQ(Count(Level("lost level ")), 1);
  EXPECT_EQ(Count(Level("won level ")), 0);
  EXPECT_EQ(Count("screen death shown"), 1);
  const SwerveTouchRgb* runner = Placed<SwerveTouchRgb>();
  ASSERT_NE(runner, nullptr);
  EXPECT_GT(runner->Owner().Position().x, 2.5f);  // past the road's edge
  EXPECT_FALSE(runner->isGrounded);
  EXPECT_TRUE(runner->M_RagdollScr->GotAimed);
  EXPECT_EQ(engine::SettingsStore::GetInt("LastActiveMod"), 0);
}

}  // namespace
