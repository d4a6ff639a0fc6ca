/*
 * Draws the sky, the meshes and then the lines and trails into the viewport that the caller has
 * set. Init must succeed first, with an OpenGL context current. For each frame Draw has Collect
 * sort the visible meshes into batches of equal mesh, sub-mesh and transparency, then packs all
 * instances into one buffer, opaque ones first. DrawBatches walks the batches in that same order,
 * so a running instance count is enough to find each batch's data. Uploaded meshes are cached by
 * address and removed when the mesh itself is gone.
 */
#include "platform/window/world_renderer.h"

#include <algorithm>
#include <cstddef>

#include "platform/camera/camera.h"
#include "platform/log.h"
#include "platform/render/line_renderer.h"
#include "platform/render/registry.h"
#include "platform/render/render_settings.h"
#include "platform/scene_object.h"
#include "platform/window/gl_util.h"

namespace engine {
namespace {

// Locations 0 to 2 advance per vertex and 3 to 7 per instance; they must match Upload and
// DrawBatches. For the normal, a scale of 2 along x gives a squared column length of 4, so x is
// divided by 4 and multiplied by 2, ending at half as the inverse transpose requires.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
out vec3 vWorld;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPos, 1.0);
  vWorld = world.xyz;
  // The inverse transpose of a rotation and scale: the normal scaled by 1/s^2 per axis first.
  mat3 m = mat3(model);
  vNormal = m * (aNormal / vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])));
  vColor = aColor * iColor;
  gl_Position = uViewProj * world;
})";

// Light runs from 0.45 on faces turned away to 1.10 on faces straight towards it. Fog grows
// linearly: with a range of 10 to 30, a point 20 away is half fog. The 0.001 floor avoids dividing
// by zero when both ends are equal. Unlit drawing returns early and so skips fog too.
const char* kMeshFs = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uLightDir;
uniform vec3 uEye;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uUnlit;
out vec4 fragColor;
void main() {
  if (uUnlit != 0) {
    fragColor = vColor;
    return;
  }
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  vec3 c = vColor.rgb * (0.45 + 0.65 * diffuse);
  if (uFog != 0) {
    float d = distance(uEye, vWorld);
    float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    c = mix(c, uFogColor, f);
  }
  fragColor = vec4(c, vColor.a);
})";

// Ribbon points are already in world space, so there is no model matrix.
const char* kLineVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
})";

const char* kLineFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; })";

// A full-screen triangle shaded from the bottom colour to the top one.
const char* kSkyVs = R"(#version 330 core
out float vY;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vY = p.y * 0.5 + 0.5;
  gl_Position = vec4(p, 0.999, 1.0);
})";

// The three vertex ids give (-1,-1), (3,-1) and (-1,3), which covers the screen with one triangle.
// vY is 0 at the bottom edge and 1 at the top; the part beyond is clipped.
const char* kSkyFs = R"(#version 330 core
in float vY;
uniform vec4 uTop;
uniform vec4 uBottom;
out vec4 fragColor;
void main() { fragColor = mix(uBottom, uTop, clamp(vY, 0.0, 1.0)); })";

// The direction in which the light travels; the shader negates it before comparing it with the
// normal.
const Vec3 kLightDir = Normalized(Vec3(-0.35f, -1.0f, 0.45f));
// Used when there is no skybox material, or when it lacks the colours that DrawSky looks for.
constexpr Color kDefaultSkyTop{0.38f, 0.62f, 0.92f, 1.0f};
constexpr Color kDefaultSkyBottom{0.78f, 0.88f, 0.98f, 1.0f};

// A name the program does not use gives -1, which the glUniform calls silently ignore.
GLint Uniform(GLuint program, const char* name) {
  return glGetUniformLocation(program, name);
}

}  // namespace

