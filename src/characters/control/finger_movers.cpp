/*
 * Turns touch input into motion of single objects. SwipeScript throws its own body at the end of a
 * swipe, and MoveByFinger shifts an object by the touch's movement through FollowFinger. MyCursor
 * reuses that step but lets game events decide when it may move and where its band starts.
 * CharacterTouchMove drags a body by the difference between two points on the ground plane, then
 * holds it in a box. SwipeAction only logs gestures.
 */
#include "characters/control/finger_movers.h"

#include <string>

#include "characters/crowd/formation.h"
#include "characters/runners/swipe_runner.h"
#include "flow/game_event_names.h"
#include "flow/level_section_spawner.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/world.h"

namespace names = GameEventNames;
using engine::Input;
using engine::Vec3;

namespace {

float Now() {
  return static_cast<float>(engine::World::Get().Time());
}

// The first touch, when there is one.
bool FirstTouch(engine::Touch& touch) {
  if (Input::TouchCount() == 0) return false;
  touch = Input::GetTouch(0);
  return true;
}

}  // namespace

void SwipeScript::OnFirstFrame() {
  rb = GetComponent<engine::PhysicsBody>();
}

void SwipeScript::OnUpdate() {
  engine::Touch touch;
  if (!FirstTouch(touch)) return;
  if (touch.phase == engine::TouchPhase::Began) {
    touchTimeStart = Now();
    startPos = touch.position;
    began_ = true;
  } else if (touch.phase == engine::TouchPhase::Ended) {
    touchTimeFinish = Now();
    timeInterval = touchTimeFinish - touchTimeStart;
    endPos = touch.position;
    // Start minus end points against the swipe, and the minus signs in the force turn it round
    // again. A swipe from (100, 100) to (150, 300) in 0.25 s gives (-50, -200) and, with the
    // default factors, a force of (50, 200, 200).
    direction = startPos - endPos;
    // No press seen, or no game time gone by (the clock stands still): no throw.
    const bool throwable = began_ && timeInterval > 0.0f;
    // Cleared before the early return, so each throw needs a press of its own even when this one
    // came to nothing.
    began_ = false;
    engine::PhysicsBody* body = rb.Get();
    if (!throwable || body == nullptr) return;
    body->SetKinematic(false);
    body->AddForce(Vec3(-throwForceInXandY * direction.x, -throwForceInXandY * direction.y,
                        throwForceInZ / timeInterval));
    engine::World::Get().Destroy(&Owner(), kLifeAfterThrow);
  }
}

// Also refreshes curTouch, even in frames where it returns false because the touch rests. The
// finger's vertical movement becomes z, and the z limits are unused without forward.
bool MoveByFinger::FollowFinger(float zMin, float zMax, bool forward) {
  engine::SceneObject* target = m_TransToMove.Get();
  if (target == nullptr || !FirstTouch(curTouch) || curTouch.phase != engine::TouchPhase::Moved) {
    return false;
  }
  const float k = m_speedModifier * engine::World::Get().DeltaTime();
  // Read and write must use the same space, because the x and z limits apply to whichever one is
  // chosen here.
  newPos = LocalMovement ? target->LocalPosition() : target->Position();
  newPos.x = engine::Clamp(newPos.x + curTouch.deltaPosition.x * k, mXMin, mXMax);
  if (forward) newPos.z = engine::Clamp(newPos.z + curTouch.deltaPosition.y * k, zMin, zMax);
  if (LocalMovement) {
    target->SetLocalPosition(newPos);
  } else {
    target->SetPosition(newPos);
  }
  return true;
}

void MoveByFinger::OnLateUpdate() {
  FollowFinger(0.0f, 0.0f, false);
}

MyCursor::MyCursor() {
  ListenTo<MMGameEvent>(this);
}

void MyCursor::OnLateUpdate() {
  // The band begins at the crowd's last known z: with 20 and the default mYMax of 10, the cursor
  // stays between 20 and 30.
  if (canMove) FollowFinger(lastPlayerPos.z, lastPlayerPos.z + mYMax, true);
}

void MyCursor::PlaceAt(const Vec3& position) {
  if (engine::SceneObject* cursor = m_TransToMove.Get()) cursor->SetPosition(position);
}

void MyCursor::ShowMarker() {
  engine::SceneObject* cursor = m_TransToMove.Get();
  if (cursor != nullptr && !cursor->Children().empty()) cursor->Children().front()->SetActive(true);
}

void MyCursor::ResetToStart() {
  Vec3 start(0.0f);
  // Without a crowd the start stays at the origin and the cursor is placed at (0, 0, 10).
  if (const PlayerFormatCtrl* crowd = PlayerFormatCtrl::TryInstance()) start = crowd->StartingPos;
  lastPlayerPos = Vec3(0.0f, start.y, start.z);
  PlaceAt(Vec3(0.0f, lastPlayerPos.y, start.z + 10.0f));
}

