#pragma once

#include <filesystem>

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
