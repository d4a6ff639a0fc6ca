#pragma once

#include "platform/window/gl.h"

#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"

namespace engine {

class Camera;
class World;

// Draws the interface over the world on the reference screen: world texts at their projected
// points, then the canvases in order, in one batch of triangles with one texture (the font
// atlas, with a white texel for solid shapes).
class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool Init();
  // Returns the draw calls issued.
  int Draw(World& world, const Camera* camera);

 private:
  struct Vertex {
    Vec2 p;
    Vec2 uv;
    Color c;
  };
  struct Glyph {
    float x0, y0, x1, y1;  // atlas pixels
    float xoff, yoff, advance;
  };

  void Quad(const Rect& r, const Color& c);
  void Triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color& color);
  void Disc(const Vec2& centre, float radius, const Color& c, float from = 0.0f, float turn = 1.0f);
  void FilledImage(const Rect& r, const Color& c, int method, float amount);
  void Text(const TextGraphic& text, const Rect& r, float alpha);
  void Text(std::string_view s, bool rich, float fontSize, TextAlignment alignment,
            const Color& colour, const Rect& r);
  float LineWidth(std::string_view line, bool rich, float scale) const;
  void DrawObject(SceneObject& o);

  GLuint program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<Glyph> glyphs_;
  Vec2 white_{0.0f};
  bool hasFont_ = false;
};

}  // namespace engine
