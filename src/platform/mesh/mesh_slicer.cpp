/*
 * Cuts a triangle mesh along a plane into an upper half, on the side the normal points to, and a
 * lower half, and measures the volume and closure of meshes. Slice classifies triangles by the
 * signed distances of their vertices and splits those that straddle the plane, sharing the cut
 * vertices of each edge. The cut edges become directed segments between welded points, which are
 * chained into loops, flattened to 2D, joined with their holes and ear-clipped. The resulting cap
 * goes to both halves as an extra sub-mesh, with opposite windings.
 */
#include "platform/mesh/mesh_slicer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/scene_object.h"

namespace engine {
namespace {

using Index = std::uint32_t;

// Weld key of a position on a grid of `cell` units.
struct GridKey {
  std::int64_t x, y, z;
  bool operator==(const GridKey&) const = default;
};
struct GridHash {
  std::size_t operator()(const GridKey& k) const {
    std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

// Gives positions that round to the same grid cell one id. Ids run from 0 in order of arrival and
// index Points(), which keeps the first position seen in each cell: with a cell of 0.01, 0.104 and
// 0.096 both round to 10 and share an id.
class Welder {
 public:
  explicit Welder(float cell) : inv_(1.0f / cell) {}
  int Id(const Vec3& p) {
    const GridKey key{std::llround(p.x * inv_), std::llround(p.y * inv_), std::llround(p.z * inv_)};
    auto [it, added] = ids_.try_emplace(key, static_cast<int>(points_.size()));
    if (added) points_.push_back(p);
    return it->second;
  }
  const std::vector<Vec3>& Points() const { return points_; }

 private:
  float inv_;
  std::unordered_map<GridKey, int, GridHash> ids_;
  std::vector<Vec3> points_;
};

bool LessPosition(const Vec3& a, const Vec3& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

// One half under construction: source vertices are copied on first use, cut vertices are
// shared by the two triangles on either side of a cut edge.
class Half {
 public:
  // The remap table belongs to the caller, must outlive this object and can't be shared with
  // another Half. Entries hold the output index, or -1 for not copied yet. Sub-mesh slots are made
  // up front so that source and output numbering agree even when a slot stays empty.
  Half(const Mesh& src, std::vector<int>& remap) : src_(src), remap_(remap) {
    out_.name = src.name;
    out_.subMeshes.resize(src.subMeshes.size());
    remap_.assign(src.positions.size(), -1);
  }

  Index Source(Index i) {
    if (remap_[i] < 0) {
      remap_[i] = static_cast<int>(out_.positions.size());
      out_.positions.push_back(src_.positions[i]);
      // An optional stream is filled exactly when the source has it, which keeps it as long as
      // positions.
      if (!src_.normals.empty()) out_.normals.push_back(src_.normals[i]);
      if (!src_.uv0.empty()) out_.uv0.push_back(src_.uv0[i]);
      if (!src_.uv1.empty()) out_.uv1.push_back(src_.uv1[i]);
      if (!src_.colors.empty()) out_.colors.push_back(src_.colors[i]);
      if (!src_.tangents.empty()) out_.tangents.push_back(src_.tangents[i]);
    }
    return static_cast<Index>(remap_[i]);
  }

  // The vertex at `t` from a to b, every stream interpolated.
  Index Interpolated(Index a, Index b, float t) {
    const auto at = static_cast<Index>(out_.positions.size());
    out_.positions.push_back(LerpUnclamped(src_.positions[a], src_.positions[b], t));
    if (!src_.normals.empty())
      out_.normals.push_back(Normalized(LerpUnclamped(src_.normals[a], src_.normals[b], t)));
    if (!src_.uv0.empty()) out_.uv0.push_back(glm::mix(src_.uv0[a], src_.uv0[b], t));
    if (!src_.uv1.empty()) out_.uv1.push_back(glm::mix(src_.uv1[a], src_.uv1[b], t));
    if (!src_.colors.empty()) {
      const Color& ca = src_.colors[a];
      const Color& cb = src_.colors[b];
      out_.colors.push_back({ca.r + (cb.r - ca.r) * t, ca.g + (cb.g - ca.g) * t,
                             ca.b + (cb.b - ca.b) * t, ca.a + (cb.a - ca.a) * t});
    }
    if (!src_.tangents.empty()) {
      // Only the direction is blended. w holds the handedness sign, and a mix of -1 and 1 would be
      // neither, so a's is kept.
      const Vec4& ta = src_.tangents[a];
      const Vec3 dir = Normalized(LerpUnclamped(Vec3(ta), Vec3(src_.tangents[b]), t));
      out_.tangents.emplace_back(dir, ta.w);
    }
    return at;
  }

  void Triangle(std::size_t sub, Index a, Index b, Index c) {
    // An index repeats when a cut falls on a source vertex; such a triangle has no area.
    if (a == b || b == c || a == c) return;
    out_.subMeshes[sub].insert(out_.subMeshes[sub].end(), {a, b, c});
  }

  // Adds the cap: one vertex per welded point, triangles as given or reversed.
  void Cap(const std::vector<Vec3>& points, const std::vector<Vec2>& uv,
           const std::vector<std::array<int, 3>>& tris, const Vec3& normal, const Vec3& uAxis,
           bool reverse) {
    // Triangle indexes count from 0 within `points`, so they are shifted by the vertices already
    // present. The cap gets vertices of its own, as its flat normal and UVs differ from those of
    // the surface it meets.
    const auto first = static_cast<Index>(out_.positions.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      out_.positions.push_back(points[i]);
      if (!src_.normals.empty()) out_.normals.push_back(normal);
      if (!src_.uv0.empty()) out_.uv0.push_back(uv[i]);
      if (!src_.uv1.empty()) out_.uv1.push_back(uv[i]);
      if (!src_.colors.empty()) out_.colors.push_back(Color::White());
      if (!src_.tangents.empty()) out_.tangents.emplace_back(uAxis, 1.0f);
    }
    std::vector<Index>& cap = out_.subMeshes.emplace_back();
    cap.reserve(tris.size() * 3);
    for (const auto& t : tris) {
      if (reverse)
        cap.insert(cap.end(), {first + Index(t[0]), first + Index(t[2]), first + Index(t[1])});
      else
        cap.insert(cap.end(), {first + Index(t[0]), first + Index(t[1]), first + Index(t[2])});
    }
  }

  Mesh& Out() { return out_; }

 private:
  const Mesh& src_;
  std::vector<int>& remap_;
  Mesh out_;
};

// Twice the signed area of o, a, b, positive for a counter-clockwise turn: (0,0), (1,0), (0,1)
// gives 1.
float Cross2(const Vec2& o, const Vec2& a, const Vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float LoopArea(const std::vector<Vec2>& p, const std::vector<int>& loop) {
  float area = 0.0f;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
    area += p[loop[j]].x * p[loop[i]].y - p[loop[i]].x * p[loop[j]].y;
  return area * 0.5f;
}

bool InsideLoop(const std::vector<Vec2>& p, const std::vector<int>& loop, const Vec2& q) {
  bool inside = false;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const Vec2& a = p[loop[i]];
    const Vec2& b = p[loop[j]];
    // Counts crossings of a ray towards +x; an odd number means inside. An end at exactly q's
    // height counts as not above it, so passing through a vertex isn't counted twice, and level
    // edges are skipped before the division by their height.
    if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

// Touching ends and collinear segments don't count as crossing. Bridge depends on this, since its
// candidate segment starts and ends on vertices of the very edges it is tested against.
bool SegmentsCross(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) {
  const float d1 = Cross2(c, d, a);
  const float d2 = Cross2(c, d, b);
  const float d3 = Cross2(a, b, c);
  const float d4 = Cross2(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
         d4 != 0;
}

// Joins a hole into the ring through a bridge from the hole's rightmost point to the nearest
// ring point that sees it without crossing any edge.
void Bridge(const std::vector<Vec2>& p, std::vector<int>& ring, const std::vector<int>& hole,
            const std::vector<const std::vector<int>*>& holes) {
  std::size_t m = 0;
  for (std::size_t i = 1; i < hole.size(); ++i)
    if (p[hole[i]].x > p[hole[m]].x) m = i;
  const Vec2 pm = p[hole[m]];
  auto blocked = [&](const Vec2& a, const Vec2& b, const std::vector<int>& loop) {
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
      if (SegmentsCross(a, b, p[loop[j]], p[loop[i]])) return true;
    return false;
  };
  std::size_t best = ring.size();
  float bestDist = 0.0f;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Vec2 pv = p[ring[i]];
    const float dist = glm::dot(pv - pm, pv - pm);
    if (best != ring.size() && dist >= bestDist) continue;
    if (blocked(pm, pv, ring)) continue;
    bool hidden = false;
    for (const auto* h : holes)
      hidden = hidden || blocked(pm, pv, *h);
    if (hidden) continue;
    best = i;
    bestDist = dist;
  }
  if (best == ring.size()) return;  // nothing sees it: leave the hole open
  std::vector<int> joined;
  joined.reserve(ring.size() + hole.size() + 2);
  joined.insert(joined.end(), ring.begin(), ring.begin() + std::ptrdiff_t(best) + 1);
  // Goes once round the hole and back to its start, and the ring point is repeated after it, so
  // the bridge is walked both ways. Ring 0 1 2 3 with hole 7 8 9, bridged from 1 to 8, becomes 0 1
  // 8 9 7 8 1 2 3.
  for (std::size_t k = 0; k <= hole.size(); ++k)
    joined.push_back(hole[(m + k) % hole.size()]);
  joined.push_back(ring[best]);
  joined.insert(joined.end(), ring.begin() + std::ptrdiff_t(best) + 1, ring.end());
  ring.swap(joined);
}

// Expects a counter-clockwise triangle; points on its border count as inside.
bool InTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& q) {
  return Cross2(a, b, q) >= 0 && Cross2(b, c, q) >= 0 && Cross2(c, a, q) >= 0;
}

// Ear clipping of one counter-clockwise ring (holes already bridged in).
void EarClip(const std::vector<Vec2>& p, const std::vector<int>& ring, float eps,
             std::vector<std::array<int, 3>>& out) {
  const std::size_t n = ring.size();
  if (n < 3) return;
  // A linked list over ring slots, not point ids, because bridging puts some points in the ring
  // twice.
  std::vector<std::size_t> prev(n), next(n);
  for (std::size_t i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  std::size_t left = n;
  std::size_t i = 0;
  std::size_t misses = 0;
  while (left > 3) {
    const std::size_t a = prev[i], c = next[i];
    const Vec2 &pa = p[ring[a]], &pb = p[ring[i]], &pc = p[ring[c]];
    bool ear = Cross2(pa, pb, pc) > eps;
    for (std::size_t k = next[c]; ear && k != a; k = next[k]) {
      const Vec2& q = p[ring[k]];
      // Bridge duplicates share a corner's position and would block the ear, as the border counts
      // as inside.
      if (q == pa || q == pb || q == pc) continue;
      if (Cross2(p[ring[prev[k]]], q, p[ring[next[k]]]) > eps) continue;  // convex: not inside
      ear = !InTriangle(pa, pb, pc, q);
    }
    // misses reaches left once a full round has found no ear. A vertex is then removed either way,
    // so the loop always ends.
    if (!ear && misses >= left) {
      // Stuck on flat or tangled leftovers: drop a flat point, else clip this one anyway.
      ear = std::abs(Cross2(pa, pb, pc)) > eps;
      if (!ear) {
        next[a] = c;
        prev[c] = a;
        --left;
        i = c;
        misses = 0;
        continue;
      }
    }
    if (ear) {
      out.push_back({ring[a], ring[i], ring[c]});
      next[a] = c;
      prev[c] = a;
      --left;
      i = a;
      misses = 0;
    } else {
      i = next[i];
      ++misses;
    }
  }
  const Vec2 &pa = p[ring[prev[i]]], &pb = p[ring[i]], &pc = p[ring[next[i]]];
  if (std::abs(Cross2(pa, pb, pc)) > eps) out.push_back({ring[prev[i]], ring[i], ring[next[i]]});
}

// Triangulates closed loops (counter-clockwise outlines, clockwise holes) into `out`.
void Triangulate(const std::vector<Vec2>& p, std::vector<std::vector<int>>& loops, float eps,
                 std::vector<std::array<int, 3>>& out) {
  std::vector<float> area(loops.size());
  for (std::size_t i = 0; i < loops.size(); ++i)
    area[i] = LoopArea(p, loops[i]);
  std::vector<std::vector<const std::vector<int>*>> holesOf(loops.size());
  for (std::size_t h = 0; h < loops.size(); ++h) {
    if (area[h] >= -eps) continue;
    std::size_t owner = loops.size();
    for (std::size_t o = 0; o < loops.size(); ++o) {
      // One vertex decides for the whole hole, given that loops don't cross. The smallest outline
      // around it wins: inside outlines of area 100 and 4, a hole goes to the one of 4.
      if (area[o] <= eps || !InsideLoop(p, loops[o], p[loops[h][0]])) continue;
      if (owner == loops.size() || area[o] < area[owner]) owner = o;
    }
    if (owner != loops.size()) holesOf[owner].push_back(&loops[h]);
  }
  for (std::size_t o = 0; o < loops.size(); ++o) {
    if (area[o] <= eps) continue;
    auto& holes = holesOf[o];
    auto maxX = [&](const std::vector<int>* loop) {
      float x = -INFINITY;
      for (int v : *loop)
        x = std::max(x, p[v].x);
      return x;
    };
    // Rightmost holes are joined first, so a hole further left can bridge to the ring as already
    // extended by them.
    std::sort(holes.begin(), holes.end(),
              [&](const auto* a, const auto* b) { return maxX(a) > maxX(b); });
    std::vector<int> ring = loops[o];
    for (std::size_t h = 0; h < holes.size(); ++h)
      Bridge(p, ring, *holes[h], holes);
    EarClip(p, ring, eps, out);
  }
}

// Closed loops from directed segments between welded points; open chains are dropped.
std::vector<std::vector<int>> Loops(std::vector<std::pair<int, int>>& segments) {
  std::sort(segments.begin(), segments.end());
  std::vector<bool> used(segments.size(), false);
  std::vector<std::vector<int>> loops;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    if (used[s]) continue;
    std::vector<int> loop;
    const int start = segments[s].first;
    std::size_t cur = s;
    bool closed = false;
    while (true) {
      used[cur] = true;
      loop.push_back(segments[cur].first);
      const int to = segments[cur].second;
      if (to == start) {
        closed = true;
        break;
      }
      // Ids are never negative, so (to, -1) sorts just before the first segment leaving `to`. The
      // scan skips used ones, which lets several loops pass through one point.
      auto it = std::lower_bound(segments.begin(), segments.end(), std::pair<int, int>(to, -1));
      std::size_t nextSeg = segments.size();
      for (; it != segments.end() && it->first == to; ++it) {
        const auto k = static_cast<std::size_t>(it - segments.begin());
        if (!used[k]) {
          nextSeg = k;
          break;
        }
      }
      if (nextSeg == segments.size()) break;
      cur = nextSeg;
    }
    if (closed && loop.size() >= 3) loops.push_back(std::move(loop));
  }
  return loops;
}

}  // namespace

std::optional<SliceResult> MeshSlicer::Slice(const Mesh& mesh, const Vec3& point,
                                             const Vec3& normal) {
  const Vec3 n = Normalized(normal);
  if (mesh.positions.empty() || Magnitude(n) < 0.5f || !mesh.IsValid()) return std::nullopt;
  const Bounds bounds = mesh.ComputeBounds();
  const float size = std::max(Magnitude(bounds.max - bounds.min), 1e-6f);
  // Tolerances scale with the bounding box diagonal: 2 units give eps = 2e-6 and, below, a weld
  // cell of 2e-5.
  const float eps = size * 1e-6f;

  std::vector<float> dist(mesh.positions.size());
  bool anyAbove = false, anyBelow = false;
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    dist[i] = glm::dot(n, mesh.positions[i] - point);
    anyAbove = anyAbove || dist[i] > eps;
    anyBelow = anyBelow || dist[i] < -eps;
  }
  if (!anyAbove || !anyBelow) return std::nullopt;

  std::vector<int> remapUpper, remapLower;
  Half upper(mesh, remapUpper), lower(mesh, remapLower);
  // Cut vertex of an edge, the same in both halves' numbering per edge.
  std::unordered_map<std::uint64_t, std::array<Index, 2>> cuts;
  cuts.reserve(64);
  Welder welder(eps * 10.0f);
  std::vector<std::pair<int, int>> segments;  // upper half's cut boundary, welded ids

  auto cutVertex = [&](Index a, Index b) -> std::array<Index, 2> {
    // Interpolate in a fixed order by position so that split copies of one edge agree.
    if (LessPosition(mesh.positions[b], mesh.positions[a])) std::swap(a, b);
    // Smaller index first, so both triangles on an edge find one entry: 7-3 and 3-7 share a key.
    const std::uint64_t key = (std::uint64_t(std::min(a, b)) << 32) | std::max(a, b);
    auto it = cuts.find(key);
    if (it != cuts.end()) return it->second;
    // One end is above 0 and the other isn't, so the divisor isn't zero. Distances 0.2 and -0.6
    // give 0.2 / 0.8 = 0.25.
    const float t = dist[a] / (dist[a] - dist[b]);
    std::array<Index, 2> v;
    // An end lying on the plane is reused as it is, so no second vertex is made at its position.
    if (t <= 0.0f) {
      v = {upper.Source(a), lower.Source(a)};
    } else if (t >= 1.0f) {
      v = {upper.Source(b), lower.Source(b)};
    } else {
      v = {upper.Interpolated(a, b, t), lower.Interpolated(a, b, t)};
    }
    cuts.emplace(key, v);
    return v;
  };

  for (std::size_t sub = 0; sub < mesh.subMeshes.size(); ++sub) {
    const auto& tris = mesh.subMeshes[sub];
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      std::array<Index, 3> v = {tris[t], tris[t + 1], tris[t + 2]};
      // A distance of exactly 0 counts as below, with no tolerance, so a triangle lying in the
      // plane goes to the lower half.
      std::array<bool, 3> up = {dist[v[0]] > 0, dist[v[1]] > 0, dist[v[2]] > 0};
      const int aboveCount = int(up[0]) + int(up[1]) + int(up[2]);
      if (aboveCount == 3) {
        upper.Triangle(sub, upper.Source(v[0]), upper.Source(v[1]), upper.Source(v[2]));
        continue;
      }
      if (aboveCount == 0) {
        lower.Triangle(sub, lower.Source(v[0]), lower.Source(v[1]), lower.Source(v[2]));
        continue;
      }
      // Rotate so that v[0] is alone on its side, keeping the winding.
      const bool loneUp = aboveCount == 1;
      while (up[0] != loneUp || up[1] == loneUp || up[2] == loneUp) {
        std::rotate(v.begin(), v.begin() + 1, v.end());
        std::rotate(up.begin(), up.begin() + 1, up.end());
      }
      const auto ab = cutVertex(v[0], v[1]);
      const auto ac = cutVertex(v[0], v[2]);
      Half& lone = loneUp ? upper : lower;
      Half& pair = loneUp ? lower : upper;
      const int side = loneUp ? 0 : 1;
      lone.Triangle(sub, lone.Source(v[0]), ab[side], ac[side]);
      // The other side is a four-cornered piece, split from ab to v[2]. When v[1] and v[2] both
      // lie on the plane, these two triangles repeat an index and vanish, and the lone triangle is
      // the whole original.
      pair.Triangle(sub, ab[1 - side], pair.Source(v[1]), pair.Source(v[2]));
      pair.Triangle(sub, ab[1 - side], pair.Source(v[2]), ac[1 - side]);
      const Vec3 pab = upper.Out().positions[ab[0]];
      const Vec3 pac = upper.Out().positions[ac[0]];
      const int wab = welder.Id(pab);
      const int wac = welder.Id(pac);
      if (wab == wac) continue;
      // Follows the winding of the upper half's own triangles: a lone upper corner has the edge ab
      // to ac, an upper four-cornered piece ac to ab. In a consistently wound mesh this puts
      // neighbouring segments head to tail, as Loops needs.
      if (loneUp)
        segments.emplace_back(wab, wac);
      else
        segments.emplace_back(wac, wab);
    }
  }

  SliceResult result;
  // The lower cap runs along the upper half's boundary; the upper cap the other way round.
  std::vector<std::pair<int, int>> lowerCap;
  lowerCap.reserve(segments.size());
  for (const auto& [a, b] : segments)
    lowerCap.emplace_back(a, b);
  auto loops = Loops(lowerCap);
  if (!loops.empty()) {
    // A normal close to vertical is nearly parallel to kUp, so kRight takes over there. For n = +Z
    // this gives u = +X and v = +Y.
    const Vec3 uAxis =
        Normalized(std::abs(n.y) < 0.9f ? glm::cross(kUp, n) : glm::cross(kRight, n));
    const Vec3 vAxis = glm::cross(n, uAxis);
    const auto& points = welder.Points();
    std::vector<Vec2> flat(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
      flat[i] = {glm::dot(points[i], uAxis), glm::dot(points[i], vAxis)};
    float total = 0.0f;
    for (const auto& loop : loops)
      total += LoopArea(flat, loop);
    // Triangulate expects counter-clockwise outlines. If the net area is negative, only the 2D
    // copy is mirrored; the loops keep their order, so the cap's winding still follows the cut
    // boundary.
    if (total < 0.0f) {
      for (Vec2& f : flat)
        f.y = -f.y;
    }
    std::vector<std::array<int, 3>> tris;
    Triangulate(flat, loops, eps * eps, tris);
    if (!tris.empty() && std::abs(total) > eps * eps) {
      std::vector<Vec2> uv(points.size());
      for (std::size_t i = 0; i < points.size(); ++i)
        uv[i] = {glm::dot(points[i], uAxis), glm::dot(points[i], vAxis)};
      lower.Cap(points, uv, tris, n, uAxis, false);
      upper.Cap(points, uv, tris, -n, uAxis, true);
      result.capped = true;
    }
  }
  result.upper = std::make_shared<Mesh>(std::move(upper.Out()));
  result.lower = std::make_shared<Mesh>(std::move(lower.Out()));
  return result;
}

std::optional<SliceResult> MeshSlicer::Slice(const SceneObject& object, const Vec3& worldPoint,
                                             const Vec3& worldNormal) {
  const auto* filter = object.GetComponent<MeshFilter>();
  if (filter == nullptr || filter->SharedMesh() == nullptr) return std::nullopt;
  // A plane n·x = d in world space is (Mᵀn)·x = d' in local space.
  const glm::mat3 linear(object.LocalToWorldMatrix());
  // No inverse is needed, and the result may have another length because Slice normalises it. With
  // a scale of (2, 1, 1), the world normal (1, 1, 0) becomes (2, 1, 0).
  const Vec3 localNormal = glm::transpose(linear) * worldNormal;
  return Slice(*filter->SharedMesh(), object.InverseTransformPoint(worldPoint), localNormal);
}

float MeshVolume(const Mesh& mesh) {
  double volume = 0.0;
  for (const auto& tris : mesh.subMeshes) {
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      const Vec3& a = mesh.positions[tris[t]];
      const Vec3& b = mesh.positions[tris[t + 1]];
      const Vec3& c = mesh.positions[tris[t + 2]];
      // Six times the signed volume of the tetrahedron from the origin to this triangle: (1,0,0),
      // (0,1,0), (0,0,1) adds 1, a sixth after the division. Parts outside a closed surface
      // cancel; for an open one the sum can depend on where the origin lies. Reversed winding
      // flips the sign.
      volume += double(glm::dot(a, glm::cross(b, c)));
    }
  }
  return float(volume / 6.0);
}

bool MeshIsClosed(const Mesh& mesh) {
  const Bounds bounds = mesh.ComputeBounds();
  // Welding first makes vertices split at a seam count as one; the cell is the same fraction of
  // the mesh size as in Slice.
  Welder welder(std::max(Magnitude(bounds.max - bounds.min), 1e-6f) * 1e-5f);
  std::unordered_map<std::uint64_t, int> balance;
  for (const auto& tris : mesh.subMeshes) {
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      const std::array<int, 3> w = {welder.Id(mesh.positions[tris[t]]),
                                    welder.Id(mesh.positions[tris[t + 1]]),
                                    welder.Id(mesh.positions[tris[t + 2]])};
      for (int e = 0; e < 3; ++e) {
        const auto a = static_cast<std::uint32_t>(w[e]);
        const auto b = static_cast<std::uint32_t>(w[(e + 1) % 3]);
        if (a == b) continue;
        // +1 for a→b, -1 for b→a: a closed surface balances every edge.
        if (a < b)
          ++balance[(std::uint64_t(a) << 32) | b];
        else
          --balance[(std::uint64_t(b) << 32) | a];
      }
    }
  }
  // Two triangles running along an edge in the same direction leave 2 or -2, so inconsistent
  // winding also counts as open. A mesh without triangles passes.
  return std::all_of(balance.begin(), balance.end(), [](const auto& e) { return e.second == 0; });
}

}  // namespace engine
