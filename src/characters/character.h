#pragma once

#include <string>

#include "platform/component.h"

class AnimatorRef;

// Identity of a playable or computer-driven character.
class Character : public engine::ScriptComponent {
 public:
  enum class CharacterTypes { Player = 0, AI = 1 };

  CharacterTypes CharacterType = CharacterTypes::AI;
  std::string PlayerID = "Player1";
  engine::Ref<engine::SceneObject> CameraTarget;
  engine::Ref<engine::SceneObject> CharacterModel;
};
