/*
 * Runs an input component inside a small simulated world and checks the button state sequences,
 * the axis names, calls by operation name and the choice between on-screen and desktop control.
 * Desktop input goes in through the static Input keys and axes, on-screen input through the
 * component's own button and movement calls. In both cases a test changes the input, steps the
 * world and then reads the states, which ButtonProbe or the test itself collects in the order
 * seen. Input is shared by the whole process, so the fixture resets it before and after each test.
 */
#include "characters/input/input_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "hud/gui_manager.h"
#include "platform/bound_event.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "support/test_world.h"

using namespace engine;
using Korvani::Tools::GUIManager;
using Korvani::Tools::InputButton;
using Korvani::Tools::InputManager;
using Korvani::Tools::MovementControls;

namespace {

// Records the state of one button of the kit input in every update.
class ButtonProbe : public ScriptComponent {
 public:
  ButtonProbe(std::vector<int>* sink, InputButton InputManager::*button)
      : sink_(sink), button_(button) {}
  void OnUpdate() override {
    // The probe may be updated before an input exists. Such a frame adds no entry, so the recorded
    // states hold real readings only.
    if (InputManager* in = InputManager::TryInstance()) {
      sink_->push_back(static_cast<int>((in->*button_).State));
    }
  }

 private:
  // Not owned. It must outlive the probe, as the fixture's vector outlives each test's local
  // world.
  std::vector<int>* sink_;
  InputButton InputManager::*button_;
};

// The states seen, with repeats collapsed.
std::vector<int> Runs(const std::vector<int>& seen) {
  std::vector<int> runs;
  // A state is compared with the last kept one only, so a later return to it is kept: 0, 0, 1, 2,
  // 2, 3, 0 gives 0, 1, 2, 3, 0.
  for (int s : seen)
    if (runs.empty() || runs.back() != s) runs.push_back(s);
  return runs;
}

const std::vector<int> kOneTap{0, 1, 2, 3, 0};  // off, down, pressed, up, off

class InputManagerTest : public ::testing::Test {
 protected:
  InputManagerTest() { Input::Reset(); }
  ~InputManagerTest() override { Input::Reset(); }

  std::vector<int> seen;
};

}  // namespace

TEST_F(InputManagerTest, OnScreenPressIsDownForOneFrameThenPressedThenUpThenOff) {
  // The probe is created before the input in one pass and after it in the other, so the expected
  // states may not depend on which of the two comes first.
  for (const bool probeFirst : {true, false}) {
    seen.clear();
    TestWorld tw(0.1f);
    if (probeFirst)
      tw->CreateObject("Probe")->AddComponent<ButtonProbe>(&seen, &InputManager::ShootButton);
    auto* input = tw->CreateObject("Input")->AddComponent<InputManager>();
    input->IsMobile = true;
    if (!probeFirst)
      tw->CreateObject("Probe")->AddComponent<ButtonProbe>(&seen, &InputManager::ShootButton);
    tw.Step();
    input->ShootButtonDown();
    tw.Step(3);
    input->ShootButtonUp();
    tw.Step(2);
    // One entry for each step: 0 before the press, 1, 2, 2 while held for three steps, then 3 and
    // 0 after the release.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 2, 3, 0})) << probeFirst;
  }
}

TEST_F(InputManagerTest, DesktopButtonIsSeenDownOnceWhateverTheActivationOrder) {
  for (const bool probeFirst : {true, false}) {
    seen.clear();
    TestWorld tw(0.1f);
    if (probeFirst)
      tw->CreateObject("Probe")->AddComponent<ButtonProbe>(&seen, &InputManager::JumpButton);
    tw->CreateObject("Input")->AddComponent<InputManager>();
    if (!probeFirst)
      tw->CreateObject("Probe")->AddComponent<ButtonProbe>(&seen, &InputManager::JumpButton);
    tw.Step();
    Input::SetKey("Player1_Jump", true);
    tw.Step(4);
    Input::SetKey("Player1_Jump", false);
    tw.Step(3);
    // Collapsing repeats hides how long a state lasted, so the two counts below add that down and
    // up were each seen in exactly one frame.
    EXPECT_EQ(Runs(seen), kOneTap) << probeFirst;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1) << probeFirst;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 3), 1) << probeFirst;
  }
}

TEST_F(InputManagerTest, ButtonsAndAxesAreNamedAfterThePlayer) {
  TestWorld tw(0.1f);
  auto* input = tw->CreateObject("Input")->AddComponent<InputManager>();
  // Must come before the names are built, or the buttons and axes below would answer to the
  // default player.
  input->PlayerID = "Player2";
  tw.Step();
  ASSERT_EQ(input->ButtonList.size(), 12u);
  const char* ids[] = {"Player2_Jump",         "Player2_Run",         "Player2_Dash",
                       "Player2_Crouch",       "Player2_Shoot",       "Player2_SecondaryShoot",
                       "Player2_Interact",     "Player2_Reload",      "Player2_Pause",
                       "Player2_SwitchWeapon", "Player2_TimeControl", "Player2_SwitchCharacter"};
  for (std::size_t i = 0; i < 12; ++i)
    EXPECT_EQ(input->ButtonList[i]->ButtonID, ids[i]);
  // The list points at the member buttons and holds no copies, so a state read through it is the
  // live one.
  EXPECT_EQ(input->ButtonList[2], &input->DashButton);

  Input::SetAxis("Player2_Horizontal", -0.5f);
  Input::SetAxis("Player2_Vertical", 1.0f);
  Input::SetAxis("Player2_SecondaryHorizontal", 0.25f);
  tw.Step(2);
  EXPECT_EQ(input->PrimaryMovement(), Vec2(-0.5f, 1.0f));
  EXPECT_EQ(input->SecondaryMovement(), Vec2(0.25f, 0.0f));
}

