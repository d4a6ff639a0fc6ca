#include "platform/render/registry.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/camera/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh.h"
#include "platform/world.h"

namespace engine {
namespace {

// The main camera's view volume, in the camera's own space, worked out once per pass (when a
// renderer is tested: most passes test none).
struct ViewVolume {
  Quat toCamera = Identity();
  Vec3 eye{0.0f};
  float nearPlane = 0.0f, farPlane = 0.0f, tx = 0.0f, ty = 0.0f, kx = 1.0f, ky = 1.0f;

  ViewVolume() = default;
  explicit ViewVolume(const Camera& cam)
      : toCamera(glm::inverse(cam.Owner().Rotation())),
        eye(cam.Owner().Position()),
        nearPlane(cam.NearClipPlane),
        farPlane(cam.FarClipPlane),
        ty(std::tan(glm::radians(Clamp(cam.FieldOfView, 1e-3f, 179.0f)) * 0.5f)) {
    tx = ty * cam.Aspect();
    kx = std::sqrt(1.0f + tx * tx);
    ky = std::sqrt(1.0f + ty * ty);
  }

  // Whether a sphere touches the volume. A side plane through the eye with slope t is at
  // (|x| - t z) / sqrt(1 + t^2) from a point.
  bool Touches(const Vec3& centre, float radius) const {
    const Vec3 local = toCamera * (centre - eye);
    if (local.z + radius < nearPlane || local.z - radius > farPlane) return false;
    if (std::abs(local.x) - tx * local.z > radius * kx) return false;
    return std::abs(local.y) - ty * local.z <= radius * ky;
  }
};

void Tell(SceneObject& object, bool visible) {
  for (const auto& c : object.Components()) {
    Component* component = c.get();
    if (!component->IsLive()) continue;
    World::Guarded(visible ? "OnBecameVisible" : "OnBecameInvisible", [&] {
      if (visible) {
        component->OnBecameVisible();
      } else {
        component->OnBecameInvisible();
      }
    });
  }
}

}  // namespace

RenderRegistry* RenderRegistry::Get() {
  World* world = World::Current();
  if (world == nullptr) return nullptr;
  RenderRegistry& r = world->State<RenderRegistry>();
  if (!r.hooked_) {
    r.hooked_ = true;
    RenderRegistry* self = &r;
    world->AddHook(FramePhase::AfterLateUpdate, [self] { self->UpdateVisibility(); });
  }
  return &r;
}

RenderRegistry* RenderRegistry::Find() {
  World* world = World::Current();
  return world != nullptr ? world->FindState<RenderRegistry>() : nullptr;
}

template <class T>
void RenderRegistry::AddTo(std::vector<T*>& list, T* r) {
  if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
}

template <class T>
void RenderRegistry::RemoveFrom(std::vector<T*>& list, T* r) {
  const auto it = std::find(list.begin(), list.end(), r);
  if (it == list.end()) return;
  if (passing_) {
    *it = nullptr;
    holes_ = true;
  } else {
    list.erase(it);
  }
}

void RenderRegistry::Add(MeshRenderer* r) {
  AddTo(meshes_, r);
  heardStale_ = true;
}
void RenderRegistry::Remove(MeshRenderer* r) {
  RemoveFrom(meshes_, r);
  heardStale_ = true;
}
void RenderRegistry::Add(LineRenderer* r) {
  AddTo(lines_, r);
}
void RenderRegistry::Remove(LineRenderer* r) {
  RemoveFrom(lines_, r);
}
void RenderRegistry::Add(TrailRenderer* r) {
  AddTo(trails_, r);
}
void RenderRegistry::Remove(TrailRenderer* r) {
  RemoveFrom(trails_, r);
}

void RenderRegistry::Add(WorldTextLabel* t) {
  AddTo(texts_, t);
}
void RenderRegistry::Remove(WorldTextLabel* t) {
  RemoveFrom(texts_, t);
}

void RenderRegistry::Compact() {
  if (!holes_) return;
  std::erase(meshes_, nullptr);
  std::erase(lines_, nullptr);
  std::erase(trails_, nullptr);
  std::erase(texts_, nullptr);
  holes_ = false;
}

void RenderRegistry::UpdateVisibility() {
  Pass(false);
}

void RenderRegistry::MarkDrawn() {
  if (drawn_) return;
  drawn_ = true;
  Pass(true);
}

void RenderRegistry::Pass(bool unheardOnly) {
  // The camera and its view volume are found for the first test, so before any callback of the
  // pass can change them.
  bool looked = false;
  const Camera* cam = nullptr;
  std::optional<ViewVolume> view;
  passing_ = true;
  const std::uint64_t listeners = SceneObject::VisibilityListenerChanges();
  // Skips to the heard renderers while nothing that decides which they are has changed.
  bool skipping = !drawn_ && !unheardOnly && !heardStale_ && heardFor_ == listeners;
  const bool listing = !skipping;
  if (listing) {
    heard_.clear();
    heardStale_ = false;
    heardFor_ = listeners;
  }
  std::size_t next = 0;
  // A renderer that joins during the pass is tested from the next frame on.
  const std::size_t count = meshes_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (skipping) {
      if (SceneObject::VisibilityListenerChanges() != listeners) {
        skipping = false;  // a callback changed an object's listeners: the rest one by one
        heardStale_ = true;
      } else if (next == heard_.size()) {
        break;
      } else {
        i = heard_[next++];
      }
    }
    MeshRenderer* r = meshes_[i];
    if (r == nullptr) continue;
    const bool heard = r->Owner().HearsVisibility();
    if (listing && heard) heard_.push_back(i);
    if (unheardOnly && heard) continue;
    // Where nothing draws, what no component hears of is not worked out (most renderers sit on
    // moving parts, whose world bounds cost more than the rest of their frame).
    if (!drawn_ && !heard) {
      r->visible_ = false;
      continue;
    }
    bool now = false;
    if (r->Enabled() && r->GetMesh() != nullptr) {
      if (!looked) {
        looked = true;
        cam = Camera::Main();
        if (cam != nullptr) view.emplace(*cam);
      }
      if (cam != nullptr) {
        const Bounds b = r->WorldBounds();
        now = view->Touches(b.Center(), glm::length(b.Size()) * 0.5f);
      }
    }
    if (now == r->visible_) continue;
    r->visible_ = now;
    if (heard) Tell(r->Owner(), now);
  }
  passing_ = false;
  Compact();
}

}  // namespace engine
