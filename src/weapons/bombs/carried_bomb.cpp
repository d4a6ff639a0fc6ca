/*
 * Runs a carried bomb from pickup to steered fall. AddBomb points events reach both CollectBombs,
 * which mounts the first bomb and grows it afterwards, and BombCollectHelper, which strengthens
 * it. BombThroCtrl arms inside a drop area and turns a tap into CollectBombs::DropBomb, which
 * hands the bomb to its MoveRocket together with the area's reticle. The bomb's own blast then
 * comes back as a game event that resets the carrier, while SectionPrepare destroys what is left
 * for a new attempt. The count numOfBombsAdded decides whether a bomb counts as carried.
 */
#include "weapons/bombs/carried_bomb.h"

#include <string>

#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/tween/tween.h"
#include "platform/world.h"
#include "props/colour/set_color.h"
#include "weapons/bombs/bomb_drop.h"
#include "weapons/bombs/explode_me.h"

namespace names = GameEventNames;
using bomb_drop::ReportCount;
using bomb_drop::SetShown;
using engine::SceneObject;
using engine::ValueTween;
using engine::Vec3;

namespace {

// The camera controller of the camera helpers, found by its kind so that the bomb camera
// works once that controller is built.
SceneObject* FindCameraController(const SceneObject& bomb) {
  // Compares the end of the type name, so a prefixed variant matches too: with 19 characters here,
  // a 22-character name is compared from index 3. The first match wins, inactive children
  // included.
  static constexpr std::string_view kController = "RigCameraController";
  SceneObject* found = nullptr;
  for (engine::Component* c : bomb.GetComponentsInChildren<engine::Component>(true)) {
    const std::string name = c->TypeName();
    if (name.size() >= kController.size() &&
        name.compare(name.size() - kController.size(), kController.size(), kController) == 0) {
      found = c->OwnerPtr();
      break;
    }
  }
  return found;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CollectBombs

CollectBombs::CollectBombs() {
  ListenTo<MMGameEvent>(this);
  ListenTo<VantorPointEvent>(this);
}

// The count is the gate, not the reference: after a drop newBomb still points at the falling bomb,
// yet this returns null because the count is 0.
SceneObject* CollectBombs::CurrentBomb() const {
  return numOfBombsAdded > 0 ? newBomb.Get() : nullptr;
}

SceneObject* CollectBombs::TakeBomb() {
  return bomb_drop::TakePooled(Owner(), BombPrefab, "bomb to collect");
}

// Must run before the caller raises the count, so the first bomb is reported as 0 and the second
// as 1.
void CollectBombs::Collected(SceneObject& bomb) {
  if (engine::FeedbackPlayer* f = GrowFeedBack.Get()) f->PlayAt(bomb.Position());
  // Both report the count before this collection.
  MMGameEvent::Trigger(names::BOMBCOLLECTED, engine::Text(std::to_string(numOfBombsAdded)));
  ReportCount(numOfBombsAdded);
}

void CollectBombs::AddNewBomb() {
  SceneObject* bomb = nullptr;
  if (numOfBombsAdded <= 0) {
    bomb = TakeBomb();
    // An empty pool leaves the count at 0, so the next AddBomb event tries to mount a first bomb
    // again.
    if (bomb == nullptr) return;
    newBomb = bomb;
    newBombModelTrans =
        bomb_drop::Mount(*bomb, BombHolderCenter.Get(), Vec3(0.0f),
                         BombHolderRight ? BombHolderRight->Rotation() : engine::Identity());
    SetShown(CrossHair, true);
    bombsCollected.emplace_back(bomb);
  } else {
    bomb = newBomb.Get();
    if (bomb == nullptr) {
      engine::Log::Warning(Owner().Name() + ": the carried bomb is gone; nothing to grow");
      return;
    }
    Grow(*bomb);
  }
  Collected(*bomb);
  ++numOfBombsAdded;
}

// Runs from the second collection on. Three AddBomb events therefore add 4 to the blast radius
// twice, 8 in all, besides what BombCollectHelper adds.
void CollectBombs::Grow(SceneObject& bomb) {
  if (SceneObject* m = newBombModelTrans.Get()) {
    // The callback holds a Ref instead of the pointer, because the model may be destroyed before
    // the tween completes.
    const engine::Ref<SceneObject> model(m);
    ValueTween::BlendableScaleBy(*m, Vec3(1.0f), 0.1f).OnComplete([model] {
      if (SceneObject* o = model.Get()) ValueTween::PunchScale(*o, Vec3(1.0f), 0.3f, 10, 1.0f);
    });
  }
  if (auto* explode = bomb.GetComponent<ExplodeMe>()) explode->radius += 4.0f;
  bomb.SetLocalRotation(engine::Identity());
  if (SceneObject* cross = CrossHair.Get()) {
    const engine::Ref<SceneObject> ref(cross);
    ValueTween::ShakeScale(*cross, 0.1f, Vec3(1.0f), 10, 90.0f, true).OnComplete([ref] {
      if (SceneObject* o = ref.Get()) ValueTween::BlendableScaleBy(*o, Vec3(1.0f), 0.2f);
    });
  }
}

// Hangs a separate bomb on alternating sides instead of growing one: even counts go right, odd
// counts left. newBomb is not touched, so these bombs are tracked in bombsCollected alone.
void CollectBombs::AddNewBombs() {
  SceneObject* bomb = TakeBomb();
  if (bomb == nullptr) return;
  const bool left = numOfBombsAdded % 2 != 0;
  SceneObject* holder = left ? BombHolderLeft.Get() : BombHolderRight.Get();
  bomb->SetParent(holder, false);
  // Read after parenting, so it includes this bomb. With holders that start empty, the right side
  // gets x = 0, 0.25, 0.5 and the left side 0, -0.25, -0.5.
  const float children = holder != nullptr ? static_cast<float>(holder->ChildCount()) : 1.0f;
  bomb->SetLocalPosition(
      Vec3(left ? (1.0f - children) * 0.25f : (children - 1.0f) * 0.25f, 0.0f, 0.0f));
  bomb->SetLocalRotation(holder != nullptr ? holder->Rotation() : engine::Identity());
  if (engine::FeedbackPlayer* f = GrowFeedBack.Get()) f->PlayAt(bomb->Position());
  StartRoutine(bomb_drop::ActivateLater(bomb, 0.2f));
  MMGameEvent::Trigger(names::BOMBCOLLECTED, engine::Text(std::to_string(numOfBombsAdded)));
  ReportCount(numOfBombsAdded);
  bombsCollected.emplace_back(bomb);
  ++numOfBombsAdded;
}

// Looks for the reticle under the parent of the area object. That search comes before any change,
// so a failed drop leaves bomb and count as they were, which BombThroCtrl::OnUpdate relies on.
void CollectBombs::DropBomb(SceneObject* obj) {
  SceneObject* bomb = newBomb.Get();
  if (bomb == nullptr || numOfBombsAdded <= 0) return;
  const SceneObject* area = obj != nullptr ? obj->Parent() : nullptr;
  auto* reticle = area != nullptr ? area->GetComponentInChildren<IamReticle>(true) : nullptr;
  if (reticle == nullptr) {
    engine::Log::Warning(Owner().Name() + ": the drop area has no reticle; the bomb stays");
    return;
  }
  // Stored before the routine starts, since BombCamera reads the field and not a parameter.
  bombCamera_ = FindCameraController(*bomb);
  StartRoutine(BombCamera(0.0f, true));

  bomb->SetParent(nullptr, true);
  // Let go: its blast is the dropped bomb's, which resets the carrier.
  if (auto* explode = bomb->GetComponent<ExplodeMe>()) explode->SetBombIsDetached(true);
  const Vec3 at = BombHolderCenter ? BombHolderCenter->Position() : bomb->Position();
  bomb_drop::Release(*bomb, -100.0f * Owner().Up(), at);
  if (auto* mover = bomb->GetComponent<MoveRocket>()) {
    // The reticle starts below the aiming cross, so the bomb first heads for where the player was
    // aiming.
    mover->SetReticle(&reticle->Owner(), CrossHair ? CrossHair->Position() : bomb->Position());
  }
  // From here CurrentBomb returns null, which tells BombThroCtrl that the drop took place. newBomb
  // itself is kept until ResetMe or ClearBombs.
  numOfBombsAdded = 0;
  SetShown(CrossHair, false);
}

engine::TimedRoutine CollectBombs::BombCamera(float delay, bool on) {
  co_await engine::WaitSeconds{delay};
  SetShown(bombCamera_, on);
  if (!on) co_return;
  SetShown(m_HandSwipe, true);
  co_await engine::WaitSeconds{1.0f};
  SetShown(m_HandSwipe, false);
}

// The bomb camera stays on for another 6 s to show the aftermath. The exploded bomb remains listed
// in bombsCollected until ClearBombs.
void CollectBombs::ResetMe() {
  numOfBombsAdded = 0;
  StartRoutine(BombCamera(6.0f, false));
  newBomb.Reset();
  bomb_drop::ResetCross(CrossHair, 2.0f, true);
}

// Unlike ResetMe, this destroys the listed bombs and leaves the cross's visibility as it is.
void CollectBombs::ClearBombs() {
  numOfBombsAdded = 0;
  bomb_drop::DestroyHeld(bombsCollected);
  newBomb.Reset();
  bomb_drop::ResetCross(CrossHair, 2.0f, false);
}

void CollectBombs::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionPrepare) {
    ClearBombs();
  } else if (e.EventName == names::BOMBExlpoded) {
    ResetMe();
  } else if (e.EventName == names::BOMBLOST) {
    // Any bomb's loss reaches every carrier: the count never goes below none.
    if (numOfBombsAdded > 0) --numOfBombsAdded;
    ReportCount(numOfBombsAdded);
  }
}

