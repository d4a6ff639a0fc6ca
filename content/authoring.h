#pragma once

#include <initializer_list>
#include <string>

#include "characters/ragdoll/ragdoll.h"
#include "flow/level_section_spawner.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/template.h"

class ObjectPooler;
class ZINTMultiObjectPooler;

namespace engine {
class Button;
class PhysicsBody;
class World;
}  // namespace engine

// Small helpers shared by the levels' authoring code.
namespace content {

// The scene's section pool and general pool, which most levels need both of.
struct LevelPools {
  ZINTMultiObjectPooler* section = nullptr;
  ObjectPooler* general = nullptr;
  explicit operator bool() const { return section != nullptr && general != nullptr; }
};
// Finds both pools; when one is missing, logs "<who>: the scene needs the section pool and the
// general pool" and the result is false.
LevelPools FindLevelPools(const engine::Scene& scene, const char* who);

// The tail of a dropped bomb's template: back to its pool when done, expired 8 s after its
// launch or below a height of -20, and its flight (facing its velocity) switched off until the
// drop switches it on.
void AddDroppedBombFlight(engine::SceneObject& root, engine::PhysicsBody& body);

// A child of `parent` at a local position.
engine::SceneObject* Child(engine::SceneObject& parent, const char* name,
                           const engine::Vec3& local = engine::Vec3(0.0f));

// The first component of type T among the scene's roots and their children, inactive included.
template <class T>
T* FindInRoots(const engine::Scene& scene) {
  for (engine::SceneObject* root : scene.Roots()) {
    if (T* t = root->GetComponentInChildren<T>(true)) return t;
  }
  return nullptr;
}

// What every section of the levels has: its start (child 0, where the player stands), the part
// switched on when placed (child 1), a 24 by 24 ground of `groundColour` ahead of the start and
// the player's spawn point.
void AuthorSectionBase(engine::SceneObject& section, const engine::Color& groundColour);

// A level's goal section: a section base of `groundColour`, template and name `name`.
engine::TemplatePtr GoalSection(const char* name, const engine::Color& groundColour);

// A long section along +Z: its start, its switched part, a ground `width` wide and `length`
// long from 4 behind the start, and the player's spawn point at the start.
void AuthorLongSectionBase(engine::SceneObject& section, float length, float width,
                           const engine::Color& groundColour);

// Coin pick-ups on a section's road at local points: whatever runs through one picks it up
// and the wallet is paid at once.
void AddCoinPickups(engine::SceneObject& section, std::initializer_list<engine::Vec3> points);

// A level-table row under a new root object named `levelName` (the level's name), with its
// environment (switched off until the level is built), 24 between sections and its own ground
// colour.
LevelData NewLevelRow(engine::World& world, const std::string& levelName);

// A standing one-limb ragdoll enemy at `local`: its body (tagged "Enemy", on `layer`) is what
// blasts find and routes their hits to the ragdoll.
void AuthorOneLimbEnemy(engine::SceneObject& section, const std::string& name,
                        const engine::Vec3& local, int layer, const engine::Color& colour,
                        const engine::Vec3& size);

// A standing one-limb ragdoll of `type` at `local`: its body (tagged `limbTag`, on `layer`)
// routes the hits it takes to the ragdoll. Only an enemy counts among the section's enemies.
void AuthorOneLimbCharacter(engine::SceneObject& section, const std::string& name,
                            const engine::Vec3& local, int layer, const engine::Color& colour,
                            const engine::Vec3& size, RagDollType type, const char* limbTag);

// A level of one section and its goal, both put into the section pool (one copy each, grown
// on demand): a new row named `levelName` with `zStep` between them.
LevelData OneSectionLevel(engine::World& world, ZINTMultiObjectPooler& sectionPool,
                          const std::string& levelName, const engine::TemplatePtr& section,
                          const engine::TemplatePtr& goal, float zStep);

// The body of a runner the player drives, at `local`, switched off for the caller to finish
// (switch it on when done): tagged "Player", its character, a 0.8 x 1.6 x 0.6 trigger volume
// standing on its origin and a kinematic body without gravity.
engine::SceneObject* AuthorPlayerRunnerBody(engine::SceneObject& section, const char* name,
                                            const engine::Vec3& local);

// A treasure chest with its lid at `local`: it opens when the level is won and closes again
// with the next set-up.
engine::SceneObject* AuthorChest(engine::SceneObject& section, const engine::Vec3& local,
                                 const engine::Color& colour);

// A white line across a road 8 wide at local z that raises `eventName` with `value` when
// something tagged "Player" crosses it.
engine::SceneObject* AuthorEventLine(engine::SceneObject& section, const char* name, float z,
                                     const char* eventName, int value);

// A camera shot of the section that follows `runner` from behind and above, over the level's
// other shots while the section lives.
void FollowShot(engine::SceneObject& section, engine::SceneObject& runner, const char* name,
                float pitch);

// The level's own camera shot in its environment, tilted down by `pitch` degrees: over the
// follow shot while that level is the one built.
void AddLevelShot(LevelData& row, const char* name, const engine::Vec3& local, float pitch);

// A level's own screen canvas under `parent`, filling the screen and drawn under the game's
// screens: the won and death panels cover it and take the presses on it first.
engine::SceneObject* AddLevelCanvas(engine::SceneObject& parent, const char* name);

// A button of a level's own screen canvas: a plain coloured box at `position` from `anchor`,
// `size` pixels, with its caption.
engine::Button* AddScreenButton(engine::SceneObject& canvas, const char* name,
                                const engine::Color& colour, const char* caption,
                                const engine::Vec2& anchor, const engine::Vec2& position,
                                const engine::Vec2& size);

// The same button raising `eventName` when tapped.
engine::Button* AddEventButton(engine::SceneObject& canvas, const char* name,
                               const engine::Color& colour, const char* caption,
                               const engine::Vec2& anchor, const engine::Vec2& position,
                               const engine::Vec2& size, const char* eventName);

// A runner's camera: behind and above it, always at the road's centre line (x 0 of the
// section) over a road `roadLength` long, above the level's other shots while the section lives.
void RunnerCamera(engine::SceneObject& section, engine::SceneObject& runner, float roadLength);

}  // namespace content
