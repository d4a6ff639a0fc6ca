/*
 * Steers runners sideways by finger while they move forward on their own. In the two runners built
 * on SwerveCommon a physics step copies the current position into newPosForTrans, lets ReadFinger
 * change its x, eases m_Speed in UpdateSpeed and writes the result with MoveForward, so that order
 * matters. SwerveTouch works separately: it gathers touches per frame in carried_ and spends them
 * in the next Move, on the transform or on the body. SectionStart lets all three move, and
 * SectionCompleted or GameOver halts them.
 */
#include "characters/runners/swerve.h"

#include "characters/ragdoll/ragdoll.h"
#include "characters/runners/runners.h"
#include "flow/game_manager.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/world.h"

using engine::Input;
using engine::Vec3;
namespace names = GameEventNames;

namespace {

float FixedStep() {
  return engine::World::Get().FixedDeltaTime();
}

float LerpFactor(float rate) {
  return engine::Clamp(FixedStep() * rate, 0.0f, 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared swerve

SwerveCommon::SwerveCommon() {
  ListenTo<MMGameEvent>(this);
}

void SwerveCommon::OnCreate() {
  if (engine::FeedbackPlayer* f = DashFeedBack.Get()) f->Prepare();
}

void SwerveCommon::OnFirstFrame() {
  localRgb = Owner().GetComponent<engine::PhysicsBody>();
  localTrans = OwnerPtr();
  m_instanceId = std::to_string(Owner().InstanceId());
  myCam = engine::Camera::Main();
  // The runner stays still until a SectionStart sets this.
  PlayerCanMove = false;
  notTouching = true;
  // Stop restores both speeds from these copies, which undoes the zero walkSpeed of a bonus
  // section.
  walkSpeed_Init = walkSpeed;
  runSpeed_Init = runSpeed;
}

void SwerveCommon::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::GameOver || n == names::SectionCompleted) {
    Stop();
  } else if (n == names::StopRotation && e.EventValue == m_instanceId) {
    m_isWalking = true;
  } else if (n == names::StartRotation && e.EventValue == m_instanceId) {
    m_isWalking = false;
  } else if (n == names::INBONUSSECTION) {
    // Halts a walking runner at its next step, since slowing down is not eased. One with
    // m_isWalking false uses runSpeed and keeps going.
    walkSpeed = 0.0f;
  }
}

Vec3 SwerveCommon::TouchPoint() const {
  const engine::Vec2 p = Input::MousePosition();
  const engine::Camera* cam = myCam.Get();
  // Without a camera the point stays in screen units, so the movement ReadFinger derives from it
  // is in pixels rather than world units.
  if (cam == nullptr) return Vec3(p.x, p.y + yTouchOffset, ZDistance);
  return cam->ScreenToWorldPoint(Vec3(p.x, p.y + yTouchOffset, ZDistance));
}

// Returns the finger's sideways movement since the last held step, also when the touch is still
// too short to steer. Steering itself goes into newPosForTrans.x, which the caller must have
// filled for this step.
float SwerveCommon::ReadFinger() {
  float moved = 0.0f;
  if (Input::GetMouseButtonDown(0)) {
    OnPutFinger.Invoke();
    notTouching = false;
    totalDownTime = 0.0f;
  } else if (Input::GetMouseButton(0)) {
    mousePosition = TouchPoint();
    moved = mousePosition.x - lastMousePos.x;
    totalDownTime += FixedStep();
    // The press does not set lastMousePos, so the first held step measures from where the previous
    // touch ended. A MinTouchDuration longer than one step keeps that jump out of x: with 0.05 and
    // steps of 0.02 the first two held steps are ignored and the third steers.
    if (totalDownTime >= MinTouchDuration) {
      const engine::PhysicsBody* body = localRgb.Get();
      const float x = body != nullptr ? body->Position().x : Owner().Position().x;
      // From x 1, a movement of 0.5 with SwipeSpeed 50 and a step of 0.02 leads to 1.5, then
      // limited to the range from xMin to xMax.
      newPosForTrans.x = engine::Clamp(x + moved * FixedStep() * SwipeSpeed, xMin, xMax);
    }
    lastMousePos = mousePosition;
  }
  // Not an else: a tap pressed and released within one step still ends the touch.
  if (Input::GetMouseButtonUp(0)) {
    OnReleaseFinger.Invoke();
    totalDownTime = 0.0f;
    notTouching = true;
    lastMousePos = mousePosition;
  }
  return moved;
}

// Eases m_Speed and returns the matching animation blend: 1 for running, 0.5 for walking, 0 for
// standing.
float SwerveCommon::UpdateSpeed() {
  float target = runSpeed;
  float blend = 1.0f;
  if (m_isWalking) {
    target = walkSpeed;
    // The exact comparison works because a bonus section assigns a literal zero.
    blend = walkSpeed == 0.0f ? 0.0f : 0.5f;
  }
  m_Speed = EaseRunnerSpeed(m_Speed, target, LerpFactor(m_lerpSpeed));
  return blend;
}

// Relies on newPosForTrans from the same step; a stale value would throw the body back. Without a
// body nothing moves.
void SwerveCommon::MoveForward() {
  if (engine::PhysicsBody* body = localRgb.Get())
    body->MovePosition(newPosForTrans + Owner().Forward() * m_Speed * FixedStep());
}

void SwerveCommon::Stop() {
  PlayerCanMove = false;
  m_Speed = 0.0f;
  walkSpeed = walkSpeed_Init;
  runSpeed = runSpeed_Init;
}

// ---------------------------------------------------------------------------------------------
// SwerveTouchRgb

void SwerveTouchRgb::RegisterOperations() {
  engine::RegisterOperation<SwerveCommon, float>("SetWalkSpeed", &SwerveCommon::SetWalkSpeed);
  engine::RegisterOperation<SwerveCommon, bool>("SetPlayerCanMove",
                                                &SwerveCommon::SetPlayerCanMove);
  engine::RegisterOperation<SwerveTouchRgb, bool>("ActivateRailSlide",
                                                  &SwerveTouchRgb::ActivateRailSlide);
}

void SwerveTouchRgb::OnActivate() {
  // A runner switched off and on again (its level left and played again) checks the ground
  // again; before its first frame the first-frame set-up starts the routine.
  if (localTrans) StartRoutine(GroundRoutine());
}

SwerveTouchRgb::SwerveTouchRgb() {
  // A function-local static is initialised once, so the operations are registered with the first
  // runner constructed and not again for later ones.
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void SwerveTouchRgb::OnFirstFrame() {
  SwerveCommon::OnFirstFrame();
  // Assumed until the routine's first check one frame later; starting with false could kill a
  // runner that is already allowed to move.
  isGrounded = true;
  m_isWalking = m_InitialShouldWalk;
  IsInRailSlideMode = false;
  StartRoutine(GroundRoutine());
}

// One hit is enough, so a runner partly over an edge still counts as grounded. Missing origins are
// skipped, and if none is left the result is false, which makes a moving runner fall; at least one
// must be assigned.
bool SwerveTouchRgb::GroundCheck() const {
  for (const auto& ref : RayCastGrndTrans) {
    const engine::SceneObject* origin = ref.Get();
    if (origin == nullptr) continue;
    if (engine::Physics::Raycast(origin->Position(), -origin->Up(), RayDistance, GrndLayerMask))
      return true;
  }
  return false;
}

engine::TimedRoutine SwerveTouchRgb::GroundRoutine() {
  co_await engine::WaitFrames{1};
  isGrounded = GroundCheck();
  // After the first check the rays are cast once in 30 frames, so lost ground may be noticed up to
  // 30 frames late.
  for (int frame = 1;; ++frame) {
    co_await engine::WaitFrames{1};
    if (frame % 30 == 0) isGrounded = GroundCheck();
  }
}

void SwerveTouchRgb::SetBlend(float v) {
  if (engine::AnimationController* a = M_Anim.Get()) a->SetFloat("Blend", v);
}

void SwerveTouchRgb::ActivateRailSlide(bool activateSlide) {
  if (engine::BoxCollider* rail = RailSlideCol.Get()) rail->SetEnabled(activateSlide);
  // A slide is driven by forces, which a kinematic body ignores; outside it the body is kinematic
  // again and follows MovePosition.
  if (engine::PhysicsBody* body = localRgb.Get()) body->SetKinematic(!activateSlide);
  IsInRailSlideMode = activateSlide;
}

// Halts the runner and hands it to the ragdoll. GameOver is not raised here but in OnMMEvent, when
// RAGDOLLDOWN arrives with this runner's tag.
void SwerveTouchRgb::DieNow(engine::SceneObject* obj, float force, float upForce) {
  Stop();
  RagdollScript* ragdoll = M_RagdollScr.Get();
  if (ragdoll == nullptr) {
    engine::Log::Warning("SwerveTouchRgb.DieNow on " + Owner().Name() + ": no ragdoll");
    return;
  }
  // The values have to be in place before ShootMeRandom is called.
  ragdoll->shooter = obj;
  ragdoll->force = force;
  ragdoll->upForce = upForce;
  ragdoll->ShootMeRandom();
}

void SwerveTouchRgb::Stop() {
  SwerveCommon::Stop();
  SetBlend(0.0f);
}

// Events matched here do not reach SwerveCommon, which has no case for them. A RAGDOLLDOWN with
// another tag is passed on and ignored there.
void SwerveTouchRgb::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionStart) {
    PlayerCanMove = true;
    SetBlend(0.0f);
    m_isWalking = m_InitialShouldWalk;
    IsInRailSlideMode = false;
  } else if (n == names::RAGDOLLDOWN && e.EventValue == Owner().Tag()) {
    MMGameEvent::Trigger(names::GameOver, "Player");
  } else if (n == names::RAIL_SLIDE_START) {
    ActivateRailSlide(true);
  } else if (n == names::RAIL_SLIDE_END) {
    ActivateRailSlide(false);
  } else {
    SwerveCommon::OnMMEvent(e);
  }
}