TEST_F(InputManagerTest, ShootAxisActsAsAButtonAboveTheThreshold) {
  TestWorld tw(0.1f);
  auto* input = tw->CreateObject("Input")->AddComponent<InputManager>();
  tw.Step();
  // The values climb past the threshold and fall back, three steps each. The expected runs hold
  // whichever value crosses first, and the counts limit down and up to one step.
  for (const float value : {0.3f, 0.5f, 0.9f, 0.1f, 0.0f}) {
    Input::SetAxis("Player1_ShootAxis", value);
    for (int i = 0; i < 3; ++i) {
      tw.Step();
      seen.push_back(static_cast<int>(input->ShootAxis));
    }
  }
  EXPECT_EQ(Runs(seen), kOneTap);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 3), 1);
}

TEST_F(InputManagerTest, ButtonOperationsAreCallableByName) {
  TestWorld tw(0.1f);
  auto* input = tw->CreateObject("Input")->AddComponent<InputManager>();
  // No step is taken in this test, so each state is read before an update could advance it, for
  // example from down to pressed.
  EXPECT_TRUE(OperationRegistry::Invoke(*input, "DashButtonDown"));
  EXPECT_TRUE(input->DashButton.IsDown());
  EXPECT_TRUE(OperationRegistry::Invoke(*input, "SwitchCharacterButtonPressed"));
  EXPECT_EQ(input->SwitchCharacterButton.State, InputButton::ButtonStates::ButtonPressed);
  EXPECT_TRUE(OperationRegistry::Invoke(*input, "JumpButtonUp"));
  EXPECT_EQ(input->JumpButton.State, InputButton::ButtonStates::ButtonUp);
}

TEST_F(InputManagerTest, ControlsModeFollowsDetectionAndForcedMode) {
  using Forced = InputManager::InputForcedModes;
  // With no forced mode the detection flag decides, and detection reports mobile here. A forced
  // mode wins over detection and also works without it.
  struct Case {
    bool autoDetection;
    Forced forced;
    bool mobile;
  };
  const Case cases[] = {
      {true, Forced::None, true},
      {false, Forced::None, false},
      {true, Forced::Desktop, false},
      {false, Forced::Mobile, true},
  };
  for (const Case& c : cases) {
    TestWorld tw(0.1f);
    SceneObject* ui = tw->CreateObject("UI");
    // Kept inactive until both groups are assigned, so that GUIManager wakes with them in place.
    ui->SetActive(false);
    auto* gui = ui->AddComponent<GUIManager>();
    gui->Joystick = tw->CreateObject("Joystick", ui)->AddComponent<CanvasGroup>(0.8f);
    gui->Buttons = tw->CreateObject("Buttons", ui)->AddComponent<CanvasGroup>(0.6f);
    ui->SetActive(true);
    auto* input = tw->CreateObject("Input")->AddComponent<InputManager>();
    input->AutoMobileDetection = c.autoDetection;
    input->InputForcedMode = c.forced;
    tw.Step();
    EXPECT_EQ(input->IsMobile, c.mobile) << c.autoDetection << static_cast<int>(c.forced);
    EXPECT_EQ(gui->Joystick->Owner().ActiveSelf(), c.mobile);
    // The buttons are hidden through their alpha, the joystick by switching its object off. Shown
    // buttons keep their authored 0.6 rather than going to 1.
    EXPECT_FLOAT_EQ(gui->Buttons->Alpha(), c.mobile ? 0.6f : 0.0f);

    // On a phone the stick is the on-screen one and the keyboard axes are ignored.
    Input::SetAxis("Player1_Horizontal", 1.0f);
    tw.Step(2);
    input->SetMovement(Vec2(0.5f, -2.0f));
    // On mobile each component is limited to the range -1 to 1, so -2 becomes -1. On desktop the
    // SetMovement call has no effect and the axis value stays.
    EXPECT_EQ(input->PrimaryMovement(), c.mobile ? Vec2(0.5f, -1.0f) : Vec2(1.0f, 0.0f));
    // The axis would otherwise still be held at 1 when the next case builds its world.
    Input::Reset();
  }
}

TEST_F(InputManagerTest, WithoutAHudTheModeIsLeftAsAuthored) {
  TestWorld tw(0.1f);
  auto* input = tw->CreateObject("Input")->AddComponent<InputManager>();
  tw.Step();
  EXPECT_FALSE(input->IsMobile);
  // With this off the axis set next is not read, so the movement stays zero through both steps.
  input->InputDetectionActive = false;
  Input::SetAxis("Player1_Vertical", 1.0f);
  tw.Step(2);
  EXPECT_EQ(input->PrimaryMovement(), Vec2(0.0f));
}
