/*
 * Measures a polyline once, when its points are set, and answers distance queries from that table
 * of running lengths. A query wraps its distance into the path's range, finds the segment and the
 * share of it covered, and only then takes that segment's end points to world space. Distances are
 * therefore in the object's own units, while points and facings follow its current transform.
 */
#include "platform/spline_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene_object.h"
#include "platform/world.h"

namespace engine {

void SplinePath::SetPoints(std::vector<Vec3> localPoints) {
  points_ = std::move(localPoints);
  // Points (0,0,0), (3,0,0), (3,4,0) give 0, 3, 7. The first entry stays 0, and an empty list
  // leaves the table empty.
  cumulative_.assign(points_.size(), 0.0f);
  for (std::size_t i = 1; i < points_.size(); ++i)
    cumulative_[i] = cumulative_[i - 1] + Magnitude(points_[i] - points_[i - 1]);
  // A copy: a listener may add or remove listeners.
  const std::vector<Entry> listeners = listeners_;
  // The table is already rebuilt here, so a listener can query the new path. One removed during
  // this round is still called; one added waits for the next change.
  for (const Entry& e : listeners)
    World::Guarded("path changed", e.f);
}

float SplinePath::Length() const {
  return cumulative_.empty() ? 0.0f : cumulative_.back();
}

float SplinePath::Wrap(float distance, EndOfPathInstruction end) const {
  const float length = Length();
  // A zero length must leave here, since fmod by zero gives NaN.
  if (length <= 0.0f || !std::isfinite(distance)) return 0.0f;
  switch (end) {
    case EndOfPathInstruction::Loop: {
      const float d = std::fmod(distance, length);
      // fmod keeps the sign of its input: on a length of 10, -1 becomes 9. Exactly 10 becomes 0,
      // the start.
      return d < 0.0f ? d + length : d;
    }
    case EndOfPathInstruction::Reverse: {
      float d = std::fmod(distance, 2.0f * length);
      if (d < 0.0f) d += 2.0f * length;
      // The second half of a round trip runs backwards: on a length of 10, 13 gives 7, and -3
      // becomes 17, then 3.
      return d > length ? 2.0f * length - d : d;
    }
    case EndOfPathInstruction::Stop:
      break;
  }
  return std::clamp(distance, 0.0f, length);
}

std::size_t SplinePath::SegmentAt(float distance, float& t) const {
  const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
  // Needs at least two points. With lengths 0, 3, 7, a distance of 3 gives segment 1 at t = 0; 7
  // finds no larger entry and is held to segment 1 at t = 1.
  std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - cumulative_.begin(), 1));
  i = std::min(i, points_.size() - 1);
  const float span = cumulative_[i] - cumulative_[i - 1];
  t = span > 0.0f ? std::clamp((distance - cumulative_[i - 1]) / span, 0.0f, 1.0f) : 0.0f;
  return i - 1;
}

Vec3 SplinePath::WorldPoint(std::size_t i) const {
  return Owner().TransformPoint(points_[i]);
}

Vec3 SplinePath::GetPointAtDistance(float distance, EndOfPathInstruction end) const {
  if (points_.empty()) return Owner().Position();
  if (points_.size() == 1) return WorldPoint(0);
  float t = 0.0f;
  const std::size_t i = SegmentAt(Wrap(distance, end), t);
  const Vec3 a = WorldPoint(i);
  return a + (WorldPoint(i + 1) - a) * t;
}

Quat SplinePath::GetRotationAtDistance(float distance, EndOfPathInstruction end) const {
  if (points_.size() < 2) return Owner().Rotation();
  float t = 0.0f;
  const std::size_t i = SegmentAt(Wrap(distance, end), t);
  const Vec3 along = WorldPoint(i + 1) - WorldPoint(i);
  // Coincident points have no direction to normalize.
  if (Magnitude(along) <= kEpsilon) return Owner().Rotation();
  return LookRotation(Normalized(along), kUp);
}

float SplinePath::GetClosestDistanceAlongPath(const Vec3& worldPoint) const {
  if (points_.size() < 2) return 0.0f;
  float best = 0.0f;
  float bestSq = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    const Vec3 a = WorldPoint(i);
    const Vec3 ab = WorldPoint(i + 1) - a;
    const float lengthSq = glm::dot(ab, ab);
    const float t =
        lengthSq > 0.0f ? std::clamp(glm::dot(worldPoint - a, ab) / lengthSq, 0.0f, 1.0f) : 0.0f;
    const Vec3 closest = a + ab * t;
    const float dSq = glm::dot(worldPoint - closest, worldPoint - closest);
    if (dSq < bestSq) {
      bestSq = dSq;
      // The share found in world space is applied to the stored length, so the result can go
      // straight back into GetPointAtDistance. On a tie the earlier segment stays.
      best = cumulative_[i] + (cumulative_[i + 1] - cumulative_[i]) * t;
    }
  }
  return best;
}

int SplinePath::AddChangedListener(Listener listener) {
  listeners_.push_back({nextId_, std::move(listener)});
  return nextId_++;
}

void SplinePath::RemoveChangedListener(int id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

}  // namespace engine
