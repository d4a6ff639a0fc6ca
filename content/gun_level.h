#pragma once

#include <string>

#include "flow/level_section_spawner.h"
#include "platform/component.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The gunner's aim: turns its object about the vertical to `MaxYaw` degrees times the input
// axis (−1 left, 1 right), straight ahead without it.
class GunAim : public engine::ScriptComponent {
 public:
  std::string Axis = "Horizontal";
  float MaxYaw = 40.0f;

  void OnUpdate() override;
};

// Authors the gun level into the scene being built: one gun section (three ragdoll enemies, a
// bystander who must not be shot, three upgrade gates on the middle lane that raise the fire
// rate, the bullet speed and the bullet power for the section, and a barrel that pays five
// bullets) and a goal; the gunner stands in the level's environment, so it plays only there:
// it holds a pooled gun by its grips, fires pooled bullets by itself and shows its magazine
// (kept under "Bullets") over its head. Returns the row for the level table; the level is
// named "GunLevel" (its root object).
LevelData AddGunLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
