#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

class CameraShot;
class Collider;

// The follow body of a shot: keeps the shot at an offset from its follow target.
struct CameraFollowBody {
  Vec3 CameraFollowOffset{0.0f, 5.0f, -10.0f};
};

// A step run after a shot's body stage; it may overwrite the raw position (confiners, nudges).
class CameraRigExtension : public ScriptComponent {
 public:
  virtual void PostBody(CameraShot& shot, Vec3& position) = 0;
};

// Keeps its shot inside the world bounds of a bounding collider.
class CameraConfiner : public CameraRigExtension {
 public:
  Ref<Collider> BoundingVolume;

  void PostBody(CameraShot& shot, Vec3& position) override;
};

// A virtual camera. The live view is the highest-priority active shot; ties go to the shot
// activated last. The main camera takes the live shot's pose at the end of every frame.
class CameraShot : public ScriptComponent {
 public:
  int Priority = 10;
  Ref<SceneObject> Follow;
  Ref<SceneObject> LookAt;
  bool HasFollowBody = false;
  CameraFollowBody Body;
  float FieldOfView = 60.0f;

  CameraFollowBody* FollowBody() { return HasFollowBody ? &Body : nullptr; }
  bool IsLiveView() const;
  // The shot's pose this frame: body stage, extensions, then aim.
  virtual void ComputePose(Vec3& position, Quat& rotation);

  void OnActivate() override;
  void OnDeactivate() override;

  long long ActivationStamp() const { return stamp_; }

 private:
  long long stamp_ = 0;
};

// A shot that circles its follow target: the horizontal axis value turns it around the target
// (degrees), the zoom value (0 near, 1 far) scales its distance between the two radii.
class OrbitCamera : public CameraShot {
 public:
  std::string HorizontalAxisName = "Mouse X";
  std::string VerticalAxisName = "Mouse Y";
  float HorizontalAxisValue = 0.0f;
  float VerticalAxisValue = 20.0f;
  float ZoomValue = 0.5f;
  float NearRadius = 6.0f;
  float FarRadius = 18.0f;
  // Degrees per second at a full axis; an empty axis name leaves its value alone (the rocket
  // aim clears the names while it owns the pointer).
  float HorizontalSpeed = 300.0f;
  float VerticalSpeed = 2.0f;
  float MinVertical = -80.0f;
  float MaxVertical = 80.0f;

  void OnUpdate() override;
  void ComputePose(Vec3& position, Quat& rotation) override;
};

// Resolves the live shot and drives the main camera (its pose and field of view).
class CameraRig {
 public:
  // The live shot of the current world, or none.
  static CameraShot* LiveShot();
  // Applies the live shot to the main camera now (the frame does it after the late updates).
  static void Resolve();
  static std::vector<CameraShot*> ActiveShots();
};

}  // namespace engine
