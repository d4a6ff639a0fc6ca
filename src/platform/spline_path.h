#pragma once

#include <functional>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

// What a follower does past the end of a path.
enum class EndOfPathInstruction { Loop, Reverse, Stop };

// A path through points given in its object's space, walked by distance: the point and the
// facing at a distance (under an end-of-path rule), the distance closest to a world point, and a
// notification whenever its points change. Between points the path is straight.
class SplinePath : public ScriptComponent {
 public:
  using Listener = std::function<void()>;

  // Replaces the points and notifies the listeners.
  void SetPoints(std::vector<Vec3> localPoints);
  const std::vector<Vec3>& Points() const { return points_; }
  float Length() const;

  Vec3 GetPointAtDistance(float distance,
                          EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  // Looking along the path there (the way it runs, also while a reversing follower goes back).
  Quat GetRotationAtDistance(float distance,
                             EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  float GetClosestDistanceAlongPath(const Vec3& worldPoint) const;

  // The id removes the listener again.
  int AddChangedListener(Listener listener);
  void RemoveChangedListener(int id);

 private:
  // The distance on [0, Length] that `distance` stands for under `end`.
  float Wrap(float distance, EndOfPathInstruction end) const;
  // The segment at a distance in [0, Length] and the share of it covered.
  std::size_t SegmentAt(float distance, float& t) const;
  Vec3 WorldPoint(std::size_t i) const;

  std::vector<Vec3> points_;
  std::vector<float> cumulative_;  // path length up to each point
  struct Entry {
    int id;
    Listener f;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