void CollectBombs::OnMMEvent(VantorPointEvent e) {
  if (e.PointsMethod == PointsMethods::AddBomb) AddNewBomb();
}

// ---------------------------------------------------------------------------------------------
// BombThroCtrl

void BombThroCtrl::OnTriggerEnter(engine::Collider& other) {
  // While armed, further drop-area colliders are ignored, so the camera and the armed event are
  // not started twice.
  if (!bomb_drop::IsDropArea(other) || m_CanDropTheBomb) return;
  Entered(other);
  ActionCamera();
  Arm();
}

void BombThroCtrl::OnUpdate() {
  // A drop that found no reticle keeps the bomb, and the area stays armed.
  if (const CollectBombs* carrier = TapToDrop();
      carrier != nullptr && carrier->CurrentBomb() == nullptr) {
    m_CanDropTheBomb = false;
  }
}

void BombThroCtrl::OnMMEvent(MMGameEvent e) {
  Reset(e, true);
}

// ---------------------------------------------------------------------------------------------
// BombCollectHelper

BombCollectHelper::BombCollectHelper() {
  ListenTo<MMGameEvent>(this);
  ListenTo<VantorPointEvent>(this);
}

void BombCollectHelper::OnMMEvent(MMGameEvent e) {
  // The search includes inactive children. When no bomb is found, the references and the rig
  // weight keep their earlier values.
  if (!(e.EventName == names::SectionStart)) return;
  if (auto* bomb = Owner().GetComponentInChildren<ExplodeMe>(true)) {
    bombTransform = bomb->OwnerPtr();
    bombExplScr = bomb;
    if (engine::IkRigLayer* rig = BodyRotationRig.Get()) rig->Weight = 0.0f;
  }
}

