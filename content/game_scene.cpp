#include "content/game_scene.h"

#include "content/level_flow.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace content {
namespace {

engine::TemplatePtr Prop(const char* name, const char* tag) {
  return engine::MakeTemplate(name, nullptr, tag);
}

// The general pool: play objects handed out by name or tag.
void AddObjectPooler(engine::World& world) {
  engine::SceneObject* o = world.CreateObject("ObjectPooler");
  auto* pooler = o->AddComponent<ObjectPooler>();
  pooler->parentPooledObj = world.CreateObject("PooledObjects", o);
  pooler->itemsToPool = {
      {Prop("Axe", "Weapon"), 4, true, true},
      {Prop("Bomb", "Bomb"), 4, true, true},
      {Prop("Coin", "Coin"), 8, true, true},
      {Prop("HitEffect", "Untagged"), 4, true, false},
  };
}

// The section pool, unless the level flow brought its own with its section templates.
void AddSectionPoolIfMissing(engine::World& world, engine::Scene& scene) {
  for (engine::SceneObject* root : scene.Roots()) {
    if (root->GetComponentInChildren<ZINTMultiObjectPooler>(true) != nullptr) return;
  }
  engine::SceneObject* o = world.CreateObject("SectionPool");
  auto* pool = o->AddComponent<ZINTMultiObjectPooler>();
  pool->Pool = {
      {Prop("FloatingText", "Untagged"), 6},
      {Prop("Ragdoll", "Player"), 1},
  };
}

}  // namespace

void RegisterGameScene() {
  // Activation order is bus delivery order: pools first, then the level flow's objects in the
  // order the flow's builder documents.
  engine::SceneRegistry::Register("Game", [](engine::World& world, engine::Scene& scene) {
    AddObjectPooler(world);
    AddLevelFlowObjects(world, scene);
    AddSectionPoolIfMissing(world, scene);
  });
}

}  // namespace content
