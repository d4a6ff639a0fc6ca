#pragma once

#include <memory>
#include <optional>

#include "platform/math.h"
#include "platform/render/mesh.h"

namespace engine {

class SceneObject;

// The two halves of a sliced mesh. Each keeps the source's sub-meshes (split where the plane
// crosses them) and, when the cut closes an area, one extra last sub-mesh: the cap.
struct SliceResult {
  std::shared_ptr<Mesh> upper;  // on the side the normal points to
  std::shared_ptr<Mesh> lower;
  bool capped = false;
};

// Cuts meshes by a plane. Triangles crossing the plane are split with every vertex stream
// interpolated on the cut edges. The cut loops are welded by position and the cap (concave
// outlines, several loops and holes included) is triangulated with planar UVs and the plane's
// normal pointing out of each half. A closed input gives closed halves. A plane that leaves
// every vertex on one side misses: nothing. A plane that crosses an open surface without
// enclosing an area gives halves without a cap.
class MeshSlicer {
 public:
  // Plane in the mesh's own space.
  static std::optional<SliceResult> Slice(const Mesh& mesh, const Vec3& point, const Vec3& normal);
  // Plane in world space, taken into the object's local space (non-uniform scale included).
  // Only objects with a MeshFilter holding a mesh are sliced.
  static std::optional<SliceResult> Slice(const SceneObject& object, const Vec3& worldPoint,
                                          const Vec3& worldNormal);
};

// Signed volume enclosed by a mesh's triangles (positive for outward-facing windings).
float MeshVolume(const Mesh& mesh);
// Whether every triangle edge, welded by position, is matched by the reverse edge of another.
bool MeshIsClosed(const Mesh& mesh);

}  // namespace engine
