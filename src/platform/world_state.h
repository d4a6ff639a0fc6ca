#pragma once

#include <cstddef>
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

// The current world's states by index, kept up to date by the world whenever the current world
// changes or its table grows, so that finding a state made before takes no call.
struct StateTable {
  const std::shared_ptr<void>* slots = nullptr;
  std::size_t size = 0;
};
inline StateTable currentStates;

}  // namespace world_detail

// The state T of the current world (see World::State). Light enough for headers that cannot
// include the world itself.
template <class T>
T& CurrentState() {
  const int index = world_detail::StateIndex<T>();
  const auto i = static_cast<std::size_t>(index);
  const world_detail::StateTable& table = world_detail::currentStates;
  if (i < table.size) {
    if (void* state = table.slots[i].get()) return *static_cast<T*>(state);
  }
  return *static_cast<T*>(world_detail::CurrentSlot(index, &world_detail::MakeState<T>));
}

}  // namespace engine
