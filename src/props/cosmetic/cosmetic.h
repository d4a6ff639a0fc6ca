#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/feedback.h"
#include "platform/math.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "platform/routine.h"

namespace engine {
class Camera;
}

// A ball that keeps its pace: every bounce reflects it at a speed held between two bounds.
class BallBouncer : public engine::ScriptComponent {
 public:
  engine::Vec3 initialVelocity{0.0f};
  float MinVelocity = 10.0f;
  float MaxVelocity = 50.0f;
  engine::Vec3 lastFrameVelocity{0.0f};
  engine::Ref<engine::PhysicsBody> rb;

  // The leaving velocity for an arriving one against a contact normal.
  static engine::Vec3 Bounce(const engine::Vec3& arriving, const engine::Vec3& normal,
                             float minSpeed, float maxSpeed);

  void OnActivate() override;
  void OnUpdate() override;
  void OnContactEnter(const engine::Contact& contact) override;
};

// A slow fall under a canopy: a heavy drag while falling (with its model part swinging), a
// light one while rising; the model faces the direction of motion.
class SlowDownRgb : public engine::ScriptComponent {
 public:
  SlowDownRgb();

  engine::Ref<engine::SceneObject> modelTrans;
  float FallingDrag = 10.0f;
  float RisingDrag = 0.0f;
  int checkingEachFrame = 20;
  float speed = 0.36f;
  bool shouldSwing = true;
  engine::Ref<engine::FeedbackPlayer> FallingFeedBack;

  void StartCheck();
  void StopChecking() { shouldCheck_ = false; }
  bool IsFalling() const { return isFalling_; }
  bool IsSwinging() const { return rotating_; }
  engine::SceneObject* SwingingPart() const { return modelChildTrans_.Get(); }

  void OnActivate() override;
  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnDeactivate() override;

 private:
  engine::TimedRoutine FallCheck();
  engine::TimedRoutine Swing();
  void TurnSwingingPart(float y);

  engine::Ref<engine::PhysicsBody> rgbLocal_;
  bool shouldCheck_ = false;
  engine::Quat initialRotation_ = engine::Identity();
  bool isFalling_ = false;
  engine::Ref<engine::SceneObject> modelChildTrans_;
  engine::Vec3 PointA{-90.0f, 0.0f, 0.0f};
  engine::RoutineHandle routineSwing_;
  bool rotating_ = false;
};

// A pupil rolling under gravity inside an eye disc that it creates.
class GooglyEye : public engine::ScriptComponent {
 public:
  float EyeSize = 0.5f;
  float PupilScale = 0.4f;
  float Bounce = 0.85f;
  float Decceleration = 0.0001f;
  float Gravity = 9.81f;
  float MaxSpeed = 8.0f;

  engine::SceneObject* Eye() const { return eye_.Get(); }
  engine::SceneObject* Pupil() const { return pupil_.Get(); }
  const engine::Vec3& PupilPosition() const { return pupilPosition_; }
  const engine::Vec3& PupilVelocity() const { return pupilVelocity_; }

  void OnFirstFrame() override;
  void OnUpdate() override;

 private:
  engine::Ref<engine::SceneObject> eye_;
  engine::Ref<engine::SceneObject> pupil_;
  engine::Vec3 position_{0.0f};
  engine::Vec3 velocity_{0.0f};
  engine::Vec3 pupilPosition_{0.0f};
  engine::Vec3 pupilVelocity_{0.0f};
};

// A ground marker: a ray along the forward axis stretches a projector to the ground or
// obstacle it meets and shows a model while it meets one.
class RayCastVision : public engine::ScriptComponent {
 public:
  int hitLayerMask = 0;
  float rayLength = 50.0f;
  engine::Ref<engine::SceneObject> rayPoint;
  engine::Ref<engine::SceneObject> ProjectorTrans;
  engine::Ref<engine::SceneObject> Model;

  void OnUpdate() override;

 private:
  void StretchTo(float z);
  engine::RaycastHit rayVision_;
};

// Spins about its own down axis.
class Rotator : public engine::ScriptComponent {
 public:
  float rotationSpeed = 0.0f;
  void OnUpdate() override;
};

// Billboard whose forward axis points at a transform (the main camera when none is set).
class FaceCamera : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> LookAt;
  void OnFirstFrame() override;
  void OnUpdate() override;
};

// Billboard towards a set target, the player, or the main camera.
class FaceTarget : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> LookAt;
  bool findPlayer = false;
  void SetTarget(engine::SceneObject* target) { LookAt = target; }
  void OnFirstFrame() override;
  void OnUpdate() override;
};

// Takes the main camera's orientation while it is seen.
class LookAtCam : public engine::ScriptComponent {
 public:
  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnBecameVisible() override { rotateToCam_ = true; }
  void OnBecameInvisible() override { rotateToCam_ = false; }

 private:
  engine::Ref<engine::Camera> mainCam_;
  bool rotateToCam_ = false;
};

// Drives the "_Dissolve" value of the renderers under it from a start to an end value.
class DissolveScript : public engine::ScriptComponent {
 public:
  DissolveScript();

  float startDissolveValue = 0.0f;
  float endDissolveValue = 1.0f;
  float delay = 1.0f;

  void LaunchDissolve();
  void OnFirstFrame() override;
  void OnUpdate() override;

 private:
  void Write(float value);
  std::vector<engine::Ref<engine::MeshRenderer>> skin_;
  float time_ = 0.0f;
  bool action_ = false;
};

// Smooths the normals of copies of the meshes under it; the originals come back on destruction.
class SmoothNormals : public engine::ScriptComponent {
 public:
  float angle = 0.0f;

  // Throws std::invalid_argument naming the missing side.
  static void CopyMesh(const engine::Mesh* source, engine::Mesh* destination);

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroyed() override;

 private:
  void Smooth();
  std::vector<engine::Ref<engine::MeshFilter>> mfs_;
  std::vector<engine::MeshPtr> originalMeshes_;
  std::vector<std::shared_ptr<engine::Mesh>> copies_;
  float lastAngle_ = 0.0f;
};
