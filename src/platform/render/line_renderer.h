#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

// A line through ordered points, kept as state (nothing is drawn headless). Points are in the
// object's own space unless useWorldSpace is on. The component's enabled flag is whether it
// draws.
class LineRenderer : public ScriptComponent {
 public:
  bool useWorldSpace = false;
  float width = 0.1f;
  engine::Color color = engine::Color::White();

  ~LineRenderer() override;
  void OnActivate() override;
  void OnDeactivate() override;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Grows with zero points or drops the last ones.
  void SetPositionCount(int count);
  const std::vector<Vec3>& Positions() const { return positions_; }
  Vec3 GetPosition(int index) const;
  // An out-of-range index is ignored; a non-finite point is refused with a log.
  void SetPosition(int index, const Vec3& position);
  void SetPositions(const std::vector<Vec3>& positions);

 private:
  std::vector<Vec3> positions_;
};

// A trail left behind a moving object: while emitting, the object's world position is added
// each frame once it has moved at least minVertexDistance; points older than `time` seconds
// fade out (are dropped). Kept as state.
class TrailRenderer : public ScriptComponent {
 public:
  float time = 0.5f;
  float minVertexDistance = 0.1f;
  bool emitting = true;
  float width = 0.2f;
  engine::Color color = engine::Color::White();

  ~TrailRenderer() override;
  void OnActivate() override;
  void OnDeactivate() override;

  int positionCount() const { return static_cast<int>(points_.size()); }
  Vec3 GetPosition(int index) const;
  void Clear() { points_.clear(); }

  void OnLateUpdate() override;

 private:
  struct Point {
    Vec3 position;
    double born;
  };
  std::vector<Point> points_;
};

}  // namespace engine
