/*
 * Drives one level screen through a chain of changes to its canvas, its canvas groups and its
 * parents, and checks that FlowLogger reports each flip of its visibility with one line. Every row
 * of the table starts from the state the row before left, so rows can't be reordered or dropped
 * alone. After each change the expected flag is first checked against the canvas and
 * CanvasGroup::EffectiveAlpha, then against what the logger wrote.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flow/flow_logger.h"
#include "hud/gui_manager.h"
#include "platform/ui/canvas.h"
#include "support/test_world.h"

namespace {

using engine::Canvas;
using engine::CanvasGroup;
using engine::SceneObject;
using Korvani::Tools::GUIManager;

// The logger keeps what decides a screen's showing between frames: every change of the objects
// from the screen up or of their components must still be seen, as the interface's own alpha
// walk sees it.
TEST(FlowLoggerScreens, SeeEveryChangeOfTheGroupsFromTheScreenUp) {
  TestWorld tw;
  std::vector<std::string> lines;
  SceneObject* root = tw->CreateObject("UICanvas");
  GUIManager* gui = root->AddComponent<GUIManager>();
  SceneObject* screen = tw->CreateObject("LevelScreen", root);
  Canvas* canvas = screen->AddComponent<Canvas>();
  CanvasGroup* group = screen->AddComponent<CanvasGroup>(1.0f);
  gui->CanvasLevelScreen = screen;
  tw->CreateObject("FlowLogger")->AddComponent<FlowLogger>([&lines](std::string_view line) {
    if (line.starts_with("screen level")) lines.emplace_back(line);
  });
  tw.Step(2);
  ASSERT_EQ(lines, std::vector<std::string>{"screen level shown"});

  // Filled by one step and used by a later one. The lambdas capture them by reference, so they
  // must outlive the table.
  CanvasGroup* above = nullptr;
  CanvasGroup* second = nullptr;
  SceneObject* holder = tw->CreateObject("Holder");
  holder->AddComponent<CanvasGroup>(0.0f);
  struct Step {
    const char* what;
    std::function<void()> change;
    bool shown;
  };
  const std::vector<Step> steps = {
      {"a group added above at zero", [&] { above = root->AddComponent<CanvasGroup>(0.0f); },
       false},
      {"the screen's group ignores its parents", [&] { group->SetIgnoreParentGroups(true); }, true},
      {"the ignoring group switched off", [&] { group->SetEnabled(false); }, false},
      {"the group above destroyed", [&] { engine::Destroy(above); }, true},
      {"the screen moved under a faded holder", [&] { screen->SetParent(holder); }, false},
      {"a second group on the screen, ignoring its parents",
       [&] {
         second = screen->AddComponent<CanvasGroup>(0.5f);
         second->SetIgnoreParentGroups(true);
       },
       true},
      {"the second group faded out", [&] { second->SetAlpha(0.0f); }, false},
      {"the second group destroyed, the first back on",
       [&] {
         // The first group still ignores its parents from the earlier row, so once enabled it cuts
         // off the holder's zero alpha again.
         engine::Destroy(second);
         group->SetEnabled(true);
       },
       true},
      {"the canvas switched off", [&] { canvas->SetEnabled(false); }, false},
      {"the canvas back on, the screen moved back",
       [&] {
         canvas->SetEnabled(true);
         screen->SetParent(root);
       },
       true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    lines.clear();
    step.change();
    // A destroyed component leaves its object's list at the end of the frame.
    tw.Step(2);
    const bool oracle = canvas->Enabled() && CanvasGroup::EffectiveAlpha(*screen) > 0.0f;
    // Stops here on a mismatch, since later rows would start from a wrong state.
    ASSERT_EQ(oracle, step.shown);
    // The rows alternate between hidden and shown, so each owes exactly one line; an empty or
    // doubled report fails too.
    EXPECT_EQ(lines,
              std::vector<std::string>{step.shown ? "screen level shown" : "screen level hidden"});
  }
}

}  // namespace
