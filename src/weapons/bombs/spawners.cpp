/*
 * Spawns pooled objects at random intervals and scores bombs that land in a zone. On update, a
 * spawner compares the time since its last spawn with a randomly drawn gap; Spawn then takes an
 * object from the shared pool, places, activates and revives it, and draws the next gap.
 * BombSpawnerMulti reuses that timing through the virtual methods, adds a drawn spawn point, and
 * is switched on and off by section events.
 */
#include "weapons/bombs/spawners.h"

#include <stdexcept>

#include "characters/input/health.h"
#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/pool_lifecycle.h"
#include "platform/random.h"
#include "platform/world.h"

namespace names = GameEventNames;
using engine::SceneObject;

namespace {

// Pooled objects are reused, so one that died in its last use needs its health back; objects
// without a Health component are left as they are.
void Revive(SceneObject& o) {
  if (auto* health = o.GetComponent<Korvani::Tools::Health>()) health->Revive();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// BombSpawner

BombSpawner::BombSpawner() {
  ListenTo<MMGameEvent>(this);
}

void BombSpawner::OnFirstFrame() {
  Initialization();
}

void BombSpawner::Initialization() {
  DetermineNextFrequency();
}

void BombSpawner::DetermineNextFrequency() {
  _nextFrequency = engine::Random::Range(MinFrequency, MaxFrequency);
}

bool BombSpawner::Due() const {
  // The gap must be exceeded, not just met: after a spawn at 10 s with a gap of 2.5 s, this turns
  // true past 12.5 s.
  return engine::Time::time() - _lastSpawnTimestamp > _nextFrequency && CanSpawn;
}

void BombSpawner::OnUpdate() {
  if (Due()) Spawn();
}

void BombSpawner::Spawn() {
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  SceneObject* o = pool != nullptr ? pool->GetPooledObjectByTag(SpawnObjTag) : nullptr;
  // A failed attempt leaves the timestamp alone, so the spawner stays due and tries again on a
  // later update.
  if (o == nullptr) return;
  auto* lifecycle = o->GetComponent<engine::PoolLifecycle>();
  if (lifecycle == nullptr) {
    throw std::runtime_error(Owner().Name() +
                             " is trying to spawn objects that don't have a PoolableObject "
                             "component.");
  }
  o->SetPosition(Owner().Position());
  o->SetActive(true);
  lifecycle->TriggerOnSpawnComplete();
  Revive(*o);
  _lastSpawnTimestamp = engine::Time::time();
  DetermineNextFrequency();
}

void BombSpawner::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) {
    engine::Log::Info("START BOMB NOW");
    TurnSpawnOn();
  }
}

// ---------------------------------------------------------------------------------------------
// BombSpawnerMulti

BombSpawnerMulti::BombSpawnerMulti() {
  CanSpawn = false;
}

// Draws the gap and the next place together, so Spawn uses the point chosen by an earlier call; an
// empty list leaves it null.
void BombSpawnerMulti::DetermineNextFrequency() {
  BombSpawner::DetermineNextFrequency();
  // The last spawn point is never drawn.
  const int count = static_cast<int>(SpawnPoints.size());
  const int i = engine::Random::Range(0, count - 1);
  _nextPoint = count > 0 ? SpawnPoints[static_cast<std::size_t>(i)] : engine::Ref<SceneObject>();
}

void BombSpawnerMulti::OnUpdate() {
  if (Due() && Korvani::Tools::MyGameManager::CurLevelNum >= SpawnStartAtLevel) Spawn();
}

void BombSpawnerMulti::Spawn() {
  const SceneObject* point = _nextPoint.Get();
  if (point == nullptr) {
    engine::Log::Warning(Owner().Name() + ": no spawn point to spawn at");
    return;
  }
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  if (pool == nullptr) return;
  SceneObject* o = SearchMode == SearchPoolTag::Name ? pool->GetPooledObjectByName(SpawnObjTag)
                                                     : pool->GetPooledObjectByTag(SpawnObjTag);
  if (o == nullptr) return;
  o->SetPosition(point->Position());
  if (auto* body = o->GetComponent<engine::PhysicsBody>()) body->MovePosition(point->Position());
  o->SetActive(true);
  Revive(*o);
  _lastSpawnTimestamp = engine::Time::time();
  DetermineNextFrequency();
}

void BombSpawnerMulti::IncreaseFreq() {
  const int level = Korvani::Tools::MyGameManager::CurLevelNum;
  if (UseFixedSettings || level < 5) return;
  struct Row {
    int fromLevel;
    float min;
    float max;
  };
  // Rows run from the highest level down and the first match wins: level 12 fails 20, meets 10 and
  // gets gaps of 3 to 5 seconds.
  static constexpr Row kRows[] = {{20, 2.5f, 4.5f}, {10, 3.0f, 5.0f}, {5, 4.0f, 6.0f}};
  for (const Row& row : kRows) {
    if (level >= row.fromLevel) {
      MinFrequency = row.min;
      MaxFrequency = row.max;
      return;
    }
  }
}

void BombSpawnerMulti::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) {
    // The range has to change before the draw, or the gap drawn here would come from the old one.
    // The pre-spawn below bypasses the level test in OnUpdate.
    IncreaseFreq();
    DetermineNextFrequency();
    TurnSpawnOn();
    if (PreSpawnOnInit) Spawn();
  } else if (e.EventName == names::SectionCompleted) {
    TurnSpawnOff();
  }
}

// ---------------------------------------------------------------------------------------------
// CountPoints

void CountPoints::OnTriggerEnter(engine::Collider& other) {
  if (!other.Owner().CompareTag("Bomb")) return;
  // The point goes to the side opposite the zone's owner.
  MMGameEvent::Trigger(curZone == ZoneType::PLAYER ? names::PointEnemy : names::PointUser);
}
