#pragma once

#include <vector>

#include "platform/component.h"

class RagdollScript;

// Marks an enemy for level authors; the level builder counts them per section.
class TypeEnemy : public engine::ScriptComponent {};

// The player's (and the raid's) spawn point inside a section.
class TypeSpawnPoint : public engine::ScriptComponent {};

// Marks the enemy whose fall also raises the wall and motivation events.
class MainEnemy : public engine::ScriptComponent {
 public:
  void TriggerWallDown();
};

// Tells player, enemy and bot apart for the position resets.
class TypeOfCharacter : public engine::ScriptComponent {
 public:
  enum class PlayerTypeOf { Player = 0, Enemy = 1, Bot = 2 };
  PlayerTypeOf m_PlayerType = PlayerTypeOf::Player;
};

// The root object of a hit model: weapons follow it from a hit collider to its owner.
class RootRef : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> ROOTGameObj;
};

// Marker on section parts and characters.
class CheckParent : public engine::ScriptComponent {
 public:
  // When not set, the grandparent of the own object, fixed before the first frame.
  engine::Ref<engine::SceneObject> MyParent;
  engine::Ref<engine::SceneObject> MyStickTrans;
  // The part to switch off while far away.
  engine::Ref<engine::SceneObject> MyGameObjToDeact;
  engine::Ref<RagdollScript> RagDollScr;

  void OnFirstFrame() override;
};
