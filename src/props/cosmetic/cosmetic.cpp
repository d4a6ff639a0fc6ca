/*
 * Small visual behaviours that collect their references on creation, activation or the first frame
 * and then do their work in per-frame updates. The falling body is the exception: two routines,
 * one watching the vertical speed and one swinging the model part, cooperate through shared flags
 * that deactivation clears. The dissolve and the normal smoothing write to copies of materials and
 * meshes, so the shared assets stay unchanged. Some methods are registered under a name so that
 * they can be started by that name.
 */
#include "props/cosmetic/cosmetic.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/bound_event.h"
#include "platform/camera/camera.h"
#include "platform/render/material.h"
#include "platform/tween/tween.h"
#include "platform/world.h"

using engine::Vec3;

// Mirrors the direction about the normal and clamps the speed separately. Arriving at (0, -4, 0)
// on normal (0, 1, 0) with bounds 10 and 50, the direction becomes (0, 1, 0) and the result is (0,
// 10, 0). The normal must have unit length, or the mirrored direction is wrong.
Vec3 BallBouncer::Bounce(const Vec3& arriving, const Vec3& normal, float minSpeed, float maxSpeed) {
  const float speed = glm::length(arriving);
  // Avoids dividing by zero. A ball with practically no speed has no direction, so the result
  // stays zero in spite of the minimum speed.
  const Vec3 d = speed <= 0.00001f ? Vec3(0.0f) : arriving / speed;
  const Vec3 reflected = d - 2.0f * glm::dot(normal, d) * normal;
  return reflected * engine::Clamp(speed, minSpeed, maxSpeed);
}

void BallBouncer::OnActivate() {
  initialVelocity = Owner().Forward() * MinVelocity;
  rb = GetComponent<engine::PhysicsBody>();
  if (engine::PhysicsBody* body = rb.Get()) body->SetVelocity(initialVelocity);
}

void BallBouncer::OnUpdate() {
  // Remembered each frame because the collision response may already have changed the body's
  // velocity when OnContactEnter runs; the bounce needs the one from before the hit.
  if (engine::PhysicsBody* body = rb.Get()) lastFrameVelocity = body->Velocity();
}

void BallBouncer::OnContactEnter(const engine::Contact& contact) {
  engine::PhysicsBody* body = rb.Get();
  if (body == nullptr || contact.points.empty()) return;
  body->SetVelocity(
      Bounce(lastFrameVelocity, contact.points.front().normal, MinVelocity, MaxVelocity));
}

SlowDownRgb::SlowDownRgb() {
  // A function-local static is initialised once, so the names are registered by the first instance
  // and not again by later ones.
  static const bool registered = [] {
    engine::RegisterOperation("StartCheck", &SlowDownRgb::StartCheck);
    engine::RegisterOperation("StopChecking", &SlowDownRgb::StopChecking);
    return true;
  }();
  (void)registered;
}

void SlowDownRgb::TurnSwingingPart(float y) {
  if (engine::SceneObject* part = modelChildTrans_.Get()) {
    engine::ValueTween::LocalRotate(*part, engine::Euler(PointA.x, y, PointA.z), 0.5f)
        .SetEase(engine::TweenEase::Linear);
  }
}

void SlowDownRgb::OnActivate() {
  // OnDeactivate lowers this flag, so a reactivated object gets past this test and starts its
  // routines afresh.
  if (shouldCheck_) return;
  rotating_ = false;
  // Level again after a deactivation (the first activation comes before the part is known).
  TurnSwingingPart(0.0f);
  shouldCheck_ = true;
  StartRoutine(FallCheck());
  // Raised before Swing is started, since the swing goes on just as long as this flag holds.
  isFalling_ = true;
  routineSwing_ = StartRoutine(Swing());
}

