/*
 * Computes the slots of a crowd and keeps one unit walking to each of them. Every frame the army
 * asks its formation for the slot list, spawns or destroys units until the counts match, then
 * moves unit i towards slot i. The player's controller never touches the units itself: it changes
 * the width, depth and cap of the box formation, and the army follows at its next update. Game
 * events drive the controller, and MoveBlocked is the switch through which it holds the crowd
 * still.
 */
#include "characters/crowd/formation.h"

#include <numbers>

#include "platform/log.h"
#include "platform/noise.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "weapons/throw/throw_controller.h"

namespace names = GameEventNames;
using engine::Vec3;

Vec3 FormationBase::GetNoise(const Vec3& pos) const {
  // With _noise at 0 every point samples the same spot, so the whole formation shifts by one
  // amount and keeps its shape.
  const float n = engine::PerlinNoise(pos.x * _noise, pos.z * _noise);
  return Vec3(n, 0.0f, n);
}

void BoxFormation::EvaluatePoints(std::vector<Vec3>& out) {
  out.clear();
  curAmt = 0;
  const Vec3 middle(static_cast<float>(_unitWidth) * 0.5f, 0.0f,
                    static_cast<float>(_unitDepth) * 0.5f);
  for (int x = 0; x < _unitWidth; ++x) {
    // The cap counts slots produced, not cells visited, so cells skipped by the hollow test use
    // none of it. A full 5 by 5 grid with a cap of 5 yields just the column at x = 0.
    for (int z = 0; z < _unitDepth && curAmt < _maxAmount; ++z) {
      if (_hollow && x != 0 && x != _unitWidth - 1 && z != 0 && z != _unitDepth - 1) continue;
      const float shift = z % 2 == 1 ? _nthOffset : 0.0f;
      out.push_back(
          Slot(Vec3(static_cast<float>(x) + shift, 0.0f, static_cast<float>(z)) - middle));
      ++curAmt;
    }
  }
}

void RadialFormation::EvaluatePoints(std::vector<Vec3>& out) {
  out.clear();
  // Integer division drops the remainder: 10 over 3 rings gives 3 per ring, 9 slots in all. Zero
  // rings yield an empty list instead of a division by zero.
  const int perRing = _rings > 0 ? _amount / _rings : 0;
  float ringOffset = 0.0f;
  for (int r = 0; r < _rings; ++r) {
    for (int i = 0; i < perRing; ++i) {
      float angle = static_cast<float>(i) * std::numbers::pi_v<float> * 2.0f * _rotations /
                    static_cast<float>(perRing);
      if (r % 2 == 1) angle += _nthOffset;
      const float radius = _radius + ringOffset + _radiusGrowthMultiplier * static_cast<float>(i);
      out.push_back(Slot(Vec3(std::cos(angle) * radius, 0.0f, std::sin(angle) * radius)));
    }
    ringOffset += _ringOffset;
  }
}

// ---- ExampleArmy ----

void ExampleArmy::OnCreate() {
  if (!_formation) _formation = GetComponent<FormationBase>();
  _parent = engine::World::Get().CreateObject("Unit Parent", &Owner());
}

void ExampleArmy::OnActivate() {
  SwitchUnits(true);
}

void ExampleArmy::OnDeactivate() {
  SwitchUnits(false);
}

void ExampleArmy::SwitchUnits(bool on) {
  for (const auto& ref : _spawnedUnits) {
    if (engine::SceneObject* unit = ref.Get()) unit->SetActive(on);
  }
}

void ExampleArmy::Spawn(std::size_t slot) {
  engine::InstantiateOptions at;
  at.position = Owner().Position() + _points[slot];
  at.rotation = engine::Identity();
  engine::SceneObject* unit = engine::Instantiate(_unitPrefab, at);
  // A failed instantiation adds nothing to the list, so the count stays short and the next update
  // tries again.
  if (unit == nullptr) return;
  if (auto* thrower = unit->GetComponent<ThrowController>()) {
    thrower->targetCursor = CursorTrans;
    thrower->InitValuesOnStart();
  }
  _spawnedUnits.emplace_back(unit);
}