// The context must still be current here, which is why the window backend resets its renderers
// before deleting it.
WorldRenderer::~WorldRenderer() {
  for (auto& [key, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteBuffers(1, &lineBuffer_);
  glDeleteVertexArrays(1, &lineVao_);
  glDeleteVertexArrays(1, &skyVao_);
  for (GLuint p : {meshProgram_, lineProgram_, skyProgram_}) {
    if (p != 0) glDeleteProgram(p);
  }
}

bool WorldRenderer::Init() {
  meshProgram_ = gl::Program("mesh", kMeshVs, kMeshFs);
  lineProgram_ = gl::Program("line", kLineVs, kLineFs);
  skyProgram_ = gl::Program("sky", kSkyVs, kSkyFs);
  if (meshProgram_ == 0 || lineProgram_ == 0 || skyProgram_ == 0) return false;
  glGenBuffers(1, &instanceBuffer_);
  // The sky has no vertex data, but a core profile still needs a vertex array bound to draw.
  glGenVertexArrays(1, &skyVao_);
  glGenVertexArrays(1, &lineVao_);
  glGenBuffers(1, &lineBuffer_);
  // The vertex array remembers this layout and buffer, so DrawLines only has to refill the buffer.
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
  gl::FloatAttribute(0, 3, sizeof(LineVertex), offsetof(LineVertex, position));
  gl::FloatAttribute(1, 4, sizeof(LineVertex), offsetof(LineVertex, color));
  glBindVertexArray(0);
  return true;
}

// Returns the GPU copy of a mesh, building it on first use. The cache checks identity, not
// contents: changing the arrays of a mesh already uploaded does not send them again.
const WorldRenderer::GpuMesh* WorldRenderer::Upload(const MeshPtr& mesh) {
  GpuMesh& g = meshes_[mesh.get()];
  // A cached entry of a freed mesh whose address came back is rebuilt.
  if (g.vao != 0 && g.source.lock() == mesh) return &g;
  if (g.vao == 0) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
  }
  // A weak reference, so the cache does not keep a mesh alive and Collect can tell when it has
  // gone.
  g.source = mesh;
  struct Vertex {
    Vec3 p, n;
    Color c;
  };
  // Missing normals become kUp and missing colours white, so a mesh with positions alone still
  // draws, and white leaves the instance colour unchanged.
  std::vector<Vertex> vertices(mesh->positions.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    vertices[i].p = mesh->positions[i];
    vertices[i].n = i < mesh->normals.size() ? mesh->normals[i] : kUp;
    vertices[i].c = i < mesh->colors.size() ? mesh->colors[i] : Color::White();
  }
  std::vector<std::uint32_t> indices;
  // Each entry is a byte offset and an index count in the shared index buffer. Sub-meshes of 6 and
  // 3 indices give (0, 6) and (24, 3).
  g.subs.clear();
  for (const auto& sub : mesh->subMeshes) {
    g.subs.emplace_back(indices.size() * sizeof(std::uint32_t), static_cast<GLsizei>(sub.size()));
    indices.insert(indices.end(), sub.begin(), sub.end());
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
               vertices.data(), GL_STATIC_DRAW);
  // This binding is stored in the vertex array, so the array must be bound first; drawing then
  // needs no index buffer call.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  gl::FloatAttribute(0, 3, sizeof(Vertex), offsetof(Vertex, p));
  gl::FloatAttribute(1, 3, sizeof(Vertex), offsetof(Vertex, n));
  gl::FloatAttribute(2, 4, sizeof(Vertex), offsetof(Vertex, c));
  // Only enables the per-instance attributes and makes them step once per instance. Their pointers
  // are set in DrawBatches, because the offset differs for each draw.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(3 + i);
    glVertexAttribDivisor(3 + i, 1);
  }
  glBindVertexArray(0);
  return &g;
}

// Finds the batch or appends a new one. Use the reference at once, as Collect does, since a later
// append may move the batches.
WorldRenderer::Batch& WorldRenderer::BatchFor(const GpuMesh* mesh, std::size_t sub,
                                              bool transparent) {
  for (Batch& b : batches_) {
    if (b.mesh == mesh && b.sub == sub && b.transparent == transparent) return b;
  }
  batches_.push_back(Batch{mesh, sub, transparent, {}});
  return batches_.back();
}

int WorldRenderer::DrawSky() {
  Color top = kDefaultSkyTop;
  Color bottom = kDefaultSkyBottom;
  if (const MaterialPtr sky = RenderSettings::Skybox()) {
    const int topId = ShaderProperty::PropertyToID("_TopColor");
    const int bottomId = ShaderProperty::PropertyToID("_BottomColor");
    const int tint = ShaderProperty::PropertyToID("_Color");
    // If just one of the two gradient colours is present, the other keeps its default. The single
    // tint is looked at only when both are absent, and gives a flat sky.
    if (sky->HasColor(topId) || sky->HasColor(bottomId)) {
      top = sky->HasColor(topId) ? sky->GetColor(topId) : top;
      bottom = sky->HasColor(bottomId) ? sky->GetColor(bottomId) : bottom;
    } else if (sky->HasColor(tint)) {
      top = bottom = sky->GetColor(tint);
    }
  }
  // With the depth test off the sky writes no depth either, so everything drawn later can cover
  // it.
  glDisable(GL_DEPTH_TEST);
  glUseProgram(skyProgram_);
  // Alpha is fixed at 1, so the sky stays opaque even if alpha blending is still on from an
  // earlier draw.
  glUniform4f(Uniform(skyProgram_, "uTop"), top.r, top.g, top.b, 1.0f);
  glUniform4f(Uniform(skyProgram_, "uBottom"), bottom.r, bottom.g, bottom.b, 1.0f);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  return 1;
}

