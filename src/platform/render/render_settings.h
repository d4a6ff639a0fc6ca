#pragma once

#include "platform/math.h"
#include "platform/render/material.h"

namespace engine {

// The scene's fog and sky, one set per World. Without a world the getters give the defaults
// and the setters log and do nothing.
class RenderSettings {
 public:
  static bool Fog();
  static void SetFog(bool on);
  static engine::Color FogColor();
  static void SetFogColor(const engine::Color& c);
  static float FogStartDistance();
  static void SetFogStartDistance(float d);
  static float FogEndDistance();
  static void SetFogEndDistance(float d);
  static MaterialPtr Skybox();
  static void SetSkybox(MaterialPtr material);
};

}  // namespace engine