void BombCollectHelper::OnMMEvent(VantorPointEvent e) {
  if (e.PointsMethod != PointsMethods::AddBomb) return;
  SceneObject* bomb = bombTransform.Get();
  ExplodeMe* explode = bombExplScr.Get();
  if (bomb == nullptr || explode == nullptr || feedBackColors.empty()) {
    engine::Log::Warning(Owner().Name() + ": no carried bomb or no colours to grow it with");
    return;
  }
  // Read afresh at each event, so growth compounds: from a settled scale of 1 it goes to 1.2 and
  // then 1.44.
  bombTransLocalScale = bomb->LocalScale();
  const engine::Ref<SceneObject> ref(bomb);
  ValueTween::Scale(*bomb, bombTransLocalScale * 1.2f, 0.0f).OnComplete([ref] {
    if (SceneObject* o = ref.Get()) ValueTween::PunchScale(*o, Vec3(0.25f), 0.3f, 7, 0.8f);
  });
  // The last colour is never drawn.
  const int i = engine::Random::Range(0, static_cast<int>(feedBackColors.size()) - 1);
  if (SetColor* colour = explode->BombSetColor.Get()) {
    const engine::Color c = feedBackColors[static_cast<std::size_t>(i)];
    colour->ChangeColors(c, c);
  }
  explode->minForce += minForceExtend;
  explode->maxForce += maxForceExtend;
  explode->radius += radiusExtend;
  explode->upForce += upForceExtend;
  if (engine::IkRigLayer* rig = BodyRotationRig.Get()) {
    // Starting from 0 at SectionStart, the weight reaches its cap of 1 after four bombs.
    rig->Weight = rig->Weight < 1.0f ? rig->Weight + 0.25f : 1.0f;
  }
}

