#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "content/content.h"
#include "flow/game_manager.h"
#include "fresh_game.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/world.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// The win script wins by about 16 s and asks for the next level at 20 s.
constexpr int kFrames = 21 * 60;

// The first level played headless from the start screen by the win script, as the game
// executable plays it; every frame (game code, platform and physics) is timed.
void BM_ThrowLevelWinScript(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / "korvani_bench_throw_level";
  content::RegisterAll();
  std::vector<double> frameSeconds;
  frameSeconds.reserve(static_cast<std::size_t>(kFrames) * 8);
  long long allocations = 0;
  int frames = 0;
  int allocatingFrames = 0;
  long long ownAllocations = 0;  // on the frame's thread
  int ownAllocatingFrames = 0;
  double worstFirstLevelFrame = 0.0;  // until the win, the win's frame included
  double worstFirstLevelCpu = 0.0;    // the same in CPU time of the frame's thread
  int firstLevelCpuOver = 0;          // first-level frames over 0.5 ms of CPU
  double winFrame = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    StartFreshGame(data);
    {
      engine::World world;
      if (!engine::InstallInputScript(DemoScript("win.txt").string()) ||
          engine::SceneLoader::LoadNow("Game", engine::LoadMode::Single) == nullptr) {
        state.SkipWithError("no win script or no \"Game\" scene");
        break;
      }
      state.ResumeTiming();
      bool won = false;
      for (int i = 0; i < kFrames; ++i) {
        const long long allocatedBefore = bench::Allocations();
        const long long ownBefore = bench::ThreadAllocations();
        const double cpuBefore = ThreadSeconds();
        const auto start = std::chrono::steady_clock::now();
        world.Frame(kDt);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = ThreadSeconds() - cpuBefore;
        frameSeconds.push_back(seconds);
        const long long allocated = bench::Allocations() - allocatedBefore;
        const long long own = bench::ThreadAllocations() - ownBefore;
        allocations += allocated;
        allocatingFrames += allocated > 0 ? 1 : 0;
        ownAllocations += own;
        ownAllocatingFrames += own > 0 ? 1 : 0;
        if (!won) {
          worstFirstLevelFrame = std::max(worstFirstLevelFrame, seconds);
          worstFirstLevelCpu = std::max(worstFirstLevelCpu, cpu);
          firstLevelCpuOver += cpu > 0.0005 ? 1 : 0;
          won = engine::SettingsStore::GetInt("MaxPassedLevel") == 1;
          if (won) winFrame = std::max(winFrame, seconds);
        }
      }
      frames += kFrames;
      state.PauseTiming();
    }
    const bool won = engine::SettingsStore::GetInt("MaxPassedLevel") == 1;
    engine::Input::Reset();
    engine::SettingsStore::Close();
    if (!won) {
      state.SkipWithError("the win script did not win the level");
      break;
    }
    state.ResumeTiming();
  }
  std::filesystem::remove_all(data);
  engine::Log::SetEnabled(true);
  if (frameSeconds.empty()) return;
  double total = 0.0;
  for (double s : frameSeconds)
    total += s;
  std::sort(frameSeconds.begin(), frameSeconds.end());
  const std::size_t p99 = std::min(frameSeconds.size() - 1, frameSeconds.size() * 99 / 100);
  state.counters["sim_fps"] = static_cast<double>(frameSeconds.size()) / total;
  state.counters["p99_frame_ms"] = frameSeconds[p99] * 1000.0;
  state.counters["max_frame_ms"] = frameSeconds.back() * 1000.0;
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max(frames, 1));
  // Frames that allocate at all: those of play events (throws, hits, falls, builds).
  state.counters["allocating_frames_pct"] =
      100.0 * allocatingFrames / static_cast<double>(std::max(frames, 1));
  // The same two counts for the frame's own thread (the settings writer left out).
  state.counters["own_allocs_per_frame"] =
      static_cast<double>(ownAllocations) / static_cast<double>(std::max(frames, 1));
  state.counters["own_allocating_frames_pct"] =
      100.0 * ownAllocatingFrames / static_cast<double>(std::max(frames, 1));
  state.counters["first_level_max_frame_ms"] = worstFirstLevelFrame * 1000.0;
  // CPU time is what the frame itself costs; wall time also counts the frames in which this
  // shared machine ran another program.
  state.counters["first_level_max_frame_cpu_ms"] = worstFirstLevelCpu * 1000.0;
  state.counters["first_level_frames_over_0_5ms_cpu"] =
      benchmark::Counter(firstLevelCpuOver, benchmark::Counter::kAvgIterations);
  state.counters["win_frame_ms"] = winFrame * 1000.0;
}
BENCHMARK(BM_ThrowLevelWinScript)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
