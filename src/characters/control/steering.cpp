/*
 * Turns scene objects by finger or by timer, and holds an aiming laser and a contact push besides.
 * In the finger-driven frame updates a touch becomes a world point through a camera, the rotation
 * looking at that point becomes the goal, and each frame closes a share of the remaining angle
 * before the result is clamped. The yaw steerers share a base that keeps the wall flag and the
 * pause flag, fed by trigger contacts and game events and read by the per-frame code. A derived
 * OnFirstFrame has to call the base one, which fills in the camera and the instance id.
 */
#include "characters/control/steering.h"

#include <cmath>

#include "flow/game_event_names.h"
#include "platform/input/input.h"
#include "platform/random.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "platform/world.h"

namespace names = GameEventNames;
using engine::Input;
using engine::Quat;
using engine::Vec3;

namespace {

constexpr const char* kWallTag = "Wall";

// An Euler angle of [0, 360) as one of (-180, 180].
float Signed(float degrees) {
  return degrees > 180.0f ? degrees - 360.0f : degrees;
}

float FrameTime() {
  return engine::World::Get().DeltaTime();
}

}  // namespace

engine::Quat YawPart(const engine::Quat& q) {
  Quat yaw(q.w, 0.0f, q.y, 0.0f);
  const float length = glm::length(yaw);
  // A half turn about x has neither w nor y, so the length is zero and dividing by it would give
  // an unusable rotation.
  return length > 1e-6f ? yaw / length : engine::Identity();
}

YawSteerBase::YawSteerBase() {
  ListenTo<MMGameEvent>(this);
}

void YawSteerBase::RegisterOperations() {
  // The static initialiser runs on the first call only, so calling this again does not register
  // the operation twice.
  static const bool registered = [] {
    engine::RegisterOperation("StopRotation", &YawSteerBase::StopRotation);
    return true;
  }();
  (void)registered;
}

void YawSteerBase::OnFirstFrame() {
  if (!myCam) myCam = engine::Camera::Main();
  localTrans = &Owner();
  m_instanceId = std::to_string(Owner().InstanceId());
}

engine::Camera* YawSteerBase::Cam() const {
  engine::Camera* cam = myCam.Get();
  return cam != nullptr ? cam : engine::Camera::Main();
}

void YawSteerBase::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionStart) {
    touchingWall = false;
  } else if (n == names::StopRotation && e.EventValue == m_instanceId) {
    StopRotate = true;
  } else if (n == names::StartRotation && e.EventValue == m_instanceId) {
    StopRotate = false;
  }
}

void YawSteerBase::OnTriggerEnter(engine::Collider& other) {
  if (other.Owner().Tag() != kWallTag) return;
  WallEntered(other.Owner());
  touchingWall = true;
}

void YawSteerBase::OnTriggerExit(engine::Collider& other) {
  if (other.Owner().Tag() != kWallTag) return;
  WallLeft();
  touchingWall = false;
}

void YawSteerBase::ClampYaw(float lo, float hi) {
  engine::SceneObject& o = Owner();
  const Vec3 e = engine::ToEuler(o.Rotation());
  // Signed comes before the clamp because the engine reports a yaw of -20 as 340. With a cone of
  // [-30, 30] the raw 340 would be cut to 30 and swing the object to the other side, while -20
  // stays as it is.
  o.SetRotation(engine::Euler(e.x, engine::Clamp(Signed(e.y), lo, hi), e.z));
}

void RotateYAxe::OnFirstFrame() {
  YawSteerBase::OnFirstFrame();
  localRgb = GetComponent<engine::PhysicsBody>();
}

Vec3 RotateYAxe::TouchPoint() const {
  engine::Camera* cam = Cam();
  // With no camera at all the last known point is kept, so callers still get a usable position.
  if (cam == nullptr) return mousePosition;
  const engine::Vec2 p = Input::MousePosition();
  return cam->ScreenToWorldPoint(Vec3(p.x, p.y + yTouchOffset, ZDistance));
}

