// The draw submission of the throw level in a window: CPU time of one picture's submission
// (world and interface, before it is shown) and the draw calls per picture, batched by mesh
// against one call per object. Needs a display: run it under `xvfb-run -a` with
// LIBGL_ALWAYS_SOFTWARE=1 for Mesa's software renderer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/content.h"
#include "fresh_game.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/window/window_backend.h"
#include "platform/world.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The first section of the throw level, one second after the start tap.
void DrawThrowLevel(benchmark::State& state, bool batching) {
  engine::Log::SetEnabled(false);
  if (!engine::DisplayAvailable()) {
    state.SkipWithError("no display: run under xvfb-run -a");
    return;
  }
  std::string error;
  std::unique_ptr<engine::DrawBackend> backend = engine::OpenWindow(&error);
  if (backend == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  backend->SetBatching(batching);
  const auto data = std::filesystem::temp_directory_path() / "korvani_bench_draw";
  StartFreshGame(data);
  content::RegisterAll();
  {
    engine::World world;
    engine::SceneLoader::LoadNow("Game", engine::LoadMode::Single);
    for (int i = 0; i < 60; ++i)
      world.Frame(kDt);
    engine::Button::PressByName("StartButton");
    for (int i = 0; i < 60; ++i)
      world.Frame(kDt);
    // The first pictures upload meshes and let the driver compile its shader variants.
    for (int i = 0; i < 30; ++i)
      backend->Render(world);
    double calls = 0.0;
    for (auto _ : state) {
      backend->PumpEvents();
      backend->Render(world);
      state.SetIterationTime(backend->LastSubmitSeconds());
      calls += backend->LastDrawCalls();
    }
    state.counters["draw_calls"] = benchmark::Counter(calls / double(state.iterations()));
  }
  engine::SettingsStore::Close();
  std::filesystem::remove_all(data);
}

void BM_DrawSubmitBatched(benchmark::State& state) {
  DrawThrowLevel(state, true);
}
void BM_DrawSubmitUnbatched(benchmark::State& state) {
  DrawThrowLevel(state, false);
}

BENCHMARK(BM_DrawSubmitBatched)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSubmitUnbatched)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
