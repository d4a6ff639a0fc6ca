#pragma once

#include <cstdlib>
#include <filesystem>

#include <time.h>

#include "flow/game_manager.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/settings_store.h"

// A first run of the game: an empty settings store in `data`, seed 1, default physics, no input,
// the first level to play.
inline void StartFreshGame(const std::filesystem::path& data) {
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  engine::SettingsStore::Open(data / "settings.db");
  engine::Random::Seed(1);
  engine::Physics::ResetSettings();
  engine::Input::Reset();
  Korvani::Tools::MyGameManager::CurLevelNum = 0;
}

// A demo script of the default content: under KORVANI_SOURCE_DIR when set, else next to the
// benchmark's sources.
inline std::filesystem::path DemoScript(const char* name) {
  if (const char* source = std::getenv("KORVANI_SOURCE_DIR")) {
    return std::filesystem::path(source) / "content/demo" / name;
  }
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "content/demo" / name;
}

// CPU time of the calling thread: what a frame itself costs, whatever else the machine runs.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
