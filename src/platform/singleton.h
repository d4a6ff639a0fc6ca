#pragma once

#include <algorithm>
#include <vector>

#include "platform/component.h"
#include "platform/world.h"

namespace engine {

// One live instance per type: the newest one created wins and the older one's object is
// destroyed; the survivor's root outlives scene loads. Instance() finds or creates;
// TryInstance() never creates.
//
// An instance inside a pooled copy (a section template's character, say) is the instance while
// it is the most recently activated one: the pool holds several copies of its section, so older
// copies are neither destroyed nor made persistent, and an inactive copy is never handed out.
template <class T>
class GlobalSingleton : public ScriptComponent {
 public:
  static T* TryInstance() {
    if (T* t = current_.Get(); t != nullptr && Usable(*t)) return t;
    // Most failed lookups find no candidate at all (a level without that kind of object):
    // answer those without a walk over every object of the world.
    const bool candidate = std::any_of(instances_.begin(), instances_.end(), [](const auto* s) {
      const SceneObject* o = s->OwnerPtr();
      return o != nullptr && o->ActiveInHierarchy() && !o->IsDestroyPending();
    });
    if (!candidate) return nullptr;
    for (T* t : FindObjectsOfType<T>()) {
      if (Usable(*t)) return t;
    }
    return nullptr;
  }

  static T* Instance() {
    if (T* t = TryInstance()) return t;
    World* world = World::Current();
    if (world == nullptr) return nullptr;
    SceneObject* o = world->CreateObject(TypeNameOf(typeid(T)));
    return o->AddComponent<T>();
  }

  static bool HasInstance() { return TryInstance() != nullptr; }

 protected:
  GlobalSingleton() { instances_.push_back(this); }
  ~GlobalSingleton() override { std::erase(instances_, this); }

  void PreCreate() override {
    if (Owner().InsidePooledCopy()) return;
    T* self = static_cast<T*>(this);
    if (T* older = current_.Get(); older != nullptr && older != self) {
      World::Get().Destroy(&older->Owner());
    }
    current_ = Ref<T>(self);
    World::Get().MarkPersistent(&Owner());
  }

  void PreActivate() override {
    if (Owner().InsidePooledCopy()) current_ = Ref<T>(static_cast<T*>(this));
  }

 private:
  static bool Usable(const T& t) {
    const SceneObject& o = t.Owner();
    return !o.IsDestroyPending() && (o.ActiveInHierarchy() || !o.InsidePooledCopy());
  }

  static inline Ref<T> current_;
  // Every instance in existence, live or not, in any world.
  static inline std::vector<GlobalSingleton*> instances_;
};

}  // namespace engine
