#pragma once

#include <string>
#include <vector>

#include "flow/game_events.h"
#include "flow/level_section_spawner.h"
#include "platform/component.h"

// Puts a pooled object (a bomb by default) at its own place at random intervals.
class BombSpawner : public engine::ScriptComponent, public MMGameEventListener {
 public:
  BombSpawner();

  std::string SpawnObjTag = "Bomb";
  bool CanSpawn = true;
  float MinFrequency = 1.0f;
  float MaxFrequency = 1.0f;
  float _lastSpawnTimestamp = 0.0f;
  float _nextFrequency = 0.0f;

  void OnMMEvent(MMGameEvent e) override;
  void OnFirstFrame() override;
  virtual void Initialization();
  virtual void DetermineNextFrequency();
  void OnUpdate() override;
  // Throws when the pooled object has no PoolLifecycle: the attempt ends and is logged.
  virtual void Spawn();
  virtual void ToggleSpawn() { CanSpawn = !CanSpawn; }
  virtual void TurnSpawnOff() { CanSpawn = false; }
  virtual void TurnSpawnOn() { CanSpawn = true; }

 protected:
  bool Due() const;
};

// Spawns at a random spawn point, timed only from a given level on and faster on later levels.
class BombSpawnerMulti : public BombSpawner {
 public:
  BombSpawnerMulti();

  std::vector<engine::Ref<engine::SceneObject>> SpawnPoints;
  int SpawnStartAtLevel = 10;
  SearchPoolTag SearchMode = SearchPoolTag::Tag;
  bool PreSpawnOnInit = true;
  bool UseFixedSettings = false;
  engine::Ref<engine::SceneObject> _nextPoint;

  void OnMMEvent(MMGameEvent e) override;
  void DetermineNextFrequency() override;
  void OnUpdate() override;
  void Spawn() override;
  void IncreaseFreq();
};

enum class ZoneType { ENEMY = 0, PLAYER = 1 };

// A trigger volume that reports bombs landing in it, by whose zone it is.
class CountPoints : public engine::ScriptComponent {
 public:
  ZoneType curZone = ZoneType::ENEMY;
  std::string PointUser;
  std::string PointUser3;
  std::string PointEnemy;

  void OnTriggerEnter(engine::Collider& other) override;
};
