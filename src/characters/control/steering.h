#pragma once

#include <string>

#include "flow/game_events.h"
#include "platform/bound_event.h"
#include "platform/camera/camera.h"
#include "platform/math.h"
#include "platform/physics/physics.h"

namespace engine {
class Image;
class LineRenderer;
}  // namespace engine

// What the yaw steerers share: the turn rate and cone, the finger callbacks, the wall beside
// them (a collider tagged "Wall" entering or leaving their trigger), and the pause by
// "StopRotation" / "StartRotation" carrying their own transform's instance id.
class YawSteerBase : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  YawSteerBase();

  float RotateSpeed = 5.0f;
  float yMin = -30.0f;
  float yMax = 30.0f;
  engine::BoundEventList OnPutFinger;
  engine::BoundEventList OnReleaseFinger;
  engine::Vec3 mousePosition{0.0f};
  engine::Ref<engine::Camera> myCam;
  engine::Ref<engine::SceneObject> localTrans;
  bool StopRotate = false;
  std::string m_instanceId;
  bool touchingWall = false;

  // Editor-bound.
  void StopRotation(bool stop) { StopRotate = stop; }

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  static void RegisterOperations();

 protected:
  virtual void WallEntered(const engine::SceneObject& /*wall*/) {}
  virtual void WallLeft() {}
  // The camera that turns touches into world points: the own one, else the main camera.
  engine::Camera* Cam() const;
  // Clamps the yaw (in (-180, 180]) of the own rotation to [lo, hi], other angles kept.
  void ClampYaw(float lo, float hi);
};

// Yaws a runner or a weapon towards the finger within a cone that a wall beside it narrows to
// the side away from the wall; by the transform every frame or by the body every step.
class RotateYAxe : public YawSteerBase {
 public:
  enum class RotationType { TransFormRot = 0, RigibodyRot = 1 };
  enum class WallSide { empty = 0, left = 1, right = 2 };

  RotationType rotType = RotationType::TransFormRot;
  float ZDistance = 10.0f;
  float yTouchOffset = 10.0f;
  float MinTouchDuration = 0.3f;
  engine::Ref<engine::PhysicsBody> localRgb;
  bool notTouching = true;
  float totalDownTime = 0.0f;
  WallSide wallSide = WallSide::empty;

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;

 protected:
  void WallEntered(const engine::SceneObject& wall) override;
  void WallLeft() override;

 private:
  engine::Vec3 TouchPoint() const;
  void Limit();
};

// Yaws by itself: every `RateOfFire` seconds towards a point `TouchPos` whose x is drawn in
// [xMin, xMax]; straight ahead while a wall touches it.
class RotateYAxeAuto : public YawSteerBase {
 public:
  engine::Vec3 TouchPos{0.0f, 0.0f, 50.0f};
  float xMax = 5.0f;
  float xMin = -5.0f;
  float RateOfFire = 3.0f;
  float fireTimer = 0.0f;
  engine::Quat targetRotation = engine::Identity();

  void OnFirstFrame() override;
  void OnUpdate() override;
};

// Pitches an aiming object towards the finger's world point, within [xMin, xMax] degrees.
class RotateTowardsTouch : public engine::ScriptComponent {
 public:
  float RotateSpeed = 5.0f;
  float ZDistance = 10.0f;
  float yTouchOffset = 10.0f;
  float xMin = -30.0f;
  float xMax = 30.0f;
  engine::BoundEventList OnPutFinger;
  engine::BoundEventList OnReleaseFinger;
  engine::Vec3 mousePosition{0.0f};
  engine::Ref<engine::Camera> myCam;
  engine::Ref<engine::SceneObject> localTrans;

  void OnFirstFrame() override;
  void OnUpdate() override;
};

// An aiming laser: a ray along the own left axis sets the line's length to the hit and puts
// the reticle over it, red over a "Target" or a "Bomb", white over anything else.
class LaserScript : public engine::ScriptComponent {
 public:
  static constexpr float kRange = 50.0f;

  int layerMask = engine::Physics::kAllLayers;
  engine::Ref<engine::Image> reticle;
  engine::Ref<engine::LineRenderer> _lineRenderer;
  engine::Ref<engine::Camera> _myCam;

  void OnFirstFrame() override;
  void OnUpdate() override;
};

// Pushes a body that touches it away from itself, at the contact point.
class RotateShoot : public engine::ScriptComponent {
 public:
  float force = 100.0f;

  void OnContactEnter(const engine::Contact& contact) override;
};

// The yaw part of a rotation: its x and z components zeroed, normalised (identity when nothing
// is left).
engine::Quat YawPart(const engine::Quat& q);
