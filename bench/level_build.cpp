#include <benchmark/benchmark.h>

#include <filesystem>

#include "allocation_counter.h"
#include "content/content.h"
#include "flow/game_events.h"
#include "flow/level_section_spawner.h"
#include "fresh_game.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Asks for a new level inside a frame's update, as a button or the level flow does.
struct LevelRequest : engine::ScriptComponent {
  bool due = false;
  void OnUpdate() override {
    if (!due) return;
    due = false;
    VantorEvent::Trigger(VantorEventTypes::LevelStart);
  }
};

// The default game, its "Game" scene loaded and its first level built and settled.
struct Game {
  std::filesystem::path data = std::filesystem::temp_directory_path() / "korvani_bench_build";
  engine::World* world = nullptr;
  LevelSectionSpawner* builder = nullptr;
  LevelRequest* request = nullptr;

  explicit Game(engine::World& w) : world(&w) {
    engine::Log::SetEnabled(false);
    StartFreshGame(data);
    content::RegisterAll();
    if (engine::SceneLoader::LoadNow("Game", engine::LoadMode::Single) == nullptr) return;
    request = w.CreateObject("LevelRequest")->AddComponent<LevelRequest>();
    for (int i = 0; i < 60; ++i)
      w.Frame(kDt);
    builder = engine::FindObjectOfType<LevelSectionSpawner>();
  }
  ~Game() {
    engine::SettingsStore::Close();
    std::filesystem::remove_all(data);
    engine::Log::SetEnabled(true);
  }
};

// The whole frame in which a level is built from the real content: the old sections are
// destroyed, fresh copies taken from the pool and placed, activated, given their first-frame
// calls and registered with the physics, and the frame's step runs with them.
void BM_LevelBuildFrame(benchmark::State& state) {
  engine::World world;
  Game game(world);
  if (game.builder == nullptr) {
    state.SkipWithError("the default content built no level");
    return;
  }
  long long allocations = 0;
  for (auto _ : state) {
    game.request->due = true;
    const long long before = bench::Allocations();
    world.Frame(kDt);
    allocations += bench::Allocations() - before;
    state.PauseTiming();
    world.Frame(kDt);  // the frame after: the sections' routines start
    state.ResumeTiming();
  }
  state.counters["sections"] = static_cast<double>(game.builder->listSections.size());
  state.counters["objects"] = static_cast<double>(world.ObjectCount());
  state.counters["allocs_per_build"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelBuildFrame)->Unit(benchmark::kMicrosecond);

// Once the level is built and settled, frames of the start screen allocate nothing.
void BM_IdleFramesAfterBuild(benchmark::State& state) {
  engine::World world;
  Game game(world);
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = bench::Allocations();
    for (int i = 0; i < 100; ++i)
      world.Frame(kDt);
    allocations += bench::Allocations() - before;
  }
  state.counters["allocs_per_100_frames"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleFramesAfterBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
