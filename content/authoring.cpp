#include "content/authoring.h"

#include "characters/ragdoll/markers.h"
#include "content/visuals.h"
#include "platform/physics/physics.h"
#include "platform/world.h"

namespace content {

engine::SceneObject* Child(engine::SceneObject& parent, const char* name,
                           const engine::Vec3& local) {
  engine::SceneObject* o = engine::World::Get().CreateObject(name, &parent);
  o->SetLocalPosition(local);
  return o;
}

void AuthorSectionBase(engine::SceneObject& section, const engine::Color& groundColour) {
  Child(section, "Start");
  Child(section, "Active")->SetActive(false);
  engine::SceneObject* ground = Child(section, "Ground", engine::Vec3(0.0f, -0.5f, 8.0f));
  ground->SetTag("Ground");
  const engine::Vec3 size(24.0f, 1.0f, 24.0f);
  ground->AddComponent<engine::BoxCollider>()->SetSize(size);
  AddModel(*ground, engine::Primitive::Box, groundColour, size);
  Child(section, "PlayerSpawn")->AddComponent<TypeSpawnPoint>();
}

LevelData NewLevelRow(engine::World& world, const std::string& levelName) {
  LevelData row;
  engine::SceneObject* root = world.CreateObject(levelName);
  row.rootLevel = root;
  row.rootSection = root;
  row.Enviroment = world.CreateObject("Enviroment", root);
  row.Enviroment->SetActive(false);
  row.ZPosOffset = 24.0f;
  row.UseGroundColor = true;
  return row;
}

}  // namespace content
