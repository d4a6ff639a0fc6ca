// The input-script parser, fed arbitrary scripts: a script it accepts has times that never
// go back, known verbs only, and finite values.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/ui/controls.h"
#include "platform/world.h"

// Only the parser runs here: what a loaded script would feed goes nowhere.
namespace engine {
void Input::PointerDown(const Vec2&) {}
void Input::PointerMove(const Vec2&) {}
void Input::PointerUp(const Vec2&) {}
void Input::SetKey(std::string_view, bool) {}
void Input::SetAxis(std::string_view, float) {}
void Input::ClearAxis(std::string_view) {}
void Input::SetFeeder(std::function<void(double)>) {}
bool Button::PressByName(std::string_view) {
  return false;
}
}  // namespace engine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto script = engine::InputScript::Parse(text, &error);
  if (!script) {
    if (error.empty()) std::abort();
    return 0;
  }
  double last = 0.0;
  for (const auto& c : script->Commands()) {
    if (!(c.time >= last) || !std::isfinite(c.time)) std::abort();
    last = c.time;
    if (!std::isfinite(c.position.x) || !std::isfinite(c.position.y) || !std::isfinite(c.value))
      std::abort();
    static const char* const kVerbs[] = {"down", "move", "up", "tap", "key", "press", "axis"};
    bool known = false;
    for (const char* v : kVerbs)
      known = known || c.verb == v;
    if (!known) std::abort();
  }
  return 0;
}
