#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/object.h"
#include "platform/routine.h"

namespace engine {

class Collider;
struct Contact;

// Base of every component. All callbacks are optional; the World calls them in the order
// described in the frame documentation, each wrapped so that an exception ends only that call.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& Owner() const { return *owner_; }
  SceneObject* OwnerPtr() const { return owner_; }
  // The component's own switch. Disabling runs OnDeactivate but leaves routines running.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool IsLive() const { return live_; }
  bool IsCreated() const { return created_; }
  // Whether its type answers OnBecameVisible or OnBecameInvisible (known when it is added):
  // a world that nothing draws tests only the renderers of objects with such a component.
  bool HearsVisibility() const { return (answers_ & kAnswersVisibility) != 0; }
  std::string TypeName() const { return TypeNameOf(typeid(*this)); }

  template <class T>
  T* GetComponent() const;

  // Starts a routine owned by this component; it runs at once up to its first wait. On an
  // inactive object it logs an error and returns an empty handle.
  RoutineHandle StartRoutine(TimedRoutine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  virtual void OnCreate() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnFirstFrame() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnPhysicsStep() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnContactEnter(const Contact& /*contact*/) {}
  virtual void OnContactExit(const Contact& /*contact*/) {}
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}
  virtual void OnDestroyed() {}

 protected:
  // Runs before OnCreate; used by platform bases (singletons) that must register first.
  virtual void PreCreate() {}
  // Runs each time the component becomes live, before its subscriptions and OnActivate.
  virtual void PreActivate() {}
  // Subscribes this component to the bus of T whenever it is live (before its OnActivate)
  // and unsubscribes it when it stops being live (after its OnDeactivate). Call from the
  // constructor; the component must implement IEventListener<T>.
  template <class T, class Self>
  void ListenTo(Self* self);

 private:
  friend class World;
  friend class SceneObject;

  struct Subscription {
    std::function<void()> subscribe;
    std::function<void()> unsubscribe;
  };

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;
  bool firstFrameDone_ = false;
  bool firstFramePending_ = false;
  bool destroyPending_ = false;
  // Which per-frame callbacks its type overrides (all until it is known); a frame calls only
  // those.
  enum : unsigned char {
    kAnswersUpdate = 1,
    kAnswersLateUpdate = 2,
    kAnswersPhysicsStep = 4,
    kAnswersVisibility = 8,
  };
  unsigned char answers_ =
      kAnswersUpdate | kAnswersLateUpdate | kAnswersPhysicsStep | kAnswersVisibility;
  int liveIndex_[3] = {-1, -1, -1};  // places in the world's lists, by LiveCallback
  int routineCount_ = 0;
  std::vector<Subscription> subscriptions_;

  template <class T>
  friend unsigned char CallbacksOf();
};

// A callback that T does not override names the base's member.
template <class T>
unsigned char CallbacksOf() {
  using Callback = void (Component::*)();
  return (std::is_same_v<decltype(&T::OnUpdate), Callback> ? 0 : Component::kAnswersUpdate) |
         (std::is_same_v<decltype(&T::OnLateUpdate), Callback> ? 0
                                                               : Component::kAnswersLateUpdate) |
         (std::is_same_v<decltype(&T::OnPhysicsStep), Callback> ? 0
                                                                : Component::kAnswersPhysicsStep) |
         (std::is_same_v<decltype(&T::OnBecameVisible), Callback> &&
                  std::is_same_v<decltype(&T::OnBecameInvisible), Callback>
              ? 0
              : Component::kAnswersVisibility);
}

// Game components derive from this.
class ScriptComponent : public Component {};

namespace component_detail {

// Lookups by type run many times a frame, and a dynamic_cast walks the type's bases comparing
// their names each time. Its answer depends only on the component's dynamic type and T, so it
// is kept per pair: where T's part sits from the Component part, or kNotA. A slot holds one
// pair; another pair landing on it only costs a fresh cast.
struct CastSlot {
  const std::type_info* from = nullptr;
  const std::type_info* to = nullptr;
  std::ptrdiff_t offset = 0;
};
inline constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
inline constexpr int kCastSlotBits = 10;
// Scene objects belong to the thread that runs the worlds.
inline CastSlot castSlots[std::size_t{1} << kCastSlotBits];

inline CastSlot& CastSlotFor(const std::type_info& from, const std::type_info& to) {
  // Addresses taken from one type of the same image do not move with where it is loaded.
  const auto base = reinterpret_cast<std::uintptr_t>(&typeid(Component));
  const auto f = reinterpret_cast<std::uintptr_t>(&from) - base;
  const auto t = reinterpret_cast<std::uintptr_t>(&to) - base;
  return castSlots[((f * 0x9E3779B97F4A7C15ull) ^ (t * 0xC2B2AE3D27D4EB4Full)) >>
                   (64 - kCastSlotBits)];
}

}  // namespace component_detail

template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_base_of_v<std::remove_cv_t<T>, Component>) {
    return c;
  } else {
    using component_detail::kNotA;
    if (c == nullptr) return nullptr;
    const std::type_info& from = typeid(*c);
    const std::type_info& to = typeid(T);
    component_detail::CastSlot& slot = component_detail::CastSlotFor(from, to);
    if (slot.from != &from || slot.to != &to) {
      T* cast = dynamic_cast<T*>(c);
      slot.from = &from;
      slot.to = &to;
      slot.offset = cast == nullptr
                        ? kNotA
                        : reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(c);
      return cast;
    }
    T* kept = slot.offset == kNotA ? nullptr
                                   : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slot.offset);
    assert(kept == dynamic_cast<T*>(c));
    return kept;
  }
}

}  // namespace engine

#include "platform/event_bus.h"
#include "platform/scene_object.h"

namespace engine {

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

template <class T, class Self>
void Component::ListenTo(Self* self) {
  IEventListener<T>* listener = self;
  subscriptions_.push_back(Subscription{[listener] { EventBus<T>::Subscribe(listener); },
                                        [listener] { EventBus<T>::Unsubscribe(listener); }});
}

}  // namespace engine