void RotateYAxe::OnUpdate() {
  if (rotType != RotationType::TransFormRot || StopRotate) return;
  engine::SceneObject& o = Owner();
  const float dt = FrameTime();
  if (Input::GetMouseButtonDown()) {
    OnPutFinger.Invoke();
    notTouching = false;
    totalDownTime = 0.0f;
  }
  if (Input::GetMouseButton()) {
    mousePosition = TouchPoint();
    totalDownTime += dt;
    // A touch shorter than MinTouchDuration does not turn the object, which keeps a quick tap from
    // moving the aim.
    if (totalDownTime >= MinTouchDuration) {
      const Quat target = YawPart(engine::LookRotation(mousePosition - o.Position()));
      // The factor is the share of the remaining angle covered this frame: a RotateSpeed of 5 and
      // a frame of 0.02 seconds give 0.1, a tenth of the way.
      o.SetRotation(engine::Slerp(o.Rotation(), target, RotateSpeed * dt));
      Limit();
    }
  } else if (Input::GetMouseButtonUp()) {
    OnReleaseFinger.Invoke();
    notTouching = true;
    totalDownTime = 0.0f;
  }
  // Once the finger is up beside a wall, the object eases back to facing straight ahead.
  if (touchingWall && notTouching) {
    o.SetRotation(engine::Slerp(o.Rotation(), engine::Identity(), RotateSpeed * dt));
  }
}

void RotateYAxe::Limit() {
  // The narrowed cases use zero as one end, so yMin must not be above zero nor yMax below it, or
  // the range would be reversed.
  switch (wallSide) {
    case WallSide::right:
      ClampYaw(yMin, 0.0f);
      break;
    case WallSide::left:
      ClampYaw(0.0f, yMax);
      break;
    case WallSide::empty:
      ClampYaw(yMin, yMax);
      break;
  }
}

void RotateYAxe::OnPhysicsStep() {
  if (rotType != RotationType::RigibodyRot || StopRotate) return;
  if (Input::GetMouseButtonDown()) OnPutFinger.Invoke();
  if (Input::GetMouseButton()) {
    mousePosition = TouchPoint();
    // With x at zero and z positive, atan2 gives 0 and the body stops turning. Away from a wall a
    // point at x 5, z 5 gives 0.785 radians, which a step of 0.02 and a RotateSpeed of 5 make
    // 0.0785, about 4.5 degrees per step.
    if (touchingWall) mousePosition.x = 0.0f;
    // The turn rate follows the touch point's bearing from the world origin.
    const float radians = std::atan2(mousePosition.x, mousePosition.z) *
                          engine::World::Get().FixedDeltaTime() * RotateSpeed;
    if (engine::PhysicsBody* body = localRgb.Get()) {
      body->MoveRotation(body->Rotation() * engine::AngleAxis(glm::degrees(radians), engine::kUp));
    }
  } else if (Input::GetMouseButtonUp()) {
    OnReleaseFinger.Invoke();
  }
}

void RotateYAxe::WallEntered(const engine::SceneObject& wall) {
  const float x = wall.Position().x;
  // The side is read from the sign of the wall's world x. A wall at exactly 0 leaves the earlier
  // side in place.
  if (x < 0.0f) {
    wallSide = WallSide::left;
  } else if (x > 0.0f) {
    wallSide = WallSide::right;
  }
}

void RotateYAxe::WallLeft() {
  wallSide = WallSide::empty;
}

void RotateYAxeAuto::OnFirstFrame() {
  YawSteerBase::OnFirstFrame();
  fireTimer = static_cast<float>(engine::World::Get().Time()) + RateOfFire;
}

