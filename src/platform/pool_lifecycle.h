#pragma once

#include "platform/bound_event.h"
#include "platform/component.h"

namespace engine {

// The pool's life-cycle hook on a pooled object: whoever hands the object out and places it
// tells it when the spawn is complete.
class PoolLifecycle : public ScriptComponent {
 public:
  // Invoked on every completed spawn.
  BoundEventList OnSpawnComplete;

  void TriggerOnSpawnComplete() {
    ++spawns_;
    OnSpawnComplete.Invoke();
  }
  int SpawnCount() const { return spawns_; }

 private:
  int spawns_ = 0;
};

}  // namespace engine
