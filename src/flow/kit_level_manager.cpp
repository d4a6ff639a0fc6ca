/*
 * Runs a scene's player life cycle: it spawns the characters, raises the start events, and handles
 * respawn and level change as timed routines between screen fades. The first frame fills Players,
 * and the later steps read that list. A respawn zone does not call the manager directly: it kills
 * the player, raises RespawnStarted after its delay, and waits until the manager's restart routine
 * raises RespawnComplete with the character to move and revive.
 */
#include "flow/kit_level_manager.h"

#include "characters/character.h"
#include "characters/input/health.h"
#include "flow/game_manager.h"
#include "hud/gui_manager.h"
#include "platform/bound_event.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"

void ScreenFadeEvent::Trigger(int faderId, bool cover, float duration, bool ignoreTimeScale) {
  engine::EventBus<ScreenFadeEvent>::Publish(
      ScreenFadeEvent{faderId, cover, duration, ignoreTimeScale});
}

namespace Korvani::Tools {

LevelManager::LevelManager() {
  ListenTo<VantorEvent>(this);
}

void LevelManager::OnCreate() {
  _collider = GetComponent<engine::Collider>();
}

engine::Bounds LevelManager::LevelBounds() const {
  const engine::Collider* c = _collider.Get();
  return c != nullptr ? c->WorldBounds() : engine::Bounds{};
}

void LevelManager::OnFirstFrame() {
  BoundsCollider = _collider;
  // Has to run before the test below, because it fills Players. With no player the level still
  // starts, but no load or camera follow event is raised.
  InstantiatePlayableCharacters();
  MMCameraEvent::Trigger(MMCameraEventTypes::SetConfiner, {}, BoundsCollider);
  if (Players.empty()) {
    VantorEvent::Trigger(VantorEventTypes::LevelStart);
    return;
  }
  Initialization();
  VantorEvent::Trigger(VantorEventTypes::LevelStart);
  MMGameEvent::Trigger(GameEventNames::Load);
  MMCameraEvent::Trigger(MMCameraEventTypes::SetTargetCharacter, Players.front());
  MMCameraEvent::Trigger(MMCameraEventTypes::StartFollowing);
  MMGameEvent::Trigger(GameEventNames::CameraBound);
}

void LevelManager::InstantiatePlayableCharacters() {
  Players.clear();
  for (const engine::TemplatePtr& prefab : PlayerPrefabs) {
    if (!prefab) continue;
    engine::InstantiateOptions options;
    options.parent = PlayerParent.Get();
    options.position = engine::Vec3(0.0f);
    options.rotation = engine::Identity();
    options.name = prefab->name;
    engine::SceneObject* o = engine::Instantiate(prefab, options);
    if (o == nullptr) continue;
    Character* c = o->GetComponent<Character>();
    // The entry is added even when the object has no Character, so a non-empty Players can still
    // hold a null reference; the loop in GotoLevelCo and the restart test for that.
    Players.emplace_back(c);
    if (c == nullptr || c->CharacterType != Character::CharacterTypes::Player) {
      engine::Log::Warning(
          "LevelManager : The Character you've set in the LevelManager isn't a Player, which "
          "means it's probably not going to move. You can change that in the Character "
          "component of your prefab.");
    }
  }
}

void LevelManager::Initialization() {
  MyGameManager* gm = MyGameManager::TryInstance();
  _savedPoints = gm != nullptr ? gm->Points : 0;
  _started = Clock::now();
}

void LevelManager::GotoLevel(const std::string& levelName) {
  VantorEvent::Trigger(VantorEventTypes::LevelEnd);
  MMGameEvent::Trigger(GameEventNames::Save);
  StartRoutine(GotoLevelCo(levelName));
}

// The name is taken by value because the routine outlives the call: a reference could dangle once
// the routine has been suspended.
engine::TimedRoutine LevelManager::GotoLevelCo(std::string levelName) {
  for (const engine::Ref<Character>& p : Players) {
    if (Character* c = p.Get()) c->Disable();
  }
  ScreenFadeEvent::Trigger(0, true, OutroFadeDuration, true);
  // At time scale 0 the wait is left out, so leaving from a paused game loads the scene without
  // waiting for the fade.
  if (engine::World::Get().TimeScale() > 0.0f) co_await engine::WaitSeconds{OutroFadeDuration};
  VantorEvent::Trigger(VantorEventTypes::UnPause);
  engine::SceneLoader::LoadScene(levelName.empty() ? "StartScreen" : levelName);
}

void LevelManager::PlayerDead(Character*) {
  if (Players.size() <= 1) StartRoutine(PlayerDeadCo());
}

engine::TimedRoutine LevelManager::PlayerDeadCo() {
  co_await engine::WaitSeconds{DelayBeforeDeathScreen};
}

// The count is of list entries, dead or null ones included; with two or more entries nothing is
// restarted here.
void LevelManager::Respawn() {
  if (Players.size() <= 1) StartRoutine(SoloModeRestart());
}

engine::TimedRoutine LevelManager::SoloModeRestart() {
  if (PlayerPrefabs.empty()) co_return;
  MMCameraEvent::Trigger(MMCameraEventTypes::StopFollowing);
  ScreenFadeEvent::Trigger(0, true, OutroFadeDuration, true);
  co_await engine::WaitSeconds{OutroFadeDuration};
  if (GUIManager* gui = GUIManager::TryInstance()) {
    gui->SetPauseScreen(false);
    gui->SetDeathScreen(false, 0.0f);
  }
  ScreenFadeEvent::Trigger(0, false, IntroFadeDuration, true);
  MMCameraEvent::Trigger(MMCameraEventTypes::StartFollowing);
  // A character that still exists is reused. A fresh set is spawned only when the first entry is
  // gone, and spawning clears the old list.
  if (Players.empty() || Players.front().Get() == nullptr) InstantiatePlayableCharacters();
  _started = Clock::now();
  VantorPointEvent::Trigger(PointsMethods::Set, 0, engine::Text());
  VantorEvent::Trigger(VantorEventTypes::RespawnComplete,
                       Players.empty() ? engine::Ref<Character>() : Players.front());
}

void LevelManager::RegisterOperations() {
  // The static's initialiser runs once, so repeated calls do not register the operation again.
  static const bool registered = [] {
    engine::RegisterOperation("GotoLevel", &LevelManager::GotoLevel);
    return true;
  }();
  (void)registered;
}

void LevelManager::OnMMEvent(VantorEvent e) {
  if (e.EventType == VantorEventTypes::RespawnStarted) {
    Respawn();
  } else if (e.EventType == VantorEventTypes::PlayerDeath) {
    PlayerDead(e.OriginCharacter.Get());
  }
}

}  // namespace Korvani::Tools

