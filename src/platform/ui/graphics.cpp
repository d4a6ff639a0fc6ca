#include "platform/ui/graphics.h"

namespace engine {

void Image::SetFillAmount(float amount) {
  fillAmount_ = Clamp01(amount);
}

}  // namespace engine