void ExampleArmy::OnUpdate() {
  FormationBase* formation = _formation.Get();
  if (formation == nullptr) return;
  formation->EvaluatePoints(_points);
  if (_points.size() > _spawnedUnits.size()) {
    if (!_unitPrefab) {
      engine::Log::Error("ExampleArmy: no unit template to spawn");
    } else {
      for (std::size_t i = _spawnedUnits.size(); i < _points.size(); ++i)
        Spawn(i);
    }
  }
  // Units leave from the back, so those that remain keep their index and with it their slot.
  while (_spawnedUnits.size() > _points.size()) {
    engine::Destroy(_spawnedUnits.back().Get());
    _spawnedUnits.pop_back();
  }
  // The block comes after spawning and removal: a blocked army still changes its size but does not
  // walk.
  if (MoveBlocked) return;
  const Vec3 origin = Owner().Position();
  const float step = _unitSpeed * engine::Time::deltaTime();
  for (std::size_t i = 0; i < _spawnedUnits.size() && i < _points.size(); ++i) {
    engine::SceneObject* unit = _spawnedUnits[i].Get();
    // An entry whose unit is gone still counts towards the size, so no replacement is spawned for
    // it.
    if (unit == nullptr) continue;
    unit->SetPosition(engine::MoveTowards(unit->Position(), origin + _points[i], step));
  }
}

// ---- PlayerFormatCtrl ----

PlayerFormatCtrl::PlayerFormatCtrl() {
  ListenTo<MMGameEvent>(this);
}

void PlayerFormatCtrl::OnFirstFrame() {
  comingFromStart = true;
  if (engine::SceneObject* army = ArmyGameObj.Get()) army->SetPosition(StartingPos);
  NumOfPlayers = StartingNumOfPlayers;
}

void PlayerFormatCtrl::SetBlocked(bool blocked) {
  if (ExampleArmy* army = ExArmy.Get()) army->MoveBlocked = blocked;
}

void PlayerFormatCtrl::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == names::SectionStart) {
    NumOfPlayers = StartingNumOfPlayers;
    // The first section start uses up the flag and leaves the formation as it was set up; later
    // ones rebuild it.
    if (comingFromStart) {
      comingFromStart = false;
    } else {
      StartRoutine(Regroup(0.2f));
    }
  } else if (name == names::SectionCompleted) {
    SetBlocked(true);
  } else if (name == names::STARTRUNTO) {
    // The flag makes repeated start or end events harmless, as only a change of state acts.
    if (isRunning) return;
    isRunning = true;
    SetBlocked(true);
    if (engine::SceneObject* army = ArmyGameObj.Get()) army->SetPosition(e.EventPos);
  } else if (name == names::ENDRUNTO) {
    if (!isRunning) return;
    isRunning = false;
    SetBlocked(false);
  } else if (name == names::PREPARE_PLAYER) {
    AddPlayers();
  }
}

void PlayerFormatCtrl::AddPlayers() {
  BoxFormation* box = BoxForm.Get();
  if (box == nullptr) {
    engine::Log::Warning("PlayerFormatCtrl: no box formation to add players to");
    return;
  }
  // The cap grows first, since the row test below reads it. With MaxWidth 6 and depth 1, a cap of
  // 9 reaches 6 * 1 and opens a second row.
  box->AddMaxAmt(AddPerSection);
  if (box->CurWidth() < MaxWidth) {
    box->AddMoreWidth(AddPerSection);
  } else if (box->CurDepth() < MaxDepth && box->CurMaxAmt() >= MaxWidth * box->CurDepth()) {
    box->AddMoreDepth(1);
  }
  NumOfPlayers += AddPerSection;
}

engine::TimedRoutine PlayerFormatCtrl::Regroup(float step) {
  if (engine::SceneObject* army = ArmyGameObj.Get()) army->SetPosition(StartingPos);
  co_await engine::WaitSeconds{step};
  if (BoxFormation* box = BoxForm.Get()) {
    // An empty grid makes the army destroy its units during the wait that follows. The crowd is
    // then spawned afresh at the start position as a single row.
    box->SetWidth(0);
    box->SetDeph(0);
    box->SetMaxAmt(0);
  }
  co_await engine::WaitSeconds{step};
  if (BoxFormation* box = BoxForm.Get()) {
    box->SetDeph(1);
    box->SetWidth(NumOfPlayers);
    box->SetMaxAmt(NumOfPlayers);
  }
  SetBlocked(false);
  isRunning = false;
}
