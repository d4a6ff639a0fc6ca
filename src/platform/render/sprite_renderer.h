#pragma once

#include <string>
#include <utility>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

// Draws one sprite (by name) at its object, tinted by a colour. State only when headless. Its
// component Enabled() flag is whether it draws.
class SpriteRenderer : public ScriptComponent {
 public:
  const std::string& Sprite() const { return sprite_; }
  void SetSprite(std::string name) { sprite_ = std::move(name); }
  const Color& GetColor() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }

 private:
  std::string sprite_;
  Color color_ = Color::White();
};

}  // namespace engine
