/*
 * Drives the menu controller through its panels' fades, the fever meter, combo texts and HUD
 * values. The fixture builds three panels in a test world, hands them to the controller and runs
 * one frame. Tests then call the controller directly and step the world, since fades and timed
 * hiding advance with frames, whereas texts and bars are checked straight after the call.
 */
#include <gtest/gtest.h>

#include "hud/menus/menu_controller.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// Both pointers are borrowed: the world owns the object and its group.
struct Panel {
  SceneObject* object;
  CanvasGroup* group;
};

class MenuControllerTest : public ::testing::Test {
 protected:
  // With 0.05-second frames the tests can count a fade in steps. The start menu begins on and the
  // other two off, and the fields are set before the Step so that the controller's first frame
  // finds its panels.
  MenuControllerTest() : w(0.05f) {
    SceneObject* o = w->CreateObject("Menus");
    menu = o->AddComponent<MenuController>();
    start = MakePanel("StartMenu", true);
    hud = MakePanel("HUDMenu", false);
    passed = MakePanel("LevelPassed", false);
    menu->startMenu = start.object;
    menu->startCanvasGrp = start.group;
    menu->hudMenu = hud.object;
    menu->hudMenuCanvasGrp = hud.group;
    menu->levelPassedMenu = passed.object;
    menu->levelPassedCanvasGrp = passed.group;
    menu->levelPassedInfo = passed.object->AddComponent<TextLabel>();
    w.Step();
  }
  Panel MakePanel(const char* name, bool active) {
    SceneObject* p = w->CreateObject(name);
    CanvasGroup* g = p->AddComponent<CanvasGroup>();
    p->SetActive(active);
    return {p, g};
  }

  TestWorld w;
  MenuController* menu;
  Panel start, hud, passed;
};

TEST_F(MenuControllerTest, HidingTheStartMenuFadesItOffThenFadesTheHudIn) {
  menu->HideStartMenu();
  // Three steps amount to four frame times, 4 * 0.05 = 0.2 of a 0.3-second fade, which leaves an
  // alpha of about 0.33. Three further steps pass the end, and only then is the panel switched
  // off.
  w.Step(3);
  EXPECT_TRUE(start.object->ActiveSelf());
  // The first frame time is added as the fade starts, then one per frame.
  EXPECT_NEAR(start.group->Alpha(), 1.0f - 0.2f / 0.3f, 1e-4f);
  w.Step(3);
  EXPECT_FALSE(start.object->ActiveSelf());
  EXPECT_TRUE(hud.object->ActiveSelf());
  w.Step(12);
  EXPECT_FLOAT_EQ(hud.group->Alpha(), 1.0f);
  // The start menu is hidden: hiding it again does nothing.
  menu->HideStartMenu();
  w.Step(10);
  EXPECT_TRUE(hud.object->ActiveSelf());
}

TEST_F(MenuControllerTest, LevelPassedPanelShowsItsNumberAndHidesItselfWhenAsked) {
  menu->ShowLevelPassMenu(3, true);
  w.Step(5);
  EXPECT_TRUE(passed.object->ActiveSelf());
  EXPECT_EQ(menu->levelPassedInfo->GetText(), "LEVEL 3");
  EXPECT_FALSE(hud.object->ActiveSelf());
  // With the five steps above this makes 2.75 seconds since the call, by which time the panel must
  // have closed itself.
  w.StepSeconds(2.5f);
  EXPECT_FALSE(passed.object->ActiveSelf());
}

TEST_F(MenuControllerTest, FeverFillsOnceAfterThreeStepsAndEmptiesLater) {
  int reached = 0;
  MenuController::AddFeverReached([&reached] { ++reached; });
  for (int i = 0; i < 3; ++i) {
    SceneObject* s = w->CreateObject("Fever");
    s->SetActive(false);
    menu->feverProgress.emplace_back(s);
  }
  // Five calls on three steps leave numOfActive at 4, one past the number of steps, and the
  // callback has run once. Calls after the meter is full must neither count on nor report again.
  for (int i = 0; i < 5; ++i)
    menu->UpdateFever();
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(menu->numOfActive, 4);
  menu->DisableFever(0.5f);
  w.StepSeconds(0.6f);
  EXPECT_EQ(menu->numOfActive, 0);
  EXPECT_FALSE(menu->feverProgress[0]->ActiveSelf());
  // The callback list is static and the lambda holds a reference to the local counter, so it must
  // be cleared before the test returns or a later fever would write to a dead variable.
  MenuController::ClearFeverReached();
}

TEST_F(MenuControllerTest, ComboTextWithoutAnimationGoesAfterHalfASecond) {
  SceneObject* panel = w->CreateObject("ComboPanel");
  menu->ComboBoxPanel = panel;
  menu->prebafComboTxt = MakeTemplate("Combo", [](SceneObject& o) { o.AddComponent<TextLabel>(); });
  menu->ShowCombo("GREAT", 0);
  ASSERT_EQ(panel->ChildCount(), 1u);
  const Vec3 p = panel->Child(0)->LocalPosition();
  // The text lands at a varying x from -120 up to but not including 120, so the test checks the
  // range instead of one position.
  EXPECT_GE(p.x, -120.0f);
  EXPECT_LT(p.x, 120.0f);
  EXPECT_EQ(panel->Child(0)->GetComponent<TextLabel>()->GetText(), "GREAT");
  // The text lives half a second when its template has no animation; 0.6 seconds is safely past
  // that.
  w.StepSeconds(0.6f);
  EXPECT_EQ(panel->ChildCount(), 0u);
}

TEST_F(MenuControllerTest, ValueTextsAndBars) {
  menu->hudLevel = w->CreateObject("L")->AddComponent<TextLabel>();
  menu->hudToLevel = w->CreateObject("T")->AddComponent<TextLabel>();
  menu->totalScore = w->CreateObject("S")->AddComponent<TextLabel>();
  Slider* progress = w->CreateObject("P")->AddComponent<Slider>();
  menu->hudLevelProgress = progress;
  menu->HUDSetLevel(4);
  menu->SetTotalScoreStart(120);
  menu->HUDSetLevelProgressMax(10);
  // With false the value is added to the bar, 3 + 2 = 5; with true, below, it replaces what was
  // there, so the bar drops to 1.
  menu->HUDUpdateLevelProgress(3, false);
  menu->HUDUpdateLevelProgress(2, false);
  EXPECT_EQ(menu->hudLevel->GetText(), "Level 4");
  EXPECT_EQ(menu->hudToLevel->GetText(), "5");
  EXPECT_EQ(menu->totalScore->GetText(), "TOTAL\n 120");
  EXPECT_FLOAT_EQ(progress->Value(), 5.0f);
  menu->HUDUpdateLevelProgress(1, true);
  EXPECT_FLOAT_EQ(progress->Value(), 1.0f);
}

}  // namespace