void SwerveTouchRgb::OnPhysicsStep() {
  // Stop clears this flag, so the guard also keeps DieNow from being repeated on later steps of
  // the same fall.
  if (!PlayerCanMove) return;
  // The fall still lets this step move the body once more.
  if (!isGrounded && !IsInRailSlideMode) DieNow(OwnerPtr(), 5.0f, 1.0f);
  engine::PhysicsBody* body = localRgb.Get();
  newPosForTrans = body != nullptr ? body->Position() : Owner().Position();
  ReadFinger();
  const float blend = UpdateSpeed();
  m_currentFloat += (blend - m_currentFloat) * LerpFactor(m_lerpSpeed);
  SetBlend(m_currentFloat);
  // On a rail the body is pushed instead of placed, so newPosForTrans, with the finger's x in it,
  // goes unused for this step.
  if (IsInRailSlideMode) {
    if (body != nullptr) body->AddRelativeForce(Owner().Forward() * 100.0f);
    return;
  }
  MoveForward();
}

void SwerveTouchRgb::OnTriggerEnter(engine::Collider& other) {
  if (other.Owner().CompareTag("PlankWalk")) MMGameEvent::Trigger(names::PlankWalk_START);
}

void SwerveTouchRgb::OnTriggerExit(engine::Collider& other) {
  if (other.Owner().CompareTag("PlankWalk")) MMGameEvent::Trigger(names::PlankWalk_END);
}

