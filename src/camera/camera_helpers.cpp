/*
 * Drives cameras in several independent ways. RigCameraController turns camera and level events
 * into changes of a shot's follow target, look-at target and confiner, while FollowCam,
 * MoveWithTargetTrans and ZINTRotateAndZoomCam write their own object's transform in the physics
 * step, the update and the late update. The lock steps overwrite one coordinate of the position a
 * rig hands them, and the last component swaps the shader of its camera while active.
 */
#include "camera/camera_helpers.h"

#include <cmath>

#include "characters/character.h"
#include "flow/kit_level_manager.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/world.h"

using engine::Quat;
using engine::Vec3;

RigCameraController::RigCameraController() {
  ListenTo<MMCameraEvent>(this);
  ListenTo<VantorEvent>(this);
}

// Either component may be absent, so each later use checks the reference first.
void RigCameraController::OnCreate() {
  _virtualCamera = GetComponent<engine::CameraShot>();
  _confiner = GetComponent<engine::CameraConfiner>();
}

void RigCameraController::OnFirstFrame() {
  engine::CameraConfiner* confiner = _confiner.Get();
  if (confiner == nullptr || !ConfineCameraToLevelBounds) return;
  // A scene without a level manager keeps its confiner as it is: creating one here would
  // announce a second level start.
  if (auto* manager = Korvani::Tools::LevelManager::TryInstance()) {
    confiner->BoundingVolume = manager->BoundsCollider;
  }
}

void RigCameraController::SetTarget(Character* character) {
  TargetCharacter = engine::Ref<Character>(character);
}

namespace {
// The camera target of a character, or none with an error.
engine::SceneObject* CameraTargetOf(Character* c) {
  engine::SceneObject* t = c != nullptr ? c->CameraTarget.Get() : nullptr;
  if (t == nullptr) engine::Log::Error("RigCameraController: the character has no CameraTarget");
  return t;
}
}  // namespace

// FollowsPlayer is set even when the shot or the character's camera target is missing; the shot
// then keeps whatever it followed before.
void RigCameraController::StartFollowing() {
  if (!FollowsAPlayer) return;
  FollowsPlayer = true;
  engine::CameraShot* shot = _virtualCamera.Get();
  if (shot == nullptr) return;
  if (engine::SceneObject* t = CameraTargetOf(TargetCharacter.Get())) shot->Follow = t;
}

void RigCameraController::StopFollowing() {
  if (!FollowsAPlayer) return;
  FollowsPlayer = false;
  if (engine::CameraShot* shot = _virtualCamera.Get()) shot->Follow = {};
}

void RigCameraController::OnMMEvent(MMCameraEvent e) {
  switch (e.EventType) {
    case MMCameraEventTypes::SetTargetCharacter:
      SetTarget(e.TargetCharacter.Get());
      break;
    case MMCameraEventTypes::SetConfiner:
      if (engine::CameraConfiner* confiner = _confiner.Get()) confiner->BoundingVolume = e.Bounds;
      break;
    case MMCameraEventTypes::StartFollowing:
    case MMCameraEventTypes::StopFollowing:
      // An event that names a different character is meant for another camera and is dropped. One
      // that names nobody applies to whichever character is the current target.
      if (e.TargetCharacter.Get() != nullptr && e.TargetCharacter.Get() != TargetCharacter.Get()) {
        return;
      }
      if (e.EventType == MMCameraEventTypes::StartFollowing) {
        StartFollowing();
      } else {
        StopFollowing();
      }
      break;
    case MMCameraEventTypes::SetLookAt:
      // The look-at target comes from the event's own character; TargetCharacter, and so what the
      // shot follows, stays unchanged.
      if (Character* c = e.TargetCharacter.Get()) {
        engine::CameraShot* shot = _virtualCamera.Get();
        if (engine::SceneObject* t = CameraTargetOf(c); t != nullptr && shot != nullptr) {
          shot->LookAt = t;
        }
      }
      break;
  }
}

