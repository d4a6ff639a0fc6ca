/*
 * Bakes the static colliders under a surface's object into a Detour navigation mesh and walks
 * agents along paths over it. A successful bake enters the surface in a registry kept per world.
 * An agent's new destination is only marked as pending; its next update plans, taking the first
 * registered surface with walkable ground near the agent and asking it for corners, and then
 * advances along them. Path queries write to buffers shared through the registry, so one must
 * finish before the next begins. Without a surface nearby the agent goes straight to its goal.
 */
#include "platform/navigation/navigation.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/format.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "platform/world_state.h"

namespace engine {
namespace {

// Bake sets this on walkable polygons and the query filter asks for it; a polygon whose flags stay
// 0 is ignored by the queries.
constexpr unsigned short kWalkableFlag = 1;
// How far from a point the nearest walkable polygon is looked for.
constexpr float kSearchExtents[3] = {2.0f, 4.0f, 2.0f};
constexpr int kMaxPathPolys = 256;

struct NavigationRegistry {
  std::vector<NavigationSurface*> surfaces;
  NavigationQueryStats stats;
  // Shared by every plan of this world, so a steady frame allocates nothing.
  std::array<dtPolyRef, kMaxPathPolys> polys{};
  std::array<float, NavigationAgent::kMaxCorners * 3> straight{};
};

NavigationRegistry& Registry() {
  return CurrentState<NavigationRegistry>();
}

// Corner i of a box has bit 0 for +x, bit 1 for +y, bit 2 for +z (in the box's own frame).
void BoxCorners(const Mat4& m, const Vec3& centre, const Vec3& half, Vec3 (&out)[8]) {
  // For example i = 5 (binary 101) gives +x, -y, +z.
  for (int i = 0; i < 8; ++i) {
    const Vec3 local = centre + Vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                     (i & 4) ? half.z : -half.z);
    out[i] = Vec3(m * Vec4(local, 1.0f));
  }
}

// Triangles of the colliders' shapes in world space, wound so that their normals face out.
class Geometry {
 public:
  void AddBox(const SceneObject& o, const Vec3& centre, const Vec3& half) {
    Vec3 corners[8];
    BoxCorners(o.LocalToWorldMatrix(), centre, half, corners);
    AddHull(corners);
  }
  // The corners must follow BoxCorners' bit order, since AddHull's face table indexes them by it.
  void AddBounds(const Bounds& b) {
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i)
      corners[i] = Vec3((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                        (i & 4) ? b.max.z : b.min.z);
    AddHull(corners);
  }
  bool Empty() const { return tris_.empty(); }
  const float* Verts() const { return verts_.data(); }
  int VertCount() const { return static_cast<int>(verts_.size() / 3); }
  const int* Tris() const { return tris_.data(); }
  int TriCount() const { return static_cast<int>(tris_.size() / 3); }
  // Needs at least one vertex, as the first one seeds both ends; Bake checks Empty() beforehand.
  Bounds Extent() const {
    Bounds b{Vec3(verts_[0], verts_[1], verts_[2]), Vec3(verts_[0], verts_[1], verts_[2])};
    for (std::size_t i = 0; i < verts_.size(); i += 3) {
      const Vec3 v(verts_[i], verts_[i + 1], verts_[i + 2]);
      b.min = glm::min(b.min, v);
      b.max = glm::max(b.max, v);
    }
    return b;
  }

 private:
  // Corners in the order BoxCorners gives them.
  void AddHull(const Vec3 (&c)[8]) {
    // Taken before the corners are appended, so it offsets this hull's indices: the second hull's
    // start at 8.
    const int base = VertCount();
    Vec3 mid(0.0f);
    for (const Vec3& v : c) {
      verts_.insert(verts_.end(), {v.x, v.y, v.z});
      mid += v * 0.125f;
    }
    // Each face lists its corners around the rim, so it splits into two triangles along the
    // diagonal from its first corner. The windings are mixed here; AddTri turns those that face
    // inward.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : kFaces) {
      AddTri(c, mid, base, f[0], f[1], f[2]);
      AddTri(c, mid, base, f[0], f[2], f[3]);
    }
  }
  void AddTri(const Vec3 (&c)[8], const Vec3& mid, int base, int a, int b, int d) {
    // Recast takes a triangle's normal as (b - a) x (d - a) in a right-handed frame.
    const Vec3 n = glm::cross(c[b] - c[a], c[d] - c[a]);
    // Points from the hull's middle to the triangle's centre. For triangle 0, 1, 3 of a box with
    // half size 1 the normal is (0, 0, 4) while this has z = -1, so two corners are swapped. This
    // also corrects hulls mirrored by a negative scale.
    const Vec3 out = (c[a] + c[b] + c[d]) / 3.0f - mid;
    if (glm::dot(n, out) < 0.0f) std::swap(b, d);
    tris_.insert(tris_.end(), {base + a, base + b, base + d});
  }

