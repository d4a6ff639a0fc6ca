#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

// Anything of the interface with a colour: images and texts. Its component Enabled() flag is
// whether it is drawn.
class Graphic : public ScriptComponent {
 public:
  const engine::Color& GetColor() const { return color_; }
  void SetColor(const engine::Color& c) { color_ = c; }
  float Alpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }
  // Whether presses on it stop here (and go to the control it belongs to).
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

 private:
  engine::Color color_ = engine::Color::White();
  bool raycastTarget_ = true;
};

// How an image shows its fill amount: not at all (always whole), from the left, from the
// bottom, or clockwise around its centre from the top.
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// An image with a sprite name and a fill amount in [0, 1].
class Image : public Graphic {
 public:
  const std::string& Sprite() const { return sprite_; }
  void SetSprite(std::string name) { sprite_ = std::move(name); }
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }

 private:
  std::string sprite_;
  FillMethod fillMethod_ = FillMethod::None;
  float fillAmount_ = 1.0f;
};

enum class TextAlignment {
  TopLeft,
  Top,
  TopRight,
  MiddleLeft,
  Middle,
  MiddleRight,
  BottomLeft,
  Bottom,
  BottomRight,
};

// State shared by texts on screen and in the scene. The text is kept in a std::string whose
// capacity is reused, so tweens that rewrite it every frame do not allocate once it has grown.
class TextGraphic : public Graphic {
 public:
  const std::string& GetText() const { return text_; }
  void SetText(std::string_view text) { text_.assign(text); }
  // Whether markup such as "<sprite=10>" or "<color=red>" is parsed rather than shown.
  bool RichText() const { return richText_; }
  void SetRichText(bool on) { richText_ = on; }
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  TextAlignment Alignment() const { return alignment_; }
  void SetAlignment(TextAlignment a) { alignment_ = a; }

 private:
  std::string text_;
  bool richText_ = true;
  float fontSize_ = 36.0f;
  TextAlignment alignment_ = TextAlignment::Middle;
};

// A text of the screen interface.
class TextLabel : public TextGraphic {};

// A text placed in the 3D scene (at its object's transform), drawn at its projected point.
class WorldTextLabel : public TextGraphic {
 public:
  ~WorldTextLabel() override;
  void OnActivate() override;
  void OnDeactivate() override;
};

}  // namespace engine
