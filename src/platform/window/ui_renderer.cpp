/*
 * Gathers the interface into one list of coloured triangles each frame and draws it with a single
 * call. Init bakes a font into a one-channel texture that also holds a solid texel, so texts and
 * plain shapes share one texture and one program. Draw adds world texts first and then the objects
 * ForEachInterfaceObject visits; with depth testing off, the order in the list alone decides what
 * covers what. The GL functions must be loaded and the context current for Init, Draw and
 * destruction.
 */
#include "platform/window/ui_renderer.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/camera/camera.h"
#include "platform/log.h"
#include "platform/render/registry.h"
#include "platform/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/window/gl_util.h"
#include "platform/world.h"

namespace engine {
namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Glyphs are baked once at this pixel height and scaled for other sizes: a font size of 32 draws
// them at half size.
constexpr float kBakedSize = 64.0f;
constexpr int kAtlas = 1024;
constexpr int kFirstChar = 32;
constexpr int kCharCount = 224;  // through Latin-1
constexpr float kPi = 3.14159265358979f;

// 540 and 960 are half the reference screen, so x 0 maps to -1 and x 1080 to 1. They must change
// together with kReferenceWidth and kReferenceHeight.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / 540.0 - 1.0, aPos.y / 960.0 - 1.0, 0.0, 1.0);
})";

// The texture's red channel is coverage and scales alpha only, which keeps glyph edges in the
// text's own colour.
const char* kFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); })";

Color Scaled(Color c, float alpha) {
  c.a *= alpha;
  return c;
}

// Next code point of UTF-8 text (malformed bytes read as '?').
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  // The lead byte tells how many continuation bytes follow, and the mask below keeps its payload
  // bits. For C3 A9, one byte follows: 03 shifted by six, joined with 29, gives E9.
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return '?';
  std::uint32_t cp = b & (0x3F >> extra);
  for (; extra > 0; --extra) {
    // The offending byte is not consumed, so the next call reads it as a start of its own.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// Six digits leave alpha at 1, eight set it. FF8800 gives 1, 0.533 and 0. On failure `out` keeps
// its value.
bool ParseHex(std::string_view hex, Color& out) {
  if (hex.size() != 6 && hex.size() != 8) return false;
  float parts[4] = {0, 0, 0, 1};
  for (std::size_t k = 0; k < hex.size() / 2; ++k) {
    int v = 0;
    for (std::size_t j = 0; j < 2; ++j) {
      const char ch = hex[k * 2 + j];
      const int d = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    parts[k] = float(v) / 255.0f;
  }
  out = Color(parts[0], parts[1], parts[2], parts[3]);
  return true;
}

// Only `s` is lowered, so the prefix must be passed in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

// The colour named by a rich-text colour tag's value ("red", "#FF8800", "\"blue\"").
bool TagColor(std::string_view value, Color& out) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  if (!value.empty() && value.front() == '#') return ParseHex(value.substr(1), out);
  static const std::pair<const char*, Color> kNames[] = {
      {"red", Color::Red()},          {"green", Color(0, 0.5f, 0)},      {"blue", Color::Blue()},
      {"white", Color::White()},      {"black", Color::Black()},         {"yellow", Color(1, 1, 0)},
      {"orange", Color(1, 0.65f, 0)}, {"purple", Color(0.5f, 0, 0.5f)},  {"cyan", Color(0, 1, 1)},
      {"magenta", Color(1, 0, 1)},    {"grey", Color(0.5f, 0.5f, 0.5f)}, {"lime", Color(0, 1, 0)}};
  for (const auto& [n, c] : kNames) {
    // The equal length turns the prefix test into a whole-word match: "redder" is not "red".
    if (value.size() == std::string_view(n).size() && StartsWithNoCase(value, n)) {
      out = c;
      return true;
    }
  }
  return false;
}

// Walks text, calling `glyph(codepoint, colour)` for each shown character and `line()` at each
// line break; rich-text tags change the colour (<color=...>, </color>) or are left out.
template <class G, class L>
void WalkText(std::string_view s, bool rich, const Color& base, G&& glyph, L&& line) {
  // Holds the colours to return to, so nested colour tags unwind in order.
  std::vector<Color> stack;
  Color current = base;
  for (std::size_t i = 0; i < s.size();) {
    if (rich && s[i] == '<') {
      const std::size_t close = s.find('>', i);
      // A '<' with no '>' after it falls through and is shown as an ordinary character.
      if (close != std::string_view::npos) {
        const std::string_view tag = s.substr(i + 1, close - i - 1);
        if (StartsWithNoCase(tag, "color=")) {
          Color c;
          if (TagColor(tag.substr(6), c)) {
            stack.push_back(current);
            // The tag's alpha is multiplied by the base alpha, so a fading text takes its coloured
            // words with it: opaque red in a text at 0.5 is drawn at 0.5.
            current = Color(c.r, c.g, c.b, c.a * base.a);
          }
        } else if (tag.size() == 6 && StartsWithNoCase(tag, "/color") && !stack.empty()) {
          current = stack.back();
          stack.pop_back();
        }
        // Tags that are not understood are skipped as well, from '<' through '>'.
        i = close + 1;
        continue;
      }
    }
    if (s[i] == '\n') {
      ++i;
      line();
      continue;
    }
    glyph(NextCodePoint(s, i), current);
  }
}

}  // namespace