void RotateYAxeAuto::OnUpdate() {
  engine::SceneObject& o = Owner();
  const float now = static_cast<float>(engine::World::Get().Time());
  // A RateOfFire of zero or less turns the picking off. StopRotate holds back new targets only;
  // the turn towards the current one goes on.
  if (now > fireTimer && RateOfFire > 0.0f && !touchingWall && !StopRotate) {
    TouchPos.x = engine::Random::Range(xMin, xMax);
    targetRotation = YawPart(engine::LookRotation(TouchPos - o.Position()));
    fireTimer = now + RateOfFire;
  }
  // The straight-ahead target outlasts the contact and stays until the timer picks the next one.
  if (touchingWall) targetRotation = engine::Identity();
  o.SetRotation(engine::Slerp(o.Rotation(), targetRotation, RotateSpeed * FrameTime()));
  ClampYaw(yMin, yMax);
}

void RotateTowardsTouch::OnFirstFrame() {
  if (!myCam) myCam = engine::Camera::Main();
  localTrans = &Owner();
}

void RotateTowardsTouch::OnUpdate() {
  engine::SceneObject& o = Owner();
  if (Input::GetMouseButtonDown()) OnPutFinger.Invoke();
  if (Input::GetMouseButton()) {
    engine::Camera* cam = myCam.Get() != nullptr ? myCam.Get() : engine::Camera::Main();
    if (cam != nullptr) {
      const engine::Vec2 p = Input::MousePosition();
      mousePosition = cam->ScreenToWorldPoint(Vec3(p.x, p.y + yTouchOffset, ZDistance));
    }
    const Quat target = engine::LookRotation(mousePosition - o.Position());
    o.SetRotation(engine::Slerp(o.Rotation(), target, RotateSpeed * FrameTime()));
    const Vec3 e = engine::ToEuler(o.Rotation());
    // Only the pitch is limited; the yaw follows the finger freely.
    o.SetRotation(engine::Euler(engine::Clamp(Signed(e.x), xMin, xMax), e.y, e.z));
  } else if (Input::GetMouseButtonUp()) {
    OnReleaseFinger.Invoke();
  }
}

void LaserScript::OnFirstFrame() {
  if (!_myCam) _myCam = engine::Camera::Main();
}

void LaserScript::OnUpdate() {
  engine::SceneObject& o = Owner();
  engine::RaycastHit hit;
  // When the ray hits nothing, the line and the reticle keep their last state.
  if (!engine::Physics::Raycast(o.Position(), -o.Right(), hit, kRange, layerMask)) return;
  if (engine::LineRenderer* line = _lineRenderer.Get();
      line != nullptr && line->positionCount() > 1) {
    const Vec3 end = line->GetPosition(1);
    // The ray runs along the negative right axis, so a hit 12 units away puts the end of the line
    // at x = -12.
    line->SetPosition(1, Vec3(-hit.distance, end.y, end.z));
  }
  engine::Image* mark = reticle.Get();
  if (mark == nullptr) return;
  engine::Camera* cam = _myCam.Get();
  if (mark->Enabled() && cam != nullptr) {
    const Vec3 screen = cam->WorldToScreenPoint(hit.point);
    if (auto* layout = mark->GetComponent<engine::RectLayout>()) {
      layout->anchoredPosition = engine::Vec2(screen.x, screen.y);
    }
  }
  const engine::SceneObject* what = hit.Object();
  const bool aimed = what != nullptr && (what->Tag() == "Target" || what->Tag() == "Bomb");
  mark->SetColor(aimed ? engine::Color::Red() : engine::Color::White());
}

void RotateShoot::OnContactEnter(const engine::Contact& contact) {
  engine::PhysicsBody* body = contact.body.Get();
  // A kinematic body does not respond to forces, and front() needs at least one contact point.
  if (body == nullptr || body->IsKinematic() || contact.points.empty()) return;
  const Vec3 point = contact.points.front().point;
  const Vec3 d = engine::Normalized(point - Owner().Position());
  // At the contact point, where the touch is.
  body->AddForceAtPosition(-d * force, point);
}
