#pragma once

#include "platform/component.h"
#include "platform/instance_list.h"
#include "platform/math.h"

namespace engine {

// The drawing switch of a screen: its component Enabled() flag. A disabled canvas draws
// nothing and takes no presses. Top-level canvases draw in ascending sorting order (ties in
// hierarchy order), so a level's own interface can sit under the game's screens although its
// objects are created after them.
class Canvas : public ScriptComponent {
 public:
  // The nearest canvas on this object or above it.
  static Canvas* Of(const SceneObject& object);

  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

 private:
  int sortingOrder_ = 0;
};

// Alpha and input switches of everything under its object. Alpha is not clamped on read
// sites; it is clamped to [0, 1] when set.
class CanvasGroup : public ScriptComponent {
 public:
  explicit CanvasGroup(float alpha = 1.0f) { SetAlpha(alpha); }

  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha);

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  bool BlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
  // A group that ignores its parents' groups stops the walk upwards.
  bool IgnoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

  // Product of the alphas of the enabled groups from this object up.
  static float EffectiveAlpha(const SceneObject& object);
  // Whether every enabled group from this object up lets controls be used / be hit.
  static bool AllowsInteraction(const SceneObject& object);
  static bool AllowsRaycasts(const SceneObject& object);

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

class Selectable;
class InputField;
class OnScreenJoystick;

// The interface event system of a scene: its navigation switch lets keys and pads move
// between, submit and cancel controls. Every frame it takes the pointer's presses to the
// topmost control under them: a button clicks when released over itself, a slider follows the
// drag, an input field takes the typed text until submitted or left, the joystick follows the
// drag from its centre. The same in every backend, so a script replays the same.
class EventSystem : public ScriptComponent, public InstanceList<EventSystem> {
 public:
  // The live event system of the loaded scenes, or null.
  static EventSystem* Current();

  bool SendNavigationEvents() const { return sendNavigationEvents_; }
  void SetSendNavigationEvents(bool on) { sendNavigationEvents_ = on; }

  // The control held down by the pointer, or null.
  Selectable* Pressed() const { return pressed_.Get(); }
  InputField* Focused() const { return focused_.Get(); }

  // Text typed on a keyboard goes to the focused field of the current event system.
  static void TypeText(const char* utf8);
  // Editing keys for the focused field; true when one took the key.
  static bool HandleEditingKey(bool backspace, bool submit);

  void OnUpdate() override;
  void OnDeactivate() override;

 private:
  void Press(const Vec2& at);
  void Drag(const Vec2& at);
  void Release(const Vec2& at);
  void Unfocus();

  bool sendNavigationEvents_ = true;
  Ref<Selectable> pressed_;
  Ref<InputField> focused_;
  Ref<OnScreenJoystick> joystick_;
};

}  // namespace engine
