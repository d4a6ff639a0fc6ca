/*
 * Keeps the rocket count apart from the rockets on show: gates change numOfBombsAdded by the full
 * amount, while bombsCollected holds a limited number of pooled objects in rings. A point event
 * passes through the gate arithmetic to the add or remove methods, which report each step and then
 * raise BOMBCOLLECTED. A count of 1 is the resting value, so a drop needs at least 2. The drop
 * releases the listed rockets, puts the count back to 1 and raises MOVEBOMBS, on which ScaleTrans
 * gathers the bombs below its own object so that a drag can move them. The list outlives the drop
 * because the camera routine picks its subject from it.
 */
#include "weapons/bombs/rocket_multiplier.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "hud/praise/praise.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/tween/tween.h"
#include "platform/world.h"
#include "weapons/bombs/bomb_drop.h"
#include "weapons/bombs/carried_bomb.h"
#include "weapons/bombs/explode_me.h"

namespace names = GameEventNames;
using bomb_drop::ReportCount;
using bomb_drop::SetShown;
using engine::SceneObject;
using engine::ValueTween;
using engine::Vec3;

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

}  // namespace

// ---------------------------------------------------------------------------------------------
// BombMultiplier

BombMultiplier::BombMultiplier() {
  ListenTo<MMGameEvent>(this);
  ListenTo<VantorPointEvent>(this);
}

// The count decides, not the handle: at the resting value of 1 the result is null even if newBomb
// still refers to a rocket.
SceneObject* BombMultiplier::CurrentBomb() const {
  return numOfBombsAdded > 1 ? newBomb.Get() : nullptr;
}

void BombMultiplier::OnMMEvent(VantorPointEvent e) {
  if (e.PointsMethod == PointsMethods::AddBomb) Gate(e);
}

void BombMultiplier::Gate(const VantorPointEvent& e) {
  int n = 0;
  if (e.PointTag == "Multiply") {
    // The product becomes the new total, so the old count is zeroed before the add methods count
    // up again. With 5 rockets and 3 points, n is 15 and the count runs from 0 to 15; adding 5 to
    // a resting count of 1 gives 6.
    n = e.Points * (numOfBombsAdded > 1 ? numOfBombsAdded : 1);
    numOfBombsAdded = 0;
  } else if (e.PointTag == "Add") {
    n = e.Points;
  } else if (e.PointTag == "Sub") {
    n = -e.Points;
  }
  // Only a subtraction gets here with a negative n. It leaves before the feedback, the praise and
  // the wider ring, which belong to growth.
  if (n < 0) {
    engine::Log::Info("Remove Bombs : " + std::to_string(n));
    RemoveBombs(n);
    return;
  }
  if (engine::FeedbackPlayer* f = GrowFeedBack.Get()) f->PlayAt(Owner().Position());
  if (auto* praise = EncouragingText::TryInstance()) {
    praise->ShowText(engine::Random::Range(0.0f, 0.5f));
  }
  // With the default of 14 per ring, a gate of 13 spaces 13 rockets evenly, while a gate of 30
  // shows one full ring of 14 and still adds 30 to the count.
  if (n < FixedAmtPerRadius) {
    AddNewBomb(n);
  } else {
    AddNewBombConst(n);
  }
  // The next gate's ring lies one unit further out, so it doesn't land on this one.
  newRadius += 1.0f;
}

// Adds to the visible rockets alone; numOfBombsAdded is left to the callers, which count on even
// when the pool has nothing to give. Angle 0 is straight up on the local y axis and grows towards
// x, so a quarter turn puts the rocket at (newRadius, 0, 0).
bool BombMultiplier::AddRocket(float angle) {
  SceneObject* rocket = bomb_drop::TakePooled(Owner(), BombPrefab, "rocket");
  if (rocket == nullptr) return false;
  newBomb = rocket;
  newBombModelTrans =
      bomb_drop::Mount(*rocket, BombHolderCenter.Get(),
                       Vec3(std::sin(angle) * newRadius, std::cos(angle) * newRadius, 0.0f),
                       BombHolderRight ? BombHolderRight->LocalRotation() : engine::Identity());
  if (SceneObject* model = newBombModelTrans.Get()) {
    ShakeBombs(*model, 0.1f, engine::TweenEase::OutQuad);
  }
  SetShown(CrossHair, true);
  bombsCollected.emplace_back(rocket);
  return true;
}