void SlowDownRgb::OnFirstFrame() {
  if (engine::SceneObject* model = modelTrans.Get()) {
    initialRotation_ = model->Rotation();
    // The first child is the part that swings. A model without children leaves the reference
    // empty, and TurnSwingingPart then does nothing.
    modelChildTrans_ = model->ChildCount() > 0 ? model->Child(0) : nullptr;
  }
  rgbLocal_ = GetComponent<engine::PhysicsBody>();
  if (engine::PhysicsBody* rb = rgbLocal_.Get()) rb->SetDrag(RisingDrag);
  engine::PrepareIfSet(FallingFeedBack, this);
  shouldCheck_ = true;
  StartRoutine(FallCheck());
}

void SlowDownRgb::StartCheck() {
  shouldCheck_ = true;
  StartRoutine(FallCheck());
}

// The current drag serves as the state: each branch acts when the direction of travel no longer
// fits the drag, and a vertical speed of exactly zero changes nothing. `checkingEachFrame` must be
// at least 1, because the frame waits at the bottom are what suspends the loop; the default 20
// gives about three checks a second at 60 frames.
engine::TimedRoutine SlowDownRgb::FallCheck() {
  co_await engine::WaitFrames{1};
  while (shouldCheck_) {
    engine::PhysicsBody* rb = rgbLocal_.Get();
    if (rb != nullptr && rb->Velocity().y < 0.0f && rb->Drag() != FallingDrag) {
      co_await engine::WaitSeconds{0.1f};
      // The body is fetched again because it may have been destroyed during the wait.
      if ((rb = rgbLocal_.Get()) != nullptr) rb->SetDrag(FallingDrag);
      isFalling_ = true;
      // An earlier swing may still be finishing its last turn; `rotating_` keeps a second one from
      // running beside it.
      if (!rotating_) routineSwing_ = StartRoutine(Swing());
    }
    rb = rgbLocal_.Get();
    if (rb != nullptr && rb->Velocity().y > 0.0f && rb->Drag() != RisingDrag) {
      rb->SetDrag(RisingDrag);
      isFalling_ = false;
    }
    for (int i = 0; i < checkingEachFrame && shouldCheck_; ++i)
      co_await engine::WaitEndOfFrame{};
  }
}

// Runs through -14, 0, 14, 0 and starts over, about two seconds a round. Each wait is slightly
// longer than the 0.5 s tween, so one turn ends before the next begins. When the fall ends, the
// part is levelled after the current wait.
engine::TimedRoutine SlowDownRgb::Swing() {
  static constexpr float kSwing[] = {-14.0f, 0.0f, 14.0f, 0.0f};
  rotating_ = true;
  co_await engine::WaitSeconds{1.0f};
  for (int i = 0; isFalling_; ++i) {
    PointA.y = kSwing[i % 4];
    TurnSwingingPart(PointA.y);
    co_await engine::WaitSeconds{0.501f};
  }
  TurnSwingingPart(0.0f);
  rotating_ = false;
}

void SlowDownRgb::OnUpdate() {
  engine::SceneObject* model = modelTrans.Get();
  const engine::PhysicsBody* rb = rgbLocal_.Get();
  if (model == nullptr || rb == nullptr || !Owner().ActiveInHierarchy()) return;
  const engine::Vec3 v = rb->Velocity();
  // Compares the squared speed. A body at rest has no direction to look along, so the model keeps
  // its last rotation.
  if (glm::dot(v, v) >= 1e-10f) model->SetRotation(engine::LookRotation(v));
}

void SlowDownRgb::OnDeactivate() {
  // `rotating_` has to be cleared here because stopping Swing from outside skips its own last
  // lines; left set, it would block the next swing.
  shouldCheck_ = isFalling_ = rotating_ = false;
  StopRoutine(routineSwing_);
}

namespace {
// A cylinder without collider, with its own plain material.
engine::SceneObject* MakeDisc(engine::SceneObject& parent, const char* name,
                              const engine::Color& colour) {
  engine::SceneObject* o = engine::World::Get().CreateObject(name);
  o->SetParent(&parent, false);
  o->AddComponent<engine::MeshFilter>(engine::GetPrimitive(engine::Primitive::Cylinder));
  engine::MaterialPtr m = engine::MakeMaterial(name);
  m->SetColor(engine::ShaderProperty::PropertyToID("_Color"), colour);
  m->SetFloat(engine::ShaderProperty::PropertyToID("_Glossiness"), 0.0f);
  o->AddComponent<engine::MeshRenderer>(std::vector<engine::MaterialPtr>{m});
  return o;
}
}  // namespace

