/*
 * Keeps the fog and sky values in a struct stored with the current World. Getters go through Read,
 * which looks the struct up without creating it, and setters go through Write, which creates it on
 * first use, so reading alone adds no state to a world.
 */
#include "platform/render/render_settings.h"

#include "platform/log.h"
#include "platform/render/per_world.h"

namespace engine {

namespace {

struct SceneRenderState {
  bool fog = false;
  engine::Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  float fogStart = 0.0f;
  float fogEnd = 300.0f;
  MaterialPtr skybox;
};

const SceneRenderState& Read() {
  // Built from the same member initialisers as a new state, so a world that was never written to
  // reads like one just created: fog off, ending at 300.
  static const SceneRenderState defaults;
  const SceneRenderState* s = PerWorld<SceneRenderState>::Find();
  return s != nullptr ? *s : defaults;
}

SceneRenderState* Write() {
  SceneRenderState* s = PerWorld<SceneRenderState>::Get();
  if (s == nullptr) Log::Error("RenderSettings: no world");
  return s;
}

}  // namespace

bool RenderSettings::Fog() {
  return Read().fog;
}
void RenderSettings::SetFog(bool on) {
  if (auto* s = Write()) s->fog = on;
}
engine::Color RenderSettings::FogColor() {
  return Read().fogColor;
}
void RenderSettings::SetFogColor(const engine::Color& c) {
  if (auto* s = Write()) s->fogColor = c;
}
float RenderSettings::FogStartDistance() {
  return Read().fogStart;
}
void RenderSettings::SetFogStartDistance(float d) {
  if (auto* s = Write()) s->fogStart = d;
}
float RenderSettings::FogEndDistance() {
  return Read().fogEnd;
}
void RenderSettings::SetFogEndDistance(float d) {
  if (auto* s = Write()) s->fogEnd = d;
}
MaterialPtr RenderSettings::Skybox() {
  return Read().skybox;
}
void RenderSettings::SetSkybox(MaterialPtr material) {
  if (auto* s = Write()) s->skybox = std::move(material);
}

}  // namespace engine
