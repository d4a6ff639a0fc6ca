#include "content/level_flow.h"

#include "content/menu_panels.h"
#include "content/rocket_level.h"
#include "content/ui_layout.h"

#include <string>
#include <vector>

#include "flow/button_game_event.h"
#include "flow/coins.h"
#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "flow/multi_object_pooler.h"
#include "hud/gui_manager.h"
#include "platform/bound_event.h"
#include "platform/camera/camera.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "props/reactions/event_reactions.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::World;
using Korvani::Tools::GUIManager;

// The level table's rows come from the mechanics (game_scene.cpp); the builder keeps the
// colour sets their grounds are painted with.
void AddSectionColours(LevelSectionSpawner& builder) {
  builder.SectionColors = {
      {engine::Color(0.1f, 0.4f, 0.8f), engine::Color(0.8f, 0.8f, 0.8f),
       engine::Color(0.4f, 0.7f, 0.2f)},
      {engine::Color(0.0f, 0.6f, 0.6f), engine::Color(0.7f, 0.6f, 0.5f),
       engine::Color(0.8f, 0.6f, 0.3f)},
      {engine::Color(0.3f, 0.3f, 0.7f), engine::Color(0.5f, 0.5f, 0.6f),
       engine::Color(0.6f, 0.3f, 0.4f)},
  };
}

// A screen: a canvas, and a group when it fades.
SceneObject* Screen(SceneObject& parent, const char* name, bool group, bool shown) {
  SceneObject* s = World::Get().CreateObject(name, &parent);
  s->AddComponent<engine::Canvas>()->SetEnabled(shown);
  if (group) s->AddComponent<engine::CanvasGroup>(shown ? 1.0f : 0.0f);
  return s;
}

engine::TextLabel* Label(SceneObject& parent, const char* name, const char* text = "") {
  auto* label = World::Get().CreateObject(name, &parent)->AddComponent<engine::TextLabel>();
  label->SetText(text);
  return label;
}

engine::Button* ButtonOn(SceneObject& parent, const char* name) {
  return World::Get().CreateObject(name, &parent)->AddComponent<engine::Button>();
}

// A shop button: the button holds an icon (its first child, shown while affordable) and a
// holder with the price text; the click buys from the shop of the game scene.
engine::TextLabel* ShopButton(SceneObject& parent, const char* name, const char* operation) {
  engine::Button* button = ButtonOn(parent, name);
  World& w = World::Get();
  w.CreateObject("Icon", &button->Owner())->AddComponent<engine::Image>();
  SceneObject* holder = w.CreateObject("Price", &button->Owner());
  button->OnClick().Add(IncrementalHelper::TryInstance(), operation);
  return Label(*holder, "Cost");
}

// A button that raises a game event, as the won and death screens' buttons do.
void EventButton(SceneObject& parent, const char* name, const char* eventName) {
  engine::Button* button = ButtonOn(parent, name);
  auto* raiser = button->Owner().AddComponent<Korvani::Tools::ButtonMMGameEvent>();
  button->OnClick().Add(raiser, "ButtonAction", std::string(eventName));
}

