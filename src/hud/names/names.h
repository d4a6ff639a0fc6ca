#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

// Names made of syllables from two fixed tables.
class RandomNameGenerator {
 public:
  static const std::vector<std::string>& firstNameSyllables();
  static const std::vector<std::string>& lastNameSyllables();

  // Two first-name syllables, capitalised.
  static std::string CreateFirstName();
  // A first part of two or three syllables and a last part of one or two.
  static std::string CreateNewName();
};

// The longest display name kept; control characters are dropped.
inline constexpr std::size_t kMaxPlayerNameLength = 32;
std::string CleanPlayerName(std::string_view typed);

// Shows and stores the player's name under "CurPlayer".
class NameChange : public engine::ScriptComponent {
 public:
  engine::Ref<engine::WorldTextLabel> UserName;
  engine::Ref<engine::InputField> UserNameInput;

  void OnFirstFrame() override;
  // Bound to the input field or its confirm button.
  void SetName();

  static void RegisterOperations();
};

// Gives a character's name label a random name.
class PlayerUIMgr : public engine::ScriptComponent {
 public:
  engine::Ref<engine::WorldTextLabel> PlayerNameLabel;
  bool SetRandomName = true;

  void OnFirstFrame() override;
};
