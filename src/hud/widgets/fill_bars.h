#pragma once

#include <string>

#include "platform/component.h"

namespace engine {
class Image;
class TextLabel;
}  // namespace engine

namespace Korvani::Tools {

// A progress bar addressed by player id; it shows where a value sits between a minimum and a
// maximum as the fill amount of its foreground image.
class FillBarWidget : public engine::ScriptComponent {
 public:
  std::string PlayerID = "Player1";
  engine::Ref<engine::Image> ForegroundBar;

  void UpdateBar(float currentValue, float minValue, float maxValue);
  // The fill shown, 0 to 1.
  float BarProgress() const { return progress_; }

 private:
  float progress_ = 0.0f;
};

// The same as a radial dial (dash and fuel gauges).
class RadialFillBarWidget : public FillBarWidget {};

// Ammunition in text: the magazine and the total, or the total against its maximum.
class AmmoDisplay : public engine::ScriptComponent {
 public:
  std::string PlayerID = "Player1";
  engine::Ref<engine::TextLabel> TextDisplay;

  void UpdateAmmoDisplays(bool magazineBased, int totalAmmo, int maxAmmo, int ammoInMagazine,
                          int magazineSize, bool displayTotal);
};

}  // namespace Korvani::Tools
