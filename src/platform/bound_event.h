#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

class SceneObject;

// An integer with a flag, for operations such as a hit's amount and whether it animates.
struct IntAndFlag {
  int value = 0;
  bool flag = false;
};

// A fixed argument for an operation called by name.
using BoundArgument =
    std::variant<std::monostate, int, float, bool, std::string, Ref<SceneObject>, Vec3, IntAndFlag>;

// Public operations of components, callable by name (buttons, editor callback lists,
// animation events, delayed calls).
class OperationRegistry {
 public:
  using Invoker = std::function<bool(Component&, const BoundArgument&)>;
  // The invoker returns false when the component is not of the operation's type.
  static void Register(std::string name, Invoker invoker);
  // Calls the first operation of that name that accepts the component; false when none does.
  static bool Invoke(Component& target, std::string_view name, const BoundArgument& arg = {});
  static bool Has(std::string_view name);

  // Authored bindings (callback lists, animation events) note the names they call in the
  // current world, so that a content check can list the ones no operation answers to.
  static void NoteBinding(std::string_view name);
  static std::vector<std::string> UnresolvedBindings();
};

// Registers T::Method (no argument) under "Method", accepting components of type T.
template <class T>
void RegisterOperation(std::string name, void (T::*method)()) {
  OperationRegistry::Register(std::move(name), [method](Component& c, const BoundArgument&) {
    T* t = dynamic_cast<T*>(&c);
    if (t == nullptr) return false;
    (t->*method)();
    return true;
  });
}

// Registers T::Method taking one argument of type A (int, float, bool, std::string, text, a
// 3D vector).
template <class T, class A>
void RegisterOperation(std::string name, void (T::*method)(A)) {
  using Arg = std::remove_cvref_t<A>;
  OperationRegistry::Register(std::move(name), [method](Component& c, const BoundArgument& arg) {
    T* t = dynamic_cast<T*>(&c);
    if (t == nullptr) return false;
    if (const Arg* value = std::get_if<Arg>(&arg)) {
      (t->*method)(*value);
    } else {
      (t->*method)(Arg{});
    }
    return true;
  });
}

// Registers T::Method taking an integer and a flag, bound as one IntAndFlag.
template <class T>
void RegisterOperation(std::string name, void (T::*method)(int, bool)) {
  OperationRegistry::Register(std::move(name), [method](Component& c, const BoundArgument& arg) {
    T* t = dynamic_cast<T*>(&c);
    if (t == nullptr) return false;
    const IntAndFlag* value = std::get_if<IntAndFlag>(&arg);
    const IntAndFlag given = value != nullptr ? *value : IntAndFlag{};
    (t->*method)(given.value, given.flag);
    return true;
  });
}

// An editor-authored list of calls: each entry names a target component, an operation and a
// fixed argument. A missing target or unknown operation is logged and skipped.
class BoundEventList {
 public:
  struct Entry {
    Ref<Component> target;
    std::string operation;
    BoundArgument argument;
  };

  void Add(Component* target, std::string operation, BoundArgument argument = {});
  // Plain callbacks set from code.
  void AddListener(std::function<void()> f);
  // Drops the callbacks set from code; the authored entries stay.
  void RemoveAllListeners() { listeners_.clear(); }
  void Clear();
  void Invoke() const;
  std::size_t Count() const { return entries_.size() + listeners_.size(); }

 private:
  std::vector<Entry> entries_;
  std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
