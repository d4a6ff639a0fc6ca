#pragma once

#include "flow/level_section_spawner.h"
#include "platform/math.h"
#include "platform/template.h"

namespace engine {
class World;
class Scene;
class SceneObject;
}  // namespace engine

namespace content {

// The ball duel's pieces, as the default level places them and as test arenas reuse them.
// The ball: a light body on the "Ball" layer, which passes through the characters' limbs.
engine::TemplatePtr DuelBallTemplate();
// The player (tagged "Player"): kit health, a kinematic body with the receiving trigger, the
// power indicator, the hit animation on its model and a one-limb ragdoll.
engine::SceneObject* AuthorDuelPlayer(engine::SceneObject& parent, const engine::Vec3& local);
// The opponent (tagged "Enemy"), facing the player.
engine::SceneObject* AuthorDuelOpponent(engine::SceneObject& parent, const engine::Vec3& local);
// The cannon, serving `ball` from the general pool at `player`.
engine::SceneObject* AuthorDuelCannon(engine::SceneObject& parent, const engine::Vec3& local,
                                      engine::SceneObject& player, engine::TemplatePtr ball);

struct DuelLevel {
  LevelData row;
  engine::Ref<engine::SceneObject> root;
};

// Authors the ball-duel level into the scene being built: one section holding the player, the
// opponent 14 ahead, the cannon, the court's bounds and its camera shot; the ball in the general
// pool; the time-scale manager. Call it after the pools and the level flow's objects are created;
// put `row` into the level table. The level's root is named "DuelLevel".
DuelLevel AddDuelLevel(engine::World& world, engine::Scene& scene);

}  // namespace content
