#pragma once

#include "platform/component.h"
#include "platform/world.h"

namespace engine {

// One live instance per type: the newest one created wins and the older one's object is
// destroyed; the survivor's root outlives scene loads. Instance() finds or creates;
// TryInstance() never creates.
template <class T>
class GlobalSingleton : public ScriptComponent {
 public:
  static T* TryInstance() {
    if (T* t = current_.Get(); t != nullptr && !t->Owner().IsDestroyPending()) return t;
    for (T* t : FindObjectsOfType<T>()) {
      if (!t->Owner().IsDestroyPending()) return t;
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
  void PreCreate() override {
    T* self = static_cast<T*>(this);
    if (T* older = current_.Get(); older != nullptr && older != self) {
      World::Get().Destroy(&older->Owner());
    }
    current_ = Ref<T>(self);
    World::Get().MarkPersistent(&Owner());
  }

 private:
  static inline Ref<T> current_;
};

}  // namespace engine
