/*
 * Checks how LevelManager spawns players, announces a level, loads another scene and respawns a
 * lost player, and how KitRespawnZone kills and restores one. The test worlds are stepped by hand,
 * and a tape on the event buses turns what was raised into labels whose order and count the tests
 * compare. The tape has to exist before the manager's first frame, or the start events are missed.
 * Timed parts use 0.1 s frames, so a frame count divided by ten gives the seconds passed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/character.h"
#include "characters/input/health.h"
#include "flow/kit_level_manager.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "support/event_tape.h"
#include "support/test_world.h"

using namespace engine;
using Korvani::Tools::LevelManager;

namespace {

// Records the level, camera and fade events raised while it lives, as short labels.
class KitTape : public IEventListener<VantorEvent>,
                public IEventListener<MMCameraEvent>,
                public IEventListener<ScreenFadeEvent> {
 public:
  KitTape() {
    EventBus<VantorEvent>::Subscribe(this);
    EventBus<MMCameraEvent>::Subscribe(this);
    EventBus<ScreenFadeEvent>::Subscribe(this);
  }
  // The buses hold this object's address, so it must leave them before it dies.
  ~KitTape() override {
    EventBus<VantorEvent>::Unsubscribe(this);
    EventBus<MMCameraEvent>::Unsubscribe(this);
    EventBus<ScreenFadeEvent>::Unsubscribe(this);
  }
  void OnMMEvent(VantorEvent e) override {
    // The label carries the enumerator's number, so LevelEnd reads "level2" and RespawnStarted
    // "level6"; reordering the enum changes the labels the tests expect.
    events.push_back("level" + std::to_string(static_cast<int>(e.EventType)));
    if (e.EventType == VantorEventTypes::RespawnComplete) respawned = e.OriginCharacter;
  }
  void OnMMEvent(MMCameraEvent e) override {
    events.push_back("camera" + std::to_string(static_cast<int>(e.EventType)));
  }
  void OnMMEvent(ScreenFadeEvent e) override { events.push_back(e.Cover ? "cover" : "reveal"); }
  int Count(const std::string& label) const {
    return static_cast<int>(std::count(events.begin(), events.end(), label));
  }
  std::vector<std::string> events;
  Ref<Character> respawned;
};

const std::string kLevelStart = "level0";
const std::string kSetConfiner = "camera1";

TemplatePtr PlayerTemplate(Character::CharacterTypes type) {
  return MakeTemplate(
      "KitHero", [type](SceneObject& o) { o.AddComponent<Character>()->CharacterType = type; });
}

// Keeps the object inactive until the collider and the templates are in place, so that the manager
// wakes with both. Its BoundsCollider is left unset here.
LevelManager* MakeManager(TestWorld& w, std::vector<TemplatePtr> prefabs) {
  SceneObject* o = w->CreateObject("LevelManager");
  o->SetActive(false);
  o->AddComponent<BoxCollider>();
  LevelManager* m = o->AddComponent<LevelManager>();
  m->PlayerPrefabs = std::move(prefabs);
  o->SetActive(true);
  return m;
}

TEST(LevelManager, WithoutPlayersAnnouncesOneStartAndTheConfinerOnly) {
  TestWorld w;
  KitTape tape;
  GameEventTape game;
  LevelManager* m = MakeManager(w, {});
  w.Step(3);
  EXPECT_EQ(tape.Count(kLevelStart), 1);
  EXPECT_EQ(tape.Count(kSetConfiner), 1);
  EXPECT_EQ(game.CountName("Load"), 0);
  EXPECT_EQ(m->BoundsCollider.Get(), m->GetComponent<Collider>());
}

TEST(LevelManager, SpawnsPlayersNamedAfterTheirTemplateAndPointsTheCamera) {
  struct Case {
    Character::CharacterTypes type;
    bool warns;
  };
  // An AI template only earns a warning: the player is still spawned and the events are the same.
  for (const Case c : {Case{Character::CharacterTypes::Player, false},
                       Case{Character::CharacterTypes::AI, true}}) {
    TestWorld w;
    KitTape tape;
    GameEventTape game;
    LevelManager* m = MakeManager(w, {PlayerTemplate(c.type)});
    w.Step();
    ASSERT_EQ(m->Players.size(), 1u);
    EXPECT_EQ(m->Players[0]->Owner().Name(), "KitHero");
    EXPECT_EQ(w.log().Contains("isn't a Player"), c.warns);
    EXPECT_EQ(game.CountName("Load"), 1);
    EXPECT_EQ(game.CountName("CameraBound"), 1);
    const std::vector<std::string> expected = {kSetConfiner, kLevelStart, "camera0", "camera2"};
    EXPECT_EQ(tape.events, expected);
  }
}

TEST(LevelManager, GotoLevelLoadsAfterTheCoverFadeOrAtOnceWhenPaused) {
  // With 0.1 s frames, 5 frames (0.5 s) are too short for the fade and 15 (1.5 s) are enough. At
  // time scale 0 game time stands still, so a wait in game time would never end, and the load must
  // come within the first 5 frames.
  for (const float timeScale : {1.0f, 0.0f}) {
    TestWorld w(0.1f);
    std::vector<std::string> loaded;
    SceneRegistry::Register("StartScreen",
                            [&loaded](World&, Scene&) { loaded.push_back("StartScreen"); });
    KitTape tape;
    LevelManager* m = MakeManager(w, {});
    w.Step();
    w->SetTimeScale(timeScale);
    m->GotoLevel("");
    EXPECT_EQ(tape.Count("cover"), 1);
    EXPECT_EQ(tape.Count("level2"), 1);  // LevelEnd
    w.Step(5);
    if (timeScale > 0.0f) {
      EXPECT_TRUE(loaded.empty());
      w.Step(10);
    }
    EXPECT_EQ(loaded.size(), 1u) << timeScale;
    // The registered builder refers to this iteration's `loaded`, so it must go before that vector
    // does.
    SceneRegistry::Clear();
  }
}

TEST(LevelManager, RespawnCoversThenSpawnsTheLostPlayerAgain) {
  TestWorld w(0.1f);
  KitTape tape;
  LevelManager* m = MakeManager(w, {PlayerTemplate(Character::CharacterTypes::Player)});
  w.Step();
  // Leaves the manager's entry for the player without an object, which is what the respawn has to
  // fill.
  w->Destroy(&m->Players[0]->Owner());
  w.Step();
  tape.events.clear();
  VantorEvent::Trigger(VantorEventTypes::RespawnStarted);
  // The manager answers inside the delivery, before the tape hears the start itself.
  EXPECT_EQ(tape.events, (std::vector<std::string>{"camera3", "cover", "level6"}));
  // 12 frames are 1.2 s, enough for the respawn to complete; the list must then hold one player,
  // not a dead entry and a new one.
  w.Step(12);
  ASSERT_EQ(m->Players.size(), 1u);
  ASSERT_NE(m->Players[0].Get(), nullptr);
  EXPECT_EQ(tape.respawned.Get(), m->Players[0].Get());
  EXPECT_EQ(tape.Count("reveal"), 1);
  EXPECT_EQ(tape.Count("level7"), 1);

  // With an empty template list a respawn does nothing.
  m->PlayerPrefabs.clear();
  tape.events.clear();
  m->Respawn();
  w.Step(12);
  EXPECT_EQ(tape.events, std::vector<std::string>{});
}

// The zone kills a living kit player walking in (once while the respawn is pending), asks for
// the respawn after its delay, and puts the player the respawn completes with back at its point,
// switched on and with its health back; others walking in are left alone.
TEST(KitRespawnZone, KillsThePlayerAndBringsItBackAtItsPoint) {
  TestWorld w(0.1f);
  KitTape tape;
  SceneObject* point = w->CreateObject("Start");
  point->SetPosition(Vec3(0.0f, 0.0f, -2.0f));
  SceneObject* zoneObject = w->CreateObject("Spikes");
  auto* zone = zoneObject->AddComponent<KitRespawnZone>();
  zone->RespawnPoint = point;
  // Starts each walker at z 8, far from the respawn point at z -2, so that the move back shows.
  // With a maximum health of 1, the value 1 checked at the end proves a refill after the kill.
  const auto walker = [&](const char* name, Character::CharacterTypes type) {
    SceneObject* o = w->CreateObject(name);
    o->SetPosition(Vec3(0.0f, 0.0f, 8.0f));
    o->AddComponent<Character>()->CharacterType = type;
    auto* health = o->AddComponent<Korvani::Tools::Health>();
    health->InitialHealth = health->MaximumHealth = 1;
    health->DisableModelOnDeath = false;
    return o->AddComponent<SphereCollider>();
  };
  SphereCollider* player = walker("Hero", Character::CharacterTypes::Player);
  SphereCollider* bot = walker("Bot", Character::CharacterTypes::AI);
  w.Step();
  zone->OnTriggerEnter(*bot);
  EXPECT_FALSE(zone->WaitingForRespawn());
  EXPECT_TRUE(bot->Owner().ActiveInHierarchy());

  zone->OnTriggerEnter(*player);
  EXPECT_TRUE(zone->WaitingForRespawn());
  EXPECT_FALSE(player->Owner().ActiveInHierarchy());
  EXPECT_EQ(tape.Count("level5"), 1);  // PlayerDeath
  zone->OnTriggerEnter(*player);
  EXPECT_EQ(tape.Count("level5"), 1);
  // 0.9 s after the death is too early; two more frames make 1.1 s and pass the 1 s delay.
  w.Step(9);
  EXPECT_EQ(tape.Count("level6"), 0);
  w.Step(2);
  EXPECT_EQ(tape.Count("level6"), 1);  // RespawnStarted, 1 s after the death

  // No LevelManager exists in this world, so the completion is raised by hand with the character
  // to put back.
  VantorEvent::Trigger(VantorEventTypes::RespawnComplete,
                       player->Owner().GetComponent<Character>());
  EXPECT_FALSE(zone->WaitingForRespawn());
  EXPECT_TRUE(player->Owner().ActiveInHierarchy());
  EXPECT_EQ(player->Owner().Position(), Vec3(0.0f, 0.0f, -2.0f));
  EXPECT_EQ(player->Owner().GetComponent<Korvani::Tools::Health>()->CurrentHealth, 1);
  // A respawn that this zone did not ask for moves nobody.
  player->Owner().SetPosition(Vec3(1.0f, 0.0f, 1.0f));
  VantorEvent::Trigger(VantorEventTypes::RespawnComplete,
                       player->Owner().GetComponent<Character>());
  EXPECT_EQ(player->Owner().Position(), Vec3(1.0f, 0.0f, 1.0f));
}

}  // namespace
