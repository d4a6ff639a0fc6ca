/*
 * Decides whether a control can be used and turns clicks, slider changes, finished text and stick
 * directions into listener calls. Button clicks and the end of an edit go through IsUsable first,
 * while slider setters skip that check and funnel into Apply, which stores and announces a value.
 * The joystick works by frame instead: SetDirection only stores a direction, and OnUpdate later
 * hands it to listeners and to the named input axes.
 */
#include "platform/ui/controls.h"

#include <cmath>

#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/world.h"

namespace engine {

// A control with no canvas above it can still be usable; a canvas that is found must be live.
bool Selectable::IsUsable() const {
  if (!IsLive() || !interactable_) return false;
  const SceneObject& o = Owner();
  if (const Canvas* canvas = Canvas::Of(o); canvas != nullptr && !canvas->IsLive()) return false;
  return CanvasGroup::AllowsInteraction(o) && CanvasGroup::AllowsRaycasts(o);
}

bool Button::Click() {
  if (!IsUsable()) return false;
  onClick_.Invoke();
  return true;
}

Button* Button::FindByName(std::string_view objectName) {
  World* world = World::Current();
  if (world == nullptr) {
    Log::Error("Button::FindByName: no world");
    return nullptr;
  }
  // Most names belong to one button: the world is walked (for its order) only when several
  // could answer.
  const auto [only, count] = InstanceList<Button>::Find(
      *world, [&](const Button& b) { return b.Owner().Name() == objectName; });
  // When several buttons share the name, the first usable one in walk order wins. If none is
  // usable the first match is returned, so a non-null result may still refuse Click.
  if (count <= 1) return only;
  Button* fallback = nullptr;
  for (Button* b : world->FindObjectsOfType<Button>(true)) {
    if (b->Owner().Name() != objectName) continue;
    if (b->IsUsable()) return b;
    if (fallback == nullptr) fallback = b;
  }
  return fallback;
}

bool Button::PressByName(std::string_view objectName) {
  Button* b = FindByName(objectName);
  return b != nullptr && b->Click();
}

float Slider::Constrain(float v) const {
  // The limits may be given in reverse, so they are ordered before clamping.
  const float lo = std::fmin(min_, max_);
  const float hi = std::fmax(min_, max_);
  float c = Clamp(v, lo, hi);
  if (wholeNumbers_) c = std::round(c);
  return c;
}

void Slider::Apply(float v, bool notify) {
  if (!std::isfinite(v)) {
    Log::Error("Slider: value must be finite");
    return;
  }
  const float next = Constrain(v);
  // Setting the value already held, after constraining, calls no listener.
  if (next == value_) return;
  value_ = next;
  if (!notify) return;
  const std::size_t n = listeners_.size();
  for (std::size_t i = 0; i < n && i < listeners_.size(); ++i) {
    // The copy keeps the listener alive if it empties the list while running. value_ is read at
    // each call, so a listener that moves the slider changes what later ones receive.
    const Listener f = listeners_[i];
    World::Guarded("slider value changed", [&] { f(value_); });
  }
}

void Slider::SetMinValue(float v) {
  if (wholeNumbers_) v = std::round(v);
  min_ = v;
  Apply(value_, true);
}

void Slider::SetMaxValue(float v) {
  if (wholeNumbers_) v = std::round(v);
  max_ = v;
  Apply(value_, true);
}

void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  Apply(value_, true);
}

void Slider::SetValue(float v) {
  Apply(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
  Apply(v, false);
}

float Slider::NormalizedValue() const {
  if (Approximately(min_, max_)) return 0.0f;
  // Reversed limits work too: min 10, max 0 and value 2 give -8 / -10 = 0.8.
  return Clamp01((value_ - min_) / (max_ - min_));
}

bool InputField::EndEdit() {
  if (!IsUsable()) return false;
  const std::size_t n = endEdit_.size();
  for (std::size_t i = 0; i < n && i < endEdit_.size(); ++i) {
    const Listener f = endEdit_[i];
    World::Guarded("input field end edit", [&] { f(text_); });
  }
  return true;
}

void Vec2EventList::Invoke(const Vec2& value) const {
  // By index over the listeners there were: one may add others (or drop them all).
  const std::size_t n = listeners_.size();
  for (std::size_t i = 0; i < n && i < listeners_.size(); ++i) {
    const Listener f = listeners_[i];
    World::Guarded("joystick listener", [&] { f(value); });
  }
}

void OnScreenJoystick::OnUpdate() {
  OnValue.Invoke(direction_);
  if (horizontalAxis.empty() && verticalAxis.empty()) return;
  if (direction_ == Vec2(0.0f)) {
    ReleaseAxes();
    return;
  }
  // Only changes are passed on: a held stick costs nothing a frame.
  if (feeding_ && direction_ == fed_) return;
  if (!horizontalAxis.empty()) Input::SetAxis(horizontalAxis, direction_.x);
  if (!verticalAxis.empty()) Input::SetAxis(verticalAxis, direction_.y);
  fed_ = direction_;
  feeding_ = true;
}

void OnScreenJoystick::OnDeactivate() {
  direction_ = Vec2(0.0f);
  ReleaseAxes();
}

void OnScreenJoystick::ReleaseAxes() {
  // Axes this joystick is not feeding are left alone.
  if (!feeding_) return;
  if (!horizontalAxis.empty()) Input::ClearAxis(horizontalAxis);
  if (!verticalAxis.empty()) Input::ClearAxis(verticalAxis);
  feeding_ = false;
}

void OnScreenJoystick::SetShown(bool on) {
  shown_ = on;
  // The axes are let go by the next OnUpdate, which sees the zero direction.
  if (!on) direction_ = Vec2(0.0f);
}

void OnScreenJoystick::SetDirection(const Vec2& d) {
  if (!shown_) return;
  if (!std::isfinite(d.x) || !std::isfinite(d.y)) {
    Log::Error("OnScreenJoystick: direction must be finite");
    return;
  }
  // Each component is clamped by itself, not the length: (3, 0.5) becomes (1, 0.5).
  direction_ = Vec2(Clamp(d.x, -1.0f, 1.0f), Clamp(d.y, -1.0f, 1.0f));
}

}  // namespace engine
