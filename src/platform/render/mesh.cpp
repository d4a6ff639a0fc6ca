/*
 * Builds the six shared primitive shapes, checks and measures meshes, and ties the mesh components
 * to drawing. A Builder gathers vertices and triangles, Finish turns them into a const Mesh, and a
 * table made on first use keeps the results with their bounds. MeshFilter takes its bounds from
 * that table or has them measured; MeshRenderer turns them into a world box through its cached
 * filter and is registered for drawing while active. RecalculateNormals stands apart and edits a
 * mesh its caller can still change.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "platform/render/registry.h"
#include "platform/scene_object.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Collects the vertices and triangles of one submesh. Positions, normals and UVs must grow
// together, so add them through Vertex. Finish moves everything out, so a Builder makes one mesh
// only.
struct Builder {
  Mesh mesh;
  std::vector<std::uint32_t> tris;

  std::uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(Normalized(n));
    mesh.uv0.push_back(uv);
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
  }
  // Takes the corners in order round the outline and splits along a-c, so both triangles wind the
  // same way.
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    tris.insert(tris.end(), {a, b, c, a, c, d});
  }
  MeshPtr Finish(const char* name) {
    mesh.name = name;
    mesh.subMeshes.push_back(std::move(tris));
    // Tangents along +U in the surface plane; enough for the flat shapes drawn here.
    for (const Vec3& n : mesh.normals) {
      // kUp crossed with a nearly vertical normal shrinks towards zero and gives no usable
      // direction, hence the switch to kRight.
      const Vec3 side = std::abs(n.y) > 0.99f ? kRight : glm::cross(kUp, n);
      mesh.tangents.emplace_back(Normalized(side), 1.0f);
    }
    mesh.colors.assign(mesh.positions.size(), Color::White());
    return std::make_shared<const Mesh>(std::move(mesh));
  }
};

MeshPtr MakeBox() {
  Builder b;
  const std::array<Vec3, 6> normals = {kRight, -kRight, kUp, -kUp, kForward, -kForward};
  for (const Vec3& n : normals) {
    // With v = n x u, u x v gives n back, so a, d, e, f run counter-clockwise seen from outside.
    // Each face has its own four corners, 24 in all, which keeps the normals flat at the edges.
    const Vec3 u = std::abs(n.y) > 0.5f ? kRight : glm::cross(kUp, n);
    const Vec3 v = glm::cross(n, u);
    const Vec3 c = n * 0.5f;
    const std::uint32_t a = b.Vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
    const std::uint32_t d = b.Vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
    const std::uint32_t e = b.Vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
    const std::uint32_t f = b.Vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
    b.Quad(a, d, e, f);
  }
  return b.Finish("Cube");
}

// A surface of revolution around Y: rings of (radius, height, normal) from bottom to top.
struct Ring {
  float radius;
  float y;
  Vec2 normal;  // (outward, up)
  float v;
};

// Rings must come bottom to top, or the triangles would face inwards. Each ring repeats its first
// column with u = 1, so the texture does not run backwards over the last segment: 16 segments give
// a stride of 17.
void Revolve(Builder& b, const std::vector<Ring>& rings, int segments) {
  const auto first = static_cast<std::uint32_t>(b.mesh.positions.size());
  for (const Ring& r : rings) {
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.0f * kPi * float(s) / float(segments);
      const Vec3 out(std::cos(a), 0.0f, std::sin(a));
      b.Vertex(out * r.radius + Vec3(0.0f, r.y, 0.0f), out * r.normal.x + kUp * r.normal.y,
               {float(s) / float(segments), r.v});
    }
  }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t i = 0; i + 1 < rings.size(); ++i) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = first + i * stride + s;
      b.Quad(a, a + stride, a + stride + 1, a + 1);
    }
  }
}

// Half-sphere rings of radius 0.5 centred at `y`, from the pole (sign -1 bottom, +1 top).
void Cap(std::vector<Ring>& rings, float y, float sign, int steps, bool fromPole) {
  // Both ends count, so 6 steps give 7 rings. With fromPole false the walk goes from equator to
  // pole, which lets a top cap carry on upwards from a bottom one.
  for (int i = 0; i <= steps; ++i) {
    const int k = fromPole ? i : steps - i;
    const float polar = 0.5f * kPi * float(k) / float(steps);  // 0 at the pole
    const float r = 0.5f * std::sin(polar);
    const float h = 0.5f * std::cos(polar) * sign;
    // The last value maps heights -1 to 1 onto 0 to 1: a capsule covers the full range, a sphere
    // 0.25 to 0.75.
    rings.push_back({r, y + h, {std::sin(polar), std::cos(polar) * sign}, 0.5f + (y + h) / 2.0f});
  }
}

MeshPtr MakeSphere() {
  Builder b;
  std::vector<Ring> rings;
  Cap(rings, 0.0f, -1.0f, 6, true);
  Cap(rings, 0.0f, 1.0f, 6, false);
  Revolve(b, rings, 16);
  return b.Finish("Sphere");
}

MeshPtr MakeCapsule() {
  Builder b;
  std::vector<Ring> rings;
  // The straight side needs no rings of its own: Revolve joins the two equators at y = -0.5 and
  // 0.5. The whole shape is 2 units tall.
  Cap(rings, -0.5f, -1.0f, 4, true);
  Cap(rings, 0.5f, 1.0f, 4, false);
  Revolve(b, rings, 16);
  return b.Finish("Capsule");
}

// A disc of radius 0.5 at `y` facing `up` (+1) or down (-1).
void Disc(Builder& b, float y, float up, int segments) {
  const Vec3 n = kUp * up;
  const std::uint32_t centre = b.Vertex(Vec3(0.0f, y, 0.0f), n, {0.5f, 0.5f});
  // The last rim vertex repeats the first, so the triangles below can use a + 1 without wrapping
  // round.
  for (int s = 0; s <= segments; ++s) {
    const float a = 2.0f * kPi * float(s) / float(segments);
    b.Vertex(Vec3(std::cos(a) * 0.5f, y, std::sin(a) * 0.5f), n,
             {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
  }
  for (int s = 0; s < segments; ++s) {
    const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(s);
    b.tris.insert(b.tris.end(), {centre, a, a + 1});
  }
}

MeshPtr MakeCylinder() {
  Builder b;
  // Side and discs share no rim vertices, so the edge stays sharp: 34 + 18 + 18 = 70 vertices.
  Revolve(b, {{0.5f, -1.0f, {1.0f, 0.0f}, 0.0f}, {0.5f, 1.0f, {1.0f, 0.0f}, 1.0f}}, 16);
  Disc(b, -1.0f, -1.0f, 16);
  Disc(b, 1.0f, 1.0f, 16);
  return b.Finish("Cylinder");
}

MeshPtr MakeFlat(const char* name, float size, bool facingUp) {
  Builder b;
  const float h = size * 0.5f;
  const Vec3 n = facingUp ? kUp : -kForward;
  const Vec3 u = kRight;
  const Vec3 v = facingUp ? kForward : kUp;
  const std::uint32_t a = b.Vertex(-u * h - v * h, n, {0, 0});
  const std::uint32_t c = b.Vertex(u * h - v * h, n, {1, 0});
  const std::uint32_t d = b.Vertex(u * h + v * h, n, {1, 1});
  const std::uint32_t e = b.Vertex(-u * h + v * h, n, {0, 1});
  b.Quad(a, c, d, e);
  return b.Finish(name);
}

}  // namespace

Bounds Mesh::ComputeBounds() const {
  if (positions.empty()) return {};
  Vec3 lo = positions.front();
  Vec3 hi = lo;
  for (const Vec3& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi};
}

// Every per-vertex array except positions may be empty; otherwise its size must match. A mesh
// without positions passes only if its submeshes hold no indices.
bool Mesh::IsValid() const {
  const std::size_t n = positions.size();
  auto fits = [n](std::size_t size) { return size == 0 || size == n; };
  if (!fits(normals.size()) || !fits(uv0.size()) || !fits(uv1.size()) || !fits(colors.size()) ||
      !fits(tangents.size())) {
    return false;
  }
  for (const auto& sub : subMeshes) {
    if (sub.size() % 3 != 0) return false;
    for (std::uint32_t i : sub) {
      if (i >= n) return false;
    }
  }
  return true;
}

namespace {

// The shared shapes with their bounds, worked out once: levels give hundreds of objects a
// primitive, and a sphere's bounds walk over two hundred positions.
struct Primitives {
  // GetPrimitive casts a Primitive straight to an index here, so the order of the initialisers
  // must follow that enum.
  std::array<MeshPtr, 6> meshes;
  std::array<Bounds, 6> bounds;

  Primitives()
      : meshes{MakeBox(),
               MakeSphere(),
               MakeCapsule(),
               MakeCylinder(),
               MakeFlat("Plane", 10.0f, true),
               MakeFlat("Quad", 1.0f, false)} {
    for (std::size_t i = 0; i < meshes.size(); ++i)
      bounds[i] = meshes[i]->ComputeBounds();
  }
};

const Primitives& BuiltPrimitives() {
  static const Primitives primitives;
  return primitives;
}

// Matches by address, not content: an equal copy of a primitive is measured like any other mesh.
Bounds BoundsOf(const Mesh& mesh) {
  const Primitives& shared = BuiltPrimitives();
  for (std::size_t i = 0; i < shared.meshes.size(); ++i) {
    if (shared.meshes[i].get() == &mesh) return shared.bounds[i];
  }
  return mesh.ComputeBounds();
}

}  // namespace

MeshPtr GetPrimitive(Primitive shape) {
  return BuiltPrimitives().meshes[static_cast<std::size_t>(shape)];
}

void MeshFilter::SetSharedMesh(MeshPtr mesh) {
  mesh_ = std::move(mesh);
  // Reads mesh_, since the parameter is empty after the move. A null mesh resets the bounds.
  bounds_ = mesh_ != nullptr ? BoundsOf(*mesh_) : Bounds{};
}

MeshRenderer::~MeshRenderer() {
  if (RenderRegistry* r = RenderRegistry::Find()) r->Remove(this);
}

void MeshRenderer::OnActivate() {
  if (RenderRegistry* r = RenderRegistry::Get()) r->Add(this);
}

void MeshRenderer::OnDeactivate() {
  visible_ = false;
  if (RenderRegistry* r = RenderRegistry::Find()) r->Remove(this);
}

// Searches again whenever the cached handle yields null, so a filter added later is still found;
// without one, each call repeats the search.
const MeshFilter* MeshRenderer::Filter() const {
  if (MeshFilter* f = filter_.Get()) return f;
  filter_ = GetComponent<MeshFilter>();
  return filter_.Get();
}

// Null without a filter and also when the filter has no mesh. The raw pointer keeps nothing alive,
// so do not hold it across SetSharedMesh.
const Mesh* MeshRenderer::GetMesh() const {
  const MeshFilter* filter = Filter();
  return filter != nullptr ? filter->SharedMesh().get() : nullptr;
}

// Example: a unit cube turned 45 degrees about Y has half extents 0.5; x and z each become 0.707 *
// 0.5 + 0.707 * 0.5 = 0.707, while y stays 0.5.
Bounds MeshRenderer::WorldBounds() const {
  const MeshFilter* filter = Filter();
  const Bounds local = filter != nullptr ? filter->LocalBounds() : Bounds{};
  const Mat4 m = Owner().LocalToWorldMatrix();
  const Vec3 c(m * Vec4(local.Center(), 1.0f));
  const Vec3 half = local.Size() * 0.5f;
  // The box of the transformed box: each world axis takes the absolute spread of the columns.
  Vec3 e(0.0f);
  for (int axis = 0; axis < 3; ++axis)
    e += glm::abs(Vec3(m[axis])) * half[axis];
  return {c - e, c + e};
}

// _BaseColor wins when a slot has both properties; white means neither is set.
Color MainColor(const Renderer& renderer, std::size_t slot) {
  static const int base = ShaderProperty::PropertyToID("_BaseColor");
  static const int color = ShaderProperty::PropertyToID("_Color");
  if (renderer.HasColor(slot, base)) return renderer.ShownColor(slot, base);
  if (renderer.HasColor(slot, color)) return renderer.ShownColor(slot, color);
  return Color::White();
}

}  // namespace engine

namespace engine {

namespace {
struct PositionKey {
  std::int64_t x, y, z;
  bool operator==(const PositionKey&) const = default;
};
struct PositionKeyHash {
  std::size_t operator()(const PositionKey& k) const {
    // A collision costs only time, because operator== still compares all three coordinates.
    return std::hash<std::int64_t>()(k.x * 73856093 ^ k.y * 19349663 ^ k.z * 83492791);
  }
};
// Rounds to whole grid cells so that positions can be hashed: 0.25 and 0.250003 both give 25000.
PositionKey KeyOf(const Vec3& p) {
  constexpr double kCell = 1e5;  // positions closer than 1e-5 are one position
  return {static_cast<std::int64_t>(std::llround(p.x * kCell)),
          static_cast<std::int64_t>(std::llround(p.y * kCell)),
          static_cast<std::int64_t>(std::llround(p.z * kCell))};
}
}  // namespace

// Rebuilds normals from the triangles of all submeshes, with smoothingAngle in degrees. Tangents
// are left as they were.
void RecalculateNormals(Mesh& mesh, float smoothingAngle) {
  const std::size_t n = mesh.positions.size();
  std::vector<Vec3> faceNormals;
  std::vector<std::vector<std::size_t>> facesOfVertex(n);
  for (const auto& sub : mesh.subMeshes) {
    for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
      const std::uint32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
      if (a >= n || b >= n || c >= n) continue;
      // Unit length gives every face the same weight, whatever its area.
      const Vec3 fn = Normalized(
          glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]));
      const std::size_t f = faceNormals.size();
      faceNormals.push_back(fn);
      for (std::uint32_t v : {a, b, c})
        facesOfVertex[v].push_back(f);
    }
  }
  // Vertices split for UVs or hard edges have separate indices but one position; pooling their
  // faces here lets smoothing cross such seams.
  std::unordered_map<PositionKey, std::vector<std::size_t>, PositionKeyHash> facesAt;
  for (std::size_t v = 0; v < n; ++v) {
    auto& list = facesAt[KeyOf(mesh.positions[v])];
    list.insert(list.end(), facesOfVertex[v].begin(), facesOfVertex[v].end());
  }
  const float cosLimit = std::cos(glm::radians(smoothingAngle));
  mesh.normals.assign(n, Vec3(0.0f));
  for (std::size_t v = 0; v < n; ++v) {
    Vec3 own(0.0f);
    // The vertex's own triangles set the reference direction that pooled faces are tested against.
    for (std::size_t f : facesOfVertex[v])
      own += faceNormals[f];
    own = Normalized(own);
    // Coplanar triangles (the two halves of a quad) count as one face.
    std::vector<Vec3> faces;
    for (std::size_t f : facesAt[KeyOf(mesh.positions[v])]) {
      const Vec3& fn = faceNormals[f];
      // On a 24-vertex cube the neighbouring faces have a dot of 0: at 60 degrees the limit is 0.5
      // and corners stay flat, at 90 they blend to about 0.577 per axis. The small margin keeps
      // faces lying exactly on the limit.
      if (glm::dot(fn, own) < cosLimit - 1e-6f) continue;
      if (std::none_of(faces.begin(), faces.end(),
                       [&fn](const Vec3& g) { return glm::dot(fn, g) > 0.9999f; })) {
        faces.push_back(fn);
      }
    }
    Vec3 sum(0.0f);
    for (const Vec3& fn : faces)
      sum += fn;
    mesh.normals[v] = Normalized(sum);
  }
}

}  // namespace engine
