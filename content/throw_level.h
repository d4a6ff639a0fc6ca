#pragma once

#include <string>
#include <vector>

#include "flow/game_events.h"
#include "flow/level_section_spawner.h"
#include "platform/component.h"
#include "platform/template.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace content {

// The player's aim cursor: follows the first touch along a camera ray onto the ground plane.
class ThrowCursor : public engine::ScriptComponent {
 public:
  float groundHeight = 0.0f;

  void OnUpdate() override;
};

struct ThrowLevel {
  // The row to put into the level table.
  LevelData row;
  engine::Ref<engine::SceneObject> player;
  engine::Ref<engine::SceneObject> root;
};

// Authors the throw-and-recall level into the scene being built: three sections of ragdoll
// enemies (the third with a computer thrower) and a goal as section-pool rows, the weapons as
// rows of both pools, the weapon manager, and the level's thrower (`AddThrowPlayer`). Call it after
// the pools and the level flow's objects are created; it finds the two pools among the scene's
// roots. Put `row` into `LevelSectionSpawner::levelsData` where the level should be played.
ThrowLevel AddThrowLevel(engine::World& world, engine::Scene& scene);

// A level's thrower, the player of a throw-mechanic level, with its cursor, arc, camera shots
// and reactions (a cleared section carries the player on, the end of the run reports the
// section reached, a fallen player loses, a new attempt puts the player back at
// `playerStart`), all under the level's `environment`: the builder switches it on with its
// level only, so only the current level's player is live and listening.
engine::SceneObject* AddThrowPlayer(engine::World& world, engine::Scene& scene,
                                    engine::SceneObject& environment,
                                    const engine::Vec3& playerStart);

// A level's follow, steady and game-over shots framing `player` from behind and above its
// start, under the level's `environment` (handed to the camera manager while the level is
// live); makes the main camera and the camera manager when the scene has none.
void AddLevelShots(engine::World& world, engine::Scene& scene, engine::SceneObject& environment,
                   engine::SceneObject& player, const engine::Vec3& playerStart);

// A section of the throw mechanic for other levels played by the same thrower: its start, the
// part switched on when placed, the ground, the spawn point, ragdoll enemies 10 ahead at
// `enemyXs` and, when asked, a computer thrower. Tagged with its name.
engine::TemplatePtr ThrowSectionTemplate(const std::string& name, std::vector<float> enemyXs,
                                         bool withThrower);

// A thrower of the player's side with no part in the section run: its hand, launch point,
// animation and ragdoll (a crowd's unit, say). Tagged "Untagged", so no "SECTIONDONE" moves it.
engine::TemplatePtr ThrowerUnitTemplate(const std::string& name);

}  // namespace content
