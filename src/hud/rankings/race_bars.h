#pragma once

#include <vector>

#include "flow/level_reactions.h"
#include "hud/widgets/fill_bars.h"
#include "platform/object.h"

// A race's own progress bars join the HUD's bars on `EventName` ("SectionStart" for a race):
// the racers fill bars through the HUD's list by id, so bars outside it would stay empty and
// the ranking would see ties. A bar already listed is not listed twice.
class JoinRaceBars : public LevelReaction {
 public:
  std::vector<engine::Ref<Korvani::Tools::FillBarWidget>> bars;

 protected:
  void React(const MMGameEvent& e) override;
};
