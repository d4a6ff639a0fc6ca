/*
 * Picks the winning shot of a world and copies its pose to the main camera. Shots enter a
 * per-world list when they activate, each with a rising stamp, and LiveShot scans that list by
 * priority, then stamp. Resolve asks the winner for its pose through a virtual call, so an orbit
 * shot can replace the plain follow; both versions let the live extensions move the position
 * before they aim.
 */
#include "platform/camera/rig.h"

#include <algorithm>

#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/per_world.h"
#include "platform/world.h"

namespace engine {
namespace {

struct RigState {
  std::vector<Ref<CameraShot>> shots;
  long long nextStamp = 1;
  bool hooked = false;
};

RigState* State() {
  RigState* s = PerWorld<RigState>::Get();
  // The flag keeps Resolve from being hooked again each time another shot activates in the same
  // world.
  if (s != nullptr && !s->hooked) {
    s->hooked = true;
    World::Get().AddHook(FramePhase::AfterLateUpdate, [] { CameraRig::Resolve(); });
  }
  return s;
}

}  // namespace

void CameraConfiner::PostBody(CameraShot&, Vec3& position) {
  if (const Collider* volume = BoundingVolume.Get()) {
    position = volume->WorldBounds().ClosestPoint(position);
  }
}

bool CameraShot::IsLiveView() const {
  return CameraRig::LiveShot() == this;
}

void CameraShot::OnActivate() {
  RigState* s = State();
  if (s == nullptr) return;
  // A new stamp on each activation puts a shot that is switched on again ahead of others of equal
  // priority.
  stamp_ = s->nextStamp++;
  s->shots.emplace_back(this);
}

void CameraShot::OnDeactivate() {
  if (RigState* s = PerWorld<RigState>::Find()) {
    // Also drops references whose shot is already gone.
    std::erase_if(s->shots, [this](const Ref<CameraShot>& r) { return !r || r.Get() == this; });
  }
}

void CameraShot::ComputePose(Vec3& position, Quat& rotation) {
  position = Owner().Position();
  rotation = Owner().Rotation();
  if (const SceneObject* target = Follow.Get(); target != nullptr && HasFollowBody) {
    // The offset is in world axes, so the shot does not swing round when the target turns.
    position = target->Position() + Body.CameraFollowOffset;
  }
  Owner().ForEachComponent<CameraRigExtension>([&](CameraRigExtension& ext) {
    if (ext.IsLive()) ext.PostBody(*this, position);
  });
  // Aims from the adjusted position, so the shot still faces its target after a confiner has moved
  // it. When the two points nearly coincide there is no direction, and the owner's rotation stays.
  if (const SceneObject* look = LookAt.Get()) {
    const Vec3 d = look->Position() - position;
    if (glm::length(d) > 1e-5f) rotation = LookRotation(d, kUp);
  }
}

void OrbitCamera::OnUpdate() {
  const float dt = World::Get().DeltaTime();
  if (!HorizontalAxisName.empty()) {
    HorizontalAxisValue += Input::GetAxis(HorizontalAxisName) * HorizontalSpeed * dt;
  }
  if (!VerticalAxisName.empty()) {
    // Only the vertical angle is limited. The default limits stay short of 90 degrees, where the
    // line of sight would run parallel to the up axis.
    VerticalAxisValue =
        Clamp(VerticalAxisValue + Input::GetAxis(VerticalAxisName) * VerticalSpeed * dt,
              MinVertical, MaxVertical);
  }
}

void OrbitCamera::ComputePose(Vec3& position, Quat& rotation) {
  const SceneObject* target = Follow.Get();
  if (target == nullptr) {
    CameraShot::ComputePose(position, rotation);
    return;
  }
  // With the default radii and zoom this is halfway between 6 and 18, so 12.
  const float radius = LerpF(NearRadius, FarRadius, Clamp01(ZoomValue));
  const Quat around = Euler(VerticalAxisValue, HorizontalAxisValue, 0.0f);
  // Turns an offset that starts behind the target on z: with both angles 0 and a radius of 12, the
  // shot sits at the target plus (0, 0, -12).
  position = target->Position() + around * Vec3(0.0f, 0.0f, -radius);
  Owner().ForEachComponent<CameraRigExtension>([&](CameraRigExtension& ext) {
    if (ext.IsLive()) ext.PostBody(*this, position);
  });
  const SceneObject* look = LookAt.Get() != nullptr ? LookAt.Get() : target;
  const Vec3 d = look->Position() - position;
  // The orbit rotation already faces the follow target, so it serves when the look point is too
  // close to give a direction.
  rotation = glm::length(d) > 1e-5f ? LookRotation(d, kUp) : around;
}

std::vector<CameraShot*> CameraRig::ActiveShots() {
  std::vector<CameraShot*> out;
  if (RigState* s = PerWorld<RigState>::Find()) {
    for (const auto& r : s->shots) {
      if (CameraShot* shot = r.Get(); shot != nullptr && shot->IsLive()) {
        out.push_back(shot);
      }
    }
  }
  return out;
}

CameraShot* CameraRig::LiveShot() {
  CameraShot* best = nullptr;
  RigState* s = PerWorld<RigState>::Find();
  if (s == nullptr) return nullptr;
  for (const auto& r : s->shots) {
    CameraShot* shot = r.Get();
    if (shot == nullptr || !shot->IsLive()) continue;
    if (best == nullptr || shot->Priority > best->Priority ||
        (shot->Priority == best->Priority && shot->ActivationStamp() > best->ActivationStamp())) {
      best = shot;
    }
  }
  return best;
}

void CameraRig::Resolve() {
  CameraShot* live = LiveShot();
  World* world = World::Current();
  if (live == nullptr || world == nullptr) return;
  Camera* camera = Camera::Main();
  // Without a live main camera, a tagged object still takes the pose, but no field of view is set.
  SceneObject* main = camera != nullptr ? camera->OwnerPtr() : world->FindWithTag("MainCamera");
  if (main == nullptr) return;
  Vec3 position;
  Quat rotation;
  live->ComputePose(position, rotation);
  // A position that is not finite is dropped, and the camera keeps its last pose.
  if (!IsFinite(position)) return;
  main->SetPosition(position);
  main->SetRotation(rotation);
  if (camera != nullptr) camera->FieldOfView = live->FieldOfView;
}

}  // namespace engine
