// The default game as a new player meets it: what the screens and the HUD show from the first
// start screen on, through a loss and a retry.
#include <gtest/gtest.h>

#include <string>

#include "content/plates_level.h"
#include "content/rocket_level.h"
#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "hud/gui_manager.h"
#include "hud/widgets/fill_bars.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "support/demo_run.h"

namespace {

using Korvani::Tools::GUIManager;

// The shop's price label, its button (the label's grandparent) and that button's icon (its first
// child, shown while the price is affordable).
struct ShopButton {
  const engine::TextLabel* price;
  const engine::Button* button;
  const engine::SceneObject* icon;
};

ShopButton Shop(const engine::Ref<engine::TextLabel>& label) {
  const engine::TextLabel* price = label.Get();
  const engine::SceneObject* holder = price->Owner().Parent()->Parent();
  return {price, holder->GetComponent<engine::Button>(), holder->Child(0)};
}

// On the very first start screen, before the first attempt, the shop already shows its prices
// and, with no coins yet, neither button looks or acts buyable.
TEST_F(DemoRun, TheFirstStartScreenShowsTheShopPricesItCannotPay) {
  Play("win.txt", 0.5f);
  const GUIManager* gui = GUIManager::TryInstance();
  ASSERT_NE(gui, nullptr);
  for (const auto* label : {&gui->IncrementalHealthCost, &gui->IncrementalPowerCost}) {
    ASSERT_TRUE(*label);
    const ShopButton shop = Shop(*label);
    EXPECT_EQ(shop.price->GetText(), "50");
    ASSERT_NE(shop.button, nullptr);
    EXPECT_FALSE(shop.button->Interactable());
    EXPECT_FALSE(shop.icon->ActiveSelf());
  }
}

// The level's kill progress belongs to one attempt: it starts empty at the first start and
// again after a retry, and counts that attempt's falls only.
TEST_F(DemoRun, TheKillProgressStartsEmptyOnEveryAttempt) {
  const GUIManager* gui = nullptr;
  const auto bar = [&gui]() -> const Korvani::Tools::FillBarWidget* {
    for (const auto& ref : gui->HealthBars) {
      if (ref && ref->PlayerID == "LEVELPROGRESS") return ref.Get();
    }
    return nullptr;
  };
  const auto value = [&gui] { return gui->TxtProgrValues.at("LEVELPROGRESS")->GetText(); };

  Play("lose.txt", 1.5f);  // just after the start button
  gui = GUIManager::TryInstance();
  ASSERT_NE(gui, nullptr);
  ASSERT_NE(bar(), nullptr);
  EXPECT_FLOAT_EQ(bar()->ForegroundBar->FillAmount(), 0.0f);
  EXPECT_EQ(value(), "0 / 6");

  tw.StepSeconds(21.0f);  // the first two sections cleared, then the fall
  ASSERT_EQ(Count("lost level 0"), 1);
  EXPECT_EQ(value(), "4 / 6");

  tw.StepSeconds(4.0f);  // retried, and the new attempt started
  ASSERT_EQ(Count("SectionStart"), 2);
  EXPECT_FLOAT_EQ(bar()->ForegroundBar->FillAmount(), 0.0f);
  EXPECT_EQ(value(), "0 / 6");
}

}  // namespace

namespace {

// Every button of the game, shown or not yet (the interface's, and those of the levels and
// their sections), is on a canvas with a face of its own where it is laid out: a button without
// one is drawn nowhere and a player never finds it (or it takes presses over all its parent).
TEST_F(DemoRun, EveryButtonOfTheGameHasAFaceAndAPlace) {
  Play("menus.txt", 0.5f);
  ASSERT_TRUE(engine::SceneLoader::IsLoaded("UI"));
  int buttons = 0;
  for (const engine::Button* button : engine::FindObjectsOfType<engine::Button>(true)) {
    const engine::SceneObject& o = button->Owner();
    ++buttons;
    EXPECT_NE(o.GetComponentInParent<engine::Canvas>(), nullptr) << o.Name();
    EXPECT_NE(o.GetComponent<engine::Image>(), nullptr) << o.Name();
    EXPECT_NE(o.GetComponent<engine::RectLayout>(), nullptr) << o.Name();
  }
  EXPECT_GT(buttons, 10);
}

}  // namespace

namespace {

// The rocket section's controls are the rocket level's: they go when the next level is built.
TEST_F(DemoRun, TheRocketControlsLeaveWithTheRocketLevel) {
  Play("rocket_win.txt", 3.0f, content::kRocketLevelName);
  const Korvani::Tools::GUIManager* gui = Korvani::Tools::GUIManager::TryInstance();
  ASSERT_NE(gui, nullptr);
  const engine::SceneObject* panel = gui->ROCKETADDBTN->Owner().Parent();
  EXPECT_TRUE(panel->ActiveInHierarchy());

  tw.StepSeconds(16.0f);
  ASSERT_EQ(Count(Of("won")), 1);
  Korvani::Tools::MyGameManager::TryInstance()->GoToNextLevel();
  tw.StepSeconds(1.0f);
  ASSERT_EQ(
      Count("level " + std::to_string(level + 1) + " built: PlateRoad@0 GOAL_Plates@60 points 0"),
      1);
  EXPECT_FALSE(panel->ActiveInHierarchy());
}

}  // namespace

namespace {

// The death screen's title fits every way a level is lost, not a fall alone: here the carrier
// loses its last plate, standing.
TEST_F(DemoRun, TheDeathScreenTitleFitsALossThatIsNoFall) {
  Play("plates_lose.txt", 14.0f, content::kPlatesLevelName);
  ASSERT_EQ(Count(Of("lost")), 1);
  ASSERT_EQ(Count("fall Player"), 0);
  const engine::SceneObject* death = Korvani::Tools::GUIManager::TryInstance()->DeathScreen.Get();
  ASSERT_NE(death, nullptr);
  const engine::SceneObject* title = death->Find("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetComponent<engine::TextLabel>()->GetText(), "Level failed");
}

}  // namespace

namespace {

struct LevelButton {
  const char* level;
  const char* script;
  const char* button;
  engine::Vec2 at;  // where it is drawn, in pixels from the bottom left of 1080x1920
};

// The levels' own buttons are where a finger finds them once the level has started: a tap on
// the drawn face reaches the button.
const LevelButton kLevelButtons[] = {
    {"LiftLevel", "lift_win.txt", "LightLiftButton", engine::Vec2(290.0f, 300.0f)},
    {"LiftLevel", "lift_win.txt", "HeavyLiftButton", engine::Vec2(790.0f, 300.0f)},
    {"BipedLevel", "biped_win.txt", "PushButton", engine::Vec2(540.0f, 140.0f)},
    {"KitLevel", "kit_win.txt", "ExitButton", engine::Vec2(940.0f, 1100.0f)},
    {"BowlingLevel", "bowling_win.txt", "RestartButton", engine::Vec2(940.0f, 1490.0f)},
};

class LevelButtons : public DemoRun, public ::testing::WithParamInterface<LevelButton> {};

TEST_P(LevelButtons, ATapOnTheDrawnFaceReachesTheButton) {
  const LevelButton& b = GetParam();
  Play(b.script, 1.5f, b.level);
  ASSERT_EQ(Count("SectionStart"), 1);
  const engine::SceneObject* hit = engine::RaycastInterface(b.at);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Name(), b.button);
}

INSTANTIATE_TEST_SUITE_P(EveryLevelButton, LevelButtons, ::testing::ValuesIn(kLevelButtons),
                         [](const auto& info) { return std::string(info.param.button); });

}  // namespace
