#include "platform/ui/graphics.h"

#include "platform/render/registry.h"

namespace engine {

void Image::SetFillAmount(float amount) {
  fillAmount_ = Clamp01(amount);
}

// Live world texts are listed with the renderers, so that drawing them never walks the scene.
WorldTextLabel::~WorldTextLabel() {
  if (RenderRegistry* r = RenderRegistry::Find()) r->Remove(this);
}

void WorldTextLabel::OnActivate() {
  if (RenderRegistry* r = RenderRegistry::Get()) r->Add(this);
}

void WorldTextLabel::OnDeactivate() {
  if (RenderRegistry* r = RenderRegistry::Find()) r->Remove(this);
}

}  // namespace engine