void RigCameraController::OnMMEvent(VantorEvent e) {
  if (e.EventType != VantorEventTypes::CharacterSwap &&
      e.EventType != VantorEventTypes::CharacterSwitch) {
    return;
  }
  auto* manager = Korvani::Tools::LevelManager::TryInstance();
  if (manager == nullptr || manager->Players.empty()) return;
  // The first player in the list becomes the target. It must be set before StartFollowing, which
  // reads TargetCharacter.
  SetTarget(manager->Players.front().Get());
  StartFollowing();
}

void FollowCam::OnFirstFrame() {
  startPos = Owner().Position();
  // The starting world position replaces the configured offset. A camera starting at (0, 5, -10)
  // with its body at (2, 0, 0) therefore heads for (2, 5, -10).
  if (useCamPosDirect) offset = startPos;
}

void FollowCam::OnPhysicsStep() {
  if (resetingCamPos) return;
  engine::PhysicsBody* body = target.Get();
  if (body == nullptr) {
    engine::Log::Error("FollowCam: no target body");
    return;
  }
  engine::SceneObject& self = Owner();
  desiredPosition = body->Owner().Position() + offset;
  // The clamp keeps a large speed or step from overshooting the goal. With speed 0.125 and a step
  // of 0.02 s, each step closes 0.0025 of the remaining gap.
  const float t = engine::Clamp(smoothSpeed * engine::World::Get().FixedDeltaTime(), 0.0f, 1.0f);
  smoothedPosition = engine::Lerp(self.Position(), desiredPosition, t);
  self.SetPosition(smoothedPosition);
  if (!followRotation) return;
  self.LookAt(body->Owner().Position());
  if (!clampRotation) return;
  Vec3 euler = self.LocalEulerAngles();
  // Angles above 180 are brought to their negative form before clamping: 350 becomes -10 and
  // passes limits of -45..45, where the raw value would be forced to 45.
  const float pitch = euler.x > 180.0f ? euler.x - 360.0f : euler.x;
  euler.x = engine::Clamp(pitch, minXRot, maxXRot);
  self.SetLocalEulerAngles(euler);
}

void MoveWithTargetTrans::OnFirstFrame() {
  // Has to be read before the first Follow(), which already moves z by the offset.
  ownZ_ = Owner().Position().z;
  if (!m_PlayerTransform) engine::Log::Error("Please set PLayer Transform");
  Follow();
}

void MoveWithTargetTrans::OnUpdate() {
  Follow();
}

void MoveWithTargetTrans::Follow() {
  const engine::SceneObject* player = m_PlayerTransform.Get();
  if (player == nullptr) {
    engine::Log::Error("MoveWithTargetTrans: no player transform to follow");
    return;
  }
  const Vec3 own = Owner().Position();
  const Vec3 p = player->Position();
  // With z not followed, a start z of 3 and an offset of 10 give 13 on every call; adding to the
  // current z would give 13, then 23, and so on.
  newPos = Vec3(m_Xpos ? p.x : own.x, m_Ypos ? p.y : own.y, (m_Zpos ? p.z : ownZ_) + m_ZOffset);
  Owner().SetPosition(newPos);
}

void ZINTRotateAndZoomCam::OnActivate() {
  // Activation before the first frame does nothing, since OnFirstFrame runs Init itself. Later
  // activations restart the orbit from the transform the object has then.
  if (started_) Init();
}

void ZINTRotateAndZoomCam::OnFirstFrame() {
  started_ = true;
  Init();
}

void ZINTRotateAndZoomCam::Init() {
  engine::SceneObject& self = Owner();
  // Without a target, one is placed straight ahead at the configured distance, so the view does
  // not jump.
  if (!target) {
    engine::SceneObject* t = engine::World::Get().CreateObject("Cam Target");
    t->SetPosition(self.Position() + self.Forward() * distance);
    target = t;
  }
  // From here on the distance is the measured gap to the target, whatever was configured.
  distance = glm::length(self.Position() - target->Position());
  currentDistance = distance;
  desiredDistance = distance;
  position = self.Position();
  rotation = self.Rotation();
  currentRotation = rotation;
  desiredRotation = rotation;
  xDeg = engine::Angle(engine::kRight, self.Right());
  yDeg = engine::Angle(engine::kUp, self.Up());
}

