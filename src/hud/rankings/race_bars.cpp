/*
 * Appends a race's bars to the HUD's health bar list where they are missing, and does nothing
 * without a HUD.
 */
#include "hud/rankings/race_bars.h"

#include <algorithm>

#include "hud/gui_manager.h"

void JoinRaceBars::React(const MMGameEvent&) {
  auto* gui = Korvani::Tools::GUIManager::TryInstance();
  if (gui == nullptr) return;
  for (const auto& bar : bars) {
    if (std::find(gui->HealthBars.begin(), gui->HealthBars.end(), bar) == gui->HealthBars.end())
      gui->HealthBars.push_back(bar);
  }
}