  std::vector<float> verts_;
  std::vector<int> tris_;
};

// Gives the axis-aligned box around the transformed corners, which grows under rotation: a box of
// half size 1 turned 45 degrees about y reaches about 1.41 along x and z.
Bounds LocalBoundsToWorld(const SceneObject& o, const Vec3& centre, const Vec3& half) {
  Vec3 corners[8];
  BoxCorners(o.LocalToWorldMatrix(), centre, half, corners);
  Bounds b{corners[0], corners[0]};
  for (const Vec3& w : corners) {
    b.min = glm::min(b.min, w);
    b.max = glm::max(b.max, w);
  }
  return b;
}

// Only a box collider keeps its orientation. Spheres, capsules and meshes are baked as
// world-aligned boxes around them, and other collider types add nothing.
void AddCollider(Geometry& g, const Collider& c) {
  const SceneObject& o = c.Owner();
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    g.AddBox(o, c.Center(), glm::abs(box->Size()) * 0.5f);
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    g.AddBounds(LocalBoundsToWorld(o, c.Center(), Vec3(std::abs(sphere->Radius()))));
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    Vec3 half(std::abs(capsule->Radius()));
    // The clamp keeps the index into the half extents valid. Height counts as the full length and
    // is at least the diameter: radius 0.5, height 2 and direction 1 give half extents (0.5, 1,
    // 0.5).
    const int axis = std::clamp(capsule->Direction(), 0, 2);
    half[axis] = std::max(half[axis], std::abs(capsule->Height()) * 0.5f);
    g.AddBounds(LocalBoundsToWorld(o, c.Center(), half));
  } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
    if (mesh->Vertices().empty()) return;
    Bounds local{mesh->Vertices()[0], mesh->Vertices()[0]};
    for (const Vec3& v : mesh->Vertices()) {
      local.min = glm::min(local.min, v);
      local.max = glm::max(local.max, v);
    }
    // The mesh stands in as a solid box, so hollows and openings in it do not become walkable.
    g.AddBounds(LocalBoundsToWorld(o, c.Center() + local.Center(), local.Size() * 0.5f));
  }
}

// Tests the flags from `o` upwards and stops before `top`, whose own flag is not looked at.
bool SwitchedOnBelow(const SceneObject& o, const SceneObject& top) {
  for (const SceneObject* p = &o; p != nullptr && p != &top; p = p->Parent()) {
    if (!p->ActiveSelf()) return false;
  }
  return true;
}

// Recast's intermediate results, freed however the bake ends.
struct BakeScratch {
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* compact = rcAllocCompactHeightfield();
  rcContourSet* contours = rcAllocContourSet();
  rcPolyMesh* mesh = rcAllocPolyMesh();
  rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
  // An allocation may have failed, and Recast's free functions accept null.
  ~BakeScratch() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(mesh);
    rcFreePolyMeshDetail(detail);
  }
  BakeScratch() = default;
  // A copy would free the same Recast objects twice.
  BakeScratch(const BakeScratch&) = delete;
  BakeScratch& operator=(const BakeScratch&) = delete;
};

}  // namespace

// A copy of the current world's totals, which FindPath adds to.
NavigationQueryStats NavigationStats() {
  return Registry().stats;
}

// Detour objects come from Detour's allocator, so they go back through its free functions instead
// of delete.
void NavigationSurface::MeshDeleter::operator()(dtNavMesh* mesh) const {
  dtFreeNavMesh(mesh);
}
void NavigationSurface::QueryDeleter::operator()(dtNavMeshQuery* query) const {
  dtFreeNavMeshQuery(query);
}

NavigationSurface::NavigationSurface() = default;

// Takes the surface out of the registry, which would otherwise keep a dangling pointer.
NavigationSurface::~NavigationSurface() {
  Release();
}

