/*
 * Turns plain scene objects into visible coloured shapes built from engine primitives.
 * AddMeshRenderer does the actual work on one object; AddModel runs it on a freshly created child,
 * and the character and coin builders are made of AddModel calls with fixed sizes and colours.
 */
#include "content/visuals.h"

#include <vector>

#include "platform/render/material.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace content {

engine::MeshRenderer* AddMeshRenderer(engine::SceneObject& object, engine::Primitive shape,
                                      const engine::Color& colour) {
  // An existing filter is reused and only its mesh is swapped, whereas the renderer below is added
  // on every call.
  if (auto* filter = object.GetComponent<engine::MeshFilter>()) {
    filter->SetSharedMesh(engine::GetPrimitive(shape));
  } else {
    object.AddComponent<engine::MeshFilter>(engine::GetPrimitive(shape));
  }
  // The property id is looked up on the first call and kept for later ones.
  static const int baseColour = engine::ShaderProperty::PropertyToID("_BaseColor");
  engine::MaterialPtr material = engine::MakeMaterial(object.Name());
  material->SetColor(baseColour, colour);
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

void AddBodyModel(engine::SceneObject& character, const engine::Color& colour) {
  AddModel(character, engine::Primitive::Capsule, colour, engine::Vec3(0.8f, 0.8f, 0.5f),
           engine::Vec3(0.0f, 0.9f, 0.0f), "BodyModel");
  AddModel(character, engine::Primitive::Sphere, engine::Color(1.0f, 0.8f, 0.6f),
           engine::Vec3(0.6f), engine::Vec3(0.0f, 2.0f, 0.0f), "HeadModel");
}

void AddCoinModel(engine::SceneObject& coin) {
  engine::MeshRenderer* r =
      AddModel(coin, engine::Primitive::Cylinder, engine::Color(1.0f, 0.82f, 0.1f),
               engine::Vec3(0.5f, 0.04f, 0.5f));
  // The turn goes on the child, reached through its renderer, so the coin object's own rotation
  // stays free. Ninety degrees about x lays the cylinder's axis along z.
  r->Owner().SetLocalRotation(engine::Euler(90.0f, 0.0f, 0.0f));
}

}  // namespace content