void BombMultiplier::Collected() {
  MMGameEvent::Trigger(names::BOMBCOLLECTED, engine::ValueText(std::to_string(numOfBombsAdded)));
  if (numOfBombsAdded > MaxAmountOfBombs && !isInProgress) FormatFeedBack();
}

void BombMultiplier::AddNewBomb(int NumOfBombs) {
  for (int i = 0; i < NumOfBombs; ++i) {
    // Past this limit the count keeps growing with no new object. The angle still divides the
    // circle by NumOfBombs, so a ring that reaches the limit halfway stays open instead of
    // spreading out.
    if (static_cast<int>(bombsCollected.size()) <= MaxAmountOfBombs) {
      AddRocket(kTwoPi * static_cast<float>(i) / static_cast<float>(NumOfBombs));
    }
    ++numOfBombsAdded;
    ReportCount(numOfBombsAdded);
  }
  Collected();
}

void BombMultiplier::AddNewBombConst(int NumOfBombs) {
  // Tested once for the whole ring: it is either filled completely or left out, so a ring begun
  // with 20 rockets held ends with 34.
  if (static_cast<int>(bombsCollected.size()) <= MaxAmountOfBombs) {
    for (int i = 0; i < FixedAmtPerRadius; ++i) {
      AddRocket(kTwoPi * static_cast<float>(i) / static_cast<float>(FixedAmtPerRadius));
    }
  }
  for (int i = 0; i < NumOfBombs; ++i) {
    ++numOfBombsAdded;
    ReportCount(numOfBombsAdded);
  }
  Collected();
}

// Takes a negative number and runs -a times, newest rocket first. The count stops at 1: with a
// count of 3, removing 3 goes 2, 1, 1, and the value is reported each time.
void BombMultiplier::RemoveBombs(int a) {
  for (int i = 0; i < -a; ++i) {
    if (!bombsCollected.empty()) {
      if (SceneObject* rocket = bombsCollected.back().Get()) {
        rocket->SetParent(nullptr, true);
        if (auto* body = rocket->GetComponent<engine::PhysicsBody>()) {
          // Collisions go off before the push, so the discarded rocket can't hit anything during
          // the second it has left.
          body->SetDetectCollisions(false);
        }
        const Vec3 at = BombHolderCenter ? BombHolderCenter->Position() : rocket->Position();
        bomb_drop::Release(*rocket, -50.0f * Owner().Up(), at);
        engine::Destroy(rocket, 1.0f);
      }
      bombsCollected.pop_back();
      // The rockets still held stay droppable.
      newBomb = bombsCollected.empty() ? nullptr : bombsCollected.back().Get();
    }
    if (numOfBombsAdded > 1) --numOfBombsAdded;
    ReportCount(numOfBombsAdded);
  }
  MMGameEvent::Trigger(names::BOMBCOLLECTED, engine::ValueText(std::to_string(numOfBombsAdded)));
}

void BombMultiplier::ShakeBombs(SceneObject& BombTrans, float m_speed, engine::TweenEase m_Ease) {
  // Entries of destroyed objects go first, which keeps the list from growing with every rocket
  // ever shaken.
  std::erase_if(baseScales_, [](const auto& entry) { return entry.first.Get() == nullptr; });
  auto it = std::find_if(baseScales_.begin(), baseScales_.end(),
                         [&](const auto& entry) { return entry.first.Get() == &BombTrans; });
  if (it == baseScales_.end()) {
    baseScales_.emplace_back(&BombTrans, BombTrans.LocalScale());
    it = std::prev(baseScales_.end());
  }
  // The target is the recorded scale, not the current one. A second shake begun while the model
  // stands at 1.3 still ends at 1.0 instead of taking 1.3 as its new rest size.
  const Vec3 base = it->second;
  auto sequence = engine::TweenSequence::Create();
  sequence.Append(ValueTween::Scale(BombTrans, base + Vec3(0.5f), m_speed).SetEase(m_Ease));
  sequence.Append(ValueTween::Scale(BombTrans, base, m_speed).SetEase(m_Ease));
}

void BombMultiplier::FormatFeedBack() {
  isInProgress = true;
  const std::size_t held = bombsCollected.size();
  // Picks the newest ring's worth: with 20 held and 14 per ring, indices 6 to 19 pulse. The
  // comparison comes first because the subtraction is unsigned and would wrap for a shorter list.
  const std::size_t first =
      held > static_cast<std::size_t>(FixedAmtPerRadius) ? held - FixedAmtPerRadius : 0;
  for (std::size_t k = first; k < held; ++k) {
    SceneObject* rocket = bombsCollected[k].Get();
    if (rocket != nullptr && rocket->ChildCount() > 0) {
      ShakeBombs(*rocket->Child(0), 0.1f, engine::TweenEase::OutQuad);
    }
  }
  isInProgress = false;
}

