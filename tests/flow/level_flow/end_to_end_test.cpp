/*
 * Plays the default game through its real scenes: it loads "Game", presses buttons by name or taps
 * the screen, and raises enemy falls as events in place of physics. FlowLogger writes what happens
 * into a list of lines that the checks search and count, so the logger must exist before the scene
 * loads. Time is stepped past a fade or delay where a check depends on its end. One test follows a
 * win into the next level, the other taps where a hidden button was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/content.h"
#include "flow/flow_logger.h"
#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "hud/gui_manager.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"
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

// The default game loaded as the executable loads it, its flow lines collected, the interface
// scene in after a second.
void LoadDefaultGame(TestWorld& tw, std::vector<std::string>& lines) {
  // The level number is static and would otherwise carry over from an earlier test.
  MyGameManager::CurLevelNum = 0;
  content::RegisterAll();
  tw->CreateObject("FlowLogger")->AddComponent<FlowLogger>([&lines](std::string_view line) {
    lines.emplace_back(line);
  });
  // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  ASSERT_NE(engine::SceneLoader::LoadNow("Game", engine::LoadMode::Additive), nullptr);
  tw.StepSeconds(1.0f);
  ASSERT_TRUE(engine::SceneLoader::IsLoaded("UI"));
}

TEST(LevelFlowEndToEnd, PlaysTheFirstLevelAndBuildsTheNext) {
  std::vector<std::string> lines;
  TestWorld tw(0.05f);
  // Level 0 is the throw mechanic's; its falls are raised here as the weapons would.
  ASSERT_NO_FATAL_FAILURE(LoadDefaultGame(tw, lines));
  auto* builder = LevelSectionSpawner::TryInstance();
  auto* gui = GUIManager::TryInstance();
  ASSERT_NE(builder, nullptr);
  ASSERT_NE(gui, nullptr);
  // Sections stand 24 apart: -15, 9, 33, and the goal at 57, where the last move after the win
  // leads.
  EXPECT_TRUE(Contains(
      lines,
      "level 0 built: ThrowSection1@-15 ThrowSection2@9 ThrowSection3@33 GOAL_Throw@57 points 6"));
  EXPECT_TRUE(Contains(lines, "screen start shown"));
  ASSERT_NE(engine::Camera::Main(), nullptr);
  ASSERT_EQ(engine::Camera::Main()->CameraStack.size(), 1u);
  EXPECT_EQ(engine::Camera::Main()->CameraStack[0].Get(), gui->UICamera.Get());

  ASSERT_TRUE(engine::Button::PressByName("StartButton"));
  tw.StepSeconds(0.6f);
  EXPECT_TRUE(Contains(lines, "SectionStart"));
  EXPECT_TRUE(Contains(lines, "screen start hidden"));
  EXPECT_TRUE(Contains(lines, "screen HUD shown"));

  // No frame runs between the falls and the checks below: the moves and the win are handled inside
  // the event calls, and only the won screen waits.
  for (int i = 0; i < builder->CurrentLevelData.PointsToSolve; ++i) {
    MMGameEvent::Trigger("RAGDOLLDOWN", "Enemy");
  }
  EXPECT_TRUE(Contains(lines, "section 3 start (0, 0, 57)"));
  EXPECT_TRUE(Contains(lines, "won level 0"));
  EXPECT_EQ(gui->TxtProgrValues.at("LEVELPROGRESS")->GetText(), "6 / 6");
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 1);
  tw.StepSeconds(2.2f);
  EXPECT_TRUE(Contains(lines, "screen won shown"));
  EXPECT_EQ(gui->CanvasWonScreen->GetComponent<engine::CanvasGroup>()->Alpha(), 1.0f);

  // The next level of the table: level 1, clamped to the last row while the throw level is
  // the only one.
  const std::size_t before = lines.size();
  ASSERT_TRUE(engine::Button::PressByName("NextLevelButton"));
  const int last = static_cast<int>(builder->levelsData.size()) - 1;
  // With one row `last` is 0 and level 0 is built again; with two or more, level 1.
  const std::string next = "level " + std::to_string(std::min(1, last)) + " built: ";
  // Searches only the lines added since the press, as level 0's first build line would match a
  // clamped level 0.
  EXPECT_TRUE(std::any_of(lines.begin() + long(before), lines.end(),
                          [&](const std::string& l) { return l.starts_with(next); }));
  tw.StepSeconds(1.5f);
  EXPECT_TRUE(Contains(lines, "screen level shown"));
  EXPECT_TRUE(Contains(lines, "screen won hidden"));

  // The first attempt already left such a line, so only a rise by one proves that this press
  // started play.
  const std::size_t starts = std::count(lines.begin(), lines.end(), "SectionStart");
  ASSERT_TRUE(engine::Button::PressByName("PlayButton"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SectionStart"), long(starts) + 1);
}

}  // namespace

namespace {

int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

// A tap through the window's hit testing.
void TapAt(TestWorld& tw, const engine::Vec2& at) {
  engine::Input::PointerDown(at);
  tw.Step();
  engine::Input::PointerUp(at);
  tw.Step();
}

// After a win the won screen is hidden by its alpha alone while the next attempt plays: a tap
// where its "Next level" button was, while it fades out or once it is hidden, starts nothing.
TEST(LevelFlowEndToEnd, TheHiddenWonScreenTakesNoTapDuringPlay) {
  std::vector<std::string> lines;
  TestWorld tw(1.0f / 60.0f);
  // Pointer state is static and shared between tests, so it is reset before and after.
  engine::Input::Reset();
  ASSERT_NO_FATAL_FAILURE(LoadDefaultGame(tw, lines));
  ASSERT_TRUE(engine::Button::PressByName("StartButton"));
  tw.StepSeconds(0.6f);
  auto* builder = LevelSectionSpawner::TryInstance();
  for (int i = 0; i < builder->CurrentLevelData.PointsToSolve; ++i)
    MMGameEvent::Trigger("RAGDOLLDOWN", "Enemy");
  tw.StepSeconds(2.2f);
  engine::Button* next = engine::Button::FindByName("NextLevelButton");
  ASSERT_NE(next, nullptr);
  // Taken while the won screen is up, so later taps hit the same spot.
  const engine::Vec2 at = engine::RectLayout::Of(next->Owner()).Center();

  const int built = CountPrefix(lines, "level ");
  TapAt(tw, at);
  // A control: it proves the position is right, without which the unchanged counts below would
  // mean nothing.
  ASSERT_EQ(CountPrefix(lines, "level "), built + 1) << "the shown button takes the tap";
  tw.StepSeconds(1.5f);
  ASSERT_TRUE(engine::Button::PressByName("PlayButton"));
  tw.StepSeconds(0.1f);
  TapAt(tw, at);
  EXPECT_EQ(CountPrefix(lines, "level "), built + 1) << "while the won screen fades out";
  tw.StepSeconds(1.0f);
  TapAt(tw, at);
  EXPECT_EQ(CountPrefix(lines, "level "), built + 1) << "while it is hidden";
  // One start from "StartButton" and one from "PlayButton"; the taps added none.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SectionStart"), 2);
  engine::Input::Reset();
}

}  // namespace
