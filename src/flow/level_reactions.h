#pragma once

#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

class ObjectPooler;

// A level's answer to one game event: `EventName`, and, when `EventValue` is not empty, only
// with that value. Placed under a level's environment, it answers only while that level is
// played.
class LevelReaction : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  LevelReaction();

  std::string EventName;
  std::string EventValue;

  void OnMMEvent(MMGameEvent e) override;

 protected:
  virtual void React(const MMGameEvent& e) = 0;
};

// Raises `RaiseName` with `RaiseValue` in answer (a cleared section carries the player on, the
// end of the run reports the section reached); with no `RaiseValue` the record keeps its value.
class GameEventRelay : public LevelReaction {
 public:
  std::string RaiseName;
  std::string RaiseValue;

 protected:
  void React(const MMGameEvent& e) override;
};

// The attempt is lost ("GameOver" for the player) in answer, unless the level is already solved:
// a lob still in the air when the last enemy falls does not take the win back.
class LoseUnlessSolved : public LevelReaction {
 protected:
  void React(const MMGameEvent& e) override;
};

// Gets a new attempt ready: gives every pooled object back to `pool` (throwers released from
// their sections, stuck weapons) and puts `player` back at `startPosition`, unturned, its
// animation out of any pose with nothing pending (`triggers` reset, `flags` false, `idleState`
// played: a trigger set again while its state plays stays set).
class AttemptReset : public LevelReaction {
 public:
  engine::Ref<ObjectPooler> pool;
  engine::Ref<engine::SceneObject> player;
  engine::Vec3 startPosition{0.0f};
  std::vector<std::string> triggers;
  std::vector<std::string> flags;
  std::string idleState = "Idle";

 protected:
  void React(const MMGameEvent& e) override;
};