void GooglyEye::OnFirstFrame() {
  engine::SceneObject* eye = MakeDisc(Owner(), "Eye", engine::Color(1, 1, 1, 1));
  eye->SetLocalPosition({0, 0, 0.005f});
  // Lays the cylinder's axis along the object's z, so its round face looks forward. The eye's
  // local z then points down the object, which is why OnUpdate writes the pupil's vertical
  // position there.
  eye->SetLocalRotation(engine::Euler(90, 0, 0));
  eye->SetLocalScale({EyeSize, 0.01f, EyeSize});
  engine::SceneObject* pupil = MakeDisc(*eye, "Pupil", engine::Color(0, 0, 0, 1));
  // The pupil lives in the eye's scaled space: 0.5 along the axis, flattened by 0.01, lifts it by
  // 0.005.
  pupil->SetLocalPosition({0, 0.5f, 0});
  pupil->SetLocalScale({PupilScale, 1.0f, PupilScale});
  eye_ = eye;
  pupil_ = pupil;
}

void GooglyEye::OnUpdate() {
  const float dt = engine::World::Get().DeltaTime();
  // A frame of no length (paused game) has no motion to read.
  if (dt <= 0.0f) return;
  engine::SceneObject& self = Owner();
  const Vec3 here = self.Position();
  const Vec3 v = glm::inverse(self.Rotation()) * ((here - position_) / dt);
  // The pupil's second coordinate grows downwards, so the vertical speed changes sign here and
  // gravity is added as a positive number.
  velocity_ = Vec3(v.x, -v.y, 0.0f);
  position_ = here;
  // The pupil lags behind: an eye moving right shifts it left by the same amount.
  pupilPosition_ -= velocity_ * dt;
  pupilVelocity_.y += Gravity * dt;
  pupilVelocity_ = engine::ClampMagnitude(pupilVelocity_, MaxSpeed);
  const float speed = glm::length(pupilVelocity_);
  if (speed > 0.0f) {
    // Friction takes away at most the speed that is left, so the pupil stops instead of reversing.
    pupilVelocity_ -= pupilVelocity_ / speed * std::min(speed, Decceleration * dt);
  }
  pupilPosition_ += pupilVelocity_ * dt;
  // Greatest distance of the pupil's centre from the eye's: with a scale of 0.4 it is 0.3, the
  // eye's radius 0.5 less the pupil's 0.2.
  const float r = (1.0f - PupilScale) * 0.5f;
  if (glm::length(pupilPosition_) > r) {
    const Vec3 n = engine::Normalized(pupilPosition_);
    pupilPosition_ = n * r;
    const float s = glm::length(pupilVelocity_);
    const Vec3 vh = engine::Normalized(pupilVelocity_);
    // Mirrors the velocity at the rim and damps it: (2, 0) against n = (1, 0) becomes (-1.7, 0)
    // with the default bounce of 0.85.
    pupilVelocity_ = (vh - 2.0f * glm::dot(vh, n) * n) * s * Bounce;
    const Vec3 wh = engine::Normalized(velocity_);
    // The moving rim pushes the pupil inwards. With n = (1, 0) an eye moving at (-3, 0) adds its
    // whole velocity, while one moving along n adds nothing.
    pupilVelocity_ += velocity_ * std::max(0.0f, -glm::dot(n, wh));
  }
  if (engine::SceneObject* pupil = pupil_.Get()) {
    pupil->SetLocalPosition({pupilPosition_.x, pupil->LocalPosition().y, pupilPosition_.y});
  }
}

void RayCastVision::StretchTo(float z) {
  if (engine::SceneObject* projector = ProjectorTrans.Get()) {
    const engine::Vec3 s = projector->LocalScale();
    engine::ValueTween::Scale(*projector, engine::Vec3(s.x, s.y, z), 0.1f);
  }
}