void WorldRenderer::Collect(const Vec3& eye) {
  // Batches are kept between frames and only emptied. One whose mesh has been erased has no
  // instances, so DrawBatches skips it before reading its mesh pointer.
  for (Batch& b : batches_)
    b.instances.clear();
  RenderRegistry* registry = RenderRegistry::Find();
  if (registry == nullptr) return;
  registry->MarkDrawn();
  for (MeshRenderer* r : registry->Meshes()) {
    if (r == nullptr || !r->Enabled() || !r->IsVisible()) continue;
    const auto* filter = r->GetComponent<MeshFilter>();
    if (filter == nullptr || filter->SharedMesh() == nullptr) continue;
    const GpuMesh* g = Upload(filter->SharedMesh());
    const Mat4 model = r->Owner().LocalToWorldMatrix();
    const std::size_t slots = r->MaterialCount();
    for (std::size_t sub = 0; sub < g->subs.size(); ++sub) {
      // Sub-meshes beyond the last material share it: with 2 materials, sub-mesh 3 uses slot 1.
      // Without materials the mesh is drawn white.
      const Color c = slots == 0 ? Color::White() : MainColor(*r, std::min(sub, slots - 1));
      // Alpha of 0 or less is not drawn, values below 1 go to a transparent batch, and 1 or more
      // to an opaque one.
      if (c.a <= 0.0f) continue;
      BatchFor(g, sub, c.a < 1.0f).instances.push_back(Instance{model, c});
    }
  }
  // Meshes made during play (cut pieces, for one) leave with their last user.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    GpuMesh& m = it->second;
    if (!m.source.expired()) {
      ++it;
      continue;
    }
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    it = meshes_.erase(it);
  }
  // Transparent instances far to near, so that nearer ones blend over farther ones.
  for (Batch& b : batches_) {
    if (!b.transparent) continue;
    // Distance is measured to the object's origin, the fourth column of its matrix. The order
    // holds inside one batch; the batches themselves are drawn in the order they were added.
    std::sort(b.instances.begin(), b.instances.end(), [&](const Instance& x, const Instance& y) {
      return Distance(Vec3(x.model[3]), eye) > Distance(Vec3(y.model[3]), eye);
    });
  }
}

// instanceBase counts the instances already passed in the shared buffer and carries over between
// the two calls. With opaque batches of 3 and 2, the first transparent batch starts at 5.
int WorldRenderer::DrawBatches(bool transparent, std::size_t& instanceBase) {
  int calls = 0;
  for (const Batch& b : batches_) {
    if (b.transparent != transparent || b.instances.empty()) continue;
    glBindVertexArray(b.mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto& [offset, count] = b.mesh->subs[b.sub];
    const std::size_t n = b.instances.size();
    // Batched, one call draws them all; unbatched, each instance gets its own call.
    for (std::size_t first = 0; first < n; first += batching_ ? n : 1) {
      // OpenGL 3.3 has no draw call with a starting instance, so the attribute pointers are moved
      // to the first instance instead.
      const std::size_t base = (instanceBase + first) * sizeof(Instance);
      // A matrix attribute fills four locations, one per column, 16 bytes apart. This relies on
      // model being the first member of Instance.
      for (GLuint col = 0; col < 4; ++col) {
        glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + col * sizeof(Vec4)));
      }
      glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + offsetof(Instance, color)));
      glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(offset),
                              static_cast<GLsizei>(batching_ ? n : 1));
      ++calls;
    }
    instanceBase += n;
  }
  return calls;
}

// Adds one flat quad of two triangles per segment to lineVertices_. With fade, alpha rises along
// the points: three points get 0, one half and the full value, so the start of a trail vanishes.
void WorldRenderer::Ribbon(const std::vector<Vec3>& points, const Vec3& eye, float width,
                           const Color& color, bool fade) {
  if (points.size() < 2) return;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Vec3 a = points[i];
    const Vec3 b = points[i + 1];
    // Faces the camera: the strip's side is across the segment and the view direction.
    Vec3 side = glm::cross(b - a, eye - a);
    // The cross product is near zero when two points coincide or the segment points straight at
    // the eye; it has no direction to normalise, so the segment is skipped.
    if (glm::length(side) < kEpsilon) continue;
    side = Normalized(side) * (width * 0.5f);
    Color ca = color;
    Color cb = color;
    if (fade) {
      ca.a *= float(i) / float(n - 1);
      cb.a *= float(i + 1) / float(n - 1);
    }
    lineVertices_.insert(lineVertices_.end(), {{a - side, ca},
                                               {a + side, ca},
                                               {b + side, cb},
                                               {a - side, ca},
                                               {b + side, cb},
                                               {b - side, cb}});
  }
}