// ---------------------------------------------------------------------------------------------
// TouchControl

void TouchControl::OnFirstFrame() {
  SwerveCommon::OnFirstFrame();
  // Makes walkSpeed the flying speed until a StartRotation with this object's id, so
  // INBONUSSECTION normally brings it to a halt.
  m_isWalking = true;
}

void TouchControl::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionStart) {
    PlayerCanMove = true;
    inDropArea = false;
  } else if (n == names::INDROPAREA) {
    inDropArea = true;
  } else if (n == names::RAGDOLLDOWN && e.EventValue == Owner().Tag()) {
    MMGameEvent::Trigger(names::GameOver, "Player");
  } else {
    SwerveCommon::OnMMEvent(e);
  }
}

void TouchControl::OnPhysicsStep() {
  if (!PlayerCanMove) return;
  const engine::PhysicsBody* body = localRgb.Get();
  newPosForTrans = body != nullptr ? body->Position() : Owner().Position();
  engine::SceneObject* model = m_AirPlaneModel.Get();
  // In the drop area ReadFinger is not called, so the finger no longer steers and the model turns
  // back to level.
  if (inDropArea) {
    targetRotation = engine::Identity();
  } else {
    // Matches the held branch of ReadFinger. On the step of the press d is 0, which would
    // otherwise set the yaw to zero.
    const bool held = !Input::GetMouseButtonDown(0) && Input::GetMouseButton(0);
    const float d = ReadFinger();
    if (held && model != nullptr) {
      const Vec3 e = model->LocalEulerAngles();
      // Movements within 0.15 either way count as straight: -0.2 yaws by -tiltEffectAngle, 0.1 by
      // nothing. The model's own x and z angles are kept.
      const float yaw = d < -0.15f ? -tiltEffectAngle : (d > 0.15f ? tiltEffectAngle : 0.0f);
      targetRotation = engine::Euler(e.x, yaw, e.z);
    }
    if (Input::GetMouseButtonUp(0)) targetRotation = engine::Identity();
  }
  if (model != nullptr) {
    // Turns by at most tiltEffectSpeed times the step, so a new target shows as a gradual tilt.
    model->SetLocalRotation(engine::RotateTowards(model->LocalRotation(), targetRotation,
                                                  tiltEffectSpeed * FixedStep()));
  }
  UpdateSpeed();
  MoveForward();
}