void BombMultiplier::FormatRocketsBeforeDrop() {
  engine::Log::Info("FORMAT ROCKETS");
  float radius = 3.0f;
  for (std::size_t k = 0; k < bombsCollected.size(); ++k) {
    if (SceneObject* rocket = bombsCollected[k].Get()) {
      // Fourteen places to a turn, laid flat in the holder's x-z plane, whereas the gates mount
      // their rings in x-y.
      const float angle = static_cast<float>(k) * kTwoPi / 14.0f;
      rocket->SetLocalRotation(engine::Identity());
      ValueTween::LocalMove(*rocket, Vec3(radius * std::sin(angle), 0.0f, radius * std::cos(angle)),
                            0.2f);
    }
    // The radius grows after indices 0, 14, 28 and so on: rocket 0 sits at 3, rockets 1 to 14 at
    // 6, rockets 15 to 28 at 9.
    if (k % 14 == 0) radius += 3.0f;
  }
}

void BombMultiplier::DropBomb(SceneObject* obj) {
  // Since the count is set to 1 below, this test also turns away a second drop until a gate has
  // added rockets again.
  if (!newBomb || numOfBombsAdded < 2) return;
  const SceneObject* area = obj != nullptr ? obj->Parent() : nullptr;
  rocketCamera = area != nullptr ? area->GetComponentInChildren<engine::CameraShot>(true) : nullptr;
  StartRoutine(RocketCamera(0.0f, true, numOfBombsAdded));

  SceneObject* after = BombHolderAfterDrop.Get();
  // The receiving holder is moved before the rockets become its children; moving it afterwards
  // would carry them along.
  if (after != nullptr) after->SetPosition(Owner().Position());
  const Vec3 at = BombHolderCenter ? BombHolderCenter->Position() : Owner().Position();
  for (std::size_t k = 0; k < bombsCollected.size(); ++k) {
    SceneObject* rocket = bombsCollected[k].Get();
    if (rocket == nullptr) continue;
    rocket->SetParent(after, true);
    bomb_drop::Release(*rocket, -100.0f * Owner().Up(), at);
    if (auto* explode = rocket->GetComponent<ExplodeMe>()) {
      // Marks the rocket as loose, so that its blast raises the event that ends the attempt rather
      // than the one for a rocket lost on the way.
      explode->SetBombIsDetached(true);
      // Rockets 0, 5, 10 and so on explode without touching their surroundings, which thins out
      // the nested blasts of a large drop.
      if (k % 5 == 0) explode->affectOthers = false;
    }
  }
  // Has to follow the reparenting: ScaleTrans looks for bombs among its children at this moment.
  MMGameEvent::Trigger(names::MOVEBOMBS);
  numOfBombsAdded = 1;
  SetShown(CrossHair, false);
}

engine::TimedRoutine BombMultiplier::RocketCamera(float delay, bool on, int count) {
  co_await engine::WaitSeconds{delay};
  // Read after the wait, since the shot may have been destroyed or replaced in the meantime.
  engine::CameraShot* shot = rocketCamera.Get();
  if (shot != nullptr) shot->Owner().SetActive(on);
  if (!on) co_return;
  // The rockets just released stay listed until the next attempt; an emptied list has no one to
  // follow.
  if (shot != nullptr && !bombsCollected.empty()) {
    const int half = static_cast<int>(bombsCollected.size()) / 2;
    // Picks from the first half of the list: 15 rockets give a half of 7. A single rocket gives 0
    // and skips the random draw.
    const int pick = half > 0 ? engine::Random::Range(0, half) : 0;
    shot->Follow = bombsCollected[static_cast<std::size_t>(pick)].Get();
    shot->LookAt = shot->Follow;
    if (count > 20) shot->FieldOfView += 25.0f;
  }
  if (m_HandSwipe) {
    SetShown(m_HandSwipe, true);
    co_await engine::WaitSeconds{1.0f};
    SetShown(m_HandSwipe, false);
  }
}

engine::TimedRoutine BombMultiplier::DelaydActivate(engine::Ref<SceneObject> obj, float delay) {
  return bomb_drop::ActivateLater(std::move(obj), delay);
}

