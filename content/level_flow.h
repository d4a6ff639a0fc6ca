#pragma once

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The level flow's objects in the "Game" scene: game manager, level builder and its level
// table, section templates.
void AddLevelFlowObjects(engine::World& world, engine::Scene& scene);
// Registers the "UI" scene builder.
void RegisterUiScene();

}  // namespace content