void TouchControl::Stop() {
  SwerveCommon::Stop();
  // Target and model are both levelled at once; resetting the model alone would let the old target
  // tilt it again in the next section.
  targetRotation = engine::Identity();
  if (engine::SceneObject* model = m_AirPlaneModel.Get())
    model->SetLocalRotation(engine::Identity());
}

// ---------------------------------------------------------------------------------------------
// SwerveTouch

SwerveTouch::SwerveTouch() {
  ListenTo<MMGameEvent>(this);
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void SwerveTouch::RegisterOperations() {
  engine::RegisterOperation<SwerveTouch, bool>("SetPlayerIsDead", &SwerveTouch::SetPlayerIsDead);
  engine::RegisterOperation<SwerveTouch, float>("ChangeStartSpeed", &SwerveTouch::ChangeStartSpeed);
}

void SwerveTouch::OnFirstFrame() {
  localRgb = Owner().GetComponent<engine::PhysicsBody>();
  localTrans = OwnerPtr();
  m_instanceId = std::to_string(Owner().InstanceId());
  myCam = engine::Camera::Main();
  isHoldingFinger = false;
  isDead = false;
  isMoving = false;
  mStartRunSpeed = RunSpeed;
}

void SwerveTouch::StartValues() {
  isDead = false;
  isMoving = true;
  // Starts from the saved speed, so the level bonus does not add up over sections. With 8 saved,
  // level 35 runs at 10, level 45 at 13, and levels 30 or 51 at 8.
  RunSpeed = mStartRunSpeed;
  const int level = Korvani::Tools::MyGameManager::CurLevelNum;
  if (level >= 31 && level <= 40) {
    RunSpeed += 2.0f;
  } else if (level >= 41 && level <= 50) {
    RunSpeed += 5.0f;
  }
}

void SwerveTouch::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::RayGrounded) {
    engine::PhysicsBody* body = localRgb.Get();
    if (body == nullptr) return;
    // The value "1" leaves the body free to move vertically, while others also freeze its height.
    // In both cases the runner is then put at height 0.
    body->SetConstraints(e.EventValue == "1"
                             ? engine::kFreezeRotation
                             : (engine::kFreezeRotation | engine::kFreezePositionY));
    const Vec3 p = Owner().Position();
    Owner().SetPosition(Vec3(p.x, 0.0f, p.z));
  } else if (n == names::SectionCompleted || n == names::SectionPrepare || n == names::ENDREACHED) {
    isMoving = false;
  } else if (n == names::SectionStart) {
    StartValues();
  } else if (n == names::GameOver) {
    isDead = true;
    isMoving = false;
  } else if (n == names::ChangeSpeed) {
    float speed = 0.0f;
    if (engine::TryParseFloat(e.EventValue, speed)) {
      // Changes the saved speed alone, so it takes effect when the next SectionStart copies it
      // into RunSpeed. Text that is not a number leaves it as it was.
      mStartRunSpeed = speed;
    } else {
      engine::Log::Warning("ChangeSpeed: not a speed: \"" + e.EventValue.str() + "\"");
    }
  }
}