void RayCastVision::OnUpdate() {
  const engine::SceneObject& self = Owner();
  const engine::SceneObject* from = rayPoint.Get();
  const engine::Vec3 origin = from != nullptr ? from->Position() : self.Position();
  engine::SceneObject* model = Model.Get();
  if (engine::Physics::Raycast(origin, self.Forward(), rayVision_, rayLength, hitLayerMask)) {
    const engine::SceneObject* hit = rayVision_.Object();
    // Something with another tag in the way leaves the projector and the model as they were.
    if (hit == nullptr || !(hit->CompareTag("Ground") || hit->CompareTag("Obstacle"))) return;
    if (model != nullptr && !model->ActiveSelf()) model->SetActive(true);
    // The length is measured along world z from this object, not from the ray's origin: 2 to 12
    // gives 10.
    StretchTo(std::abs(self.Position().z - rayVision_.point.z));
    return;
  }
  // Tested so that a projector already shrunk to zero does not get a new tween each frame.
  if (const engine::SceneObject* projector = ProjectorTrans.Get();
      projector != nullptr && projector->LocalScale().z > 0.0f) {
    StretchTo(0.0f);
  }
  if (model != nullptr && model->ActiveSelf()) model->SetActive(false);
}

void Rotator::OnUpdate() {
  Owner().Rotate(Vec3(0.0f, -rotationSpeed * engine::World::Get().DeltaTime(), 0.0f));
}

namespace {
engine::SceneObject* MainCameraObject() {
  engine::Camera* cam = engine::Camera::Main();
  return cam != nullptr ? cam->OwnerPtr() : nullptr;
}
void FaceAway(engine::SceneObject& self, const engine::SceneObject& target) {
  // The point looked at lies as far behind the target as the target is from here, so the forward
  // axis runs through the target: from 0 with a target at z = 5, it looks at z = 10.
  self.LookAt(2.0f * target.Position() - self.Position());
}
}  // namespace

void FaceCamera::OnFirstFrame() {
  if (!LookAt) LookAt = MainCameraObject();
}

void FaceCamera::OnUpdate() {
  if (const engine::SceneObject* t = LookAt.Get()) FaceAway(Owner(), *t);
}

void FaceTarget::OnFirstFrame() {
  if (LookAt) return;
  // The lookup happens once. If it finds nothing, the object keeps its rotation until SetTarget
  // supplies a target.
  LookAt = findPlayer ? engine::World::Get().FindWithTag("Player") : MainCameraObject();
}

void FaceTarget::OnUpdate() {
  if (const engine::SceneObject* t = LookAt.Get()) FaceAway(Owner(), *t);
}

void LookAtCam::OnFirstFrame() {
  mainCam_ = engine::Camera::Main();
  rotateToCam_ = true;
}

void LookAtCam::OnUpdate() {
  if (!rotateToCam_) return;
  const engine::Camera* cam = mainCam_.Get();
  if (cam == nullptr) return;
  const engine::SceneObject& c = cam->Owner();
  // Looking along the camera's forward, not at its position, keeps the object parallel to the
  // screen; the camera's up vector carries its roll over.
  Owner().LookAt(Owner().Position() + c.Forward(), c.Up());
}

DissolveScript::DissolveScript() {
  static const bool registered =
      (engine::RegisterOperation("LaunchDissolve", &DissolveScript::LaunchDissolve), true);
  (void)registered;
}

void DissolveScript::OnFirstFrame() {
  for (engine::MeshRenderer* r : Owner().GetComponentsInChildren<engine::MeshRenderer>(false)) {
    // Each renderer dissolves on its own copy of its material.
    if (engine::Material* shared = r->SharedMaterial()) {
      r->SetSharedMaterials({std::make_shared<engine::Material>(*shared)});
    } else {
      // Write uses the material without testing it, so a renderer that has none must get one here.
      r->SetSharedMaterials({engine::MakeMaterial("Dissolve")});
    }
    skin_.emplace_back(r);
  }
  Write(startDissolveValue);
}

