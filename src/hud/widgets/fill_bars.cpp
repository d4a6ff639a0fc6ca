/*
 * Turns plain numbers into HUD display: a value's position in its range becomes a bar's fill, and
 * ammunition counts become text.
 */
#include "hud/widgets/fill_bars.h"

#include <cmath>

#include "platform/math.h"
#include "platform/ui/graphics.h"

namespace Korvani::Tools {

// Non-finite input leaves the last progress unchanged. A value of 30 between 20 and 40 gives 0.5,
// kept even without an image because the ranking reads it.
void FillBarWidget::UpdateBar(float currentValue, float minValue, float maxValue) {
  if (!std::isfinite(currentValue) || !std::isfinite(minValue) || !std::isfinite(maxValue)) return;
  progress_ = engine::InverseLerp(minValue, maxValue, currentValue);
  if (engine::Image* bar = ForegroundBar.Get()) bar->SetFillAmount(progress_);
}

void AmmoDisplay::UpdateAmmoDisplays(bool magazineBased, int totalAmmo, int maxAmmo,
                                     int ammoInMagazine, int magazineSize, bool displayTotal) {
  engine::TextLabel* text = TextDisplay.Get();
  if (text == nullptr) return;
  std::string shown;
  // With a magazine of 3/10 and a total of 40/90 this reads "3/10 - 40/90".
  if (magazineBased) {
    shown = std::to_string(ammoInMagazine) + "/" + std::to_string(magazineSize);
    if (displayTotal) shown += " - " + std::to_string(totalAmmo) + "/" + std::to_string(maxAmmo);
  } else {
    shown = std::to_string(totalAmmo) + "/" + std::to_string(maxAmmo);
  }
  text->SetText(shown);
}

}  // namespace Korvani::Tools