void NavigationSurface::OnActivate() {
  Bake();
}

void NavigationSurface::OnDeactivate() {
  Release();
}

// Can be called repeatedly, as registered_ guards the list. The query goes before the mesh because
// it holds a pointer to it.
void NavigationSurface::Release() {
  if (registered_) {
    auto& list = Registry().surfaces;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    registered_ = false;
  }
  query_.reset();
  navMesh_.reset();
  polygons_ = 0;
}

// Releases the old area first, so a failed bake leaves the surface without one. The colliders are
// voxelised, reduced to walkable polygons by Recast and packed into a Detour mesh. Later collider
// changes count only when Bake runs again.
bool NavigationSurface::Bake() {
  const auto start = std::chrono::steady_clock::now();
  Release();
  Geometry geometry;
  // During the activation pass the children's own flags are what counts: their hierarchy
  // state is not settled yet.
  for (const Collider* c : Owner().GetComponentsInChildren<Collider>(true)) {
    // Colliders that belong to a physics body can move, so they are left out along with triggers
    // and whatever is switched off.
    if (!c->Enabled() || c->IsTrigger() || c->Owner().GetComponentInParent<PhysicsBody>() ||
        !SwitchedOnBelow(c->Owner(), Owner()))
      continue;
    AddCollider(geometry, *c);
  }
  const std::string who = "NavigationSurface " + Owner().Name();
  if (geometry.Empty()) {
    Log::Warning(who + ": no static colliders to bake");
    return false;
  }
  bounds_ = geometry.Extent();
  const NavigationBakeSettings& s = settings;
  rcConfig cfg{};
  // The lower limits keep the divisions by cell size below from hitting zero or a negative value.
  cfg.cs = std::max(s.cellSize, 0.01f);
  cfg.ch = std::max(s.cellHeight, 0.01f);
  cfg.walkableSlopeAngle = s.maxSlopeDegrees;
  // Height and radius round up and climb rounds down, so the agent is not given more room than it
  // has. With cells 0.2 high, a height of 1.9 becomes 10 cells and a climb of 0.5 becomes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  // Counted in cells: 12 world units are 48 cells of 0.25.
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region areas are in cells too. Isolated regions under 64 cells are dropped, which is 4 square
  // units at a cell size of 0.25.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // Six is also the most vertices Detour takes per polygon.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  const Vec3 lo = bounds_.min - Vec3(0.0f, 0.0f, 0.0f);
  const Vec3 hi = bounds_.max + Vec3(0.0f, s.agentHeight, 0.0f);
  cfg.bmin[0] = lo.x;
  cfg.bmin[1] = lo.y;
  cfg.bmin[2] = lo.z;
  cfg.bmax[0] = hi.x;
  cfg.bmax[1] = hi.y;
  cfg.bmax[2] = hi.z;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcContext ctx(false);
  BakeScratch r;
  // Zero is Recast's null area. Triangles too steep to be marked keep it, yet are still rasterised
  // and so act as obstacles.
  std::vector<unsigned char> areas(static_cast<std::size_t>(geometry.TriCount()), 0);
  bool ok = r.solid && r.compact && r.contours && r.mesh && r.detail &&
            rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                                cfg.ch);
  if (ok) {
    // The slope comes from the triangle's normal, so a floor wound the wrong way would not be
    // marked; Geometry's outward winding matters here.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.Verts(), geometry.VertCount(),
                            geometry.Tris(), geometry.TriCount(), areas.data());
    ok = rcRasterizeTriangles(&ctx, geometry.Verts(), geometry.VertCount(), geometry.Tris(),
                              areas.data(), geometry.TriCount(), *r.solid, cfg.walkableClimb);
  }
  if (ok) {
    // First, obstacles within climbing height of walkable ground become walkable, such as kerbs
    // and steps. Then spans beside too deep a drop and those without headroom are taken out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);
    // Each stage reads the results of earlier ones, and the chain stops at the first failure.
    // Erosion pulls the area back from walls by the agent's radius, so a path for its centre keeps
    // the body clear.
    ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid,
                                   *r.compact) &&
         rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.compact) &&
         rcBuildDistanceField(&ctx, *r.compact) &&
         rcBuildRegions(&ctx, *r.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
         rcBuildContours(&ctx, *r.compact, cfg.maxSimplificationError, cfg.maxEdgeLen,
                         *r.contours) &&
         rcBuildPolyMesh(&ctx, *r.contours, cfg.maxVertsPerPoly, *r.mesh) &&
         rcBuildPolyMeshDetail(&ctx, *r.mesh, *r.compact, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *r.detail);
  }
  if (!ok || r.mesh->npolys == 0) {
    Log::Warning(who + ": nothing walkable to bake");
    return false;
  }
  // Recast leaves the polygon flags at zero, and the filter would then reject the whole mesh.
  for (int i = 0; i < r.mesh->npolys; ++i)
    r.mesh->flags[i] = r.mesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

  dtNavMeshCreateParams params{};
  params.verts = r.mesh->verts;
  params.vertCount = r.mesh->nverts;
  params.polys = r.mesh->polys;
  params.polyAreas = r.mesh->areas;
  params.polyFlags = r.mesh->flags;
  params.polyCount = r.mesh->npolys;
  params.nvp = r.mesh->nvp;
  params.detailMeshes = r.detail->meshes;
  params.detailVerts = r.detail->verts;
  params.detailVertsCount = r.detail->nverts;
  params.detailTris = r.detail->tris;
  params.detailTriCount = r.detail->ntris;
  // These three are in world units, unlike the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  std::copy(r.mesh->bmin, r.mesh->bmin + 3, params.bmin);
  std::copy(r.mesh->bmax, r.mesh->bmax + 3, params.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
    Log::Warning(who + ": the walkable area is too large to bake");
    return false;
  }
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
  // With DT_TILE_FREE_DATA the mesh owns the data once init succeeds and frees it with itself.
  // Until then it belongs to Bake, hence the dtFree on failure.
  if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    Log::Warning(who + ": the baked area could not be loaded");
    return false;
  }
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
  // 2048 limits the nodes of one search; a search that runs out gives a partial path. The query's
  // pointer to the mesh survives the move into navMesh_ below.
  if (!query || dtStatusFailed(query->init(mesh.get(), 2048))) {
    Log::Warning(who + ": no query for the baked area");
    return false;
  }
  // Release keeps the filter, so a later bake reuses it.
  if (!filter_) filter_ = std::make_unique<dtQueryFilter>();
  filter_->setIncludeFlags(kWalkableFlag);
  // Taken over only after all steps have succeeded, so a registered surface has a query to answer
  // with.
  navMesh_ = std::move(mesh);
  query_ = std::move(query);
  polygons_ = r.mesh->npolys;
  Registry().surfaces.push_back(this);
  registered_ = true;
  bakeMs_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  Log::Info(who + ": baked " + std::to_string(polygons_) + " polygons in " +
            FormatFixed(bakeMs_, 2) + " ms");
  return true;
}

