#pragma once

#include <memory>

namespace engine {
namespace world_detail {

using StateMaker = std::shared_ptr<void> (*)();

int NextStateIndex();

// A small index per state type, so that finding a world's state is one array read.
template <class T>
int StateIndex() {
  static const int index = NextStateIndex();
  return index;
}

template <class T>
std::shared_ptr<void> MakeState() {
  return std::make_shared<T>();
}

// Slot `index` of the current world, made on first use; with no world, a process-wide slot (a
// call made before any world exists still works).
void* CurrentSlot(int index, StateMaker make);

}  // namespace world_detail

// The state T of the current world (see World::State). Light enough for headers that cannot
// include the world itself.
template <class T>
T& CurrentState() {
  return *static_cast<T*>(
      world_detail::CurrentSlot(world_detail::StateIndex<T>(), &world_detail::MakeState<T>));
}

}  // namespace engine
