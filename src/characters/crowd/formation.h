#pragma once

#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/template.h"

// Base of the formations: the local slot positions of a group, each nudged by Perlin noise and
// scaled by `Spread`.
class FormationBase : public engine::ScriptComponent {
 public:
  float _noise = 0.0f;
  float Spread = 1.0f;

  // The slots, in order, into `out` (cleared first; its storage is kept).
  virtual void EvaluatePoints(std::vector<engine::Vec3>& out) = 0;
  // (n, 0, n) with n the noise at the point's ground coordinates scaled by `_noise`.
  engine::Vec3 GetNoise(const engine::Vec3& pos) const;

 protected:
  // The slot at `p` as the formations produce it: nudged by the noise, then spread.
  engine::Vec3 Slot(const engine::Vec3& p) const { return (p + GetNoise(p)) * Spread; }
};

// A grid filled column by column (x outer, z inner), centred on the object, at most
// `_maxAmount` slots; hollow keeps only its border; odd rows shift by `_nthOffset` along x.
class BoxFormation : public FormationBase {
 public:
  int _maxAmount = 5;
  int _unitWidth = 5;
  int _unitDepth = 5;
  bool _hollow = false;
  float _nthOffset = 0.0f;
  int curAmt = 0;

  void EvaluatePoints(std::vector<engine::Vec3>& out) override;

  void SetDeph(int newDepth) { _unitDepth = newDepth; }
  void SetWidth(int newWidth) { _unitWidth = newWidth; }
  void SetMaxAmt(int newMax) { _maxAmount = newMax; }
  void AddMaxAmt(int max) { _maxAmount += max; }
  void AddMoreWidth(int amount) { _unitWidth += amount; }
  void AddMoreDepth(int amount) { _unitDepth += amount; }
  int CurDepth() const { return _unitDepth; }
  int CurWidth() const { return _unitWidth; }
  int CurMaxAmt() const { return _maxAmount; }
};

// Rings of `_amount / _rings` slots each, `_ringOffset` apart; odd rings turn by `_nthOffset`
// radians and every slot moves out by `_radiusGrowthMultiplier` per index.
class RadialFormation : public FormationBase {
 public:
  int _amount = 10;
  float _radius = 1.0f;
  float _radiusGrowthMultiplier = 0.0f;
  float _rotations = 1.0f;
  int _rings = 1;
  float _ringOffset = 1.0f;
  float _nthOffset = 0.0f;

  void EvaluatePoints(std::vector<engine::Vec3>& out) override;
};

// Keeps one unit per slot of its formation, spawning and removing units as the count changes,
// and walks each unit to its slot every frame unless `MoveBlocked`. The units are scene roots;
// they are switched off and on with the army, so a level that is not played keeps its crowd
// still.
class ExampleArmy : public engine::ScriptComponent {
 public:
  engine::Ref<FormationBase> _formation;
  engine::TemplatePtr _unitPrefab;
  float _unitSpeed = 2.0f;
  engine::Ref<engine::SceneObject> CursorTrans;
  bool MoveBlocked = false;
  std::vector<engine::Ref<engine::SceneObject>> _spawnedUnits;
  std::vector<engine::Vec3> _points;
  engine::Ref<engine::SceneObject> _parent;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnUpdate() override;

 private:
  void Spawn(std::size_t slot);
  void SwitchUnits(bool on);
};

// The player's crowd: reset to one row at every section start but the first, grown on
// "PREPARE_PLAYER", and held still while the leader runs to the next section.
class PlayerFormatCtrl : public engine::GlobalSingleton<PlayerFormatCtrl>,
                         public MMGameEventListener {
 public:
  PlayerFormatCtrl();

  engine::Ref<engine::SceneObject> ArmyGameObj;
  engine::Ref<ExampleArmy> ExArmy;
  engine::Ref<BoxFormation> BoxForm;
  engine::Vec3 StartingPos{0.0f};
  int StartingNumOfPlayers = 1;
  int NumOfPlayers = 1;
  int MaxWidth = 6;
  int MaxDepth = 4;
  int AddPerSection = 2;
  bool comingFromStart = false;
  bool isRunning = false;

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;
  void AddPlayers();

 private:
  engine::TimedRoutine Regroup(float step);
  void SetBlocked(bool blocked);
};