bool NavigationSurface::NearestPoint(const Vec3& p, Vec3& onMesh) const {
  if (!query_) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  const float at[3] = {p.x, p.y, p.z};
  // Detour reports success even when no polygon lies within the extents; the zero reference shows
  // that. `onMesh` is then left untouched.
  if (dtStatusFailed(query_->findNearestPoly(at, kSearchExtents, filter_.get(), &ref, nearest)) ||
      ref == 0)
    return false;
  onMesh = Vec3(nearest[0], nearest[1], nearest[2]);
  return true;
}

// Snaps both ends to the mesh, finds the chain of polygons between them and pulls it into straight
// corners, the first being the snapped start. Returns the number of corners written, 0 without a
// path. `complete` tells whether the last one is the goal's point on the mesh.
int NavigationSurface::FindPath(const Vec3& from, const Vec3& to, std::span<Vec3> corners,
                                bool& complete) const {
  complete = false;
  if (!query_ || corners.empty()) return 0;
  NavigationRegistry& reg = Registry();
  const auto start = std::chrono::steady_clock::now();
  int count = 0;
  const float a[3] = {from.x, from.y, from.z};
  const float b[3] = {to.x, to.y, to.z};
  dtPolyRef startRef = 0, endRef = 0;
  float startPt[3], endPt[3];
  // The statuses can be ignored: a failed lookup leaves its reference at 0, which is tested next.
  query_->findNearestPoly(a, kSearchExtents, filter_.get(), &startRef, startPt);
  query_->findNearestPoly(b, kSearchExtents, filter_.get(), &endRef, endPt);
  if (startRef != 0 && endRef != 0) {
    int polyCount = 0;
    const dtStatus found = query_->findPath(startRef, endRef, startPt, endPt, filter_.get(),
                                            reg.polys.data(), &polyCount, kMaxPathPolys);
    if (dtStatusSucceed(found) && polyCount > 0) {
      // A cut way ends on the polygon nearest the goal: walk to its point nearest the goal.
      float goal[3] = {endPt[0], endPt[1], endPt[2]};
      // Detour flags an unreachable goal as partial, but a chain cut off at kMaxPathPolys carries
      // a different flag, so the last polygon is compared too.
      const bool partial = dtStatusDetail(found, DT_PARTIAL_RESULT) ||
                           reg.polys[static_cast<std::size_t>(polyCount - 1)] != endRef;
      if (partial)
        query_->closestPointOnPoly(reg.polys[static_cast<std::size_t>(polyCount - 1)], endPt, goal,
                                   nullptr);
      // The caller's span may be larger than the shared buffer and `flags`, which hold
      // kMaxCorners.
      const int maxCorners =
          std::min(static_cast<int>(corners.size()), NavigationAgent::kMaxCorners);
      int straightCount = 0;
      unsigned char flags[NavigationAgent::kMaxCorners];
      if (dtStatusSucceed(query_->findStraightPath(startPt, goal, reg.polys.data(), polyCount,
                                                   reg.straight.data(), flags, nullptr,
                                                   &straightCount, maxCorners))) {
        count = straightCount;
        for (int i = 0; i < count; ++i) {
          const float* p = &reg.straight[static_cast<std::size_t>(i) * 3];
          corners[static_cast<std::size_t>(i)] = Vec3(p[0], p[1], p[2]);
        }
        // When the corners run out before the goal, Detour still succeeds, but the last corner
        // lacks the end flag.
        complete = !partial && count > 0 && (flags[count - 1] & DT_STRAIGHTPATH_END) != 0;
      }
    }
  }
  // Failed searches count as well; only the early return above does not.
  ++reg.stats.paths;
  reg.stats.time += std::chrono::steady_clock::now() - start;
  return count;
}

