#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/bound_event.h"
#include "platform/component.h"
#include "platform/routine.h"

namespace engine {

// Routines of components that are started by their name (from authored data, or by code that
// names the routine instead of calling it).
class NamedRoutines {
 public:
  // Makes the routine for the component, or nothing when it is not of the routine's type.
  using Maker = std::function<std::optional<TimedRoutine>(Component&, const BoundArgument&)>;
  static void Register(std::string name, Maker maker);
  static bool Has(std::string_view name);
  // Starts the first routine of that name that accepts `target`, on `target` (as
  // Component::StartRoutine does). An unknown name, or one no routine of which accepts the
  // component, logs an error and gives an empty handle.
  static RoutineHandle Start(Component& target, std::string_view name,
                             const BoundArgument& arg = {});
};

// Registers T::Method (a routine without argument) under `name`.
template <class T>
void RegisterRoutine(std::string name, TimedRoutine (T::*method)()) {
  NamedRoutines::Register(
      std::move(name), [method](Component& c, const BoundArgument&) -> std::optional<TimedRoutine> {
        T* t = dynamic_cast<T*>(&c);
        if (t == nullptr) return std::nullopt;
        return (t->*method)();
      });
}

// Registers T::Method taking one argument of type A; a missing or other argument gives A{}.
template <class T, class A>
void RegisterRoutine(std::string name, TimedRoutine (T::*method)(A)) {
  using Arg = std::remove_cvref_t<A>;
  NamedRoutines::Register(
      std::move(name),
      [method](Component& c, const BoundArgument& arg) -> std::optional<TimedRoutine> {
        T* t = dynamic_cast<T*>(&c);
        if (t == nullptr) return std::nullopt;
        const Arg* value = std::get_if<Arg>(&arg);
        return (t->*method)(value != nullptr ? *value : Arg{});
      });
}

}  // namespace engine
