#pragma once

#include "flow/game_events.h"
#include "flow/level_section_spawner.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/template.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace Korvani {
class WeaponScriptCtrl;
}

namespace content {

// Holds the level's turret back until the section starts and stops it once the attempt ends.
class TurretArm : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  TurretArm();

  engine::Ref<Korvani::WeaponScriptCtrl> Turret;

  void OnMMEvent(MMGameEvent e) override;
};

// A hovering target the turret's shots bring down: once it falls below `FallenHeight` (world
// Y) it counts one point (`Wins`) or ends the attempt. Back at its hovering pose, kinematic,
// each time its section is placed.
class TurretTarget : public engine::ScriptComponent {
 public:
  bool Wins = true;
  float FallenHeight = 0.8f;

  void OnCreate() override;
  void OnActivate() override;
  void OnUpdate() override;

 private:
  engine::Vec3 start_{0.0f};
  engine::Quat startRotation_ = engine::Identity();
  bool reported_ = false;
};

// A hovering target of `size` at `local` in the section: a crate (`wins`) or a vase.
void AuthorHoverTarget(engine::SceneObject& section, const char* name, const engine::Vec3& local,
                       bool wins, float size = 1.0f);

// The turret's shell: it flies by itself, its body only feels the contacts. Pooled by its
// name, "TurretShell".
engine::TemplatePtr TurretShellTemplate();

// Authors the turret level into the scene being built: one section with a crate hovering 3 to
// the left of the turret's line at 10 ahead (bringing it down wins) and a vase hovering 5.5 to
// the right (bringing it down loses); the turret stands in the level's environment, turned by
// the "Horizontal" axis, and fires a pooled shell every second from the section's start, the
// shell pushing what it hits up and off its hover. A bounce shot marks the arena's walls when
// the level is built. One finger orbits the level's camera about the arena's centre and two
// fingers zoom it. Returns the row for the level table; the level is named "TurretLevel" (its
// root object).
LevelData AddTurretLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