// ---------------------------------------------------------------------------------------------
// MoveRocket, MoveReticle

void MoveRocket::SetReticle(SceneObject* reticleTrans, const Vec3& newPos) {
  // Assigned before the null check, so passing null also ends the steering in OnUpdate and
  // OnPhysicsStep.
  m_TransToMove = reticleTrans;
  if (reticleTrans == nullptr) return;
  const Vec3 p = reticleTrans->Position();
  // Takes x and z from the new position and keeps the reticle's own height.
  reticleTrans->SetPosition(Vec3(newPos.x, p.y, newPos.z));
  reticleTrans->SetActive(true);
}

void MoveRocket::OnUpdate() {
  SceneObject* reticle = m_TransToMove.Get();
  if (engine::Input::TouchCount() < 1 || reticle == nullptr) return;
  curTouch = engine::Input::GetTouch(0);
  if (curTouch.phase != engine::TouchPhase::Moved) return;
  const float k = m_speedModifier * engine::Time::deltaTime();
  const Vec3 p = reticle->Position();
  // Screen y drives world z. With the default modifier, a drag of 100 in a 0.02 s frame moves the
  // reticle 100 * 0.01 * 0.02 = 0.02 units.
  reticle->SetPosition(
      Vec3(p.x + curTouch.deltaPosition.x * k, p.y, p.z + curTouch.deltaPosition.y * k));
}

void MoveRocket::OnPhysicsStep() {
  engine::PhysicsBody* body = m_RgbToMove.Get();
  if (body == nullptr) return;
  if (const SceneObject* reticle = m_TransToMove.Get()) {
    const Vec3 gap = reticle->Position() - body->Position();
    const float d = glm::length(gap);
    // Constant speed whatever the distance: a gap of (3, -4, 0) has length 5, so speed 10 gives
    // (6, -8, 0). The threshold avoids dividing by zero on arrival.
    body->SetVelocity(d > 0.00001f ? gap / d * m_Speed : Vec3(0.0f));
  }
  const Vec3 v = body->Velocity();
  // A zero velocity has no direction to look along, so the last rotation is kept. Without a
  // reticle the bomb still turns along its fall.
  if (glm::dot(v, v) > 0.0f) body->MoveRotation(engine::LookRotation(v, engine::kUp));
}

void MoveReticle::OnCreate() {
  localTrans = &Owner();
}

void MoveReticle::OnUpdate() {
  const SceneObject* parent = parentTrans.Get();
  if (parent == nullptr) return;
  const Vec3 p = parent->Position();
  // Follows the parent in x and z, with the height pinned at 0.1 however high the parent is.
  Owner().SetPosition(Vec3(p.x, 0.1f, p.z));
  movePos = Owner().Position();
}
