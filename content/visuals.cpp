#include "content/visuals.h"

#include <vector>

#include "platform/render/material.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace content {

engine::MeshRenderer* AddMeshRenderer(engine::SceneObject& object, engine::Primitive shape,
                                      const engine::Color& colour) {
  if (auto* filter = object.GetComponent<engine::MeshFilter>()) {
    filter->SetSharedMesh(engine::GetPrimitive(shape));
  } else {
    object.AddComponent<engine::MeshFilter>(engine::GetPrimitive(shape));
  }
  engine::MaterialPtr material = engine::MakeMaterial(object.Name());
  material->SetColor(engine::ShaderProperty::PropertyToID("_BaseColor"), colour);
  return object.AddComponent<engine::MeshRenderer>(std::vector<engine::MaterialPtr>{material});
}

engine::MeshRenderer* AddModel(engine::SceneObject& parent, engine::Primitive shape,
                               const engine::Color& colour, const engine::Vec3& scale,
                               const engine::Vec3& local, const std::string& name) {
  engine::SceneObject* model = engine::World::Get().CreateObject(name, &parent);
  model->SetLocalPosition(local);
  model->SetLocalScale(scale);
  return AddMeshRenderer(*model, shape, colour);
}

}  // namespace content