UiRenderer::~UiRenderer() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteTextures(1, &texture_);
  if (program_ != 0) glDeleteProgram(program_);
}

// Only a failed program makes this false. Without a font the interface still draws its shapes, and
// hasFont_ stays unset so that Text returns early.
bool UiRenderer::Init() {
  program_ = gl::Program("interface", kVs, kFs);
  if (program_ == 0) return false;
  std::vector<unsigned char> atlas(static_cast<std::size_t>(kAtlas) * kAtlas, 0);
  std::ifstream file(kFontPath, std::ios::binary);
  const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
  std::vector<stbtt_bakedchar> baked(kCharCount);
  // The baker returns a positive number only when every character fitted the atlas, so a partial
  // bake counts as no font.
  if (!ttf.empty() && stbtt_BakeFontBitmap(ttf.data(), 0, kBakedSize, atlas.data(), kAtlas, kAtlas,
                                           kFirstChar, kCharCount, baked.data()) > 0) {
    hasFont_ = true;
    for (const stbtt_bakedchar& b : baked) {
      glyphs_.push_back(
          {float(b.x0), float(b.y0), float(b.x1), float(b.y1), b.xoff, b.yoff, b.xadvance});
    }
  } else {
    Log::Warning(std::string("interface: no font at ") + kFontPath + "; texts are not drawn");
  }
  // The corner texel is white: solid shapes sample it.
  atlas[atlas.size() - 1] = 255;
  // This is the centre of the last texel, 1023.5 / 1024, where linear filtering takes nothing from
  // its neighbours.
  white_ = Vec2((float(kAtlas) - 0.5f) / kAtlas);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlas, kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
  // Only level 0 is uploaded, and the default minifying filter expects mipmaps; without this line
  // the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The indices match the locations in kVs, and the offsets follow Vertex, so a change to one
  // needs the others changed too.
  gl::FloatAttribute(0, 2, sizeof(Vertex), offsetof(Vertex, p));
  gl::FloatAttribute(1, 2, sizeof(Vertex), offsetof(Vertex, uv));
  gl::FloatAttribute(2, 4, sizeof(Vertex), offsetof(Vertex, c));
  glBindVertexArray(0);
  return true;
}

// All corners sample the same solid texel, so the shape comes out in its plain colour.
void UiRenderer::Triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color& color) {
  vertices_.insert(vertices_.end(), {{a, white_, color}, {b, white_, color}, {c, white_, color}});
}

