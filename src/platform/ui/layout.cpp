/*
 * Turns anchors into rectangles on the reference screen and answers what lies under a point. A
 * rectangle is worked out through the chain of parents on each request and not cached, so a
 * changed anchor or scale counts at once. Drawing and pressing rest on the same walk,
 * ForEachInterfaceObject: the raycast keeps the last object that contains the point, which is the
 * one drawn on top. The canvas list lives in the world's state between walks.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"

namespace engine {

// A 1920x1080 drawable gives scale 0.5625, so the view is 607x1080 at x 656, y 0. Flooring keeps
// the edges on whole pixels.
Rect Letterbox(int width, int height) {
  const float w = float(std::max(width, 1));
  const float h = float(std::max(height, 1));
  const float scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
  const float vw = std::floor(kReferenceWidth * scale);
  const float vh = std::floor(kReferenceHeight * scale);
  return Rect{std::floor((w - vw) * 0.5f), std::floor((h - vh) * 0.5f), vw, vh};
}

// Goes from window units to drawable pixels, flips y, then takes off the bar and rescales. With a
// 960x540 window on a 1920x1080 drawable, (480, 270) becomes pixel (960, 540) and lands at about
// (541, 960).
Vec2 WindowToReference(const Vec2& point, const Vec2& window, const Vec2& drawable) {
  const Rect v = Letterbox(int(drawable.x), int(drawable.y));
  const float px = point.x * drawable.x / std::max(window.x, 1.0f);
  const float py = drawable.y - point.y * drawable.y / std::max(window.y, 1.0f);
  return Vec2(Clamp((px - v.x) * kReferenceWidth / v.width, 0.0f, kReferenceWidth),
              Clamp((py - v.y) * kReferenceHeight / v.height, 0.0f, kReferenceHeight));
}

// The size is added to the whole span, so the inset counts twice: in a parent 200 wide, an inset
// of 10 leaves 180, starting at 10.
RectLayout& RectLayout::Stretch(float inset) {
  anchorMin = Vec2(0.0f);
  anchorMax = Vec2(1.0f);
  pivot = Vec2(0.5f);
  anchoredPosition = Vec2(0.0f);
  sizeDelta = Vec2(-2.0f * inset);
  return *this;
}

// The parent's rectangle already carries its scale, so that reaches the child through the anchored
// span, while sizeDelta and anchoredPosition are taken as they are. A default layout under the
// full screen has its pivot at (540, 960) and its origin at (490, 910); a local scale of 2 moves
// the origin to (440, 860).
Rect RectLayout::ScreenRect() const {
  const SceneObject* parent = Owner().Parent();
  const Rect p =
      parent != nullptr ? Of(*parent) : Rect{0.0f, 0.0f, kReferenceWidth, kReferenceHeight};
  const Vec2 lo(p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height);
  const Vec2 hi(p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height);
  const Vec2 size = hi - lo + sizeDelta;
  const Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
  const Vec2 scale(Owner().LocalScale());
  const Vec2 scaled = size * scale;
  const Vec2 origin = pivotAt - scaled * pivot;
  return Rect{origin.x, origin.y, scaled.x, scaled.y};
}

void ListLayout::OnLateUpdate() {
  Arrange();
}

// Rows hang from the parent's top edge by their own top edge. With height 60 and spacing 10 the
// offsets are 0, -70 and -140. Layout values set elsewhere on an active row are overwritten here.
void ListLayout::Arrange() {
  float top = 0.0f;
  for (SceneObject* row : Owner().Children()) {
    if (!row->ActiveSelf()) continue;
    auto* layout = row->GetComponent<RectLayout>();
    if (layout == nullptr) layout = row->AddComponent<RectLayout>();
    layout->anchorMin = Vec2(0.0f, 1.0f);
    layout->anchorMax = Vec2(1.0f, 1.0f);
    layout->pivot = Vec2(0.5f, 1.0f);
    layout->anchoredPosition = Vec2(0.0f, -top);
    layout->sizeDelta = Vec2(0.0f, rowHeight);
    top += rowHeight + spacing;
  }
}

// Works in turn with ScreenRect, each step climbing the hierarchy, so the recursion ends at the
// root.
Rect RectLayout::Of(const SceneObject& object) {
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    if (const auto* layout = o->GetComponent<RectLayout>()) return layout->ScreenRect();
  }
  return Rect{0.0f, 0.0f, kReferenceWidth, kReferenceHeight};
}

namespace {

struct InterfaceWalk {
  std::vector<const Canvas*> canvases;
};

// Visits a parent before its children, so children draw over it. An enabled nested canvas is
// walked in place, and its own sorting order has no effect.
void VisitUnder(SceneObject& o, const std::function<void(SceneObject&)>& visit) {
  if (!o.ActiveInHierarchy()) return;
  visit(o);
  for (SceneObject* child : o.Children()) {
    if (const auto* nested = child->GetComponent<Canvas>(); nested != nullptr && !nested->Enabled())
      continue;
    VisitUnder(*child, visit);
  }
}

// Stops at the first canvas on a branch, even a disabled one, so canvases nested below it are not
// listed separately.
void FindCanvases(SceneObject& o, std::vector<const Canvas*>& found) {
  if (!o.ActiveInHierarchy()) return;
  if (const auto* canvas = o.GetComponent<Canvas>()) {
    if (canvas->Enabled()) found.push_back(canvas);
    return;
  }
  for (SceneObject* child : o.Children())
    FindCanvases(*child, found);
}

bool CatchesPresses(const SceneObject& o) {
  for (const auto& c : o.Components()) {
    if (!c->IsLive()) continue;
    if (const auto* g = ComponentAs<const Graphic>(c.get()); g != nullptr && g->RaycastTarget())
      return true;
    if (ComponentAs<const Selectable>(c.get()) != nullptr) return true;
    if (const auto* j = ComponentAs<const OnScreenJoystick>(c.get()); j != nullptr && j->Shown())
      return true;
  }
  return false;
}

}  // namespace

void ForEachInterfaceObject(const std::function<void(SceneObject&)>& visit) {
  World* w = World::Current();
  if (w == nullptr) return;
  // Kept per world so drawing and raycasts allocate nothing in a steady frame; taken out while
  // in use, as a visit may walk the interface again.
  std::vector<const Canvas*> canvases = std::move(w->State<InterfaceWalk>().canvases);
  canvases.clear();
  w->ForEachRoot([&](SceneObject& root) { FindCanvases(root, canvases); });
  // Insertion sort: stable, in place (a stable sort may take a buffer), and the canvases are few.
  for (std::size_t i = 1; i < canvases.size(); ++i) {
    const Canvas* c = canvases[i];
    std::size_t j = i;
    // The strict comparison leaves equal orders as they were found.
    for (; j > 0 && canvases[j - 1]->SortingOrder() > c->SortingOrder(); --j)
      canvases[j] = canvases[j - 1];
    canvases[j] = c;
  }
  for (const Canvas* canvas : canvases)
    VisitUnder(canvas->Owner(), visit);
  w->State<InterfaceWalk>().canvases = std::move(canvases);
}

SceneObject* RaycastInterface(const Vec2& point) {
  SceneObject* top = nullptr;
  ForEachInterfaceObject([&](SceneObject& o) {
    if (!CatchesPresses(o) || !CanvasGroup::AllowsRaycasts(o)) return;
    if (RectLayout::Of(o).Contains(point)) top = &o;
  });
  return top;
}

Selectable* SelectableAt(const Vec2& point) {
  return SelectableOfHit(RaycastInterface(point));
}

Selectable* SelectableOfHit(SceneObject* hit) {
  if (hit == nullptr) return nullptr;
  // Only the nearest selectable is asked; when it is unusable the search does not go on to one
  // higher up.
  Selectable* s = hit->GetComponentInParent<Selectable>();
  return s != nullptr && s->IsUsable() ? s : nullptr;
}

}  // namespace engine
