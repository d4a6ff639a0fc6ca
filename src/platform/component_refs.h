#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/object.h"
#include "platform/scene_object.h"

namespace engine {

// Handles to an object's components as they are now, for a walk that calls into them while they
// may add or remove components. The first few are kept inline: taking them allocates nothing.
class ComponentRefs {
 public:
  explicit ComponentRefs(const SceneObject& object) {
    for (const auto& c : object.Components()) {
      if (count_ < inline_.size()) {
        inline_[count_] = Ref<Component>(c.get());
      } else {
        more_.emplace_back(c.get());
      }
      ++count_;
    }
  }

  std::size_t size() const { return count_; }
  // The component, or null once it is gone.
  Component* operator[](std::size_t i) const {
    return (i < inline_.size() ? inline_[i] : more_[i - inline_.size()]).Get();
  }

 private:
  std::array<Ref<Component>, 16> inline_;
  std::vector<Ref<Component>> more_;
  std::size_t count_ = 0;
};

}  // namespace engine
