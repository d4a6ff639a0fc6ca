#include <gtest/gtest.h>

#include "hud/menus/menu_controller.h"
#include "platform/ui/canvas.h"
#include "support/demo_run.h"

namespace {

class MenuPanels : public DemoRun {
 protected:
  // The panel's alpha when it is shown, -1 when it is switched off.
  float Shown(const char* name) {
    const engine::SceneObject* o = tw->FindObjectByName(name);
    if (o == nullptr || !o->ActiveInHierarchy()) return -1.0f;
    const auto* group = o->GetComponent<engine::CanvasGroup>();
    return group != nullptr ? group->Alpha() : -1.0f;
  }
};

// The start screen's menu buttons fade the character and settings panels in and out through
// the menu controller, and the start screen they give back still starts the level.
TEST_F(MenuPanels, CharacterAndSettingsPanelsOpenAndCloseOverTheStartScreen) {
  Play("menus.txt", 2.0f);
  ASSERT_NE(MenuController::TryInstance(), nullptr);
  EXPECT_EQ(Shown("StartScreen"), -1.0f);
  EXPECT_FLOAT_EQ(Shown("CharacterPanel"), 1.0f);

  tw.StepSeconds(2.3f);  // 4.3 s
  EXPECT_EQ(Shown("CharacterPanel"), -1.0f);
  EXPECT_FLOAT_EQ(Shown("StartScreen"), 1.0f);

  tw.StepSeconds(0.9f);  // 5.2 s
  EXPECT_FLOAT_EQ(Shown("SettingsPanel"), 1.0f);
  EXPECT_FLOAT_EQ(Shown("StartScreen"), 1.0f);

  tw.StepSeconds(2.2f);  // 7.4 s
  EXPECT_EQ(Shown("SettingsPanel"), -1.0f);
  EXPECT_FLOAT_EQ(Shown("StartScreen"), 1.0f);
  EXPECT_EQ(Count("SectionStart"), 0);

  tw.StepSeconds(1.0f);
  EXPECT_EQ(Count("SectionStart"), 1);
  EXPECT_GE(Find("screen start hidden"), 0);
}

}  // namespace
