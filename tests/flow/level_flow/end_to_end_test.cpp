#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content.h"
#include "flow/flow_logger.h"
#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "hud/gui_manager.h"
#include "platform/camera/camera.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/ui/controls.h"
#include "support/test_world.h"

namespace {

using Korvani::Tools::GUIManager;
using Korvani::Tools::MyGameManager;

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines) {
    if (l == line) return true;
  }
  return false;
}

TEST(LevelFlowEndToEnd, PlaysTheFirstLevelAndBuildsTheNext) {
  std::vector<std::string> lines;
  TestWorld tw(0.05f);
  MyGameManager::CurLevelNum = 0;
  // Level 0 is the throw mechanic's; the placeholder levels of the flow follow it.
  engine::SettingsStore::SetInt("MaxPassedLevel", 1);
  content::RegisterAll();
  tw->CreateObject("FlowLogger")->AddComponent<FlowLogger>([&lines](std::string_view line) {
    lines.emplace_back(line);
  });
  ASSERT_NE(engine::SceneLoader::LoadNow("Game", engine::LoadMode::Additive), nullptr);
  tw.StepSeconds(1.0f);
  ASSERT_TRUE(engine::SceneLoader::IsLoaded("UI"));
  auto* builder = LevelSectionSpawner::TryInstance();
  auto* gui = GUIManager::TryInstance();
  ASSERT_NE(builder, nullptr);
  ASSERT_NE(gui, nullptr);
  EXPECT_TRUE(Contains(lines, "level 1 built: SectionA@-15 SectionB@1 GOAL_Small@17 points 6"));
  EXPECT_TRUE(Contains(lines, "screen start shown"));
  ASSERT_NE(engine::Camera::Main(), nullptr);
  ASSERT_EQ(engine::Camera::Main()->CameraStack.size(), 1u);
  EXPECT_EQ(engine::Camera::Main()->CameraStack[0].Get(), gui->UICamera.Get());

  ASSERT_TRUE(engine::Button::PressByName("StartButton"));
  tw.StepSeconds(0.6f);
  EXPECT_TRUE(Contains(lines, "SectionStart"));
  EXPECT_TRUE(Contains(lines, "screen start hidden"));
  EXPECT_TRUE(Contains(lines, "screen HUD shown"));

  for (int i = 0; i < builder->CurrentLevelData.PointsToSolve; ++i) {
    MMGameEvent::Trigger("RAGDOLLDOWN", "Enemy");
  }
  EXPECT_TRUE(Contains(lines, "section 2 start (0, 0, 17)"));
  EXPECT_TRUE(Contains(lines, "won level 1"));
  EXPECT_EQ(gui->TxtProgrValues.at("LEVELPROGRESS")->GetText(), "6 / 6");
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 2);
  tw.StepSeconds(2.2f);
  EXPECT_TRUE(Contains(lines, "screen won shown"));
  EXPECT_EQ(gui->CanvasWonScreen->GetComponent<engine::CanvasGroup>()->Alpha(), 1.0f);

  ASSERT_TRUE(engine::Button::PressByName("NextLevelButton"));
  EXPECT_TRUE(
      Contains(lines, "level 2 built: SectionA@-15 SectionB@1 SectionC@17 GOAL_Small@33 points 7"));
  tw.StepSeconds(1.5f);
  EXPECT_TRUE(Contains(lines, "screen level shown"));
  EXPECT_TRUE(Contains(lines, "screen won hidden"));

  const std::size_t starts = std::count(lines.begin(), lines.end(), "SectionStart");
  ASSERT_TRUE(engine::Button::PressByName("PlayButton"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SectionStart"), long(starts) + 1);
}

}  // namespace