// Gathers all lines and trails into one vertex list and draws it with one call. It relies on Draw
// having left the depth test and blending on, which fading trails need.
int WorldRenderer::DrawLines(const Vec3& eye, const Mat4& viewProj) {
  lineVertices_.clear();
  RenderRegistry* registry = RenderRegistry::Find();
  if (registry == nullptr) return 0;
  for (const LineRenderer* line : registry->Lines()) {
    if (line == nullptr || !line->Enabled()) continue;
    scratch_.clear();
    for (const Vec3& p : line->Positions())
      scratch_.push_back(line->useWorldSpace ? p : line->Owner().TransformPoint(p));
    Ribbon(scratch_, eye, line->width, line->color, false);
  }
  for (const TrailRenderer* trail : registry->Trails()) {
    if (trail == nullptr || !trail->Enabled()) continue;
    scratch_.clear();
    for (int i = 0; i < trail->positionCount(); ++i)
      scratch_.push_back(trail->GetPosition(i));
    // Joins the trail to where the object is now, so no gap shows after the last stored point.
    if (trail->emitting) scratch_.push_back(trail->Owner().Position());
    Ribbon(scratch_, eye, trail->width, trail->color, true);
  }
  if (lineVertices_.empty()) return 0;
  glUseProgram(lineProgram_);
  glUniformMatrix4fv(Uniform(lineProgram_, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVertices_.size() * sizeof(LineVertex)),
               lineVertices_.data(), GL_STREAM_DRAW);
  // Ribbons are still hidden by nearer meshes but write no depth, so they do not cut holes in each
  // other.
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVertices_.size()));
  glDepthMask(GL_TRUE);
  return 1;
}

bool WorldRenderer::UsesUnlitReplacement(const Camera& camera) {
  if (camera.replacementShader.empty()) return false;
  // Every material's shader carries "RenderType"; no other tag is carried, so it replaces none.
  if (camera.replacementTag != kReplacementTag) return false;
  if (camera.replacementShader == kUnlitShader) return true;
  // Remembers the last unknown name, so a camera that keeps it does not log a warning every frame.
  if (camera.replacementShader != warnedShader_) {
    warnedShader_ = camera.replacementShader;
    Log::Warning("replacement shader \"" + warnedShader_ + "\" is not known: drawn as is");
  }
  return false;
}

// Returns the number of draw calls. Without a camera only the sky is drawn and the result is 1.
int WorldRenderer::Draw(const Camera* camera) {
  int calls = DrawSky();
  if (camera == nullptr) return calls;
  const Vec3 eye = camera->Owner().Position();
  // Applied right to left: a world point goes into view space first, then through the projection.
  const Mat4 viewProj = camera->ProjectionMatrix() * camera->ViewMatrix();
  Collect(eye);

  upload_.clear();
  // This order must match the two DrawBatches calls below, or instances would be drawn with
  // another batch's matrices.
  for (bool transparent : {false, true}) {
    for (const Batch& b : batches_) {
      if (b.transparent == transparent)
        upload_.insert(upload_.end(), b.instances.begin(), b.instances.end());
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(Instance)),
               upload_.data(), GL_STREAM_DRAW);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glUseProgram(meshProgram_);
  glUniformMatrix4fv(Uniform(meshProgram_, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
  glUniform3f(Uniform(meshProgram_, "uLightDir"), kLightDir.x, kLightDir.y, kLightDir.z);
  glUniform3f(Uniform(meshProgram_, "uEye"), eye.x, eye.y, eye.z);
  const Color fog = RenderSettings::FogColor();
  glUniform1i(Uniform(meshProgram_, "uFog"), RenderSettings::Fog() ? 1 : 0);
  glUniform3f(Uniform(meshProgram_, "uFogColor"), fog.r, fog.g, fog.b);
  glUniform2f(Uniform(meshProgram_, "uFogRange"), RenderSettings::FogStartDistance(),
              RenderSettings::FogEndDistance());
  glUniform1i(Uniform(meshProgram_, "uUnlit"), UsesUnlitReplacement(*camera) ? 1 : 0);
  std::size_t base = 0;
  // Blending may still be on from the frame before, so it is switched off for the opaque pass.
  glDisable(GL_BLEND);
  calls += DrawBatches(false, base);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent surfaces are tested against opaque ones but write no depth, so they cannot hide
  // transparent ones drawn after them.
  glDepthMask(GL_FALSE);
  calls += DrawBatches(true, base);
  // The mask also governs clearing: left off, the next frame's depth clear would do nothing.
  glDepthMask(GL_TRUE);
  calls += DrawLines(eye, viewProj);
  glBindVertexArray(0);
  return calls;
}

}  // namespace engine
