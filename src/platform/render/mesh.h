#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"

namespace engine {

// Vertex streams and triangle lists. Every stream but positions may be empty; a filled one has
// one entry per position. Each sub-mesh is drawn with the renderer's material of its index.
struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv0;
  std::vector<Vec2> uv1;
  std::vector<Color> colors;
  std::vector<Vec4> tangents;  // w is the bitangent sign
  std::vector<std::vector<std::uint32_t>> subMeshes;

  std::size_t VertexCount() const { return positions.size(); }
  // Box around the positions (zero at the origin when there are none).
  Bounds ComputeBounds() const;
  // Whether every index is in range and every filled stream matches the positions.
  bool IsValid() const;
};

using MeshPtr = std::shared_ptr<const Mesh>;

// Recomputes the normals: a vertex averages the normals of the faces that meet at its position
// within `smoothingAngle` degrees of its own faces' normal; faces at a wider angle stay hard.
void RecalculateNormals(Mesh& mesh, float smoothingAngle);

enum class Primitive { Box, Sphere, Capsule, Cylinder, Plane, Quad };

// Unit-sized shapes centred on the origin, as level authors place them: a 1x1x1 box, a sphere
// of diameter 1, a capsule and a cylinder 2 high and 1 wide along Y, a 10x10 plane facing up
// and a 1x1 quad facing -Z (towards a camera looking along +Z). Built once per process and
// shared (meshes are never changed in place).
MeshPtr GetPrimitive(Primitive shape);

// The mesh an object draws.
class MeshFilter : public ScriptComponent {
 public:
  MeshFilter() = default;
  explicit MeshFilter(MeshPtr mesh) { SetSharedMesh(std::move(mesh)); }
  const MeshPtr& SharedMesh() const { return mesh_; }
  void SetSharedMesh(MeshPtr mesh);
  // The mesh's bounds, kept with the mesh so that the visibility pass never walks vertices.
  const Bounds& LocalBounds() const { return bounds_; }

 private:
  MeshPtr mesh_;
  Bounds bounds_;
};

// Draws its object's MeshFilter mesh with a material per sub-mesh (the last material serves
// the sub-meshes beyond the list). Tells its object's components when it enters and leaves
// the main camera's view volume.
class MeshRenderer : public Renderer {
 public:
  using Renderer::Renderer;
  ~MeshRenderer() override;

  // Whether the main camera saw it at the last visibility pass (false while the pass leaves it
  // out: nothing draws the world and no component of its object hears of it).
  bool IsVisible() const { return visible_; }
  // The mesh bounds in world space (zero size at the object when there is no mesh).
  Bounds WorldBounds() const;
  const Mesh* GetMesh() const;

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  friend class RenderRegistry;
  const MeshFilter* Filter() const;

  bool visible_ = false;
  // Found once: the visibility pass reads it every frame.
  mutable Ref<MeshFilter> filter_;
};

// The colour the renderer shows in a slot: "_BaseColor", else "_Color" (override first, then
// material), else white.
Color MainColor(const Renderer& renderer, std::size_t slot);

}  // namespace engine
