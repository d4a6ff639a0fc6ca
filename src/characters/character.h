#pragma once

#include <string>

#include "platform/animation/animation.h"
#include "platform/component.h"

// Identity of a playable or computer-driven character.
class Character : public engine::ScriptComponent {
 public:
  enum class CharacterTypes { Player = 0, AI = 1 };

  engine::Ref<engine::SceneObject> CameraTarget;
  CharacterTypes CharacterType = CharacterTypes::AI;
  engine::Ref<engine::SceneObject> CharacterModel;
  engine::Ref<engine::AnimationController> CharacterAnimator;
  std::string PlayerID = "Player1";

  // Called by the level managers; a character keeps no state of its own to reset.
  void Reset() {}
  void Disable() {}
};
