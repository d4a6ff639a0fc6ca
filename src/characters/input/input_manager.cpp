/*
 * Turns axes, keys and touch controls into button states and a movement vector. One table of names
 * and member pointers drives both the registration of bindable operations and the button list. On
 * desktop a hook at the start of the frame samples the platform's input; on mobile that sampling
 * is skipped and movement arrives through SetMovement, with the button operations there to be
 * bound by name. The late update then ages the states, so a press or release lasts for one frame.
 */
#include "characters/input/input_manager.h"

#include <array>

#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/input/input.h"
#include "platform/world.h"

namespace Korvani::Tools {

namespace {

using States = InputButton::ButtonStates;

// Pairs an input's name with the member that holds its button, so one loop can serve them all on
// whichever manager it is given.
struct NamedButton {
  const char* name;
  InputButton InputManager::*button;
};

// In the order of the button list.
constexpr std::array<NamedButton, 12> kButtons{{
    {"Jump", &InputManager::JumpButton},
    {"Run", &InputManager::RunButton},
    {"Dash", &InputManager::DashButton},
    {"Crouch", &InputManager::CrouchButton},
    {"Shoot", &InputManager::ShootButton},
    {"SecondaryShoot", &InputManager::SecondaryShootButton},
    {"Interact", &InputManager::InteractButton},
    {"Reload", &InputManager::ReloadButton},
    {"Pause", &InputManager::PauseButton},
    {"SwitchWeapon", &InputManager::SwitchWeaponButton},
    {"TimeControl", &InputManager::TimeControlButton},
    {"SwitchCharacter", &InputManager::SwitchCharacterButton},
}};

States AxisAsButton(float value, float threshold, States previous) {
  const bool held = value > threshold;
  const bool wasHeld = previous == States::ButtonDown || previous == States::ButtonPressed;
  if (held) return wasHeld ? States::ButtonPressed : States::ButtonDown;
  return wasHeld ? States::ButtonUp : States::Off;
}

float ClampAxis(float v) {
  return engine::Clamp(v, -1.0f, 1.0f);
}

}  // namespace

InputManager::InputManager() {
  // The static initialiser runs once per process, so further managers do not register the same
  // names again.
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void InputManager::RegisterOperations() {
  for (const NamedButton& named : kButtons) {
    // Joins name and suffix, so Jump yields JumpButtonDown, JumpButtonPressed and JumpButtonUp.
    // The operation keeps the member pointer, not a button, and finds the button on the component
    // it is called with.
    const auto add = [&named](const char* suffix, void (InputButton::*trigger)()) {
      engine::OperationRegistry::Register(
          engine::Format("{0}{1}", named.name, suffix),
          [button = named.button, trigger](engine::Component& c, const engine::BoundArgument&) {
            // A component of another type makes the operation report false and changes nothing.
            auto* self = dynamic_cast<InputManager*>(&c);
            if (self == nullptr) return false;
            ((self->*button).*trigger)();
            return true;
          });
    };
    add("ButtonDown", &InputButton::TriggerButtonDown);
    add("ButtonPressed", &InputButton::TriggerButtonPressed);
    add("ButtonUp", &InputButton::TriggerButtonUp);
  }
}

void InputManager::OnActivate() {
  // The hook captures this object, so OnDeactivate has to remove it; 0 in hook_ means none is set.
  hook_ = engine::World::Get().AddHook(engine::FramePhase::BeginFrame,
                                       [this] { ProcessDesktopInput(); });
}

void InputManager::OnDeactivate() {
  if (engine::World* w = engine::World::Current(); w != nullptr && hook_ != 0) w->RemoveHook(hook_);
  hook_ = 0;
}

void InputManager::OnFirstFrame() {
  ControlsModeDetection();
  InitializeButtons();
  InitializeAxis();
}

// Later checks override earlier ones: with automatic detection on and Desktop forced, the controls
// are shown and then hidden again, and IsMobile ends false. Without a GUI manager IsMobile keeps
// its value.
void InputManager::ControlsModeDetection() {
  GUIManager* gui = GUIManager::TryInstance();
  if (gui == nullptr) return;
  gui->SetMobileControlsActive(false, MovementControl);
  IsMobile = false;
  // The game is made for touch devices: automatic detection takes the touch controls, and a
  // desktop build forces the desktop mode.
  if (AutoMobileDetection) {
    gui->SetMobileControlsActive(true, MovementControl);
    IsMobile = true;
  }
  if (InputForcedMode == InputForcedModes::Mobile) {
    gui->SetMobileControlsActive(true, MovementControl);
    IsMobile = true;
  }
  if (InputForcedMode == InputForcedModes::Desktop) {
    gui->SetMobileControlsActive(false, MovementControl);
    IsMobile = false;
  }
}

void InputManager::InitializeButtons() {
  // Emptied first so that a second run does not list each button twice.
  ButtonList.clear();
  for (const NamedButton& named : kButtons) {
    InputButton& button = this->*named.button;
    // A PlayerID of Player1 gives Player1_Jump, the name the platform input is asked for. The list
    // holds pointers to this manager's own members.
    button.ButtonID = engine::Format("{0}_{1}", PlayerID, named.name);
    ButtonList.push_back(&button);
  }
}

void InputManager::InitializeAxis() {
  axisHorizontal_ = engine::Format("{0}_Horizontal", PlayerID);
  axisVertical_ = engine::Format("{0}_Vertical", PlayerID);
  axisSecondaryHorizontal_ = engine::Format("{0}_SecondaryHorizontal", PlayerID);
  axisSecondaryVertical_ = engine::Format("{0}_SecondaryVertical", PlayerID);
  axisShoot_ = engine::Format("{0}_ShootAxis", PlayerID);
  axisSecondaryShoot_ = engine::Format("{0}_SecondaryShootAxis", PlayerID);
}

void InputManager::ProcessDesktopInput() {
  // The button list is empty until the first frame has named the inputs.
  if (IsMobile || !InputDetectionActive || ButtonList.empty()) return;
  using engine::Input;
  // The platform's axes have one form, so smoothed and raw reads are the same.
  primaryMovement_ = {Input::GetAxis(axisHorizontal_), Input::GetAxis(axisVertical_)};
  secondaryMovement_ = {Input::GetAxis(axisSecondaryHorizontal_),
                        Input::GetAxis(axisSecondaryVertical_)};
  ShootAxis = AxisAsButton(Input::GetAxis(axisShoot_), Threshold.y, ShootAxis);
  SecondaryShootAxis =
      AxisAsButton(Input::GetAxis(axisSecondaryShoot_), Threshold.y, SecondaryShootAxis);
  for (InputButton* button : ButtonList) {
    if (Input::GetButton(button->ButtonID)) button->TriggerButtonPressed();
    // Comes after the pressed check because both can be true on the frame a button goes down; the
    // down trigger then has the later word.
    if (Input::GetButtonDown(button->ButtonID)) button->TriggerButtonDown();
    // Last, so that a tap within one sample still ends.
    if (Input::GetButtonUp(button->ButtonID)) button->TriggerButtonUp();
  }
}

// Runs in mobile mode too, so buttons triggered by touch age the same way. The two shoot axes are
// not in the list; they move on at their next sample in AxisAsButton.
void InputManager::OnLateUpdate() {
  for (InputButton* button : ButtonList) {
    if (button->State == States::ButtonDown) {
      button->State = States::ButtonPressed;
    } else if (button->State == States::ButtonUp) {
      button->State = States::Off;
    }
  }
}

void InputManager::SetMovement(const engine::Vec2& movement) {
  // The reverse of the desktop check on IsMobile, so only one of the two sources writes the
  // primary movement in a given mode.
  if (!IsMobile || !InputDetectionActive) return;
  // Each axis is limited on its own: (1.5, -2) becomes (1, -1), and a full diagonal stays longer
  // than 1.
  primaryMovement_ = {ClampAxis(movement.x), ClampAxis(movement.y)};
}

}  // namespace Korvani::Tools
