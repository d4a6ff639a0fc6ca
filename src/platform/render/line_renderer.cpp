#include "platform/render/line_renderer.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/world.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
  positions_.resize(static_cast<std::size_t>(std::max(count, 0)), Vec3(0.0f));
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vec3(0.0f);
  return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, const Vec3& position) {
  if (index < 0 || index >= positionCount()) return;
  if (!IsFinite(position)) {
    Log::Error("LineRenderer: refused a non-finite point");
    return;
  }
  positions_[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::SetPositions(const std::vector<Vec3>& positions) {
  if (!std::all_of(positions.begin(), positions.end(), [](const Vec3& p) { return IsFinite(p); })) {
    Log::Error("LineRenderer: refused a non-finite point");
    return;
  }
  positions_ = positions;
}

Vec3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vec3(0.0f);
  return points_[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::OnLateUpdate() {
  const double now = World::Get().Time();
  std::erase_if(points_, [&](const Point& p) { return now - p.born > time; });
  if (!emitting) return;
  const Vec3 here = Owner().Position();
  if (points_.empty() || Distance(points_.back().position, here) >= minVertexDistance) {
    points_.push_back({here, now});
  }
}

}  // namespace engine
