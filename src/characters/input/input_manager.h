#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hud/gui_manager.h"
#include "platform/math.h"
#include "platform/singleton.h"

namespace Korvani::Tools {

// One input of the kit: its id (player id + "_" + name) and its state. Down lasts one frame.
class InputButton {
 public:
  enum class ButtonStates { Off = 0, ButtonDown = 1, ButtonPressed = 2, ButtonUp = 3 };

  InputButton() = default;
  explicit InputButton(std::string id) : ButtonID(std::move(id)) {}

  std::string ButtonID;
  ButtonStates State = ButtonStates::Off;

  bool IsDown() const { return State == ButtonStates::ButtonDown; }
  void TriggerButtonDown() { State = ButtonStates::ButtonDown; }
  void TriggerButtonPressed() { State = ButtonStates::ButtonPressed; }
  void TriggerButtonUp() { State = ButtonStates::ButtonUp; }
};

// The kit's single source of button and stick input. On a touch device the on-screen controls
// write the stick (SetMovement) and the buttons (the ...ButtonDown/Pressed/Up operations); on a
// desktop the named axes and buttons of the platform input (ids as in ButtonList, axes as in
// the axis names) are read at the start of every frame, so every reader's update sees a
// button's down state in the frame it went down, whatever the activation order.
class InputManager : public engine::GlobalSingleton<InputManager> {
 public:
  enum class InputForcedModes { None = 0, Mobile = 1, Desktop = 2 };
  enum class WeaponForcedModes { None, Off, Mouse, MainMovement, SecondaryMovement };
  using MovementControls = Korvani::Tools::MovementControls;

  InputManager();

  bool InputDetectionActive = true;
  std::string PlayerID = "Player1";
  bool AutoMobileDetection = true;
  InputForcedModes InputForcedMode = InputForcedModes::None;
  WeaponForcedModes WeaponForcedMode = WeaponForcedModes::None;
  bool HideMobileControlsInEditor = false;
  MovementControls MovementControl = MovementControls::Joystick;
  bool IsMobile = false;
  bool SmoothMovement = true;
  engine::Vec2 Threshold{0.1f, 0.4f};
  InputButton JumpButton;
  InputButton RunButton;
  InputButton DashButton;
  InputButton CrouchButton;
  InputButton ShootButton;
  InputButton InteractButton;
  InputButton SecondaryShootButton;
  InputButton ReloadButton;
  InputButton PauseButton;
  InputButton TimeControlButton;
  InputButton SwitchCharacterButton;
  InputButton SwitchWeaponButton;
  // The shoot axes read as buttons: held while the axis is above Threshold.y.
  InputButton::ButtonStates ShootAxis = InputButton::ButtonStates::Off;
  InputButton::ButtonStates SecondaryShootAxis = InputButton::ButtonStates::Off;
  std::vector<InputButton*> ButtonList;

  const engine::Vec2& PrimaryMovement() const { return primaryMovement_; }
  const engine::Vec2& SecondaryMovement() const { return secondaryMovement_; }

  // From the on-screen stick; ignored unless mobile with detection active.
  void SetMovement(const engine::Vec2& movement);

  void JumpButtonDown() { JumpButton.TriggerButtonDown(); }
  void JumpButtonPressed() { JumpButton.TriggerButtonPressed(); }
  void JumpButtonUp() { JumpButton.TriggerButtonUp(); }
  void RunButtonDown() { RunButton.TriggerButtonDown(); }
  void RunButtonPressed() { RunButton.TriggerButtonPressed(); }
  void RunButtonUp() { RunButton.TriggerButtonUp(); }
  void DashButtonDown() { DashButton.TriggerButtonDown(); }
  void DashButtonPressed() { DashButton.TriggerButtonPressed(); }
  void DashButtonUp() { DashButton.TriggerButtonUp(); }
  void CrouchButtonDown() { CrouchButton.TriggerButtonDown(); }
  void CrouchButtonPressed() { CrouchButton.TriggerButtonPressed(); }
  void CrouchButtonUp() { CrouchButton.TriggerButtonUp(); }
  void ShootButtonDown() { ShootButton.TriggerButtonDown(); }
  void ShootButtonPressed() { ShootButton.TriggerButtonPressed(); }
  void ShootButtonUp() { ShootButton.TriggerButtonUp(); }
  void InteractButtonDown() { InteractButton.TriggerButtonDown(); }
  void InteractButtonPressed() { InteractButton.TriggerButtonPressed(); }
  void InteractButtonUp() { InteractButton.TriggerButtonUp(); }
  void SecondaryShootButtonDown() { SecondaryShootButton.TriggerButtonDown(); }
  void SecondaryShootButtonPressed() { SecondaryShootButton.TriggerButtonPressed(); }
  void SecondaryShootButtonUp() { SecondaryShootButton.TriggerButtonUp(); }
  void ReloadButtonDown() { ReloadButton.TriggerButtonDown(); }
  void ReloadButtonPressed() { ReloadButton.TriggerButtonPressed(); }
  void ReloadButtonUp() { ReloadButton.TriggerButtonUp(); }
  void PauseButtonDown() { PauseButton.TriggerButtonDown(); }
  void PauseButtonPressed() { PauseButton.TriggerButtonPressed(); }
  void PauseButtonUp() { PauseButton.TriggerButtonUp(); }
  void TimeControlButtonDown() { TimeControlButton.TriggerButtonDown(); }
  void TimeControlButtonPressed() { TimeControlButton.TriggerButtonPressed(); }
  void TimeControlButtonUp() { TimeControlButton.TriggerButtonUp(); }
  void SwitchCharacterButtonDown() { SwitchCharacterButton.TriggerButtonDown(); }
  void SwitchCharacterButtonPressed() { SwitchCharacterButton.TriggerButtonPressed(); }
  void SwitchCharacterButtonUp() { SwitchCharacterButton.TriggerButtonUp(); }
  void SwitchWeaponButtonDown() { SwitchWeaponButton.TriggerButtonDown(); }
  void SwitchWeaponButtonPressed() { SwitchWeaponButton.TriggerButtonPressed(); }
  void SwitchWeaponButtonUp() { SwitchWeaponButton.TriggerButtonUp(); }

  void OnActivate() override;
  void OnDeactivate() override;
  void OnFirstFrame() override;
  void OnLateUpdate() override;

  // Makes the button operations callable from the on-screen buttons by name.
  static void RegisterOperations();

 private:
  void ControlsModeDetection();
  void InitializeButtons();
  void InitializeAxis();
  // The desktop read of the axes and buttons.
  void ProcessDesktopInput();

  engine::Vec2 primaryMovement_{0.0f};
  engine::Vec2 secondaryMovement_{0.0f};
  std::string axisHorizontal_;
  std::string axisVertical_;
  std::string axisSecondaryHorizontal_;
  std::string axisSecondaryVertical_;
  std::string axisShoot_;
  std::string axisSecondaryShoot_;
  int hook_ = 0;
};

}  // namespace Korvani::Tools
