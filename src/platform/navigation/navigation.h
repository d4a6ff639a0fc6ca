#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

// What the bake of a walkable area takes into account. Agents walk where a standing agent of
// `agentRadius` and `agentHeight` fits, stepping up at most `agentMaxClimb`.
struct NavigationBakeSettings {
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  float agentRadius = 0.4f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;
  float maxSlopeDegrees = 45.0f;
};

// The navigation queries made since the world started: how many paths were asked for and the
// time they took, so that a frame's cost can be split into its navigation share.
struct NavigationQueryStats {
  std::int64_t paths = 0;
  std::chrono::nanoseconds time{0};
};
NavigationQueryStats NavigationStats();

// A walkable area baked (Recast, then Detour) from the static colliders below its object
// (colliders without a body, triggers left out) each time it goes live: in a level section,
// when the builder places the section and switches it on. Boxes enter as their oriented boxes;
// spheres, capsules and hulls as their world bounds. Agents on the area plan their paths on it.
class NavigationSurface : public Component {
 public:
  NavigationSurface();
  ~NavigationSurface() override;

  NavigationBakeSettings settings;

  bool IsBaked() const { return navMesh_ != nullptr; }
  // Wall-clock time of the last bake, in milliseconds.
  double BakeMilliseconds() const { return bakeMs_; }
  int PolygonCount() const { return polygons_; }
  // Bounds of the geometry of the last bake.
  const Bounds& BakedBounds() const { return bounds_; }
  // Bakes now (the activation does it too); false when nothing walkable was found.
  bool Bake();

  // The baked point nearest to `p` within the search extents; false off the area.
  bool NearestPoint(const Vec3& p, Vec3& onMesh) const;
  // A path of corners from `from` to `to` (the reachable point nearest to `to` when the way is
  // cut), at most `corners.size()`; returns the corner count, 0 without a path. `complete` tells
  // whether the last corner is the whole way.
  int FindPath(const Vec3& from, const Vec3& to, std::span<Vec3> corners, bool& complete) const;

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void Release();

  struct MeshDeleter {
    void operator()(dtNavMesh* mesh) const;
  };
  struct QueryDeleter {
    void operator()(dtNavMeshQuery* query) const;
  };
  std::unique_ptr<dtNavMesh, MeshDeleter> navMesh_;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
  std::unique_ptr<dtQueryFilter> filter_;
  double bakeMs_ = 0.0;
  int polygons_ = 0;
  Bounds bounds_;
  bool registered_ = false;
};

// An agent that walks its object to a destination: on the baked area under it, along the
// corners of its path, or straight over the ground plane where no area is baked. The path is
// planned at the agent's next update after a new destination (pending until then). A stopped
// agent leaves its transform alone: game code may move it, and a resumed agent plans again
// from wherever the object then is.
class NavigationAgent : public Component {
 public:
  static constexpr int kMaxCorners = 32;

  float speed = 3.5f;         // units per second
  float acceleration = 8.0f;  // units per second squared, up and (braking) down
  float stoppingDistance = 0.0f;
  // Slows down ahead of the destination so that it stops there rather than overshooting.
  bool autoBraking = true;
  // Turns the object (yaw only) towards where it walks.
  bool updateRotation = true;

  bool SetDestination(const Vec3& target);
  const Vec3& Destination() const { return destination_; }
  bool IsStopped() const { return stopped_; }
  void SetStopped(bool stopped);
  bool PathPending() const { return pending_; }
  bool HasPath() const { return cornerCount_ > 0; }
  // Along the path from the object; the straight distance while the path is pending; 0 once
  // the destination is reached.
  float RemainingDistance() const;
  Vec3 Velocity() const { return velocity_; }
  // Whether the last plan found the walkable area (false: walks straight).
  bool OnNavigationArea() const { return onArea_; }

  void OnActivate() override;
  void OnUpdate() override;

 private:
  void Plan();
  float PathLengthFrom(const Vec3& at) const;
  void Advance(float dt);

  Vec3 destination_{0.0f};
  bool hasDestination_ = false;
  bool pending_ = false;
  bool stopped_ = false;
  bool onArea_ = false;
  std::array<Vec3, kMaxCorners> corners_{};
  int cornerCount_ = 0;
  int nextCorner_ = 0;
  bool pathComplete_ = true;
  float currentSpeed_ = 0.0f;
  Vec3 velocity_{0.0f};
  // Where the agent last put its object; anything else means game code moved it.
  Vec3 placed_{0.0f};
  bool hasPlaced_ = false;
};

}  // namespace engine
