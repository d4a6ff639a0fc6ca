#pragma once

#include "flow/level_section_spawner.h"

namespace engine {
class World;
class Scene;
class SceneObject;
}  // namespace engine

namespace Korvani::Tools {
class GUIManager;
}

namespace content {

// The name of the rocket-and-plane level's root object, by which tests find its row.
inline constexpr const char* kRocketLevelName = "RocketLevel";

// The HUD's rocket buttons (add, remove, confirm, fire, retry; they raise the rocket events)
// and the plane's bomb icons, hidden until a rocket section starts.
void AddRocketHud(engine::SceneObject& hud, Korvani::Tools::GUIManager& gui);

// Authors the rocket-and-plane level: rockets added through the HUD are dragged onto the
// battering sled and fired, pushing it into the first enemies, where it goes off; the plane
// overhead drops bombs by press and release on the second group once over the bombing range,
// while a launcher sends a homing missile at it (a hit ends its bombing). Every enemy down wins;
// the plane reaching the end of the range with enemies standing loses.
LevelData AddRocketLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
