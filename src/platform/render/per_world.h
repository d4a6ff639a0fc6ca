#pragma once

#include "platform/world.h"

namespace engine {

// State that belongs to the current World and goes with it.
template <class T>
class PerWorld {
 public:
  // The state of the current world, created on first use; null when there is no world.
  static T* Get() {
    World* world = World::Current();
    return world != nullptr ? &world->State<T>() : nullptr;
  }

  // The state of the current world when it exists already.
  static T* Find() {
    World* world = World::Current();
    return world != nullptr ? world->FindState<T>() : nullptr;
  }
};

}  // namespace engine
