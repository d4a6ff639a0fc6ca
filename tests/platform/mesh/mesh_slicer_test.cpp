#include "platform/mesh/mesh_slicer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/scene_object.h"
#include "support/test_meshes.h"
#include "support/test_world.h"

namespace {

using engine::Mesh;
using engine::MeshSlicer;
using engine::Vec3;

std::size_t TriangleCount(const Mesh& m, std::size_t sub) {
  return m.subMeshes[sub].size() / 3;
}

TEST(MeshSlicerTest, ClosedMeshesGiveClosedCappedHalvesThatAddUp) {
  struct Case {
    std::string name;
    Mesh mesh;
    Vec3 point, normal;
    std::size_t upperSide, lowerSide, capTriangles;  // 0: not checked
  };
  const Case cases[] = {
      // Each side face's two triangles split into one and two: 4 x 3 + the whole top face.
      {"cube", *engine::GetPrimitive(engine::Primitive::Box), {0, 0.1f, 0}, {0, 1, 0}, 14, 14, 6},
      // Concave cap: 6 corners and the 6 wall diagonals' crossings, 12 points.
      {"L prism", test_meshes::LPrism(), {0, 0, 0.5f}, {0, 0, 1}, 22, 22, 10},
      {"L prism across both legs", test_meshes::LPrism(), {0, 0.5f, 0}, {0.3f, 1, 0}, 0, 0, 0},
      // A cap with a hole: 8 + 8 points, bridged: 8 + 8 + 2 - 2 triangles.
      {"frame", test_meshes::FramePrism(), {0, 0, 0.5f}, {0, 0, 1}, 32, 32, 16},
      {"torus through its hole",
       test_meshes::Torus(2, 0.5f, 24, 12),
       {0, 0.01f, 0},
       {0, 1, 0},
       0,
       0,
       96},
      {"torus in two loops",
       test_meshes::Torus(2, 0.5f, 24, 12),
       {0.01f, 0, 0},
       {1, 0, 0.2f},
       0,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(MeshIsClosed(c.mesh));
    const float volume = engine::MeshVolume(c.mesh);
    ASSERT_GT(volume, 0.0f);
    const auto result = MeshSlicer::Slice(c.mesh, c.point, c.normal);
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->capped);
    for (const Mesh* half : {result->upper.get(), result->lower.get()}) {
      EXPECT_TRUE(half->IsValid());
      EXPECT_TRUE(engine::MeshIsClosed(*half));
      ASSERT_EQ(half->subMeshes.size(), c.mesh.subMeshes.size() + 1);
      if (c.capTriangles != 0) {
        EXPECT_EQ(TriangleCount(*half, 1), c.capTriangles);
      }
      EXPECT_GT(engine::MeshVolume(*half), 0.0f);
    }
    if (c.upperSide != 0) {
      EXPECT_EQ(TriangleCount(*result->upper, 0), c.upperSide);
    }
    if (c.lowerSide != 0) {
      EXPECT_EQ(TriangleCount(*result->lower, 0), c.lowerSide);
    }
    EXPECT_NEAR(engine::MeshVolume(*result->upper) + engine::MeshVolume(*result->lower), volume,
                volume * 1e-4f);
    // Every upper vertex is on or above the plane.
    const Vec3 n = engine::Normalized(c.normal);
    for (const Vec3& p : result->upper->positions)
      EXPECT_GE(glm::dot(p - c.point, n), -1e-4f);
    for (const Vec3& p : result->lower->positions)
      EXPECT_LE(glm::dot(p - c.point, n), 1e-4f);
  }
}

TEST(MeshSlicerTest, CapHasOutwardPlaneNormalsAndPlanarUvs) {
  const Mesh& cube = *engine::GetPrimitive(engine::Primitive::Box);
  const auto result = MeshSlicer::Slice(cube, {0, 0.1f, 0}, {0, 1, 0});
  ASSERT_TRUE(result.has_value());
  struct Side {
    const Mesh* half;
    Vec3 capNormal;
  };
  for (const Side& s :
       {Side{result->upper.get(), {0, -1, 0}}, Side{result->lower.get(), {0, 1, 0}}}) {
    const auto& cap = s.half->subMeshes.back();
    ASSERT_FALSE(cap.empty());
    for (auto i : cap) {
      EXPECT_NEAR(glm::distance(s.half->normals[i], s.capNormal), 0.0f, 1e-5f);
      // Planar mapping: UV distances are the distances in the plane.
      const auto j = cap.front();
      EXPECT_NEAR(glm::distance(s.half->uv0[i], s.half->uv0[j]),
                  glm::distance(s.half->positions[i], s.half->positions[j]), 1e-4f);
    }
    // Cut side vertices keep the faces' horizontal unit normals.
    for (auto i : s.half->subMeshes.front()) {
      if (std::abs(s.half->positions[i].y - 0.1f) > 1e-5f) continue;
      EXPECT_NEAR(glm::length(s.half->normals[i]), 1.0f, 1e-4f);
      EXPECT_NEAR(s.half->normals[i].y, 0.0f, 1e-5f);
    }
  }
}

TEST(MeshSlicerTest, MissesAndGrazes) {
  const Mesh& cube = *engine::GetPrimitive(engine::Primitive::Box);
  EXPECT_FALSE(MeshSlicer::Slice(cube, {0, 2, 0}, {0, 1, 0}).has_value());
  // A plane along a face leaves every vertex on one side.
  EXPECT_FALSE(MeshSlicer::Slice(cube, {0, 0.5f, 0}, {0, 1, 0}).has_value());
  // An open quad is split but no area is enclosed: no cap, every stream interpolated.
  const Mesh& quad = *engine::GetPrimitive(engine::Primitive::Quad);
  const auto result = MeshSlicer::Slice(quad, {0.1f, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->capped);
  EXPECT_EQ(result->upper->subMeshes.size(), 1u);
  EXPECT_EQ(result->lower->subMeshes.size(), 1u);
  int cutVertices = 0;
  for (std::size_t i = 0; i < result->upper->positions.size(); ++i) {
    if (std::abs(result->upper->positions[i].x - 0.1f) > 1e-5f) continue;
    ++cutVertices;
    EXPECT_NEAR(std::abs(result->upper->uv0[i].x - 0.5f), 0.1f, 1e-5f);
    EXPECT_EQ(result->upper->tangents.size(), result->upper->positions.size());
  }
  EXPECT_GE(cutVertices, 2);
}

TEST(MeshSlicerTest, WorldPlaneIsTakenIntoTheObjectsScaledSpace) {
  TestWorld w;
  auto& obj = *w->CreateObject("Block");
  obj.AddComponent<engine::MeshFilter>(engine::GetPrimitive(engine::Primitive::Box));
  obj.SetPosition({5, 0, 0});
  obj.SetRotation(engine::Euler(0, 0, 90));  // local X along world Y
  obj.SetLocalScale({4, 1, 1});
  // World y = 1 is local x = 0.25: a quarter of the unit cube above.
  const auto result = MeshSlicer::Slice(obj, {0, 1, 0}, {0, 1, 0});
  ASSERT_TRUE(result.has_value());
  const float up = engine::MeshVolume(*result->upper);
  const float down = engine::MeshVolume(*result->lower);
  EXPECT_NEAR(std::min(up, down), 0.25f, 1e-4f);
  EXPECT_NEAR(up + down, 1.0f, 1e-4f);

  auto& bare = *w->CreateObject("NoMesh");
  EXPECT_FALSE(MeshSlicer::Slice(bare, {0, 0, 0}, {0, 1, 0}).has_value());
}

}  // namespace