// Leaves bombsCollected and the ring radius alone; ClearBombs is the full reset. The camera stays
// on for 6 more seconds to show the blast.
void BombMultiplier::ResetMe() {
  numOfBombsAdded = 1;
  StartRoutine(RocketCamera(6.0f, false, numOfBombsAdded));
  newBomb.Reset();
  bomb_drop::ResetCross(CrossHair, 10.0f, true);
}

void BombMultiplier::ClearBombs() {
  numOfBombsAdded = 1;
  bomb_drop::DestroyHeld(bombsCollected);
  baseScales_.clear();
  newBomb.Reset();
  bomb_drop::ResetCross(CrossHair, 10.0f, false);
  newRadius = 2.0f;
}

void BombMultiplier::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionPrepare) {
    ClearBombs();
  } else if (e.EventName == names::BOMBExlpoded) {
    ResetMe();
  } else if (e.EventName == names::BOMBLOST) {
    // Only the count falls. The list keeps its entry, and the loops over it pass over handles that
    // have gone null.
    --numOfBombsAdded;
    ReportCount(numOfBombsAdded);
    MMGameEvent::Trigger(names::BOMBCOLLECTED, engine::ValueText(std::to_string(numOfBombsAdded)));
  }
}

// ---------------------------------------------------------------------------------------------
// BombThroCtrlMulti

void BombThroCtrlMulti::OnTriggerEnter(engine::Collider& other) {
  if (m_CanDropTheBomb) return;
  if (bomb_drop::IsDropArea(other)) {
    // The 0.3 s wait may see further contacts with the area; this keeps them from starting a
    // second arming routine.
    if (entering_) return;
    Entered(other);
    StartRoutine(EnterDropArea());
  } else if (other.Owner().CompareTag("INCASTLE")) {
    if (BombMultiplier* carrier = m_CollectBombsScr.Get()) carrier->FormatRocketsBeforeDrop();
  }
}

engine::TimedRoutine BombThroCtrlMulti::EnterDropArea() {
  entering_ = true;
  ActionCamera();
  co_await engine::WaitSeconds{0.3f};
  entering_ = false;
  Arm();
}

void BombThroCtrlMulti::OnUpdate() {
  if (TapToDrop() != nullptr) m_CanDropTheBomb = false;
}

void BombThroCtrlMulti::OnMMEvent(MMGameEvent e) {
  // The blast leaves the area armed.
  Reset(e, false);
}

// ---------------------------------------------------------------------------------------------
// ScaleTrans

ScaleTrans::ScaleTrans() {
  ListenTo<MMGameEvent>(this);
}

void ScaleTrans::OnUpdate() {
  if (StopMe || BombRgbs.empty() || engine::Input::TouchCount() < 1) return;
  curTouch = engine::Input::GetTouch(0);
  if (curTouch.phase != engine::TouchPhase::Moved) return;
  // The clamp bounds one frame's move to 10 units. A 50 pixel drag in a 0.02 s frame at the
  // default 0.01 gives 0.01 units, along world x.
  const float x = std::clamp(curTouch.deltaPosition.x * m_speedModifier * engine::Time::deltaTime(),
                             -10.0f, 10.0f);
  MoveRockets(x);
}

void ScaleTrans::MoveRockets(float x) {
  for (const auto& ref : BombRgbs) {
    if (engine::PhysicsBody* body = ref.Get()) body->MovePosition(body->Position() + Vec3(x, 0, 0));
  }
}

void ScaleTrans::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == names::MOVEBOMBS) {
    // Both lists are rebuilt from scratch, so the bombs of an earlier drop don't linger. A bomb
    // without a body is listed in Bombs but can't be dragged.
    BombRgbs.clear();
    Bombs.clear();
    for (ExplodeMe* bomb : Owner().GetComponentsInChildren<ExplodeMe>(true)) {
      Bombs.emplace_back(bomb);
      if (auto* body = bomb->Owner().GetComponent<engine::PhysicsBody>())
        BombRgbs.emplace_back(body);
    }
  } else if (name == names::SectionStart) {
    StopMe = false;
  } else if (name == names::BOMBExlpoded) {
    // Dragging stays off until SectionStart; a new MOVEBOMBS refills the lists without lifting the
    // stop.
    StopMe = true;
  } else if (name == names::SectionCompleted) {
    StopMe = true;
    BombRgbs.clear();
  }
}