// ---- NavigationAgent ----

bool NavigationAgent::SetDestination(const Vec3& target) {
  // A rejected target leaves the previous destination and path in force.
  if (!IsFinite(target)) {
    Log::Error("NavigationAgent::SetDestination: the destination is not a finite point");
    return false;
  }
  destination_ = target;
  hasDestination_ = true;
  pending_ = true;
  return true;
}

// The destination is kept. An update while stopped clears hasPlaced_, so the first one after
// resuming plans afresh.
void NavigationAgent::SetStopped(bool stopped) {
  stopped_ = stopped;
  if (stopped) {
    currentSpeed_ = 0.0f;
    velocity_ = Vec3(0.0f);
  }
}

// Until the pending plan is made this is the straight distance, which can be shorter than the way
// to walk.
float NavigationAgent::RemainingDistance() const {
  if (OwnerPtr() == nullptr) return 0.0f;
  const Vec3 at = Owner().Position();
  if (pending_) return Distance(at, destination_);
  return PathLengthFrom(at);
}

// From (0, 0, 0) with corners (3, 0, 0) and (3, 0, 4) ahead this gives 3 + 4 = 7. Corners already
// passed are not counted.
float NavigationAgent::PathLengthFrom(const Vec3& at) const {
  if (cornerCount_ == 0 || nextCorner_ >= cornerCount_) return 0.0f;
  float d = Distance(at, corners_[static_cast<std::size_t>(nextCorner_)]);
  for (int i = nextCorner_ + 1; i < cornerCount_; ++i)
    d += Distance(corners_[static_cast<std::size_t>(i - 1)], corners_[static_cast<std::size_t>(i)]);
  return d;
}

// Makes the next update plan again, since the object or the baked areas may have changed
// meanwhile.
void NavigationAgent::OnActivate() {
  hasPlaced_ = false;
}

