/*
 * Puts objects back to known poses between attempts at a section, lines one up with the player and
 * drives moving obstacles. Two components capture the poses of the bodies beneath them through
 * BodyPoses on their first frame and write them back later, one on a game event and the other when
 * its registered operation is called. The rest work from editor values or from a position read on
 * the first frame. The event listeners subscribe in their constructors and pick out events by
 * name.
 */
#include "props/resets/section_resets.h"

#include "characters/ragdoll/markers.h"
#include "platform/bound_event.h"
#include "platform/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/world.h"

namespace names = GameEventNames;
using engine::SceneObject;

// The three lists are filled together, so entry i of each belongs to the same body. Clearing them
// first lets a second call replace the old poses instead of adding to them.
void BodyPoses::Record(const SceneObject& root, bool includeInactive) {
  allRigidbodies.clear();
  startPositions.clear();
  startRotation.clear();
  for (engine::PhysicsBody* body :
       root.GetComponentsInChildren<engine::PhysicsBody>(includeInactive)) {
    allRigidbodies.emplace_back(body);
    startPositions.push_back(body->Owner().LocalPosition());
    startRotation.push_back(body->Owner().Rotation());
  }
}

// ---------------------------------------------------------------------------------------------
// ResetMyPosAndRot

ResetMyPosAndRot::ResetMyPosAndRot() {
  ListenTo<MMGameEvent>(this);
}

void ResetMyPosAndRot::OnFirstFrame() {
  poses_.Record(Owner(), true);
}

// Does nothing until Record has filled the lists. A body whose reference no longer resolves is
// skipped, but its entry stays, so the indices still match. Positions are written as local and
// rotations as world values, the way Record read them.
void ResetMyPosAndRot::ResetMe() {
  for (std::size_t i = 0; i < poses_.allRigidbodies.size(); ++i) {
    engine::PhysicsBody* body = poses_.allRigidbodies[i].Get();
    if (body == nullptr) continue;
    body->SetKinematic(IsKinematicAfterReset);
    SceneObject& o = body->Owner();
    o.SetLocalPosition(poses_.startPositions[i]);
    o.SetRotation(poses_.startRotation[i]);
    o.SetActive(IsActiveAfterReset);
  }
}

void ResetMyPosAndRot::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionPrepare) ResetMe();
}

// ---------------------------------------------------------------------------------------------
// ResetTransformPosRot

ResetTransformPosRot::ResetTransformPosRot() {
  ListenTo<MMGameEvent>(this);
}

void ResetTransformPosRot::Place() {
  Owner().SetPositionAndRotation(StartPosition, StartRotation);
}

void ResetTransformPosRot::OnMMEvent(MMGameEvent e) {
  SceneObject* companion = TransToResetWithMe.Get();
  if (e.EventName == names::SectionCreated) {
    Place();
  } else if (e.EventName == names::SectionStart) {
    if (companion != nullptr) companion->SetActive(true);
    Place();
  } else if (e.EventName == names::SectionPrepare) {
    if (companion != nullptr) {
      companion->SetActive(false);
      const auto& children = companion->Children();
      if (!children.empty()) children[0]->SetLocalPosition({0.0f, 0.0f, 80.0f});
      if (children.size() > 1) children[1]->SetLocalPosition({0.0f, 0.0f, -80.0f});
    }
    Place();
    // The body is kinematic while it is moved and dynamic afterwards, whatever it was before. Only
    // its position is set here, not its rotation.
    if (engine::PhysicsBody* body = RgbToReset.Get()) {
      body->SetKinematic(true);
      body->Owner().SetPosition(StartPosition);
      body->SetKinematic(false);
    }
  } else if (e.EventName == names::SectionCompleted) {
    if (companion != nullptr) companion->SetActive(false);
  }
}

// ---------------------------------------------------------------------------------------------
// ResetMyParts