void SwerveTouch::OnUpdate() {
  if (BMoveType == BodyMoveType::MoveTransform) {
    Move(engine::World::Get().DeltaTime());
  } else if (stepFrame_ != engine::World::Get().FrameCount()) {
    // No physics step ran this frame: its touch is carried to the next step.
    TakeFrameTouch();
  }
}

void SwerveTouch::OnPhysicsStep() {
  if (BMoveType == BodyMoveType::MoveRigibody) Move(FixedStep());
}

void SwerveTouch::TakeFrameTouch() {
  const int frame = engine::World::Get().FrameCount();
  // Both OnUpdate and Move call this; without the frame check one frame's finger movement would be
  // counted twice.
  if (stepFrame_ == frame) return;
  stepFrame_ = frame;
  if (Input::TouchCount() < 1) return;
  touch = Input::GetTouch(0);
  // Adds to what earlier frames left. Three frames without a physics step and movements of 4, 6
  // and 2 give a dx of 12, and a press or release among them is kept too.
  carried_.began |= touch.phase == engine::TouchPhase::Began;
  carried_.ended |= touch.phase == engine::TouchPhase::Ended;
  if (touch.phase == engine::TouchPhase::Moved) carried_.dx += touch.deltaPosition.x;
}

void SwerveTouch::Move(float step) {
  // Each frame's touch reaches one move: a second physics step in the same frame sees none.
  TakeFrameTouch();
  const FingerSteps finger = carried_;
  // Cleared before the check for a dead or halted runner, so swipes made while it stands are
  // dropped instead of jerking it sideways at the next start.
  carried_ = FingerSteps{};
  if (isDead || !isMoving) return;
  const bool byBody = BMoveType == BodyMoveType::MoveRigibody;
  // With no body in body mode, position and movement both fall back to the transform.
  engine::PhysicsBody* body = byBody ? localRgb.Get() : nullptr;
  Vec3 pos = body != nullptr ? body->Position() : Owner().Position();
  // Press and release are tested separately and in this order, so a tap that fits into one move
  // still raises both events.
  if (finger.began) {
    isHoldingFinger = true;
    OnPutFinger.Invoke();
  }
  // From x 0, a dx of 12 with SwipeSpeed 0.5 and a step of 0.02 gives 0.12. The limits are applied
  // on a swipe only, so a runner already outside them is not pulled back before the finger moves.
  if (finger.dx != 0.0f) pos.x = engine::Clamp(pos.x + finger.dx * SwipeSpeed * step, xMin, xMax);
  if (finger.ended) {
    OnReleaseFinger.Invoke();
    isHoldingFinger = false;
  }
  newPosForTrans = pos + Owner().Forward() * RunSpeed * step;
  if (body != nullptr) {
    body->MovePosition(newPosForTrans);
  } else {
    Owner().SetPosition(newPosForTrans);
  }
}
