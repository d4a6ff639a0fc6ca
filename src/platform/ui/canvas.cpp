#include "platform/ui/canvas.h"

#include "platform/math.h"
#include "platform/world.h"

namespace engine {

Canvas* Canvas::Of(const SceneObject& object) {
  return object.GetComponentInParent<Canvas>();
}

void CanvasGroup::SetAlpha(float alpha) {
  alpha_ = Clamp01(alpha);
}

namespace {

// Visits the enabled groups from `object` upwards until one ignores its parents; stops early
// when `visit` returns false.
template <class F>
bool WalkGroups(const SceneObject& object, F&& visit) {
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    bool allowed = true;
    bool stop = false;
    o->ForEachComponent<CanvasGroup>([&](CanvasGroup& g) {
      if (stop || !g.Enabled()) return;
      if (!visit(g)) {
        allowed = false;
        stop = true;
      } else if (g.IgnoreParentGroups()) {
        stop = true;
      }
    });
    if (stop) return allowed;
  }
  return true;
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
  float alpha = 1.0f;
  WalkGroups(object, [&](const CanvasGroup& g) {
    alpha *= g.Alpha();
    return true;
  });
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
  return WalkGroups(object, [](const CanvasGroup& g) { return g.Interactable(); });
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& object) {
  return WalkGroups(object, [](const CanvasGroup& g) { return g.BlocksRaycasts(); });
}

EventSystem* EventSystem::Current() {
  World* world = World::Current();
  if (world == nullptr) return nullptr;
  // Asked for by every fade and press: walk the world only when several are live.
  const auto [only, count] = InstanceList<EventSystem>::Find(
      *world, [](const EventSystem& e) { return e.Owner().ActiveInHierarchy(); });
  return count <= 1 ? only : world->FindObjectOfType<EventSystem>();
}

}  // namespace engine
