#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render/mesh.h"

// Closed meshes with shared vertices for the slicer's tests and benchmark.
namespace test_meshes {

using engine::Mesh;
using engine::Vec2;
using engine::Vec3;

// A prism from z = 0 to z = depth over a flat outline: `loops` (counter-clockwise outlines,
// clockwise holes, indices into `points`) and `tris` (counter-clockwise triangles of the
// outline's area).
inline Mesh Extrude(const std::vector<Vec2>& points, const std::vector<std::vector<int>>& loops,
                    const std::vector<std::array<int, 3>>& tris, float depth) {
  Mesh m;
  m.name = "Prism";
  const auto n = static_cast<std::uint32_t>(points.size());
  for (const Vec2& p : points)
    m.positions.emplace_back(p.x, p.y, 0.0f);
  for (const Vec2& p : points)
    m.positions.emplace_back(p.x, p.y, depth);
  auto& sub = m.subMeshes.emplace_back();
  for (const auto& t : tris) {
    // Top (z = depth) faces +z, bottom faces -z.
    sub.insert(sub.end(),
               {n + std::uint32_t(t[0]), n + std::uint32_t(t[1]), n + std::uint32_t(t[2])});
    sub.insert(sub.end(), {std::uint32_t(t[0]), std::uint32_t(t[2]), std::uint32_t(t[1])});
  }
  for (const auto& loop : loops) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const auto a = std::uint32_t(loop[i]);
      const auto b = std::uint32_t(loop[(i + 1) % loop.size()]);
      sub.insert(sub.end(), {a, b, b + n, a, b + n, a + n});
    }
  }
  return m;
}

// An L-shaped prism: a 2x2 square without its top-right quarter, 1 deep.
inline Mesh LPrism() {
  return Extrude({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {{0, 1, 2, 3, 4, 5}},
                 {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}, 1.0f);
}

// A 3x3 square frame with a 1x1 hole in its middle, 1 deep.
inline Mesh FramePrism() {
  const std::vector<Vec2> p = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {2, 1}, {2, 2}, {1, 2}};
  std::vector<std::array<int, 3>> tris;
  for (int i = 0; i < 4; ++i) {
    const int o0 = i, o1 = (i + 1) % 4, i0 = 4 + i, i1 = 4 + (i + 1) % 4;
    tris.push_back({o0, o1, i1});
    tris.push_back({o0, i1, i0});
  }
  return Extrude(p, {{0, 1, 2, 3}, {4, 7, 6, 5}}, tris, 1.0f);
}

// A torus around Y: ring radius R, tube radius r, with normals and UVs.
inline Mesh Torus(float R, float r, int rings, int sides) {
  Mesh m;
  m.name = "Torus";
  constexpr float kTau = 6.28318530718f;
  for (int i = 0; i < rings; ++i) {
    const float a = kTau * float(i) / float(rings);
    const Vec3 out(std::cos(a), 0.0f, std::sin(a));
    for (int j = 0; j < sides; ++j) {
      const float b = kTau * float(j) / float(sides);
      const Vec3 normal = out * std::cos(b) + Vec3(0, 1, 0) * std::sin(b);
      m.positions.push_back(out * R + normal * r);
      m.normals.push_back(normal);
      m.uv0.emplace_back(float(i) / float(rings), float(j) / float(sides));
    }
  }
  auto& sub = m.subMeshes.emplace_back();
  auto at = [&](int i, int j) { return std::uint32_t((i % rings) * sides + (j % sides)); };
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < sides; ++j) {
      const auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      sub.insert(sub.end(), {a, c, b, a, d, c});
    }
  }
  return m;
}

}  // namespace test_meshes