// At most one turn is added or removed. With limits of -80..80, 370 wraps to 10 and is kept, while
// 200 is not wrapped and ends at 80.
float ZINTRotateAndZoomCam::ClampPitch(float degrees, float lo, float hi) {
  if (degrees < -360.0f) degrees += 360.0f;
  if (degrees > 360.0f) degrees -= 360.0f;
  return engine::Clamp(degrees, lo, hi);
}

void ZINTRotateAndZoomCam::OnLateUpdate() {
  engine::SceneObject* t = target.Get();
  if (t == nullptr) {
    engine::Log::Error("ZINTRotateAndZoomCam: no target");
    return;
  }
  engine::SceneObject& self = Owner();
  const float dt = engine::World::Get().DeltaTime();
  const int touches = engine::Input::TouchCount();
  if (touches == 2) {
    const engine::Touch a = engine::Input::GetTouch(0);
    const engine::Touch b = engine::Input::GetTouch(1);
    const float before =
        glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
    const float now = glm::length(a.position - b.position);
    // Spreading the fingers makes the difference negative and brings the camera closer, in
    // proportion to the present distance. For example, a gap going from 100 to 120 at dt 0.02,
    // rate 10 and distance 5 changes it by -0.05.
    desiredDistance += (before - now) * dt * zoomRate * 0.0025f * std::abs(desiredDistance);
  } else if (touches == 1) {
    const engine::Touch a = engine::Input::GetTouch(0);
    if (a.phase == engine::TouchPhase::Moved) {
      xDeg += a.deltaPosition.x * xSpeed * 0.002f;
      yDeg -= a.deltaPosition.y * ySpeed * 0.002f;
      yDeg = ClampPitch(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    }
  }
  // Runs without touches too, so the easing goes on towards the last angles after the finger
  // lifts. The rotation is settled before the position, which is computed from it.
  desiredRotation = engine::Euler(yDeg, xDeg, 0.0f);
  currentRotation = self.Rotation();
  rotation = engine::Slerp(currentRotation, desiredRotation,
                           engine::Clamp(dt * zoomDampening, 0.0f, 1.0f));
  self.SetRotation(rotation);
  // The press stores the pointer and the offset so far, and the pan is measured from there rather
  // than summed per frame. This must come before the held-button block, so that the first frame of
  // a drag yields no movement.
  if (engine::Input::GetMouseButtonDown(1)) {
    FirstPosition = Vec3(engine::Input::MousePosition(), 0.0f);
    lastOffset = targetOffset;
  }
  if (engine::Input::GetMouseButton(1)) {
    SecondPosition = Vec3(engine::Input::MousePosition(), 0.0f);
    delta = SecondPosition - FirstPosition;
    targetOffset = lastOffset + self.Right() * delta.x * 0.003f + self.Up() * delta.y * 0.003f;
  }
  // Limits the goal after the pinch has changed it and before the easing, so zooming past a limit
  // does not build up.
  desiredDistance = engine::Clamp(desiredDistance, minDistance, maxDistance);
  currentDistance = engine::LerpF(currentDistance, desiredDistance, dt * zoomDampening);
  // Steps back from the target along the eased view direction. The pan offset is subtracted, so a
  // drag towards larger x shifts the camera to its left.
  position = t->Position() - (rotation * engine::kForward) * currentDistance - targetOffset;
  self.SetPosition(position);
}

void LockCameraX::PostBody(engine::CameraShot&, Vec3& position) {
  position.x = m_XPosition;
}

void LockCameraZ::PostBody(engine::CameraShot&, Vec3& position) {
  position.z = m_ZPosition;
}

void USBReplacementController::OnActivate() {
  engine::Camera* cam = GetComponent<engine::Camera>();
  // An empty shader name leaves the camera as it is.
  if (cam == nullptr || m_replacementShader.empty()) return;
  cam->replacementShader = m_replacementShader;
  cam->replacementTag = "RenderType";
}

void USBReplacementController::OnDeactivate() {
  if (engine::Camera* cam = GetComponent<engine::Camera>()) {
    // Both fields are cleared whatever they hold, including values that were not set by
    // OnActivate.
    cam->replacementShader.clear();
    cam->replacementTag.clear();
  }
}
