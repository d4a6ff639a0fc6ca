#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/ragdoll/markers.h"
#include "flow/game_events.h"
#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "flow/multi_object_pooler.h"
#include "support/test_world.h"

namespace flow_test {

// What a placeholder section holds.
struct SectionSpec {
  std::string name;
  int enemies = 0;
  bool spawn = true;
  float spawnX = 0.0f;  // tells the player starts apart
};

// A section template as the builder expects it: a far part on child 0 (a CheckParent whose
// MyGameObjToDeact is "Heavy"), an inactive child 1, enemy markers (the last one inactive)
// and a spawn marker.
inline engine::TemplatePtr MakeSection(const SectionSpec& spec) {
  return engine::MakeTemplate(
      spec.name,
      [spec](engine::SceneObject& root) {
        auto& w = engine::World::Get();
        engine::SceneObject* far = w.CreateObject("Far", &root);
        engine::SceneObject* heavy = w.CreateObject("Heavy", far);
        far->AddComponent<CheckParent>()->MyGameObjToDeact = heavy;
        w.CreateObject("Part", &root)->SetActive(false);
        for (int i = 0; i < spec.enemies; ++i) {
          engine::SceneObject* enemy = w.CreateObject("Enemy", &root);
          enemy->AddComponent<TypeEnemy>();
          if (i + 1 == spec.enemies && spec.enemies > 1) enemy->SetActive(false);
        }
        if (spec.spawn) {
          engine::SceneObject* spawn = w.CreateObject("Spawn", &root);
          spawn->SetLocalPosition(engine::Vec3(spec.spawnX, 0.0f, 2.0f));
          spawn->AddComponent<TypeSpawnPoint>();
        }
      },
      spec.name);
}

// Records the game events and level starts it hears.
class EventLog : public engine::ScriptComponent,
                 public engine::IEventListener<MMGameEvent>,
                 public engine::IEventListener<VantorEvent> {
 public:
  EventLog() {
    ListenTo<MMGameEvent>(this);
    ListenTo<VantorEvent>(this);
  }
  void OnMMEvent(MMGameEvent e) override { events.push_back(e); }
  void OnMMEvent(VantorEvent e) override {
    if (e.EventType == VantorEventTypes::LevelStart) ++levelStarts;
  }
  int Count(std::string_view name) const {
    int n = 0;
    for (const auto& e : events)
      n += e.EventName == name ? 1 : 0;
    return n;
  }
  const MMGameEvent* Last(std::string_view name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->EventName == name) return &*it;
    }
    return nullptr;
  }

  std::vector<MMGameEvent> events;
  int levelStarts = 0;
};

// A world with a section pool, an environment and a level builder; levels are added by the
// test before Build().
class FlowTest : public ::testing::Test {
 protected:
  FlowTest() {
    Korvani::Tools::MyGameManager::CurLevelNum = 0;
    poolObject = tw->CreateObject("SectionPool");
    poolObject->SetActive(false);
    pool = poolObject->AddComponent<ZINTMultiObjectPooler>();
    env = tw->CreateObject("Enviroment");
    builderObject = tw->CreateObject("LevelBuilder");
    builderObject->SetActive(false);
    builder = builderObject->AddComponent<LevelSectionSpawner>();
    builder->poolSearchSetting = SearchPoolTag::Name;
    log = tw->CreateObject("EventLog")->AddComponent<EventLog>();
  }

  // Pools every template (2 copies, growing) and activates the pool and the builder.
  void Start() {
    for (const auto& t : templates)
      pool->Pool.push_back(MultiPoolRow{t, 2, true, true});
    poolObject->SetActive(true);
    builderObject->SetActive(true);
  }

  engine::TemplatePtr Add(const SectionSpec& spec) {
    templates.push_back(MakeSection(spec));
    return templates.back();
  }

  LevelData Level(const std::vector<engine::TemplatePtr>& sections, engine::TemplatePtr goal) {
    LevelData level;
    level.Enviroment = env;
    level.GoalLevelPrefab = std::move(goal);
    for (const auto& s : sections)
      level.sectionEnviroments.push_back(SectionEnviroment{s});
    return level;
  }

  void LevelStart() { VantorEvent::Trigger(VantorEventTypes::LevelStart); }

  std::vector<float> SectionZ() const {
    std::vector<float> z;
    for (const auto& s : builder->listSections)
      z.push_back(s->LocalPosition().z);
    return z;
  }
  std::vector<std::string> SectionNames() const {
    std::vector<std::string> names;
    for (const auto& s : builder->listSections)
      names.push_back(s->Name());
    return names;
  }

  TestWorld tw{0.05f};
  std::vector<engine::TemplatePtr> templates;
  engine::SceneObject* poolObject;
  ZINTMultiObjectPooler* pool;
  engine::SceneObject* env;
  engine::SceneObject* builderObject;
  LevelSectionSpawner* builder;
  EventLog* log;
};

}  // namespace flow_test