KitRespawnZone::KitRespawnZone() {
  ListenTo<VantorEvent>(this);
}

void KitRespawnZone::OnTriggerEnter(engine::Collider& other) {
  if (waiting_) return;
  engine::SceneObject& o = other.Owner();
  const Character* c = o.GetComponentInParent<Character>();
  auto* health = o.GetComponentInParent<Korvani::Tools::Health>();
  if (c == nullptr || health == nullptr || c->CharacterType != Character::CharacterTypes::Player ||
      health->CurrentHealth <= 0) {
    return;
  }
  // Set before Kill, so that a second collider of the same player, or a contact during the kill,
  // does not start another respawn.
  waiting_ = true;
  health->Kill();
  StartRoutine(RespawnAfter(RespawnDelay));
}

engine::TimedRoutine KitRespawnZone::RespawnAfter(float delay) {
  // With the default values of one second each, the respawn completes about two seconds after the
  // kill: this delay, then the manager's wait for the cover fade.
  co_await engine::WaitSeconds{delay};
  VantorEvent::Trigger(VantorEventTypes::RespawnStarted);
}

void KitRespawnZone::OnMMEvent(VantorEvent e) {
  // A zone that did not kill the player is not waiting and leaves the respawned character alone.
  if (e.EventType != VantorEventTypes::RespawnComplete || !waiting_) return;
  waiting_ = false;
  Character* c = e.OriginCharacter.Get();
  if (c == nullptr) return;
  engine::SceneObject& player = c->Owner();
  if (const engine::SceneObject* point = RespawnPoint.Get()) {
    player.SetPosition(point->Position());
    player.SetRotation(point->Rotation());
  }
  // Speed and spin from before the death would otherwise carry on at the new position.
  if (auto* body = player.GetComponent<engine::PhysicsBody>()) {
    body->SetVelocity(engine::Vec3(0.0f));
    body->SetAngularVelocity(engine::Vec3(0.0f));
  }
  player.SetActive(true);
  if (auto* health = player.GetComponent<Korvani::Tools::Health>()) health->Revive();
}