void UiRenderer::Quad(const Rect& r, const Color& c) {
  if (c.a <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
  const Vec2 a(r.x, r.y), b(r.x + r.width, r.y), d(r.x + r.width, r.y + r.height),
      e(r.x, r.y + r.height);
  Triangle(a, b, d, c);
  Triangle(a, d, e, c);
}

// `turn` is the share of the circle to fill: 1 uses 48 triangles, 0.25 uses 12, and a thin slice
// still gets 3.
void UiRenderer::Disc(const Vec2& centre, float radius, const Color& c, float from, float turn) {
  if (c.a <= 0.0f || radius <= 0.0f || turn <= 0.0f) return;
  const int steps = std::max(3, int(48.0f * turn));
  // Clockwise from `from` turns of the circle, 0 at the top.
  auto at = [&](float t) {
    // Angles normally run anticlockwise from the right; this starts at the top and goes the other
    // way, so t = 0.25 points right.
    const float a = kPi * 0.5f - 2.0f * kPi * t;
    return centre + Vec2(std::cos(a), std::sin(a)) * radius;
  };
  for (int s = 0; s < steps; ++s) {
    // The end of one triangle is computed exactly like the start of the next, so no cracks open
    // between them.
    Triangle(centre, at(from + turn * float(s) / float(steps)),
             at(from + turn * float(s + 1) / float(steps)), c);
  }
}

// `method` is a FillMethod passed as a number; other values draw nothing. The radial fill uses the
// largest circle that fits, so a 200x100 image gets a radius of 50 and its corners stay empty.
void UiRenderer::FilledImage(const Rect& r, const Color& c, int method, float amount) {
  switch (static_cast<FillMethod>(method)) {
    case FillMethod::None:
      Quad(r, c);
      break;
    case FillMethod::Horizontal:
      Quad(Rect{r.x, r.y, r.width * amount, r.height}, c);
      break;
    case FillMethod::Vertical:
      Quad(Rect{r.x, r.y, r.width, r.height * amount}, c);
      break;
    case FillMethod::Radial360:
      Disc(r.Center(), std::min(r.width, r.height) * 0.5f, c, 0.0f, amount);
      break;
  }
}

// Walks the line just as Text does, with the same tags, fallback and advances. The two must stay
// alike, or centred and right-aligned lines would drift.
float UiRenderer::LineWidth(std::string_view line, bool rich, float scale) const {
  float w = 0.0f;
  WalkText(
      line, rich, Color::White(),
      [&](std::uint32_t cp, const Color&) {
        // Turns a code into a glyph index: 'A' (65) becomes 33. Codes outside the baked range use
        // the glyph of '?', index 31.
        const std::uint32_t k =
            cp >= kFirstChar && cp < kFirstChar + kCharCount ? cp - kFirstChar : '?' - kFirstChar;
        w += glyphs_[k].advance * scale;
      },
      [] {});
  return w;
}

void UiRenderer::Text(const TextGraphic& text, const Rect& r, float alpha) {
  Text(text.GetText(), text.RichText(), text.FontSize(), text.Alignment(),
       Scaled(text.GetColor(), alpha), r);
}

void UiRenderer::Text(std::string_view s, bool rich, float fontSize, TextAlignment alignment,
                      const Color& base, const Rect& r) {
  if (!hasFont_ || s.empty() || base.a <= 0.0f) return;
  const float scale = fontSize / kBakedSize;
  const float lineHeight = fontSize * 1.2f;
  const std::size_t lineCount = 1 + static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
  // Relies on TextAlignment listing three columns for each row from the top: MiddleRight is 5,
  // giving column 2 and row 1.
  const int a = static_cast<int>(alignment);
  const int column = a % 3;  // left, centre, right
  const int row = a / 3;     // top, middle, bottom
  const float block = lineHeight * float(lineCount);
  // `top` is the upper edge of the first line. Two lines at size 20 make a block of 48; centred in
  // a rectangle from 0 to 100 it starts at 74 and ends at 26.
  float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + block) * 0.5f : r.y + block;
  // The bound includes s.size() so that a text ending in a break still gets its last, empty line,
  // as lineCount assumes. After the final line `start` is put past the end to stop the loop.
  for (std::size_t start = 0; start <= s.size();) {
    const std::size_t nl = s.find('\n', start);
    const std::string_view line =
        s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    start = nl == std::string_view::npos ? s.size() + 1 : nl + 1;
    const float width = LineWidth(line, rich, scale);
    float x = column == 0   ? r.x
              : column == 1 ? r.x + (r.width - width) * 0.5f
                            : r.x + r.width - width;
    // The baseline sits a font size below the line's top, less the descent.
    const float baseline = top - fontSize * 0.95f;
    WalkText(
        line, rich, base,
        [&](std::uint32_t cp, const Color& c) {
          const std::uint32_t k =
              cp >= kFirstChar && cp < kFirstChar + kCharCount ? cp - kFirstChar : '?' - kFirstChar;
          const Glyph& g = glyphs_[k];
          // The baked offsets run from the pen position to the glyph's top-left corner at the
          // baked size, hence the scaling.
          const float x0 = x + g.xoff * scale;
          const float x1 = x0 + (g.x1 - g.x0) * scale;
          const float y1 = baseline - g.yoff * scale;  // the glyph's top (y grows upwards here)
          const float y0 = y1 - (g.y1 - g.y0) * scale;
          // Atlas rows run downwards while the screen's y grows upwards, so the lower corner takes
          // the larger texture row.
          const Vec2 uv0(g.x0 / kAtlas, g.y1 / kAtlas), uv1(g.x1 / kAtlas, g.y0 / kAtlas);
          vertices_.insert(vertices_.end(), {{{x0, y0}, uv0, c},
                                             {{x1, y0}, {uv1.x, uv0.y}, c},
                                             {{x1, y1}, uv1, c},
                                             {{x0, y0}, uv0, c},
                                             {{x1, y1}, uv1, c},
                                             {{x0, y1}, {uv0.x, uv1.y}, c}});
          x += g.advance * scale;
        },
        [] {});
    top -= lineHeight;
  }
}