// Surfaces are tried in the order they were baked, and the first with walkable ground near the
// agent decides. If it finds no path the agent stays put; the straight line is only for agents off
// all surfaces.
void NavigationAgent::Plan() {
  pending_ = false;
  cornerCount_ = 0;
  nextCorner_ = 0;
  pathComplete_ = true;
  onArea_ = false;
  const Vec3 from = Owner().Position();
  for (const NavigationSurface* s : Registry().surfaces) {
    Vec3 onMesh;
    if (!s->NearestPoint(from, onMesh)) continue;
    bool complete = false;
    cornerCount_ = s->FindPath(from, destination_, corners_, complete);
    pathComplete_ = complete;
    onArea_ = true;
    break;
  }
  if (!onArea_) {
    // No baked area here: straight over the ground plane, at the object's own height.
    corners_[0] = Vec3(from.x, from.y, from.z);
    corners_[1] = Vec3(destination_.x, from.y, destination_.z);
    cornerCount_ = 2;
  }
  // The first corner is where the agent stands.
  if (cornerCount_ > 0) nextCorner_ = 1;
  // A path of a single corner leaves nothing to walk and counts as none.
  if (nextCorner_ >= cornerCount_) cornerCount_ = 0;
}

void NavigationAgent::OnUpdate() {
  const Vec3 at = Owner().Position();
  // An exact comparison is enough, as placed_ was read back from the object after the last move. A
  // difference means something else moved it.
  const bool moved = hasPlaced_ && glm::any(glm::notEqual(at, placed_));
  if (stopped_) {
    hasPlaced_ = false;
    return;
  }
  // The destination outlives arrival, so an agent pushed away afterwards plans a way back to it.
  if (hasDestination_ && (pending_ || moved || !hasPlaced_)) Plan();
  if (cornerCount_ == 0) {
    currentSpeed_ = 0.0f;
    velocity_ = Vec3(0.0f);
    // Recorded even without a path; otherwise each update would plan again.
    placed_ = Owner().Position();
    hasPlaced_ = true;
    return;
  }
  Advance(World::Get().DeltaTime());
}

void NavigationAgent::Advance(float dt) {
  SceneObject& o = Owner();
  Vec3 at = o.Position();
  const float remaining = PathLengthFrom(at);
  float wanted = std::max(speed, 0.0f);
  // The speed from which the agent can just brake to a halt in the remaining distance:
  // acceleration 8 and 1 unit left give sqrt(16) = 4. A cut path does not end at the goal, so it
  // is not braked for.
  if (autoBraking && pathComplete_ && acceleration > 0.0f)
    wanted = std::min(wanted, std::sqrt(2.0f * acceleration * std::max(remaining, 0.0f)));
  currentSpeed_ =
      acceleration > 0.0f ? MoveTowardsF(currentSpeed_, wanted, acceleration * dt) : wanted;
  float budget = currentSpeed_ * dt;
  const Vec3 start = at;
  // One step may pass several corners. With a budget of 5 and corners 3 and then 4 units apart, it
  // passes the first and goes 2/4 of the way to the second. The division is sound because d
  // exceeds a positive budget there.
  while (budget > 0.0f && nextCorner_ < cornerCount_) {
    const Vec3 corner = corners_[static_cast<std::size_t>(nextCorner_)];
    const float d = Distance(at, corner);
    if (d <= budget) {
      at = corner;
      budget -= d;
      ++nextCorner_;
    } else {
      at += (corner - at) * (budget / d);
      budget = 0.0f;
    }
  }
  // The stopping distance applies only to a complete path; a cut one is walked to its last corner.
  const bool arrived =
      nextCorner_ >= cornerCount_ || (pathComplete_ && PathLengthFrom(at) <= stoppingDistance);
  o.SetPosition(at);
  velocity_ = dt > 0.0f ? (at - start) / dt : Vec3(0.0f);
  const Vec3 flat(velocity_.x, 0.0f, velocity_.z);
  // Turns about the horizontal direction only, and keeps the rotation when there is hardly any, as
  // no heading could be taken from it.
  if (updateRotation && glm::dot(flat, flat) > kEpsilon) o.SetRotation(LookRotation(flat));
  // Read back instead of using `at`, because the object may return a slightly rounded position and
  // OnUpdate compares exactly.
  placed_ = o.Position();
  hasPlaced_ = true;
  if (arrived) {
    // A path cut short by the corner limit goes on from its last corner.
    if (nextCorner_ >= cornerCount_ && !pathComplete_ && onArea_ &&
        Distance(at, destination_) > stoppingDistance + 0.05f) {
      // The next update plans the following leg. Returning here keeps the current speed, so the
      // agent does not halt in between.
      pending_ = true;
      return;
    }
    cornerCount_ = 0;
    nextCorner_ = 0;
    currentSpeed_ = 0.0f;
  }
}

}  // namespace engine
