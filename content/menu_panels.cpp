/*
 * Builds the whole menu tree once and leaves the controller holding pointers into it. Each panel
 * is made hidden under one "Menus" object, and its object, canvas group and changing labels are
 * stored in the controller's fields. Control comes back through the buttons, which are bound to
 * the controller by operation name, so those names are registered before the first button is made.
 * The start screen is not made here: it must already be under the root passed in.
 */
#include "content/menu_panels.h"

#include <string>

#include "hud/menus/menu_controller.h"
#include "hud/menus/screen_fader.h"
#include "hud/names/names.h"
#include "platform/scene_object.h"
#include "platform/template.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::World;

// Borrowed pointers to one object and its own group; the scene owns both.
struct Panel {
  SceneObject* object;
  engine::CanvasGroup* group;
};

// A hidden panel: its own canvas and a group at alpha 0, switched off until a fade shows it.
Panel HiddenPanel(SceneObject& parent, const char* name) {
  SceneObject* o = World::Get().CreateObject(name, &parent);
  o->AddComponent<engine::Canvas>();
  auto* group = o->AddComponent<engine::CanvasGroup>(0.0f);
  o->SetActive(false);
  return {o, group};
}

// Captions ignore the returned label. Labels whose text changes during play start empty, or at "0"
// for the score, and are stored in the controller.
engine::TextLabel* Text(SceneObject& parent, const char* name, const char* text = "") {
  auto* label = World::Get().CreateObject(name, &parent)->AddComponent<engine::TextLabel>();
  label->SetText(text);
  return label;
}

// The operation is a plain string, so the compiler does not catch a misspelled one; it has to
// match a name known to MenuController::RegisterOperations.
engine::Button* MenuButton(SceneObject& parent, const char* name, MenuController& menu,
                           const char* operation) {
  auto* button = World::Get().CreateObject(name, &parent)->AddComponent<engine::Button>();
  button->OnClick().Add(&menu, operation);
  return button;
}

void AddScreenFader(SceneObject& uiRoot) {
  SceneObject* o = World::Get().CreateObject("ScreenFader", &uiRoot);
  o->AddComponent<engine::Canvas>();
  auto* group = o->AddComponent<engine::CanvasGroup>(0.0f);
  // Unlike a panel, the fader stays active while it is invisible. Lying over the whole interface,
  // it would otherwise take the clicks meant for the buttons below.
  group->SetBlocksRaycasts(false);
  o->AddComponent<engine::Image>();
  o->AddComponent<ScreenFader>()->Group = group;
}

}  // namespace

void AddMenuPanels(SceneObject& uiRoot) {
  MenuController::RegisterOperations();
  World& w = World::Get();
  SceneObject* root = w.CreateObject("Menus", &uiRoot);
  auto* menu = root->AddComponent<MenuController>();

  // Without a start screen the panels are still built, but the start fields stay unset and no
  // button opens the character or settings panel.
  if (SceneObject* start = uiRoot.Find("StartScreen")) {
    menu->startMenu = start;
    // The start screen is the one menu visible from the beginning, so its group starts at alpha 1
    // and the object is not switched off.
    menu->startCanvasGrp = start->AddComponent<engine::CanvasGroup>(1.0f);
    MenuButton(*start, "CharacterButton", *menu, "ShowCharacterHideStart");
    MenuButton(*start, "SettingsButton", *menu, "ShowSettingsMenu");
  }

  const Panel character = HiddenPanel(*root, "CharacterPanel");
  menu->CharacterPanel = character.object;
  menu->CharacterCanvasGrp = character.group;
  Text(*character.object, "Title", "CHARACTER");
  MenuButton(*character.object, "CharacterBackButton", *menu, "HideCharacterShowStart");

  const Panel settings = HiddenPanel(*root, "SettingsPanel");
  menu->SettingsPanel = settings.object;
  menu->SettingsCanvasGrp = settings.group;
  Text(*settings.object, "Title", "SETTINGS");
  // The player's name is edited here; an ended edit stores it.
  Text(*settings.object, "NameCaption", "Your name");
  auto* nameInput =
      w.CreateObject("NameInput", settings.object)->AddComponent<engine::InputField>();
  auto* nameChange = settings.object->AddComponent<NameChange>();
  nameChange->UserNameInput = nameInput;
  // The listener holds a Ref, not the raw pointer, so an edit that ends after the component is
  // gone does nothing. The text it is passed is ignored, because NameChange has the input field
  // itself.
  nameInput->AddEndEditListener([change = engine::Ref<NameChange>(nameChange)](const std::string&) {
    if (NameChange* c = change.Get()) c->SetName();
  });
  MenuButton(*settings.object, "SettingsCloseButton", *menu, "HideSettingsMenu");

  const Panel passed = HiddenPanel(*root, "LevelPassedMenu");
  menu->levelPassedMenu = passed.object;
  menu->levelPassedCanvasGrp = passed.group;
  menu->levelPassedInfo = Text(*passed.object, "LevelPassedInfo");

  const Panel hud = HiddenPanel(*root, "HudMenu");
  menu->hudMenu = hud.object;
  menu->hudMenuCanvasGrp = hud.group;
  menu->hudScore = Text(*hud.object, "HudScore", "0");
  menu->hudLevel = Text(*hud.object, "HudLevel");
  menu->hudFromLevel = Text(*hud.object, "HudFromLevel");
  menu->hudToLevel = Text(*hud.object, "HudToLevel");
  auto* progress = w.CreateObject("HudLevelProgress", hud.object)->AddComponent<engine::Slider>();
  // The slider displays progress, so the player must not be able to drag it. The boss bar is
  // locked for the same reason.
  progress->SetInteractable(false);
  menu->hudLevelProgress = progress;

  const Panel boss = HiddenPanel(*root, "BossCanvas");
  menu->BossCanvas = boss.object;
  menu->BossCanvasGrp = boss.group;
  menu->BossNameTxt = Text(*boss.object, "BossName");
  auto* lives = w.CreateObject("BossProgressBar", boss.object)->AddComponent<engine::Slider>();
  lives->SetInteractable(false);
  menu->BossProgressBar = lives;
  menu->BossFillimg = w.CreateObject("Fill", &lives->Owner())->AddComponent<engine::Image>();

  const Panel loading = HiddenPanel(*root, "LoadingCanvas");
  menu->LoadingCanvas = loading.object;
  menu->LoadingCanvGrp = loading.group;
  Text(*loading.object, "Title", "LOADING...");

  const Panel reward = HiddenPanel(*root, "RewardPanel");
  menu->RewardPanel = reward.object;
  menu->RewardPanelCanvasGrp = reward.group;
  Text(*reward.object, "Title", "REWARD");

  // It has no canvas or graphic of its own, so it can stay active and still show nothing while
  // empty.
  menu->ComboBoxPanel = w.CreateObject("MenuComboPanel", root);
  menu->prebafComboTxt = engine::MakeTemplate("MenuComboText", [](SceneObject& o) {
    o.AddComponent<engine::TextLabel>()->SetText("COMBO");
  });
  SceneObject* fever = w.CreateObject("FeverBar", root);
  // The order matters: the steps are appended as they are made, so index 0 is "Fever1" and index 2
  // is "Fever3". Each step is switched off by itself while the bar above them stays active, so
  // switching on a step is enough to show it.
  for (const char* step : {"Fever1", "Fever2", "Fever3"}) {
    SceneObject* o = w.CreateObject(step, fever);
    o->AddComponent<engine::Image>();
    o->SetActive(false);
    menu->feverProgress.emplace_back(o);
  }
  AddScreenFader(uiRoot);
}

}  // namespace content