// Draws this object alone, since the walk visits its children separately. Components draw in their
// stored order, so a later one covers an earlier one.
void UiRenderer::DrawObject(SceneObject& o) {
  const float alpha = CanvasGroup::EffectiveAlpha(o);
  if (alpha <= 0.0f) return;
  const Rect r = RectLayout::Of(o);
  // Buttons tint their own image: dimmed while pressed, faded while they cannot be used.
  Color tint = Color::White();
  if (const auto* s = o.GetComponent<Selectable>(); s != nullptr && s->IsLive()) {
    const EventSystem* es = EventSystem::Current();
    // Tested before the press, so a control that becomes unusable while held looks faded, not
    // pressed.
    if (!s->IsUsable()) {
      tint = Color(0.78f, 0.78f, 0.78f, 0.5f);
    } else if (es != nullptr && es->Pressed() == s) {
      tint = Color(0.78f, 0.78f, 0.78f, 1.0f);
    }
  }
  for (const auto& c : o.Components()) {
    if (!c->IsLive()) continue;
    Component* comp = c.get();
    if (auto* image = dynamic_cast<Image*>(comp)) {
      Color col = image->GetColor();
      // Tint and group alpha multiply the image's own colour: an opaque image on an unusable
      // button in a group at 0.5 ends at alpha 0.25.
      col = Color(col.r * tint.r, col.g * tint.g, col.b * tint.b, col.a * tint.a * alpha);
      FilledImage(r, col, static_cast<int>(image->GetFillMethod()), image->FillAmount());
    } else if (auto* text = dynamic_cast<TextLabel*>(comp)) {
      Text(*text, r, alpha);
    } else if (auto* slider = dynamic_cast<Slider*>(comp)) {
      const float t = slider->NormalizedValue();
      const Rect track{r.x, r.y + r.height * 0.35f, r.width, r.height * 0.3f};
      Quad(track, Color(0.15f, 0.15f, 0.2f, 0.8f * alpha));
      Quad(Rect{track.x, track.y, track.width * t, track.height}, Color(1, 0.8f, 0.2f, alpha));
      // The knob is centred on the end of the filled part, so at either limit half of it reaches
      // past the rectangle.
      Disc(Vec2(r.x + r.width * t, r.y + r.height * 0.5f), r.height * 0.5f,
           Color(1, 1, 1, alpha * tint.a));
    } else if (auto* field = dynamic_cast<InputField*>(comp)) {
      Quad(r, Color(1, 1, 1, 0.9f * alpha * tint.a));
      const EventSystem* es = EventSystem::Current();
      // The caret shows while the field takes the typed text.
      const bool editing = es != nullptr && es->Focused() == field;
      const Rect inner{r.x + 16.0f, r.y, r.width - 32.0f, r.height};
      const Color ink(0.1f, 0.1f, 0.1f, alpha);
      // Rich text is off so that typed markup appears as it was entered.
      Text(field->GetText(), false, r.height * 0.5f, TextAlignment::MiddleLeft, ink, inner);
      if (editing) {
        // Measured with the same size and markup setting as the text above, which puts the caret 2
        // units after the last character.
        const float w = LineWidth(field->GetText(), false, r.height * 0.5f / kBakedSize);
        Quad(Rect{inner.x + w + 2.0f, r.y + r.height * 0.2f, 4.0f, r.height * 0.6f}, ink);
      }
    } else if (auto* stick = dynamic_cast<OnScreenJoystick*>(comp);
               stick != nullptr && stick->Shown()) {
      const float radius = std::min(r.width, r.height) * 0.5f;
      Disc(r.Center(), radius, Color(1, 1, 1, 0.25f * alpha));
      // At full lean the knob's centre is 0.6 of the radius out and its own radius is 0.4, so it
      // just touches the rim: with a radius of 100, 60 + 40.
      Disc(r.Center() + stick->Direction() * radius * 0.6f, radius * 0.4f,
           Color(1, 1, 1, 0.7f * alpha));
    }
  }
}

