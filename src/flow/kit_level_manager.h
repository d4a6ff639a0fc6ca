#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/template.h"

class Character;

// Asks the screen fader of an id to cover (fade in) or reveal (fade out) the screen.
struct ScreenFadeEvent {
  int FaderID = 0;
  bool Cover = true;
  float Duration = 1.0f;
  bool IgnoreTimeScale = true;

  static void Trigger(int faderId, bool cover, float duration, bool ignoreTimeScale);
};

namespace Korvani::Tools {

// The level manager of scenes built around playable characters: spawns them, points the kit
// camera at the first one, announces the level start and fades through respawns and scene
// changes.
class LevelManager : public engine::GlobalSingleton<LevelManager>,
                     public engine::IEventListener<VantorEvent> {
 public:
  using Clock = std::chrono::system_clock;

  LevelManager();

  std::vector<engine::TemplatePtr> PlayerPrefabs;
  bool AutoAttributePlayerIDs = true;
  float IntroFadeDuration = 1.0f;
  float OutroFadeDuration = 1.0f;
  float DelayBeforeDeathScreen = 1.0f;
  engine::Ref<engine::Collider> BoundsCollider;
  std::vector<engine::Ref<Character>> Players;
  // Where spawned players go: the scene root when none (a level puts them under its own root).
  engine::Ref<engine::SceneObject> PlayerParent;

  engine::Bounds LevelBounds() const;
  Clock::duration RunningTime() const { return Clock::now() - _started; }

  virtual void SpawnMultipleCharacters() {}
  virtual void InstantiatePlayableCharacters();
  virtual void Initialization();
  virtual void GotoLevel(const std::string& levelName);
  virtual void PlayerDead(Character* playerCharacter);
  virtual void Respawn();
  virtual void ToggleCharacterPause() {}

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnMMEvent(VantorEvent e) override;

  // The operations that content binds by name.
  static void RegisterOperations();

  Clock::time_point _started{};
  int _savedPoints = 0;
  engine::Ref<engine::Collider> _collider;

 protected:
  virtual engine::TimedRoutine GotoLevelCo(std::string levelName);
  virtual engine::TimedRoutine PlayerDeadCo();
  virtual engine::TimedRoutine SoloModeRestart();
};

}  // namespace Korvani::Tools

// A trigger volume that kills the kit players walking in (their `Health`) and brings them
// back: `RespawnDelay` after the death it asks the level manager for the respawn
// (RespawnStarted), and the player that the respawn completes with is put at `RespawnPoint`,
// switched on and revived.
class KitRespawnZone : public engine::ScriptComponent, public engine::IEventListener<VantorEvent> {
 public:
  KitRespawnZone();

  float RespawnDelay = 1.0f;
  engine::Ref<engine::SceneObject> RespawnPoint;

  bool WaitingForRespawn() const { return waiting_; }

  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(VantorEvent e) override;

 private:
  engine::TimedRoutine RespawnAfter(float delay);

  bool waiting_ = false;
};
