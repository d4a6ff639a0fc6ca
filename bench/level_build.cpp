#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "allocation_counter.h"
#include "characters/ragdoll/markers.h"
#include "flow/game_events.h"
#include "flow/level_section_spawner.h"
#include "flow/multi_object_pooler.h"
#include "platform/log.h"
#include "platform/render/renderer.h"
#include "platform/world.h"
#include "props/colour/set_color.h"

namespace {

constexpr int kObjectsPerSection = 50;
constexpr float kDt = 1.0f / 60.0f;

// A section of 50 objects: far part, switched part, coloured ground, five enemies, a spawn
// point and plain props.
engine::TemplatePtr Section(const std::string& name) {
  return engine::MakeTemplate(
      name,
      [](engine::SceneObject& root) {
        engine::World& w = engine::World::Get();
        engine::SceneObject* far = w.CreateObject("Far", &root);
        far->AddComponent<CheckParent>()->MyGameObjToDeact = w.CreateObject("Heavy", far);
        w.CreateObject("Active", &root)->SetActive(false);
        engine::SceneObject* ground = w.CreateObject("Ground", &root);
        ground->SetTag("Ground");
        ground->AddComponent<engine::Renderer>(
            std::vector<engine::MaterialPtr>{engine::MakeMaterial("Ground")});
        ground->AddComponent<SetColor>();
        for (int i = 0; i < 5; ++i)
          w.CreateObject("Enemy", &root)->AddComponent<TypeEnemy>();
        w.CreateObject("Spawn", &root)->AddComponent<TypeSpawnPoint>();
        for (int made = 11; made < kObjectsPerSection; ++made)
          w.CreateObject("Prop", &root);
      },
      name);
}

struct Level {
  engine::World world;
  LevelSectionSpawner* builder = nullptr;

  Level() {
    engine::Log::SetEnabled(false);
    auto* pool = world.CreateObject("SectionPool")->AddComponent<ZINTMultiObjectPooler>();
    pool->Owner().SetActive(false);
    LevelData data;
    data.Enviroment = world.CreateObject("Enviroment");
    for (const char* n : {"A", "B", "C", "GOAL"}) {
      auto t = Section(n);
      pool->Pool.push_back(MultiPoolRow{t, 2, true, true});
      if (std::string(n) == "GOAL") {
        data.GoalLevelPrefab = t;
      } else {
        data.sectionEnviroments.push_back(SectionEnviroment{t});
      }
    }
    data.GroundColorIdx = 1;
    pool->Owner().SetActive(true);
    builder = world.CreateObject("LevelBuilder")->AddComponent<LevelSectionSpawner>();
    builder->poolSearchSetting = SearchPoolTag::Name;
    builder->levelsData.push_back(data);
    builder->SectionColors = {{engine::Color::Blue(), {}, engine::Color::Green()}};
  }
  ~Level() { engine::Log::SetEnabled(true); }
};

// One build: the previous sections go back to be destroyed and fresh copies are placed.
void BM_LevelBuild(benchmark::State& state) {
  Level level;
  for (auto _ : state) {
    VantorEvent::Trigger(VantorEventTypes::LevelStart);
    state.PauseTiming();
    level.world.Frame(kDt);  // carries out the destroys of the previous build
    state.ResumeTiming();
  }
  state.counters["sections"] = double(level.builder->listSections.size());
  state.counters["objects_per_section"] = kObjectsPerSection;
}
BENCHMARK(BM_LevelBuild)->Unit(benchmark::kMicrosecond);

// Once built (and coloured), idle frames allocate nothing.
void BM_IdleFramesAfterBuild(benchmark::State& state) {
  Level level;
  VantorEvent::Trigger(VantorEventTypes::LevelStart);
  for (int i = 0; i < 30; ++i)
    level.world.Frame(kDt);
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = bench::Allocations();
    for (int i = 0; i < 100; ++i)
      level.world.Frame(kDt);
    allocations += bench::Allocations() - before;
  }
  state.counters["allocs_per_100_frames"] =
      benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
  if (allocations != 0) state.SkipWithError("idle frames allocated");
}
BENCHMARK(BM_IdleFramesAfterBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
