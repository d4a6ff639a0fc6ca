#pragma once

#include "platform/window/gl.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/render/mesh.h"

namespace engine {

class Camera;

// Draws the registered mesh, line and trail renderers through a camera into the bound
// viewport: the sky first, then opaque meshes, then transparent ones back to front, then lines
// and trails. Meshes are batched by mesh and sub-mesh (one instanced draw each), the material
// colour travelling with each instance.
class WorldRenderer {
 public:
  WorldRenderer() = default;
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;

  bool Init();
  // Returns the draw calls issued. Without a camera only the sky is drawn.
  int Draw(const Camera* camera);
  // Off: one draw call per instance (the measure the batching is compared with).
  void SetBatching(bool on) { batching_ = on; }

  // The tag every material's shader carries, and the one replacement shader drawn: "Unlit",
  // each surface in its plain colour (no light, no fog). A camera replacing another shader
  // draws as is (warned once).
  static constexpr const char* kReplacementTag = "RenderType";
  static constexpr const char* kUnlitShader = "Unlit";

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::vector<std::pair<std::size_t, GLsizei>> subs;  // byte offset, index count
  };
  struct Instance {
    Mat4 model;
    Color color;
  };
  struct Batch {
    const GpuMesh* mesh = nullptr;
    std::size_t sub = 0;
    bool transparent = false;
    std::vector<Instance> instances;
  };
  struct LineVertex {
    Vec3 position;
    Color color;
  };

  bool UsesUnlitReplacement(const Camera& camera);
  const GpuMesh* Upload(const MeshPtr& mesh);
  Batch& BatchFor(const GpuMesh* mesh, std::size_t sub, bool transparent);
  int DrawSky();
  void Collect(const Vec3& eye);
  int DrawBatches(bool transparent, std::size_t& instanceBase);
  int DrawLines(const Vec3& eye, const Mat4& viewProj);
  void Ribbon(const std::vector<Vec3>& points, const Vec3& eye, float width, const Color& color,
              bool fade);

  GLuint meshProgram_ = 0, lineProgram_ = 0, skyProgram_ = 0;
  GLuint instanceBuffer_ = 0, lineVao_ = 0, lineBuffer_ = 0, skyVao_ = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::vector<Batch> batches_;
  std::vector<Instance> upload_;
  std::vector<LineVertex> lineVertices_;
  std::vector<Vec3> scratch_;
  bool batching_ = true;
  std::string warnedShader_;
};

}  // namespace engine
