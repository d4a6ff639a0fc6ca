#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

// The interface is laid out on a 1080x1920 reference screen, pixels from the bottom-left; a
// window scales it to fit, so these are also the input's screen coordinates.
inline constexpr float kReferenceWidth = 1080.0f;
inline constexpr float kReferenceHeight = 1920.0f;

struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  bool Contains(const Vec2& p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  Vec2 Center() const { return Vec2(x + width * 0.5f, y + height * 0.5f); }
};

// The reference screen shown in a window: the largest 9:16 rectangle centred in a drawable of
// `width` x `height` pixels (bars on the sides or above and below).
Rect Letterbox(int width, int height);

// A point of a window (pixels from the top-left, in window units) on the reference screen
// (pixels from the bottom-left), for a window whose drawable has `drawable` pixels (more than
// the window's units on high-density displays); points in the bars clamp to the edge.
Vec2 WindowToReference(const Vec2& point, const Vec2& window, const Vec2& drawable);

// Where an interface object sits inside its parent's rectangle: anchors as fractions of the
// parent (equal anchors pin a point, apart they stretch), the size added to the anchored span,
// the pivot as a fraction of the own rectangle, the position of the pivot from the anchors.
// The object's local scale scales the rectangle about the pivot.
class RectLayout : public ScriptComponent {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0.0f};
  Vec2 sizeDelta{100.0f};

  RectLayout() = default;
  // Pinned at one anchor with a fixed size.
  RectLayout(const Vec2& anchor, const Vec2& position, const Vec2& size)
      : anchorMin(anchor), anchorMax(anchor), anchoredPosition(position), sizeDelta(size) {}

  // Makes it fill the parent, less `inset` on every side.
  RectLayout& Stretch(float inset = 0.0f);

  Rect ScreenRect() const;
  // The rectangle of an object: its own layout's, else its parent's, else the whole screen.
  static Rect Of(const SceneObject& object);
};

// Stacks the active children of its object from the top down, each as wide as the object and
// `rowHeight` high, `spacing` apart (a list whose rows come and go keeps no gaps). Children
// get a RectLayout when they have none.
class ListLayout : public ScriptComponent {
 public:
  float rowHeight = 60.0f;
  float spacing = 0.0f;

  void OnLateUpdate() override;
  // Places the rows now (the frame does it before drawing).
  void Arrange();
};

// Visits what the interface draws in drawing order (later is on top): each enabled canvas of
// the loaded scenes by sorting order, ties in hierarchy order, and, under it, the active objects
// depth first, leaving out disabled canvases nested inside.
void ForEachInterfaceObject(const std::function<void(SceneObject&)>& visit);

class Selectable;

// The topmost object under `point` that catches presses: a drawn graphic marked as a raycast
// target, a selectable or a shown joystick, under groups that block raycasts. Null when none.
SceneObject* RaycastInterface(const Vec2& point);

// The control that a press at `point` goes to: the nearest selectable at or above the topmost
// hit, when it can be used now. Null when there is none (a blocked or disabled control under
// the point keeps the press from reaching what lies below it).
Selectable* SelectableAt(const Vec2& point);
// The same for a hit RaycastInterface found (null: none).
Selectable* SelectableOfHit(SceneObject* hit);

}  // namespace engine
