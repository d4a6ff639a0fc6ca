/*
 * Steps a GUIManager through simulated frames of 0.1 s and checks what its screens show during and
 * after a fade: alpha, canvas switch, HUD, texts, button presses and navigation. The manager sits
 * on an inactive root, so a test first fills its fields, then activates the root, and only then
 * calls the operations. Its first frame reads those fields, which makes that order binding. Time
 * moves when a test steps the world, so the checks fall at known moments of a fade.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "hud/gui_manager.h"
#include "platform/settings_store.h"
#include "support/test_world.h"

namespace {

using engine::Canvas;
using engine::CanvasGroup;
using engine::SceneObject;
using Korvani::Tools::GUIManager;
using Korvani::Tools::MyGameManager;

// A HUD manager with every fading screen (canvas + group at alpha 0, canvas off), a HUD canvas
// and an event system whose navigation switch the screens set.
class ScreensTest : public ::testing::Test {
 protected:
  // The level number is static and would carry over from an earlier test. Navigation starts off,
  // so a later true shows that a screen switched it on.
  ScreensTest() {
    MyGameManager::CurLevelNum = 0;
    events = tw->CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    events->SetSendNavigationEvents(false);
    root = tw->CreateObject("UI");
    // Switched off before the manager is added, so its first frame waits until the test has filled
    // the fields.
    root->SetActive(false);
    gui = root->AddComponent<GUIManager>();
  }

  // Makes a hidden screen below the root. Without a group it has no alpha to fade, which leads the
  // manager to switch it directly.
  SceneObject* Screen(const char* name, bool withGroup = true) {
    SceneObject* s = tw->CreateObject(name, root);
    s->AddComponent<Canvas>()->SetEnabled(false);
    if (withGroup) s->AddComponent<CanvasGroup>(0.0f);
    return s;
  }

  // Has to run before the root is activated, because the first frame hides screens and writes
  // texts through these fields. The HUD alone starts visible, so a test can see it being switched
  // off.
  void AllScreens() {
    gui->CanvasStartScreen = Screen("Start");
    gui->CanvasWonScreen = Screen("Won");
    gui->CanvasLevelScreen = Screen("Level");
    gui->DeathScreen = Screen("Death");
    gui->CanvasBossFight = Screen("Boss");
    gui->HIGHSCOREMISSIONCanvas = Screen("HighScore");
    gui->IncrementalCanvasGrp = Screen("Upgrades")->GetComponent<CanvasGroup>();
    SceneObject* hud = Screen("HUD");
    hud->GetComponent<CanvasGroup>()->SetAlpha(1.0f);
    hud->GetComponent<Canvas>()->SetEnabled(true);
    gui->HUDMainCanvas = hud->GetComponent<Canvas>();
    gui->PointsText = tw->CreateObject("Points", hud)->AddComponent<engine::TextLabel>();
    gui->LevelText = tw->CreateObject("LevelCaption", hud)->AddComponent<engine::TextLabel>();
    gui->LevelTxt = tw->CreateObject("LevelTxt", root)->AddComponent<engine::TextLabel>();
    gui->LevelTxtReady = tw->CreateObject("LevelReady", root)->AddComponent<engine::TextLabel>();
    gui->pointsWonScreen = tw->CreateObject("WonPoints", root)->AddComponent<engine::TextLabel>();
    gui->PauseScreen = tw->CreateObject("Pause", root);
  }

  // Activates the manager and lets the fades of its first frame finish.
  void Activate() {
    root->SetActive(true);
    tw.StepSeconds(1.0f);
    // Showing the upgrade screen at the start switches navigation on; cleared here, a later true
    // comes from the call under test.
    events->SetSendNavigationEvents(false);
  }

  static float Alpha(const engine::Ref<SceneObject>& screen) {
    return screen->GetComponent<CanvasGroup>()->Alpha();
  }
  static bool CanvasOn(const engine::Ref<SceneObject>& screen) {
    return screen->GetComponent<Canvas>()->Enabled();
  }

  TestWorld tw{0.1f};
  engine::EventSystem* events;
  SceneObject* root;
  GUIManager* gui;
};

// Follows a screen through delay and fade. For the won screen the checks fall at 1.15 s, still
// off, at 1.35 s, canvas on and alpha between 0 and 1, and one fadeInTime later, alpha exactly 1.
TEST_F(ScreensTest, DelayedScreensWaitThenFadeIn) {
  AllScreens();
  Activate();
  struct Case {
    const char* name;
    std::function<void()> show;
    engine::Ref<SceneObject> screen;
    float delay;
  };
  const Case cases[] = {
      {"won", [&] { gui->SetWonScreen(true, 1.3f); }, gui->CanvasWonScreen, 1.3f},
      {"death", [&] { gui->SetDeathScreen(true, 1.0f); }, gui->DeathScreen, 1.0f},
  };
  for (const Case& c : cases) {
    c.show();
    // Navigation comes on within the call, before the delay has run.
    EXPECT_TRUE(events->SendNavigationEvents()) << c.name;
    tw.StepSeconds(c.delay - 0.15f);
    EXPECT_FALSE(CanvasOn(c.screen)) << c.name;
    EXPECT_EQ(Alpha(c.screen), 0.0f) << c.name;
    tw.StepSeconds(0.2f);
    EXPECT_TRUE(CanvasOn(c.screen)) << c.name;
    EXPECT_GT(Alpha(c.screen), 0.0f) << c.name;
    EXPECT_LT(Alpha(c.screen), 1.0f) << c.name;
    tw.StepSeconds(gui->fadeInTime);
    EXPECT_EQ(Alpha(c.screen), 1.0f) << c.name;
    EXPECT_TRUE(gui->HUDMainCanvas->Enabled()) << "the HUD is left alone";
    events->SetSendNavigationEvents(false);
  }
}

// The upgrade screen fades out over 0.2 s and in over 0.3 s, and a frame lasts 0.1 s. One step out
// leaves 1 - 0.1 / 0.2 = 0.5; one step in gives 0.1 / 0.3, about 0.33.
TEST_F(ScreensTest, UpgradeScreenFadesInAndOutOnItsOwnTimes) {
  AllScreens();
  Activate();
  CanvasGroup* group = gui->IncrementalCanvasGrp.Get();
  ASSERT_EQ(group->Alpha(), 1.0f) << "shown by the first frame";
  // The first step runs within the call, with the frame time of the frame it is called in.
  gui->SetIncrementScreen(false);
  EXPECT_NEAR(group->Alpha(), 1.0f - 0.1f / 0.2f, 1e-5f);
  tw.StepSeconds(0.3f);
  EXPECT_EQ(group->Alpha(), 0.0f);
  // The canvas goes off at the end of the fade-out but on at the start of the fade-in, or the fade
  // could not be seen.
  EXPECT_FALSE(group->GetComponent<Canvas>()->Enabled());
  gui->SetIncrementScreen(true);
  EXPECT_TRUE(events->SendNavigationEvents());
  EXPECT_TRUE(group->GetComponent<Canvas>()->Enabled());
  EXPECT_NEAR(group->Alpha(), 0.1f / 0.3f, 1e-5f);
  tw.StepSeconds(0.3f);
  EXPECT_EQ(group->Alpha(), 1.0f);
}

// With a fade time of 0 the canvas switch and the finish step run in the call itself and no alpha
// is written, so the odd value 0.3 survives.
TEST_F(ScreensTest, ZeroFadeTimeFinishesAtOnceAndLeavesTheAlpha) {
  AllScreens();
  Activate();
  gui->fadeInTime = 0.0f;
  gui->CanvasWonScreen->GetComponent<CanvasGroup>()->SetAlpha(0.3f);
  gui->SetWonScreen(true);
  EXPECT_TRUE(CanvasOn(gui->CanvasWonScreen));
  EXPECT_FALSE(gui->HUDMainCanvas->Enabled()) << "the finish step ran";
  tw.Step(3);
  EXPECT_EQ(Alpha(gui->CanvasWonScreen), 0.3f);
}

// SetStartScreen(false) switches off the start canvas, but the alpha it fades belongs to the won
// screen's group. Hiding the start screen therefore also hides a won screen that is showing.
TEST_F(ScreensTest, HidingTheStartScreenDrivesTheWonGroupFromOneToZero) {
  AllScreens();
  Activate();
  gui->CanvasStartScreen->GetComponent<Canvas>()->SetEnabled(true);
  gui->SetStartScreen(false);
  tw.Step();
  // The group stood at 0 before the call, so a value above one half shows that the fade sets out
  // from 1.
  EXPECT_GT(Alpha(gui->CanvasWonScreen), 0.5f);
  tw.StepSeconds(gui->fadeOutTime);
  EXPECT_EQ(Alpha(gui->CanvasWonScreen), 0.0f);
  EXPECT_FALSE(CanvasOn(gui->CanvasStartScreen));
  EXPECT_FALSE(CanvasOn(gui->CanvasWonScreen)) << "the won canvas itself is not touched";
  EXPECT_EQ(Alpha(gui->CanvasStartScreen), 0.0f) << "the start screen's own group is not used";
}

// The won screen is hidden by the start screen's fade of its group alone, so its canvas stays
// on: its button must take no press from the start of that fade until it is shown again.
TEST_F(ScreensTest, AScreenHiddenByItsAlphaTakesNoPress) {
  AllScreens();
  engine::Button* next = tw->CreateObject("NextLevelButton", gui->CanvasWonScreen.Get())
                             ->AddComponent<engine::Button>();
  int presses = 0;
  next->OnClick().AddListener([&presses] { ++presses; });
  Activate();
  EXPECT_FALSE(engine::Button::PressByName("NextLevelButton")) << "hidden at the start";
  gui->SetWonScreen(true, 0.0f);
  tw.StepSeconds(gui->fadeInTime + 0.1f);
  ASSERT_EQ(Alpha(gui->CanvasWonScreen), 1.0f);
  EXPECT_TRUE(engine::Button::PressByName("NextLevelButton"));

  gui->CanvasStartScreen->GetComponent<Canvas>()->SetEnabled(true);
  gui->SetStartScreen(false);
  // The alpha is still above 0, so it is the start of the fade that shuts the button off, not its
  // end.
  EXPECT_GT(Alpha(gui->CanvasWonScreen), 0.0f);
  EXPECT_FALSE(engine::Button::PressByName("NextLevelButton")) << "fading out";
  tw.StepSeconds(gui->fadeOutTime + 0.1f);
  // If the canvas were off, that alone could explain the refused press below; this pins the
  // refusal on the alpha.
  ASSERT_TRUE(CanvasOn(gui->CanvasWonScreen));
  ASSERT_EQ(Alpha(gui->CanvasWonScreen), 0.0f);
  EXPECT_FALSE(engine::Button::PressByName("NextLevelButton")) << "hidden by its alpha";
  const CanvasGroup* group = gui->CanvasWonScreen->GetComponent<CanvasGroup>();
  EXPECT_FALSE(group->BlocksRaycasts()) << "what lies under it takes the taps";
  EXPECT_EQ(presses, 1);

  gui->SetWonScreen(true, 0.0f);
  tw.StepSeconds(gui->fadeInTime + 0.1f);
  EXPECT_TRUE(engine::Button::PressByName("NextLevelButton")) << "shown again";
  EXPECT_EQ(presses, 2);
}

// With time stopped the canvas still comes on, but the alpha holds at 0 however many frames pass.
// Once time runs, the same fade goes on to 1 without a second call.
TEST_F(ScreensTest, FadesStandStillWhileTimeIsStopped) {
  AllScreens();
  Activate();
  tw->SetTimeScale(0.0f);
  // A fade takes its first step within the call, using the current frame's length, so a frame of
  // length 0 has to begin first.
  tw.Step();
  gui->SetDeathScreen(true, 0.0f);
  tw.Step(20);
  EXPECT_TRUE(CanvasOn(gui->DeathScreen));
  EXPECT_EQ(Alpha(gui->DeathScreen), 0.0f);
  tw->SetTimeScale(1.0f);
  tw.StepSeconds(0.6f);
  EXPECT_EQ(Alpha(gui->DeathScreen), 1.0f);
}

// Stops the clock twice, first inside the delay and then inside the fade. After 20 stopped frames,
// 0.25 s of running time carries the level screen past its 0.2 s delay and just into its fade.
TEST_F(ScreensTest, DelaysAndFinishStepsWaitWhileTimeIsStopped) {
  AllScreens();
  Activate();
  tw->SetTimeScale(0.0f);
  tw.Step();
  gui->SetLevelScreen(true, 0.2f);
  gui->SetWonScreen(true, 0.2f);
  tw.Step(20);
  EXPECT_FALSE(CanvasOn(gui->CanvasLevelScreen)) << "the delay runs in game time";
  EXPECT_FALSE(CanvasOn(gui->CanvasWonScreen));
  tw->SetTimeScale(1.0f);
  tw.StepSeconds(0.25f);
  EXPECT_TRUE(CanvasOn(gui->CanvasLevelScreen));
  tw->SetTimeScale(0.0f);
  tw.Step(20);
  EXPECT_TRUE(gui->HUDMainCanvas->Enabled()) << "the finish step waits for the fade";
  tw->SetTimeScale(1.0f);
  tw.StepSeconds(gui->fadeInTime + 0.1f);
  EXPECT_FALSE(gui->HUDMainCanvas->Enabled());
}

// The cases run in order on one manager. The second sets the groups to 0 and the third brings the
// joystick back to 0.7, so the starting alpha has to be kept apart from the group. The arrows are
// expected at 0.7, the joystick's starting value, not at the 0.9 they began with.
TEST_F(ScreensTest, MobileControlsFollowTheInputMode) {
  using Korvani::Tools::MovementControls;
  auto group = [&](const char* name, float alpha) {
    return tw->CreateObject(name, root)->AddComponent<CanvasGroup>(alpha);
  };
  gui->Joystick = group("Joystick", 0.7f);
  gui->Arrows = group("Arrows", 0.9f);
  gui->Buttons = group("Buttons", 0.6f);
  Activate();
  struct Case {
    bool state;
    MovementControls mode;
    float joystick, arrows, buttons;  // alphas; 0 means hidden and deactivated
  };
  const Case cases[] = {
      {true, MovementControls::Arrows, 0.0f, 0.7f, 0.6f},
      {false, MovementControls::Joystick, 0.0f, 0.0f, 0.0f},
      {true, MovementControls::Joystick, 0.7f, 0.0f, 0.6f},
      {false, MovementControls::Arrows, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    gui->SetMobileControlsActive(c.state, c.mode);
    const std::pair<CanvasGroup*, float> groups[] = {{gui->Joystick.Get(), c.joystick},
                                                     {gui->Arrows.Get(), c.arrows},
                                                     {gui->Buttons.Get(), c.buttons}};
    for (const auto& [g, alpha] : groups) {
      EXPECT_FLOAT_EQ(g->Alpha(), alpha) << g->Owner().Name() << " " << c.state;
      EXPECT_EQ(g->Owner().ActiveSelf(), alpha > 0.0f) << g->Owner().Name() << " " << c.state;
    }
  }
}

// With a 0.2 s delay the fade is still running at 0.45 s. By 0.75 s it has ended, and the finish
// step has turned the HUD off and begun hiding the start screen. Hiding the level screen brings
// the HUD back.
TEST_F(ScreensTest, LevelScreenFinishSwitchesTheHudAndHidesTheStartScreen) {
  AllScreens();
  Activate();
  MyGameManager::CurLevelNum = 4;
  // Hiding the start screen fades this group from 1, so a drop below 1 shows that the hiding has
  // begun.
  gui->CanvasWonScreen->GetComponent<CanvasGroup>()->SetAlpha(1.0f);
  gui->SetLevelScreen(true, 0.2f);
  EXPECT_EQ(gui->LevelTxtReady->GetText(), "4");
  tw.StepSeconds(0.45f);
  EXPECT_TRUE(gui->HUDMainCanvas->Enabled()) << "not fully shown yet";
  tw.StepSeconds(0.3f);
  EXPECT_EQ(Alpha(gui->CanvasLevelScreen), 1.0f);
  EXPECT_FALSE(gui->HUDMainCanvas->Enabled());
  EXPECT_FALSE(gui->PointsText->Enabled());
  EXPECT_LT(Alpha(gui->CanvasWonScreen), 1.0f) << "the start screen's hiding has begun";
  tw.StepSeconds(gui->fadeOutTime);
  EXPECT_EQ(Alpha(gui->CanvasWonScreen), 0.0f);

  gui->SetLevelScreen(false, 0.0f);
  tw.StepSeconds(gui->fadeOutTime + 0.1f);
  EXPECT_FALSE(CanvasOn(gui->CanvasLevelScreen));
  EXPECT_TRUE(gui->HUDMainCanvas->Enabled());
  EXPECT_EQ(gui->HUDMainCanvas->GetComponent<CanvasGroup>()->Alpha(), 1.0f);
  EXPECT_TRUE(gui->LevelText->Enabled());
}

// With no group to fade, the canvas is switched in the call and the 5 s delays are passed over; no
// frame is stepped before the checks.
TEST_F(ScreensTest, ScreensWithoutAGroupSwitchAtOnce) {
  gui->CanvasStartScreen = Screen("Start", false);
  gui->CanvasWonScreen = Screen("Won", false);
  gui->CanvasLevelScreen = Screen("Level", false);
  gui->DeathScreen = Screen("Death", false);
  gui->DeathScrCvs = gui->DeathScreen->GetComponent<Canvas>();
  gui->CanvasBossFight = Screen("Boss", false);
  gui->HIGHSCOREMISSIONCanvas = Screen("HighScore", false);
  Activate();
  EXPECT_FALSE(CanvasOn(gui->CanvasWonScreen)) << "hidden by the first frame";
  gui->SetStartScreen(true);
  gui->SetWonScreen(true, 5.0f);
  gui->SetLevelScreen(true, 5.0f);
  gui->SetDeathScreen(true, 5.0f);
  for (const auto& s :
       {gui->CanvasStartScreen, gui->CanvasWonScreen, gui->CanvasLevelScreen, gui->DeathScreen}) {
    EXPECT_TRUE(CanvasOn(s)) << s->Name();
  }
  // Without a group these two are put away by deactivating the whole object, not just the canvas.
  gui->SetBossScreen(false);
  gui->SHOWHIGHSCOREMISSION(false);
  EXPECT_FALSE(gui->CanvasBossFight->ActiveSelf());
  EXPECT_FALSE(gui->HIGHSCOREMISSIONCanvas->ActiveSelf());
  EXPECT_EQ(tw->RoutineCount(), 0u);
}

// Leaves the screen fields unset. The operations have to return without starting a routine,
// logging an error or switching navigation on.
TEST_F(ScreensTest, MissingScreensDoNothingAtAll) {
  Activate();
  const std::vector<std::function<void()>> operations = {
      [&] { gui->SetIncrementScreen(true); },   [&] { gui->SetHUDActive(true); },
      [&] { gui->SetAvatarActive(true); },      [&] { gui->SetStartScreen(true); },
      [&] { gui->SetWonScreen(true, 1.0f); },   [&] { gui->SetWonScreen(true); },
      [&] { gui->SetLevelScreen(true, 0.2f); }, [&] { gui->SetBossScreen(true); },
      [&] { gui->SetPauseScreen(true); },       [&] { gui->SetDeathScreen(true, 1.0f); },
      [&] { gui->SHOWHIGHSCOREMISSION(true); }};
  for (const auto& op : operations)
    op();
  tw.Step(3);
  EXPECT_FALSE(events->SendNavigationEvents());
  EXPECT_EQ(tw->RoutineCount(), 0u);
  EXPECT_EQ(tw.log().Count(engine::LogLevel::Error), 0);
}

// The two fades need the canvas at different moments. FadeOut switches it off last, so its error
// comes after the alpha has reached 0. FadeIn switches it on first, so its error comes within the
// call and the alpha stays put. Neither runs the finish callback.
TEST_F(ScreensTest, AScreenWithoutCanvasEndsItsFadeWithAnError) {
  SceneObject* bare = tw->CreateObject("Bare", root);
  auto* group = bare->AddComponent<CanvasGroup>(1.0f);
  Activate();
  bool finished = false;
  gui->StartRoutine(gui->FadeOut(
      0.2f, bare, group, [&] { finished = true; }, 0.0f));
  EXPECT_FALSE(tw.log().Contains("has no canvas"));
  tw.StepSeconds(0.3f);
  EXPECT_TRUE(tw.log().Contains("FadeOut: Bare has no canvas"));
  EXPECT_EQ(group->Alpha(), 0.0f) << "the alpha change ran before the error";
  EXPECT_FALSE(finished);

  gui->StartRoutine(gui->FadeIn(
      0.2f, bare, group, [&] { finished = true; }, 0.0f));
  EXPECT_TRUE(tw.log().Contains("FadeIn: Bare has no canvas"));
  EXPECT_EQ(group->Alpha(), 0.0f);
  EXPECT_FALSE(finished);
}

// The stored level 3 has to reach both level labels although the static level number is 0, and the
// stored 42 points appear padded to six digits. Saving 8 more makes 50.
TEST_F(ScreensTest, FirstFrameWritesTheTextsAndHidesTheScreens) {
  engine::SettingsStore::SetInt("MaxPassedLevel", 3);
  engine::SettingsStore::SetInt("AllPointsMade", 42);
  tw->CreateScene("UI");
  auto* manager = tw->CreateObject("GameManager")->AddComponent<MyGameManager>();
  AllScreens();
  gui->PauseScreen->SetActive(true);
  gui->DeathScreen->GetComponent<Canvas>()->SetEnabled(true);
  gui->DeathScreen->GetComponent<CanvasGroup>()->SetAlpha(1.0f);
  gui->LevelSelecctBtnInvisible = tw->CreateObject("Invisible", root);
  // Activate() would run a whole second; the texts and the looked-up components have to be ready
  // after a single frame.
  root->SetActive(true);
  tw.Step();
  EXPECT_EQ(gui->LevelTxt->GetText(), "3");
  EXPECT_EQ(gui->LevelTxtReady->GetText(), "3");
  EXPECT_EQ(gui->pointsWonScreen->GetText(), "000042");
  EXPECT_EQ(gui->PointsText->GetText(), "000042");
  // The test never assigned these two fields; the first frame finds them through the objects it
  // was given.
  EXPECT_EQ(gui->HUDCVGrp.Get(), gui->HUDMainCanvas->GetComponent<CanvasGroup>());
  EXPECT_EQ(gui->CanvasStartScr.Get(), gui->CanvasStartScreen->GetComponent<Canvas>());
  EXPECT_FALSE(gui->PauseScreen->ActiveSelf());
  EXPECT_FALSE(gui->LevelSelecctBtnInvisible->ActiveSelf());
  tw.StepSeconds(gui->fadeOutTime + 0.1f);
  EXPECT_FALSE(CanvasOn(gui->DeathScreen));
  EXPECT_EQ(gui->IncrementalCanvasGrp->Alpha(), 1.0f);
  manager->SavePoints(8);
  EXPECT_EQ(gui->PointsText->GetText(), "000050");
}

// The button is handed no reference to the manager and still has to reach it. The HUD returns
// within the call, while the start and upgrade screens need their fades to finish.
TEST_F(ScreensTest, StartButtonTapHidesTheStartScreenAndShowsTheHud) {
  AllScreens();
  Activate();
  gui->HUDMainCanvas->SetEnabled(false);
  gui->CanvasStartScreen->GetComponent<Canvas>()->SetEnabled(true);
  tw->CreateObject("Tap")->AddComponent<FadeOutScreenButton>()->ButtonAction(false);
  EXPECT_TRUE(gui->HUDMainCanvas->Enabled());
  EXPECT_EQ(gui->HUDCVGrp->Alpha(), 1.0f);
  tw.StepSeconds(gui->fadeOutTime + 0.1f);
  EXPECT_FALSE(CanvasOn(gui->CanvasStartScreen));
  EXPECT_EQ(gui->IncrementalCanvasGrp->Alpha(), 0.0f);
  EXPECT_FALSE(events->SendNavigationEvents());
}

class HudValuesTest : public ScreensTest {
 protected:
  // Call it before Activate, because the first frame collects the labels by PlayerID. An
  // unlabelled bar still joins HealthBars but gets no entry in TxtProgrValues.
  Korvani::Tools::FillBarWidget* Bar(const char* id, bool labelled) {
    SceneObject* o = tw->CreateObject(id, root);
    auto* bar = o->AddComponent<Korvani::Tools::FillBarWidget>();
    bar->PlayerID = id;
    bar->ForegroundBar = tw->CreateObject("Fill", o)->AddComponent<engine::Image>();
    if (labelled) tw->CreateObject("Value", o)->AddComponent<engine::TextLabel>();
    gui->HealthBars.push_back(bar);
    return bar;
  }
};

// Four bars leave two entries: the first Player1 keeps its place, its double is logged and
// skipped, LEVELPROGRESS is still registered after it, and the unlabelled bar adds nothing.
TEST_F(HudValuesTest, RegistersLabelledBarsAndSkipsADuplicateId) {
  Bar("Player1", true);
  auto* duplicate = Bar("Player1", true);
  auto* later = Bar("LEVELPROGRESS", true);
  Bar("Unlabelled", false);
  Activate();
  EXPECT_TRUE(tw.log().Contains("a second progress bar with the label id \"Player1\""));
  EXPECT_EQ(gui->TxtProgrValues.size(), 2u);
  EXPECT_EQ(gui->TxtProgrValues.at("LEVELPROGRESS").Get(),
            later->Owner().GetComponentInChildren<engine::TextLabel>());
  EXPECT_NE(gui->TxtProgrValues.at("Player1").Get(),
            duplicate->Owner().GetComponentInChildren<engine::TextLabel>());
}

// A value above the maximum is dropped, not cut to it, so 11 of 10 leaves the label empty. Then 3
// of 10 fills 0.3 on the matching bar alone, and an inactive bar keeps its last text.
TEST_F(HudValuesTest, UpdatesMatchingActiveBarsWithinTheirMaximum) {
  auto* level = Bar("LEVELPROGRESS", true);
  auto* other = Bar("Player1", true);
  Activate();
  auto* label = gui->TxtProgrValues.at("LEVELPROGRESS").Get();
  gui->UpdateHealthBar(11.0f, 0.0f, 10.0f, "LEVELPROGRESS");
  EXPECT_EQ(label->GetText(), "");
  gui->UpdateHealthBar(3.0f, 0.0f, 10.0f, "LEVELPROGRESS");
  EXPECT_EQ(label->GetText(), "3 / 10");
  EXPECT_NEAR(level->BarProgress(), 0.3f, 1e-5f);
  EXPECT_EQ(other->BarProgress(), 0.0f);
  level->Owner().SetActive(false);
  gui->UpdateHealthBar(5.0f, 0.0f, 10.0f, "LEVELPROGRESS");
  EXPECT_EQ(label->GetText(), "3 / 10");
}

// Each score goes to a world label and a UI label, and both have to stand on the exact value after
// 1.1 s.
TEST_F(HudValuesTest, ScoresAndPointsEndOnTheirValues) {
  gui->EnemyScore = tw->CreateObject("EnemyScore", root)->AddComponent<engine::WorldTextLabel>();
  gui->EnemyScoreUGUI = tw->CreateObject("EnemyUi", root)->AddComponent<engine::TextLabel>();
  gui->PlayerScore = tw->CreateObject("PlayerScore", root)->AddComponent<engine::WorldTextLabel>();
  gui->PlayerScoreUGUI = tw->CreateObject("PlayerUi", root)->AddComponent<engine::TextLabel>();
  gui->EnemyScore->SetText("12");
  Activate();
  gui->SetEnemyScore("0");
  gui->SetPlayerScore("7");
  tw.StepSeconds(1.1f);
  EXPECT_EQ(gui->EnemyScore->GetText(), "0");
  EXPECT_EQ(gui->EnemyScoreUGUI->GetText(), "0");
  EXPECT_EQ(gui->PlayerScore->GetText(), "7");
  EXPECT_EQ(gui->PlayerScoreUGUI->GetText(), "7");
}

}  // namespace
