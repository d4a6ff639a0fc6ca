#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "allocation_counter.h"
#include "content/content.h"
#include "flow/game_event_names.h"
#include "flow/game_events.h"
#include "flow/level_section_spawner.h"
#include "fresh_game.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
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

// Notes the frame in which the first section starts (the start button's press).
struct SectionStartSeen : engine::ScriptComponent, engine::IEventListener<MMGameEvent> {
  SectionStartSeen() { ListenTo<MMGameEvent>(this); }
  void OnMMEvent(MMGameEvent e) override {
    if (e.EventName == GameEventNames::SectionStart) seen = true;
  }
  bool seen = false;
};

// The two heavy frames of a first start, as the game plays them: the frame in which the first
// level is built (its sections taken from the pool and placed) and the frame in which the win
// script's start press places the player in the first section. A fresh game each iteration;
// the time is the two frames' (CPU time of this thread, so that a preempted frame does not
// count the other programs' time).
void BM_FirstBuildAndStartFrames(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / "korvani_bench_first_frames";
  content::RegisterAll();
  double buildSeconds = 0.0, startSeconds = 0.0, worstSeconds = 0.0;
  long long buildAllocations = 0, startAllocations = 0;
  for (auto _ : state) {
    StartFreshGame(data);
    auto world = std::make_unique<engine::World>();
    if (!engine::InstallInputScript(DemoScript("win.txt").string()) ||
        engine::SceneLoader::LoadNow("Game", engine::LoadMode::Single) == nullptr) {
      state.SkipWithError("no win script or no \"Game\" scene");
      break;
    }
    auto* seen = world->CreateObject("SectionStartSeen")->AddComponent<SectionStartSeen>();
    bool built = false;
    double measured = 0.0;
    for (int i = 0; i < 90 && !seen->seen; ++i) {
      const long long allocated = bench::Allocations();
      const double start = ThreadSeconds();
      world->Frame(kDt);
      const double seconds = ThreadSeconds() - start;
      worstSeconds = std::max(worstSeconds, seconds);
      const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
      if (!built && builder != nullptr && !builder->listSections.empty()) {
        built = true;
        buildSeconds += seconds;
        buildAllocations += bench::Allocations() - allocated;
        measured += seconds;
      } else if (seen->seen) {
        startSeconds += seconds;
        startAllocations += bench::Allocations() - allocated;
        measured += seconds;
      }
    }
    if (!built || !seen->seen) {
      state.SkipWithError("no level built or no section started within 90 frames");
      break;
    }
    state.SetIterationTime(measured);
    world.reset();
    engine::Input::Reset();
    engine::SettingsStore::Close();
  }
  std::filesystem::remove_all(data);
  engine::Log::SetEnabled(true);
  const auto perIteration = benchmark::Counter::kAvgIterations;
  state.counters["build_frame_ms"] = benchmark::Counter(buildSeconds * 1000.0, perIteration);
  state.counters["start_frame_ms"] = benchmark::Counter(startSeconds * 1000.0, perIteration);
  state.counters["build_allocs"] =
      benchmark::Counter(static_cast<double>(buildAllocations), perIteration);
  state.counters["start_allocs"] =
      benchmark::Counter(static_cast<double>(startAllocations), perIteration);
  // The worst frame of all iterations up to the first section's start, build and start included.
  state.counters["worst_frame_ms"] = worstSeconds * 1000.0;
}
BENCHMARK(BM_FirstBuildAndStartFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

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