void BuildUiScene(World& world, engine::Scene&) {
  world.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
  SceneObject* root = world.CreateObject("UICanvas");
  auto* gui = root->AddComponent<GUIManager>();
  auto* uiCamera = world.CreateObject("UICamera", root)->AddComponent<engine::Camera>();
  uiCamera->Depth = 1.0f;
  gui->UICamera = uiCamera;

  SceneObject* start = Screen(*root, "StartScreen", false, true);
  gui->CanvasStartScreen = start;
  gui->LevelTxt = Label(*start, "LevelTxt");
  // The raft's progress to its next level, which the raft keeps up; only a gauge.
  SceneObject* raft = world.CreateObject("RaftProgress", start);
  auto* raftSlider = world.CreateObject("RaftSlider", raft)->AddComponent<engine::Slider>();
  raftSlider->SetInteractable(false);
  gui->RAFT_LEVEL_SLIDER = raftSlider;
  gui->RAFTING_LEVEL_TO = Label(*raft, "RaftLevelTo", "1");
  engine::Button* startButton = ButtonOn(*start, "StartButton");
  startButton->OnClick().Add(startButton->Owner().AddComponent<FadeOutScreenButton>(),
                             "ButtonAction", false);

  SceneObject* upgrades = Screen(*root, "UpgradeScreen", true, false);
  gui->IncrementalCanvasGrp = upgrades->GetComponent<engine::CanvasGroup>();
  gui->IncrementalHealthCost = ShopButton(*upgrades, "BuyHealthButton", "BuyHealth");
  gui->IncrementalPowerCost = ShopButton(*upgrades, "BuyPowerButton", "BuyPower");
  // The shop works out its prices before this scene is there to show them: it shows them when
  // the scene wakes.
  auto* shown = upgrades->AddComponent<DoActionOnEnable>();
  shown->isActive = true;
  shown->eventOnEnable.Add(IncrementalHelper::TryInstance(), "UpdateBtnState");
  shown->eventOnEnable.Add(IncrementalHelper::TryInstance(), "DisableBtn");

  SceneObject* hud = Screen(*root, "HUD", true, false);
  gui->HUD = hud;
  gui->HUDMainCanvas = hud->GetComponent<engine::Canvas>();
  gui->PointsText = Label(*hud, "PointsText");
  gui->LevelText = Label(*hud, "LevelText", "LEVEL");
  gui->LevelTxtFrom = Label(*hud, "LevelFrom");
  gui->LevelTxtTo = Label(*hud, "LevelTo");
  SceneObject* progress = world.CreateObject("LevelProgress", hud);
  auto* bar = progress->AddComponent<Korvani::Tools::FillBarWidget>();
  bar->PlayerID = "LEVELPROGRESS";
  bar->ForegroundBar = world.CreateObject("Fill", progress)->AddComponent<engine::Image>();
  Label(*progress, "Value");
  gui->HealthBars.push_back(bar);
  SceneObject* runProgress = world.CreateObject("PlayerProgress", hud);
  auto* playerBar = runProgress->AddComponent<Korvani::Tools::FillBarWidget>();
  playerBar->PlayerID = "Player1";
  playerBar->ForegroundBar = world.CreateObject("Fill", runProgress)->AddComponent<engine::Image>();
  gui->HealthBars.push_back(playerBar);
  SceneObject* coins = world.CreateObject("Coins", hud);
  gui->HudCoinsCanvasGroup = coins->AddComponent<engine::CanvasGroup>(1.0f);
  gui->coinsValue = Label(*coins, "CoinsValue", "0");
  gui->sawsCollected = Label(*hud, "Collected", "0");
  AddRocketHud(*hud, *gui);
  // Combo texts pop up on this panel and go after their one second.
  gui->ComboBoxPanel = world.CreateObject("ComboPanel", hud);
  gui->prebafComboTxt = engine::MakeTemplate(
      "ComboText", [](SceneObject& o) { o.AddComponent<engine::TextLabel>()->SetText("COMBO"); });
  gui->ComboMotivationTxt = {"GREAT!", "AWESOME!", "COOL!", "PERFECT!"};

  // The level screen's button hides it and starts the next attempt.
  SceneObject* level = Screen(*root, "LevelScreen", true, false);
  gui->CanvasLevelScreen = level;
  gui->LevelTxtReady = Label(*level, "LevelTxtReady");
  engine::Button* play = ButtonOn(*level, "PlayButton");
  play->OnClick().Add(gui, "SetLevelScreen", false);
  play->OnClick().Add(play->Owner().AddComponent<FadeOutScreenButton>(), "ButtonAction", false);

  SceneObject* won = Screen(*root, "WonScreen", true, false);
  gui->CanvasWonScreen = won;
  gui->pointsWonScreen = Label(*won, "Points");
  gui->coinsWonScreen = Label(*won, "Coins");
  gui->BonusMultiplier = Label(*won, "BonusMultiplier", "x 1");
  EventButton(*won, "NextLevelButton", "GoToNextLevel");

  SceneObject* death = Screen(*root, "DeathScreen", true, false);
  gui->DeathScreen = death;
  gui->DeathScrCvs = death->GetComponent<engine::Canvas>();
  EventButton(*death, "RetryButton", "RestartLevel");
  death->Find("RetryButton")
      ->GetComponent<engine::Button>()
      ->OnClick()
      .Add(gui, "SetDeathScreen", false);

  gui->PauseScreen = world.CreateObject("PauseScreen", root);
  gui->PauseScreen->SetActive(false);

  // One button per level of the table; each plays the level of its sibling index.
  SceneObject* selection = world.CreateObject("LevelSelection", root);
  selection->SetActive(false);
  gui->LevelSelection = selection;
  for (int i = 0; i < 3; ++i) {
    engine::Button* b = ButtonOn(*selection, "Level");
    b->Owner().AddComponent<engine::TextLabel>();
    b->OnClick().Add(b->Owner().AddComponent<LevelSiblingIdx>(), "CallLevel");
  }
  // Shown in testing mode only: opens the level choice through the game manager.
  engine::Button* opener = ButtonOn(*root, "LevelSelectButton");
  opener->OnClick().Add(Korvani::Tools::MyGameManager::TryInstance(), "ShowLevelSelect");
  gui->LevelSelecctBtnInvisible = &opener->Owner();
  AddMenuPanels(*root);
  LayOutUiScene(*root);
}

