#pragma once

#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/template.h"

namespace engine {

// A small world-space number that rises and then destroys its object.
class HitNumberPopup : public ScriptComponent {
 public:
  std::string Text;
  float RiseSpeed = 1.0f;  // units per second
  float Lifetime = 1.0f;   // seconds of game time

  // Instantiates `popupTemplate` at `position` and shows `text` on its HitNumberPopup (one is
  // added when the template has none). Null when the template is empty.
  static HitNumberPopup* Spawn(const TemplatePtr& popupTemplate, const Vec3& position,
                               const std::string& text);

  void OnFirstFrame() override;
  void OnUpdate() override;

 private:
  float age_ = 0.0f;
};

}  // namespace engine
