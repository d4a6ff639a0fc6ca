#include <gtest/gtest.h>

#include "hud/menus/menu_controller.h"
#include "platform/input/input.h"
#include "platform/settings_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"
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

// The settings panel is where the player edits the name: a tap on its field takes the typed
// text, and the ended edit stores it, cleaned, under "CurPlayer".
TEST_F(MenuPanels, TheSettingsPanelEditsAndStoresThePlayersName) {
  Play("menus.txt", 5.2f);
  ASSERT_FLOAT_EQ(Shown("SettingsPanel"), 1.0f);
  const engine::SceneObject* o = tw->FindObjectByName("NameInput");
  ASSERT_NE(o, nullptr);
  auto* field = o->GetComponent<engine::InputField>();
  ASSERT_NE(field, nullptr);
  // The name made on first use shows in the field.
  EXPECT_FALSE(field->GetText().empty());
  EXPECT_EQ(field->GetText(), engine::SettingsStore::GetString("CurPlayer", "?"));

  const engine::Vec2 at = engine::RectLayout::Of(*o).Center();
  ASSERT_EQ(engine::SelectableAt(at), field);
  engine::Input::PointerDown(at);
  tw.Step();
  engine::Input::PointerUp(at);
  tw.Step();
  const engine::EventSystem* events = engine::EventSystem::Current();
  ASSERT_NE(events, nullptr);
  ASSERT_EQ(events->Focused(), field);
  while (!field->GetText().empty())
    engine::EventSystem::HandleEditingKey(true, false);
  engine::EventSystem::TypeText("Mira\tK");
  engine::EventSystem::HandleEditingKey(false, true);
  EXPECT_EQ(events->Focused(), nullptr);
  EXPECT_EQ(engine::SettingsStore::GetString("CurPlayer", ""), "MiraK");
}

}  // namespace
