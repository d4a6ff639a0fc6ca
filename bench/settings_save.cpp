#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/log.h"
#include "platform/settings_store.h"

namespace {

// The first save after opening a new settings file, as the first win of a fresh game makes it.
// `wait`: the frame also waits for the file to be written, as a save on the frame's own thread
// would (the same work, in the frame).
void FirstSave(benchmark::State& state, bool wait) {
  engine::Log::SetEnabled(false);
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / "korvani_bench_settings_save";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    engine::SettingsStore::Open(data / "settings.db");
    for (int i = 0; i < 8; ++i)
      engine::SettingsStore::SetInt("Key" + std::to_string(i), i);
    state.ResumeTiming();
    engine::SettingsStore::Save();
    if (wait) engine::SettingsStore::Flush();
    state.PauseTiming();
    engine::SettingsStore::Close();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(data);
  engine::Log::SetEnabled(true);
}

void BM_FirstSaveInFrame(benchmark::State& state) {
  FirstSave(state, false);
}
BENCHMARK(BM_FirstSaveInFrame)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_FirstSaveWrittenInFrame(benchmark::State& state) {
  FirstSave(state, true);
}
BENCHMARK(BM_FirstSaveWrittenInFrame)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