ResetMyParts::ResetMyParts() {
  // A function-local static is initialised once, so the first instance registers the operation and
  // later ones do not repeat it.
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void ResetMyParts::RegisterOperations() {
  engine::RegisterOperation("ResetBomb", &ResetMyParts::ResetBomb);
}

void ResetMyParts::OnFirstFrame() {
  poses_.Record(Owner(), false);
}

void ResetMyParts::ResetBomb() {
  for (std::size_t i = 0; i < poses_.allRigidbodies.size(); ++i) {
    engine::PhysicsBody* body = poses_.allRigidbodies[i].Get();
    // The reset leaves a body kinematic, so a second call passes over it until something makes it
    // dynamic again.
    if (body == nullptr || body->IsKinematic()) continue;
    body->SetKinematic(true);
    SceneObject& o = body->Owner();
    o.SetLocalPosition(poses_.startPositions[i]);
    o.SetRotation(poses_.startRotation[i]);
  }
}

// ---------------------------------------------------------------------------------------------
// SetSamePosAsPlayer

void SetSamePosAsPlayer::OnFirstFrame() {
  // An assigned reference wins; otherwise the first character of type Player is taken. With none
  // found the object keeps its place.
  if (!m_PlayerTransform) {
    for (TypeOfCharacter* t : engine::World::Get().FindObjectsOfType<TypeOfCharacter>()) {
      if (t->m_PlayerType == TypeOfCharacter::PlayerTypeOf::Player) {
        m_PlayerTransform = t->OwnerPtr();
        break;
      }
    }
  }
  SceneObject* player = m_PlayerTransform.Get();
  if (player == nullptr) return;
  const engine::Vec3 own = Owner().Position();
  const engine::Vec3 p = player->Position();
  // With only m_Xpos set, an object at (0, 5, 2) and a player at (3, 1, 9) give (3, 5, 2).
  Owner().SetPosition({m_Xpos ? p.x : own.x, m_Ypos ? p.y : own.y, m_Zpos ? p.z : own.z});
}

// ---------------------------------------------------------------------------------------------
// MoveObstacle

MoveObstacle::MoveObstacle() {
  ListenTo<MMGameEvent>(this);
}

void MoveObstacle::OnFirstFrame() {
  localTrans = OwnerPtr();
  startPos = Owner().LocalPosition();
  hasStarted = true;
  // loop is cleared when the section ends or the object is switched off, so the starting choice is
  // kept here for SectionStart to restore.
  initLoop = loop;
}

void MoveObstacle::StartMoving() {
  SceneObject* o = localTrans.Get();
  if (o == nullptr) return;
  if (loop) {
    MoveOut();
  } else {
    engine::ValueTween::LocalMove(*o, moveTo, moveTime);
  }
}

// One round takes delayStart + moveTime + delayEnd + moveTime: with 1, 2 and 0.5 that is 5.5. loop
// is read when the outward move completes, not when it begins, so clearing it midway prevents the
// way back.
void MoveObstacle::MoveOut() {
  SceneObject* o = localTrans.Get();
  if (o == nullptr) return;
  engine::ValueTween::LocalMove(*o, moveTo, moveTime)
      .SetDelay(delayStart)
      .SetEase(easeFun)
      .OnComplete([this] {
        if (loop) MoveBack();
      });
}

void MoveObstacle::MoveBack() {
  SceneObject* o = localTrans.Get();
  if (o == nullptr) return;
  engine::ValueTween::LocalMove(*o, startPos, moveTime)
      .SetDelay(delayEnd)
      .SetEase(easeFun)
      .OnComplete([this] { MoveOut(); });
}

void MoveObstacle::OnDeactivate() {
  loop = false;
  engine::ValueTween::KillTweensOf(OwnerPtr());
}

void MoveObstacle::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) {
    loop = initLoop;
    StartMoving();
  } else if (e.EventName == names::SectionCompleted) {
    loop = false;
    hasStarted = false;
    engine::ValueTween::KillTweensOf(OwnerPtr());
  }
}

// ---------------------------------------------------------------------------------------------
// LevelObject

LevelObject::LevelObject() {
  ListenTo<MMGameEvent>(this);
}

void LevelObject::DoActivateShips() {
  // Empty references are skipped, and a ship that is already on is just set on again, so both
  // events may arrive.
  for (const auto& ship : m_ShipsToActivate)
    if (SceneObject* o = ship.Get()) o->SetActive(true);
}

void LevelObject::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionCreated || e.EventName == names::ActivateShips)
    DoActivateShips();
}
