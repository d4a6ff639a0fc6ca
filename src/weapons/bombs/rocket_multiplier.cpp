#include "weapons/bombs/rocket_multiplier.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "flow/object_pooler.h"
#include "hud/gui_manager.h"
#include "hud/praise/praise.h"
#include "platform/log.h"
#include "platform/projectile_limit.h"
#include "platform/random.h"
#include "platform/render/render_settings.h"
#include "platform/time_scale.h"
#include "platform/tween/tween.h"
#include "platform/world.h"
#include "weapons/bombs/carried_bomb.h"
#include "weapons/bombs/explode_me.h"

namespace names = GameEventNames;
using engine::SceneObject;
using engine::ValueTween;
using engine::Vec3;

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

void Show(const engine::Ref<SceneObject>& o, bool shown) {
  if (SceneObject* s = o.Get()) s->SetActive(shown);
}

void ReportCount(int count) {
  if (auto* hud = Korvani::Tools::GUIManager::TryInstance()) hud->UpdateSawCount(count);
}

void Fog(float start, float end) {
  if (!engine::RenderSettings::Fog()) return;
  engine::RenderSettings::SetFogStartDistance(start);
  engine::RenderSettings::SetFogEndDistance(end);
}

// Lets a held rocket go: free, falling, pushed down from the carrier, turning to face its
// flight, and back in its pool if it never meets anything.
void Release(SceneObject& rocket, const Vec3& push, const Vec3& at) {
  if (auto* body = rocket.GetComponent<engine::PhysicsBody>()) {
    body->SetKinematic(false);
    body->AddForceAtPosition(push, at, engine::ForceMode::Impulse);
  }
  if (auto* mover = rocket.GetComponent<MoveRocket>()) mover->SetEnabled(true);
  if (auto* limit = rocket.GetComponent<engine::ProjectileLimit>()) limit->Launch();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// BombMultiplier

BombMultiplier::BombMultiplier() {
  ListenTo<MMGameEvent>(this);
  ListenTo<VantorPointEvent>(this);
}

SceneObject* BombMultiplier::CurrentBomb() const {
  return numOfBombsAdded > 1 ? newBomb.Get() : nullptr;
}

void BombMultiplier::OnMMEvent(VantorPointEvent e) {
  if (e.PointsMethod == PointsMethods::AddBomb) Gate(e);
}

void BombMultiplier::Gate(const VantorPointEvent& e) {
  int n = 0;
  if (e.PointTag == "Multiply") {
    n = e.Points * (numOfBombsAdded > 1 ? numOfBombsAdded : 1);
    numOfBombsAdded = 0;
  } else if (e.PointTag == "Add") {
    n = e.Points;
  } else if (e.PointTag == "Sub") {
    n = -e.Points;
  }
  if (n < 0) {
    engine::Log::Info("Remove Bombs : " + std::to_string(n));
    RemoveBombs(n);
    return;
  }
  if (engine::FeedbackPlayer* f = GrowFeedBack.Get()) f->PlayAt(Owner().Position());
  if (auto* praise = EncouragingText::TryInstance()) {
    praise->ShowText(engine::Random::Range(0.0f, 0.5f));
  }
  if (n < FixedAmtPerRadius) {
    AddNewBomb(n);
  } else {
    AddNewBombConst(n);
  }
  newRadius += 1.0f;
}

bool BombMultiplier::AddRocket(float angle) {
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  SceneObject* rocket =
      pool != nullptr && BombPrefab ? pool->GetPooledObjectByName(BombPrefab->name) : nullptr;
  if (rocket == nullptr) {
    engine::Log::Warning(Owner().Name() + ": the general pool has no free rocket");
    return false;
  }
  newBomb = rocket;
  rocket->SetParent(BombHolderCenter.Get(), false);
  rocket->SetLocalPosition(Vec3(std::sin(angle) * newRadius, std::cos(angle) * newRadius, 0.0f));
  rocket->SetLocalRotation(BombHolderRight ? BombHolderRight->LocalRotation() : engine::Identity());
  rocket->SetActive(true);
  newBombModelTrans = rocket->ChildCount() > 0 ? rocket->Child(0) : nullptr;
  if (SceneObject* model = newBombModelTrans.Get()) {
    ShakeBombs(*model, 0.1f, engine::TweenEase::OutQuad);
  }
  if (SceneObject* cross = CrossHair.Get(); cross != nullptr && !cross->ActiveSelf()) {
    cross->SetActive(true);
  }
  bombsCollected.emplace_back(rocket);
  return true;
}

void BombMultiplier::Collected() {
  MMGameEvent::Trigger(names::BOMBCOLLECTED, engine::ValueText(std::to_string(numOfBombsAdded)));
  if (numOfBombsAdded > MaxAmountOfBombs && !isInProgress) FormatFeedBack();
}

void BombMultiplier::AddNewBomb(int NumOfBombs) {
  for (int i = 0; i < NumOfBombs; ++i) {
    if (static_cast<int>(bombsCollected.size()) <= MaxAmountOfBombs) {
      AddRocket(kTwoPi * static_cast<float>(i) / static_cast<float>(NumOfBombs));
    }
    ++numOfBombsAdded;
    ReportCount(numOfBombsAdded);
  }
  Collected();
}

void BombMultiplier::AddNewBombConst(int NumOfBombs) {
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

void BombMultiplier::RemoveBombs(int a) {
  for (int i = 0; i < -a; ++i) {
    if (!bombsCollected.empty()) {
      if (SceneObject* rocket = bombsCollected.back().Get()) {
        rocket->SetParent(nullptr, true);
        if (auto* body = rocket->GetComponent<engine::PhysicsBody>()) {
          body->SetDetectCollisions(false);
        }
        const Vec3 at = BombHolderCenter ? BombHolderCenter->Position() : rocket->Position();
        Release(*rocket, -50.0f * Owner().Up(), at);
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
  std::erase_if(baseScales_, [](const auto& entry) { return entry.first.Get() == nullptr; });
  auto it = std::find_if(baseScales_.begin(), baseScales_.end(),
                         [&](const auto& entry) { return entry.first.Get() == &BombTrans; });
  if (it == baseScales_.end()) {
    baseScales_.emplace_back(&BombTrans, BombTrans.LocalScale());
    it = std::prev(baseScales_.end());
  }
  const Vec3 base = it->second;
  auto sequence = engine::TweenSequence::Create();
  sequence.Append(ValueTween::Scale(BombTrans, base + Vec3(0.5f), m_speed).SetEase(m_Ease));
  sequence.Append(ValueTween::Scale(BombTrans, base, m_speed).SetEase(m_Ease));
}

void BombMultiplier::FormatFeedBack() {
  isInProgress = true;
  const std::size_t held = bombsCollected.size();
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
      const float angle = static_cast<float>(k) * kTwoPi / 14.0f;
      rocket->SetLocalRotation(engine::Identity());
      ValueTween::LocalMove(*rocket, Vec3(radius * std::sin(angle), 0.0f, radius * std::cos(angle)),
                            0.2f);
    }
    if (k % 14 == 0) radius += 3.0f;
  }
}

void BombMultiplier::DropBomb(SceneObject* obj) {
  if (!newBomb || numOfBombsAdded < 2) return;
  const SceneObject* area = obj != nullptr ? obj->Parent() : nullptr;
  rocketCamera = area != nullptr ? area->GetComponentInChildren<engine::CameraShot>(true) : nullptr;
  StartRoutine(RocketCamera(0.0f, true, numOfBombsAdded));

  SceneObject* after = BombHolderAfterDrop.Get();
  if (after != nullptr) after->SetPosition(Owner().Position());
  const Vec3 at = BombHolderCenter ? BombHolderCenter->Position() : Owner().Position();
  for (std::size_t k = 0; k < bombsCollected.size(); ++k) {
    SceneObject* rocket = bombsCollected[k].Get();
    if (rocket == nullptr) continue;
    rocket->SetParent(after, true);
    Release(*rocket, -100.0f * Owner().Up(), at);
    if (auto* explode = rocket->GetComponent<ExplodeMe>()) {
      explode->SetBombIsDetached(true);
      if (k % 5 == 0) explode->affectOthers = false;
    }
  }
  MMGameEvent::Trigger(names::MOVEBOMBS);
  numOfBombsAdded = 1;
  Show(CrossHair, false);
}

engine::TimedRoutine BombMultiplier::RocketCamera(float delay, bool on, int count) {
  co_await engine::WaitSeconds{delay};
  engine::CameraShot* shot = rocketCamera.Get();
  if (shot != nullptr) shot->Owner().SetActive(on);
  if (!on) co_return;
  // The rockets just released stay listed until the next attempt; an emptied list has no one to
  // follow.
  if (shot != nullptr && !bombsCollected.empty()) {
    const int half = static_cast<int>(bombsCollected.size()) / 2;
    const int pick = half > 0 ? engine::Random::Range(0, half) : 0;
    shot->Follow = bombsCollected[static_cast<std::size_t>(pick)].Get();
    shot->LookAt = shot->Follow;
    if (count > 20) shot->FieldOfView += 25.0f;
  }
  if (m_HandSwipe) {
    Show(m_HandSwipe, true);
    co_await engine::WaitSeconds{1.0f};
    Show(m_HandSwipe, false);
  }
}

engine::TimedRoutine BombMultiplier::DelaydActivate(engine::Ref<SceneObject> obj, float delay) {
  co_await engine::WaitSeconds{delay};
  if (SceneObject* o = obj.Get()) o->SetActive(true);
}

void BombMultiplier::ResetMe() {
  numOfBombsAdded = 1;
  StartRoutine(RocketCamera(6.0f, false, numOfBombsAdded));
  newBomb.Reset();
  if (SceneObject* cross = CrossHair.Get()) {
    cross->SetLocalScale(Vec3(10.0f));
    cross->SetActive(false);
  }
}

void BombMultiplier::ClearBombs() {
  numOfBombsAdded = 1;
  for (const auto& ref : bombsCollected) {
    if (SceneObject* rocket = ref.Get()) {
      rocket->SetParent(nullptr, true);
      rocket->SetActive(false);
      engine::Destroy(rocket);
    }
  }
  bombsCollected.clear();
  baseScales_.clear();
  newBomb.Reset();
  if (SceneObject* cross = CrossHair.Get()) cross->SetLocalScale(Vec3(10.0f));
  newRadius = 2.0f;
}

void BombMultiplier::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionPrepare) {
    ClearBombs();
  } else if (e.EventName == names::BOMBExlpoded) {
    ResetMe();
  } else if (e.EventName == names::BOMBLOST) {
    --numOfBombsAdded;
    ReportCount(numOfBombsAdded);
    MMGameEvent::Trigger(names::BOMBCOLLECTED, engine::ValueText(std::to_string(numOfBombsAdded)));
  }
}

// ---------------------------------------------------------------------------------------------
// BombThroCtrlMulti

BombThroCtrlMulti::BombThroCtrlMulti() {
  ListenTo<MMGameEvent>(this);
}

void BombThroCtrlMulti::OnFirstFrame() {
  m_CanDropTheBomb = false;
  engine::PrepareIfSet(FeedbackInDropArea);
}

void BombThroCtrlMulti::OnTriggerEnter(engine::Collider& other) {
  if (m_CanDropTheBomb) return;
  if (other.Owner().CompareTag("Goal_Player")) {
    if (entering_) return;
    engine::Log::Info("ENTERED DROP AREA");
    m_DropAreaTrans = other.OwnerPtr();
    Fog(100.0f, 110.0f);
    StartRoutine(EnterDropArea());
  } else if (other.Owner().CompareTag("INCASTLE")) {
    if (BombMultiplier* carrier = m_CollectBombsScr.Get()) carrier->FormatRocketsBeforeDrop();
  }
}

engine::TimedRoutine BombThroCtrlMulti::EnterDropArea() {
  entering_ = true;
  if (m_CameraExpl) StartRoutine(ActionCamera());
  co_await engine::WaitSeconds{0.3f};
  entering_ = false;
  m_CanDropTheBomb = true;
  MMGameEvent::Trigger(names::INDROPAREA);
  engine::PlayIfSet(FeedbackInDropArea);
  Show(m_HANDSHOWACTION, true);
}

engine::TimedRoutine BombThroCtrlMulti::ActionCamera() {
  Show(m_CameraExpl, true);
  co_await engine::WaitSeconds{3.0f};
  Show(m_CameraExpl, false);
}

void BombThroCtrlMulti::OnUpdate() {
  if (!m_CanDropTheBomb || !engine::Input::GetMouseButtonDown(0)) return;
  Show(m_HANDSHOWACTION, false);
  BombMultiplier* carrier = m_CollectBombsScr.Get();
  if (carrier == nullptr || carrier->CurrentBomb() == nullptr) return;
  carrier->DropBomb(m_DropAreaTrans.Get());
  m_CanDropTheBomb = false;
}

void BombThroCtrlMulti::OnTriggerExit(engine::Collider& other) {
  if (other.Owner().CompareTag("Goal_Player") && m_CanDropTheBomb) {
    MMGameEvent::Trigger(names::GameOver, "Player");
  }
}

void BombThroCtrlMulti::OnMMEvent(MMGameEvent e) {
  const bool prepare = e.EventName == names::SectionPrepare;
  if (prepare) {
    Fog(40.0f, 70.0f);
    m_CanDropTheBomb = false;
    m_DropAreaTrans.Reset();
  }
  if (prepare || e.EventName == names::BOMBExlpoded) {
    engine::TimeScaleRequest::Trigger(engine::TimeScaleCommand::Reset);
    if (engine::FeedbackPlayer* f = FeedbackInDropArea.Get()) f->Stop();
    Show(m_HANDSHOWACTION, false);
  }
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
    StopMe = true;
  } else if (name == names::SectionCompleted) {
    StopMe = true;
    BombRgbs.clear();
  }
}