// Returns how many draw calls were made: 0 when no triangles were gathered, else 1.
int UiRenderer::Draw(World& world, const Camera* camera) {
  (void)world;
  // Clearing keeps the vector's capacity, so a steady interface does not allocate for its vertices
  // again.
  vertices_.clear();
  // World texts first, under the screens, at their projected points.
  if (camera != nullptr) {
    const RenderRegistry* registry = RenderRegistry::Find();
    const std::size_t count = registry != nullptr ? registry->WorldTexts().size() : 0;
    for (std::size_t i = 0; i < count; ++i) {
      const WorldTextLabel* label = registry->WorldTexts()[i];
      if (label == nullptr || !label->IsLive()) continue;
      const Vec3 p = camera->WorldToScreenPoint(label->Owner().Position());
      // Points at or before the near plane are dropped, as their projection would not give a
      // meaningful place on the screen.
      if (p.z <= camera->NearClipPlane) continue;
      // An 800x200 box centred on the projected point, so a text aligned to Middle is centred on
      // it. No canvas group applies here, hence the alpha of 1.
      Text(*label, Rect{p.x - 400.0f, p.y - 100.0f, 800.0f, 200.0f}, 1.0f);
    }
  }
  ForEachInterfaceObject([&](SceneObject& o) { DrawObject(o); });
  if (vertices_.empty()) return 0;
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // Blends over what is already there, which needs the triangles ordered from back to front.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Sampler value 0 stands for the unit GL_TEXTURE0 made active above.
  glUniform1i(glGetUniformLocation(program_, "uAtlas"), 0);
  glBindVertexArray(vao_);
  // The array buffer binding is not part of the vertex array, so glBufferData needs it bound here.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Replaces the whole store each frame, so its size may differ from the last one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glBindVertexArray(0);
  return 1;
}

}  // namespace engine
