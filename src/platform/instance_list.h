#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/scene.h"
#include "platform/scene_object.h"

namespace engine {

class World;

// Every instance of a component type in existence, in any world, listed by its constructor:
// a lookup that most often has one answer (a button by name, the event system) reads the list
// instead of walking every object of the world.
template <class T>
class InstanceList {
 public:
  // The instances in `world` that `accept` takes and that a walk over the world's loaded
  // scenes would reach, with how many there are (the first one found when there are several:
  // callers that care about the world's order walk it then).
  template <class Accept>
  static std::pair<T*, int> Find(const World& world, Accept&& accept) {
    T* first = nullptr;
    int count = 0;
    for (InstanceList* entry : Entries()) {
      T* t = static_cast<T*>(entry);
      const SceneObject* o = t->OwnerPtr();
      if (o == nullptr || &o->OwnerWorld() != &world || !Reachable(*o) || !accept(*t)) continue;
      if (first == nullptr) first = t;
      ++count;
    }
    return {first, count};
  }

 protected:
  InstanceList() { Entries().push_back(this); }
  ~InstanceList() { std::erase(Entries(), this); }
  InstanceList(const InstanceList&) = delete;
  InstanceList& operator=(const InstanceList&) = delete;

 private:
  static bool Reachable(const SceneObject& o) {
    const SceneObject* root = &o;
    while (root->Parent() != nullptr)
      root = root->Parent();
    const Scene* scene = root->GetScene();
    return scene != nullptr && scene->IsActivated();
  }
  // Never destroyed: components of static lifetime may go after exit begins.
  static std::vector<InstanceList*>& Entries() {
    static auto* entries = new std::vector<InstanceList*>();
    return *entries;
  }
};

}  // namespace engine