// Binds a screen operation that takes a delay as a one-flag operation run without delay.
void RegisterScreenWithoutDelay(std::string name, void (GUIManager::*screen)(bool, float)) {
  engine::OperationRegistry::Register(
      std::move(name), [screen](engine::Component& c, const engine::BoundArgument& arg) {
        auto* gui = dynamic_cast<GUIManager*>(&c);
        if (gui == nullptr) return false;
        const bool* state = std::get_if<bool>(&arg);
        (gui->*screen)(state != nullptr && *state, 0.0f);
        return true;
      });
}

void RegisterOperations() {
  static const bool registered = [] {
    Korvani::Tools::MyGameManager::RegisterOperations();
    GUIManager::RegisterOperations();
    engine::RegisterOperation("BuyHealth", &IncrementalHelper::BuyHealth);
    engine::RegisterOperation("BuyPower", &IncrementalHelper::BuyPower);
    engine::RegisterOperation("UpdateBtnState", &IncrementalHelper::UpdateBtnState);
    engine::RegisterOperation("DisableBtn", &IncrementalHelper::DisableBtn);
    engine::RegisterOperation("ButtonAction", &Korvani::Tools::ButtonMMGameEvent::ButtonAction);
    engine::RegisterOperation("ButtonActionStr",
                              &Korvani::Tools::ButtonMMGameEvent::ButtonActionStr);
    // Screens with a delay, bound without one.
    RegisterScreenWithoutDelay("SetLevelScreen", &GUIManager::SetLevelScreen);
    RegisterScreenWithoutDelay("SetDeathScreen", &GUIManager::SetDeathScreen);
    return true;
  }();
  (void)registered;
}

}  // namespace

// Activation order is bus delivery order (newest subscriber hears first), so it is fixed here:
// 1. the section pool, which fills on creation with the section templates;
// 2. the level builder, which answers the level start;
// 3. the levels and their environments, added by the mechanics (no listeners; inactive until
//    built);
// 4. the game manager: created last, it hears every game event before the builder and any
//    listener activated earlier, so its level number has risen by the time they hear
//    "SectionCompleted".
void AddLevelFlowObjects(World& world, engine::Scene&) {
  RegisterOperations();
  world.CreateObject("SectionPool")->AddComponent<ZINTMultiObjectPooler>();
  SceneObject* builderObject = world.CreateObject("LevelBuilder");
  AddSectionColours(*builderObject->AddComponent<LevelSectionSpawner>());

  world.CreateObject("GameManager")->AddComponent<Korvani::Tools::MyGameManager>();
}

void RegisterUiScene() {
  RegisterOperations();
  engine::SceneRegistry::Register("UI", BuildUiScene);
}

}  // namespace content