void DissolveScript::Write(float value) {
  static const int id = engine::ShaderProperty::PropertyToID("_Dissolve");
  for (const auto& r : skin_) {
    if (engine::MeshRenderer* renderer = r.Get()) renderer->SharedMaterial()->SetFloat(id, value);
  }
}

void DissolveScript::LaunchDissolve() {
  // A launch during a running dissolve starts it over from the first value.
  action_ = true;
  time_ = 0.0f;
}

void DissolveScript::OnUpdate() {
  time_ += engine::World::Get().DeltaTime();
  if (!action_) return;
  // With a delay of 2, half a second gives k = 0.25. A delay of zero or less avoids the division
  // and finishes in one frame. The clamp makes a late last frame land on the end value.
  const float k = delay > 0.0f ? engine::Clamp(time_ / delay, 0.0f, 1.0f) : 1.0f;
  Write(startDissolveValue + k * (endDissolveValue - startDissolveValue));
  if (time_ >= delay) action_ = false;
}

// Both checks come before the destination is touched. The two meshes must be different objects,
// since resetting the destination would otherwise empty the source before it is copied.
void SmoothNormals::CopyMesh(const engine::Mesh* source, engine::Mesh* destination) {
  if (source == nullptr) throw std::invalid_argument("source");
  if (destination == nullptr) throw std::invalid_argument("destination");
  *destination = engine::Mesh{};
  destination->positions = source->positions;
  destination->subMeshes = source->subMeshes;
  destination->uv0 = source->uv0;
  destination->uv1 = source->uv1;
  destination->tangents = source->tangents;
  destination->normals = source->normals;
  destination->colors = source->colors;
  destination->name = source->name;
}

void SmoothNormals::OnCreate() {
  // Children are not marked active yet while their parent is being created: take those that
  // are switched on below the object.
  const auto switchedOn = [this](const engine::SceneObject* o) {
    // The walk stops below this object, whose own state is therefore not considered.
    for (; o != nullptr && o != OwnerPtr(); o = o->Parent()) {
      if (!o->ActiveSelf()) return false;
    }
    return true;
  };
  for (engine::MeshFilter* f : Owner().GetComponentsInChildren<engine::MeshFilter>(true)) {
    if (!f->SharedMesh() || !f->Enabled() || !switchedOn(f->OwnerPtr())) continue;
    auto copy = std::make_shared<engine::Mesh>();
    CopyMesh(f->SharedMesh().get(), copy.get());
    // The three lists grow together, so one index stands for the same filter, original and copy in
    // Smooth and OnDestroyed.
    originalMeshes_.push_back(f->SharedMesh());
    mfs_.emplace_back(f);
    copies_.push_back(copy);
  }
  Smooth();
  lastAngle_ = angle;
}

void SmoothNormals::Smooth() {
  for (std::size_t i = 0; i < copies_.size(); ++i) {
    engine::RecalculateNormals(*copies_[i], angle);
    // The filter is handed the mesh again so that it takes the new normals.
    if (engine::MeshFilter* f = mfs_[i].Get()) f->SetSharedMesh(copies_[i]);
  }
}

void SmoothNormals::OnUpdate() {
  // The tolerance grows with the angle: at 60 it is 0.00006, so a real edit recalculates and
  // rounding noise does not. The tiny floor keeps it above zero when both angles are 0.
  const float tolerance =
      std::max(1e-6f * std::max(std::abs(angle), std::abs(lastAngle_)), 8.0f * 1.4e-45f);
  if (std::abs(angle - lastAngle_) > tolerance) Smooth();
  lastAngle_ = angle;
}

void SmoothNormals::OnDestroyed() {
  for (std::size_t i = 0; i < mfs_.size(); ++i) {
    // Filters that are already gone are skipped; the others get back the mesh stored under their
    // index.
    if (engine::MeshFilter* f = mfs_[i].Get()) f->SetSharedMesh(originalMeshes_[i]);
  }
  copies_.clear();
}
