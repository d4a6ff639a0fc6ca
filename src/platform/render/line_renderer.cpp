#include "platform/render/line_renderer.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/render/registry.h"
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

// Both kinds register while live so that drawing never walks the scene.
template <class T>
void Register(T* r, bool live) {
  if (live) {
    if (RenderRegistry* reg = RenderRegistry::Get()) reg->Add(r);
  } else if (RenderRegistry* reg = RenderRegistry::Find()) {
    reg->Remove(r);
  }
}

LineRenderer::~LineRenderer() {
  Register(this, false);
}
void LineRenderer::OnActivate() {
  Register(this, true);
}
void LineRenderer::OnDeactivate() {
  Register(this, false);
}
TrailRenderer::~TrailRenderer() {
  Register(this, false);
}
void TrailRenderer::OnActivate() {
  Register(this, true);
}
void TrailRenderer::OnDeactivate() {
  Register(this, false);
}

void TrailRenderer::OnLateUpdate() {
  const double now = World::Get().Time();
  // Points are born in time order, so the expired ones lead: the walk stops at the first kept.
  const auto kept = std::find_if(points_.begin(), points_.end(),
                                 [&](const Point& p) { return !(now - p.born > time); });
  points_.erase(points_.begin(), kept);
  if (!emitting) return;
  const Vec3 here = Owner().Position();
  if (points_.empty() || Distance(points_.back().position, here) >= minVertexDistance) {
    // Room for a second of points at once, rather than growing through every size on the way.
    if (points_.capacity() == 0) points_.reserve(64);
    points_.push_back({here, now});
  }
}

}  // namespace engine
