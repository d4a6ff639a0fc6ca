#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"

// A line through ordered points, kept as state (nothing is drawn headless). Points are in the
// object's own space unless useWorldSpace is on. The component's enabled flag is whether it
// draws.
class LineRenderer : public engine::ScriptComponent {
 public:
  bool useWorldSpace = false;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Grows with zero points or drops the last ones.
  void SetPositionCount(int count);
  const std::vector<engine::Vec3>& Positions() const { return positions_; }
  engine::Vec3 GetPosition(int index) const;
  // An out-of-range index is ignored; a non-finite point is refused with a log.
  void SetPosition(int index, const engine::Vec3& position);
  void SetPositions(const std::vector<engine::Vec3>& positions);

 private:
  std::vector<engine::Vec3> positions_;
};