void MyCursor::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  engine::Log::Info("MyCursor " + n);
  if (n == names::SectionStart) {
    canMove = true;
    ResetToStart();
    ShowMarker();
  } else if (n == names::SECTIONDONE && e.EventValue == Owner().Tag()) {
    const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
    // The section number must be below the list's size for the cursor to stop: with three
    // sections, 2 stops it and 3 does not.
    if (builder != nullptr &&
        builder->CurSectionNum < static_cast<int>(builder->listSections.size())) {
      canMove = false;
    }
  } else if (n == names::CHECKPOS) {
    lastPlayerPos = e.EventPos;
    // An all-zero position is taken as no position, so the cursor stays where it is and canMove is
    // unchanged.
    if (lastPlayerPos != Vec3(0.0f)) {
      lastPlayerPos.x = 0.0f;
      PlaceAt(Vec3(0.0f, lastPlayerPos.y, e.EventPos.z + 10.0f));
      ShowMarker();
      canMove = true;
    }
  } else if (n == names::GameOver || n == names::SectionCompleted) {
    canMove = false;
    ResetToStart();
  }
}

engine::Camera* CharacterTouchMove::Cam() const {
  engine::Camera* cam = mCam.Get();
  // A camera set on the component wins over the main camera.
  return cam != nullptr ? cam : engine::Camera::Main();
}

bool CharacterTouchMove::GroundUnderFinger(Vec3& point) const {
  engine::Camera* cam = Cam();
  if (cam == nullptr) return false;
  const engine::Ray ray = cam->ScreenPointToRay(Input::MousePosition());
  float enter = 0.0f;
  // On a miss the caller's point is left untouched, so it may be read only after a true result.
  if (!plane.Raycast(ray, enter)) return false;
  point = ray.GetPoint(enter);
  return true;
}

void CharacterTouchMove::OnUpdate() {
  engine::PhysicsBody* body = rgb.Get();
  if (Input::GetMouseButtonDown()) {
    isDragging = true;
    Vec3 hit(0.0f);
    if (GroundUnderFinger(hit)) {
      // Both start points are stored so that the body moves by the finger's travel and does not
      // jump under it. A press at (1, 0, -3) dragged to (2, 0, -3) takes a body from (0, 0, -5) to
      // (1, 0, -5).
      mausStartPos = hit;
      if (body != nullptr) playerStartPos = body->Position();
    }
  } else if (Input::GetMouseButtonUp()) {
    isDragging = false;
  }
  if (!isDragging || body == nullptr) return;
  move = zeroV3;
  Vec3 hit(0.0f);
  if (GroundUnderFinger(hit)) {
    move = hit - mausStartPos;
    const Vec3 target = playerStartPos + move;
    if (SmoothMove) {
      // Smooth mode limits the step to SmoothSpeed times the frame time, so the body may trail a
      // fast finger.
      body->MovePosition(engine::MoveTowards(body->Position(), target,
                                             SmoothSpeed * engine::World::Get().DeltaTime()));
    } else {
      body->MovePosition(target);
    }
  }
  // Runs after the move because it corrects the position the move has just asked for.
  KeepInBox(*body);
}

void CharacterTouchMove::KeepInBox(engine::PhysicsBody& body) const {
  // The reset values lie just inside the bounds.
  Vec3 p = body.Position();
  // Each axis is corrected alone, so a body can slide along one side of the box: (5, 0, -4)
  // becomes (4.59, 0, -4).
  if (p.x > 4.6f) p.x = 4.59f;
  if (p.x < -4.6f) p.x = -4.59f;
  if (p.z > -1.1f) p.z = -1.2f;
  if (p.z < -9.7f) p.z = -9.69f;
  // A second move is issued only if a limit was passed.
  if (p != body.Position()) body.MovePosition(p);
}

SwipeAction::SwipeAction() {
  // Listening begins at construction, so the component needs no further setup to receive swipes.
  ListenTo<engine::SwipeGesture>(this);
}

void SwipeAction::OnMMEvent(engine::SwipeGesture e) {
  const auto vec2 = [](const engine::Vec2& v) { return engine::Format("({0}, {1})", v.x, v.y); };
  engine::Log::Info("SwipeDestination: " + vec2(e.EndPosition));
  engine::Log::Info("SwipeAngle: " + engine::ToText(e.Angle));
  engine::Log::Info(std::string("SwipeDirection: ") + SwipeDirectionName(e.Direction));
  engine::Log::Info("SwipeLength: " + engine::ToText(e.Length));
  engine::Log::Info("SwipeOrigin: " + vec2(e.StartPosition));
}
