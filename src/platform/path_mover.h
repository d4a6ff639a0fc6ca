#pragma once

#include <cstddef>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

// Moves its object through `Points` (world positions) at `Speed` units per second, facing
// where it goes, from the first point to the last (and round again with `Loop`). Stop() halts
// it where it stands for good.
class PathMover : public ScriptComponent {
 public:
  std::vector<Vec3> Points;
  float Speed = 5.0f;
  bool Loop = false;

  void Stop() { stopped_ = true; }
  bool IsMoving() const { return !stopped_ && next_ < Points.size(); }

  void OnUpdate() override;

 private:
  std::size_t next_ = 0;
  bool stopped_ = false;
};

}  // namespace engine
