#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/math.h"

namespace engine {

class World;
class Scene;
class SceneObject;
class Component;

// Base of everything with an instance id: scene objects and components. Ids are unique and
// never reused in a process, so a weak handle can tell a live target from a dead one.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  int InstanceId() const { return id_; }

  // Levels build and drop objects and components by the thousand: their memory is cut from
  // slabs by size class and goes back to a free list of its class, instead of one malloc
  // each. Large ones, and every one under AddressSanitizer, come from operator new.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);

  // Inline: every weak handle read asks it, many times a frame.
  static bool IsAlive(int id) {
    return id > 0 && static_cast<std::size_t>(id) < liveCount_ && live_[id] != 0;
  }

 protected:
  Object();

 private:
  // Ids are never reused, so a flat table indexed by id tells live from dead. Plain storage,
  // never freed: objects may go after the process's statics.
  static inline unsigned char* live_ = nullptr;
  static inline std::size_t liveCount_ = 0;

  int id_;
};

// Thrown when an empty Ref is dereferenced; the frame loop catches it around every callback.
class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

std::string TypeNameOf(const std::type_info& type);
// The same name, worked out once per type and kept for the life of the process.
const std::string& CachedTypeName(const std::type_info& type);

// Weak handle to an object or component: reads as empty once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target) : ptr_(target), id_(target ? target->InstanceId() : 0) {}  // NOLINT
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}  // NOLINT

  T* Get() const { return ptr_ != nullptr && Object::IsAlive(id_) ? ptr_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }
  void Reset() {
    ptr_ = nullptr;
    id_ = 0;
  }
  // The id the handle was made for, even once the target is gone.
  int Id() const { return id_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  T& Checked() const {
    T* p = Get();
    if (p == nullptr) throw MissingReference("missing reference to " + TypeNameOf(typeid(T)));
    return *p;
  }

  T* ptr_ = nullptr;
  int id_ = 0;
};

}  // namespace engine
