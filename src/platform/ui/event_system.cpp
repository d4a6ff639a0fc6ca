#include <cstring>

#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"

namespace engine {
namespace {

// A slider's value at a pointer's x across its rectangle.
void SlideTo(Slider& slider, const Vec2& at) {
  const Rect r = RectLayout::Of(slider.Owner());
  const float t = r.width > 0.0f ? Clamp01((at.x - r.x) / r.width) : 0.0f;
  slider.SetValue(LerpF(slider.MinValue(), slider.MaxValue(), t));
}

// The stick leans towards the pointer, full at the edge of its rectangle.
void Lean(OnScreenJoystick& stick, const Vec2& at) {
  const Rect r = RectLayout::Of(stick.Owner());
  const float radius = std::max(std::min(r.width, r.height) * 0.5f, 1.0f);
  Vec2 d = (at - r.Center()) / radius;
  if (glm::length(d) > 1.0f) d = glm::normalize(d);
  stick.SetDirection(d);
}

}  // namespace

void EventSystem::OnUpdate() {
  const Vec2 at = Input::MousePosition();
  if (Input::GetMouseButtonDown(0)) Press(at);
  if (Input::GetMouseButton(0)) Drag(at);
  if (Input::GetMouseButtonUp(0)) Release(at);
}

void EventSystem::OnDeactivate() {
  pressed_.Reset();
  if (OnScreenJoystick* stick = joystick_.Get()) stick->SetDirection(Vec2(0.0f));
  joystick_.Reset();
  focused_.Reset();
}

void EventSystem::Press(const Vec2& at) {
  // One walk of the interface answers both the control and, failing one, the stick pressed.
  SceneObject* hit = RaycastInterface(at);
  Selectable* target = SelectableOfHit(hit);
  if (target != focused_.Get()) {
    const bool editing = focused_.Get() != nullptr;
    Unfocus();
    // Ending an edit runs its listeners, which may change what lies under the point.
    if (editing) hit = RaycastInterface(at);
  }
  pressed_ = target;
  if (target == nullptr) {
    auto* stick = hit != nullptr ? hit->GetComponentInParent<OnScreenJoystick>() : nullptr;
    if (stick != nullptr && stick->Shown() && stick->IsLive()) joystick_ = stick;
    return;
  }
  if (auto* field = dynamic_cast<InputField*>(target)) focused_ = field;
}

void EventSystem::Drag(const Vec2& at) {
  if (auto* slider = dynamic_cast<Slider*>(pressed_.Get()); slider != nullptr && slider->IsUsable())
    SlideTo(*slider, at);
  if (OnScreenJoystick* stick = joystick_.Get()) Lean(*stick, at);
}

void EventSystem::Release(const Vec2& at) {
  Selectable* pressed = pressed_.Get();
  pressed_.Reset();
  if (OnScreenJoystick* stick = joystick_.Get()) stick->SetDirection(Vec2(0.0f));
  joystick_.Reset();
  auto* button = dynamic_cast<Button*>(pressed);
  if (button == nullptr || SelectableAt(at) != button) return;
  // The touches above this line make the press again when the recording is replayed.
  InputRecorder::Comment("press " + button->Owner().Name());
  button->Click();
}

void EventSystem::Unfocus() {
  InputField* field = focused_.Get();
  focused_.Reset();
  if (field != nullptr) field->EndEdit();
}

void EventSystem::TypeText(const char* utf8) {
  EventSystem* es = Current();
  InputField* field = es != nullptr ? es->focused_.Get() : nullptr;
  if (field == nullptr || !field->IsUsable() || utf8 == nullptr) return;
  field->SetText(field->GetText() + utf8);
}

bool EventSystem::HandleEditingKey(bool backspace, bool submit) {
  EventSystem* es = Current();
  InputField* field = es != nullptr ? es->focused_.Get() : nullptr;
  if (field == nullptr) return false;
  if (backspace) {
    std::string text = field->GetText();
    // Drops one whole UTF-8 character.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
      text.pop_back();
    if (!text.empty()) text.pop_back();
    field->SetText(text);
    return true;
  }
  if (submit) {
    es->Unfocus();
    return true;
  }
  return false;
}

}  // namespace engine
