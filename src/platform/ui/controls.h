#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bound_event.h"
#include "platform/component.h"
#include "platform/instance_list.h"
#include "platform/math.h"

namespace engine {

// Base of the interface controls: the interactable switch and the rule of whether the
// control can be used now.
class Selectable : public ScriptComponent {
 public:
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  // Live, interactable, inside an enabled canvas (if any) and under groups that allow
  // interaction and take presses.
  bool IsUsable() const;

 private:
  bool interactable_ = true;
};

// A push button. Clicks go through the OnClick list: authored entries and code listeners.
class Button : public Selectable, public InstanceList<Button> {
 public:
  BoundEventList& OnClick() { return onClick_; }
  const BoundEventList& OnClick() const { return onClick_; }

  // A scripted press (input replay, tests): invokes OnClick only when the button is usable.
  bool Click();

  // The button on the object of that name in the loaded scenes; a usable one is preferred
  // over an inactive or blocked one. Null when there is none.
  static Button* FindByName(std::string_view objectName);
  // Finds and presses; false when there is no such button or it is not usable now.
  static bool PressByName(std::string_view objectName);

 private:
  BoundEventList onClick_;
};

// A value between a minimum and a maximum, optionally whole numbers.
class Slider : public Selectable {
 public:
  using Listener = std::function<void(float)>;

  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  float Value() const { return value_; }
  bool WholeNumbers() const { return wholeNumbers_; }
  // Bounds and the whole-number switch re-clamp the value (and notify when it changes).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool on);
  // Clamps (and rounds for whole numbers); notifies the listeners when the value changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // Value mapped onto [0, 1] between the bounds.
  float NormalizedValue() const;

  void AddValueChangedListener(Listener f) { listeners_.push_back(std::move(f)); }
  void ClearValueChangedListeners() { listeners_.clear(); }

 private:
  float Constrain(float v) const;
  void Apply(float v, bool notify);

  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
  bool wholeNumbers_ = false;
  std::vector<Listener> listeners_;
};

// A one-line text entry. EndEdit is what submitting the field (or leaving it) does.
class InputField : public Selectable {
 public:
  using Listener = std::function<void(const std::string&)>;

  const std::string& GetText() const { return text_; }
  void SetText(std::string_view text) { text_.assign(text); }
  // Ends an edit: listeners get the current text. Does nothing when the field is not usable.
  bool EndEdit();
  void AddEndEditListener(Listener f) { endEdit_.push_back(std::move(f)); }

 private:
  std::string text_;
  std::vector<Listener> endEdit_;
};

// The on-screen stick: shown or hidden by the HUD; its direction is written by the input
// backend (or a replay) and read by controllers.
// Calls taking a 2D value, set from code.
class Vec2EventList {
 public:
  using Listener = std::function<void(const Vec2&)>;
  void AddListener(Listener f) { listeners_.push_back(std::move(f)); }
  void RemoveAllListeners() { listeners_.clear(); }
  void Invoke(const Vec2& value) const;
  std::size_t Count() const { return listeners_.size(); }

 private:
  std::vector<Listener> listeners_;
};

class OnScreenJoystick : public ScriptComponent {
 public:
  // Raised every frame with the direction.
  Vec2EventList OnValue;
  // Named axes the stick holds while it leans (empty: none), so that whatever reads those axes
  // walks on a touch as on the keys; letting go gives them back to the keys.
  std::string horizontalAxis;
  std::string verticalAxis;

  void OnUpdate() override;
  void OnDeactivate() override;
  bool Shown() const { return shown_; }
  void SetShown(bool on);
  // Each axis in [-1, 1]; zero while hidden.
  const Vec2& Direction() const { return direction_; }
  void SetDirection(const Vec2& d);
  float Horizontal() const { return direction_.x; }
  float Vertical() const { return direction_.y; }

 private:
  void ReleaseAxes();

  bool shown_ = true;
  Vec2 direction_{0.0f};
  Vec2 fed_{0.0f};  // the value last given to the axes
  bool feeding_ = false;
};

}  // namespace engine
