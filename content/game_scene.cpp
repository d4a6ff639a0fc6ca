#include "content/game_scene.h"

#include "content/aim_level.h"
#include "content/app_scenes.h"
#include "content/archery_level.h"
#include "content/biped_level.h"
#include "content/bomb_level.h"
#include "content/boss_level.h"
#include "content/bots_level.h"
#include "content/bowling_level.h"
#include "content/crash_level.h"
#include "content/crowd_level.h"
#include "content/duel_level.h"
#include "content/gun_level.h"
#include "content/kit_level.h"
#include "content/level_flow.h"
#include "content/lift_level.h"
#include "content/pickup_level.h"
#include "content/plates_level.h"
#include "content/puffball_level.h"
#include "content/raid_level.h"
#include "content/rocket_level.h"
#include "content/rocket_ring_level.h"
#include "content/runner_level.h"
#include "content/saw_level.h"
#include "content/swipe_runner_level.h"
#include "content/throw_level.h"
#include "content/tube_race_level.h"
#include "content/turret_level.h"
#include "flow/coins.h"
#include "flow/level_section_spawner.h"
#include "flow/object_pooler.h"
#include "online/analytics.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace content {
namespace {

engine::TemplatePtr Prop(const char* name, const char* tag) {
  return engine::MakeTemplate(name, nullptr, tag);
}

// The general pool: play objects handed out by name or tag.
void AddObjectPooler(engine::World& world) {
  engine::SceneObject* o = world.CreateObject("ObjectPooler");
  auto* pooler = o->AddComponent<ObjectPooler>();
  pooler->parentPooledObj = world.CreateObject("PooledObjects", o);
  pooler->itemsToPool = {
      {Prop("Axe", "Weapon"), 4, true, true},
      {Prop("Bomb", "Bomb"), 4, true, true},
      {Prop("Coin", "Coin"), 8, true, true},
      {Prop("HitEffect", "Untagged"), 4, true, false},
  };
}

// The wallet and the upgrade shop. The wallet pays for the level it saw start, so its place
// in the delivery order against the game manager does not change the reward.
void AddCoinsAndShop(engine::World& world) {
  world.CreateObject("CoinManager")->AddComponent<CoinManager>();
  world.CreateObject("IncrementalHelper")->AddComponent<IncrementalHelper>();
}

// The analytics and social wrappers; their sinks only log (nothing is sent anywhere).
void AddServiceWrappers(engine::World& world) {
  world.CreateObject("GameAnal")->AddComponent<GameAnal>();
  world.CreateObject("FaceBookMgr")->AddComponent<FaceBookMgr>();
}

// Appends a mechanic's level to the level table and its environment to the builder's list.
void AddLevel(engine::Scene& scene, const LevelData& row) {
  for (engine::SceneObject* root : scene.Roots()) {
    if (auto* builder = root->GetComponentInChildren<LevelSectionSpawner>(true)) {
      builder->levelsData.push_back(row);
      builder->AllEnviroments.push_back(row.Enviroment);
      return;
    }
  }
  engine::Log::Error("AddLevel: the scene has no level builder");
}

// Every level of the table is a playable level of a built mechanic, in play order, one line
// each; the throw-and-recall level plays first.
void AddMechanicLevels(engine::World& world, engine::Scene& scene) {
  AddLevel(scene, AddThrowLevel(world, scene).row);
  AddLevel(scene, AddBossLevel(world, scene));
  AddLevel(scene, AddGunLevel(world, scene));
  for (const LevelData& row : AddRunnerLevels(world, scene))
    AddLevel(scene, row);
  AddLevel(scene, AddBombLevel(world, scene).row);
  AddLevel(scene, AddDuelLevel(world, scene).row);
  AddLevel(scene, AddLiftLevel(world, scene));
  AddLevel(scene, AddRocketRingLevel(world, scene));
  AddLevel(scene, AddBowlingLevel(world, scene));
  AddLevel(scene, AddRocketLevel(world, scene));
  AddLevel(scene, AddPlatesLevel(world, scene));
  AddLevel(scene, AddTubeRaceLevel(world, scene));
  AddLevel(scene, AddSawLevel(world, scene));
  AddLevel(scene, AddPickupLevel(world, scene));
  AddLevel(scene, AddTurretLevel(world, scene));
  AddLevel(scene, AddCrashLevel(world, scene));
  AddLevel(scene, AddArcheryLevel(world, scene));
  AddLevel(scene, AddPuffBallLevel(world, scene));
  AddLevel(scene, AddBipedLevel(world, scene));
  AddLevel(scene, AddRaidLevel(world, scene));
  AddLevel(scene, AddAimLevel(world, scene));
  AddLevel(scene, AddCrowdLevel(world, scene));
  AddLevel(scene, AddBotsLevel(world, scene));
  AddLevel(scene, AddKitLevel(world, scene));
  AddLevel(scene, AddSwipeRunnerLevel(world, scene));
}

}  // namespace

void RegisterGameScene() {
  // Activation order is bus delivery order: the general pool first, then the level flow's
  // objects (section pool, builder, levels, game manager) in the order its builder documents,
  // then the wallet and the shop.
  engine::SceneRegistry::Register("Game", [](engine::World& world, engine::Scene& scene) {
    AddObjectPooler(world);
    AddLevelFlowObjects(world, scene);
    AddMechanicLevels(world, scene);
    AddCoinsAndShop(world);
    AddServiceWrappers(world);
    AddAppSetup(world);
  });
}

}  // namespace content
