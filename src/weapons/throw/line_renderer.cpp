/*
 * Stores a line's points and keeps non-finite coordinates out; a read outside the current count
 * gives zero and a write there changes nothing.
 */
#include "weapons/throw/line_renderer.h"

#include <algorithm>

#include "platform/log.h"

void LineRenderer::SetPositionCount(int count) {
  // A negative count is raised to 0 before the cast to unsigned, so it empties the line.
  positions_.resize(static_cast<std::size_t>(std::max(count, 0)), engine::Vec3(0.0f));
}

engine::Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return engine::Vec3(0.0f);
  return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, const engine::Vec3& position) {
  if (index < 0 || index >= positionCount()) return;
  if (!engine::IsFinite(position)) {
    engine::Log::Error("LineRenderer: refused a non-finite point");
    return;
  }
  positions_[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::SetPositions(const std::vector<engine::Vec3>& positions) {
  // The whole list is checked before the assignment, so one bad point leaves the old line intact.
  if (!std::all_of(positions.begin(), positions.end(),
                   [](const engine::Vec3& p) { return engine::IsFinite(p); })) {
    engine::Log::Error("LineRenderer: refused a non-finite point");
    return;
  }
  positions_ = positions;
}
