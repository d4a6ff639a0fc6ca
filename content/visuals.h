#pragma once

#include <string>

#include "platform/math.h"
#include "platform/render/mesh.h"

namespace engine {
class SceneObject;
}

namespace content {

// Makes `object` visible as a shape: a mesh filter with the primitive and a mesh renderer with
// one material of that colour (named after the object). Scale the object, or use AddModel
// when the object carries colliders that must keep their size.
engine::MeshRenderer* AddMeshRenderer(engine::SceneObject& object, engine::Primitive shape,
                                      const engine::Color& colour);

// A child "Model" of `parent` drawn as the primitive at a local position and scale, so that the
// parent's colliders and children keep their sizes.
engine::MeshRenderer* AddModel(engine::SceneObject& parent, engine::Primitive shape,
                               const engine::Color& colour, const engine::Vec3& scale,
                               const engine::Vec3& local = engine::Vec3(0.0f),
                               const std::string& name = "Model");

// A standing character seen as a capsule body with a sphere head (its feet at the object).
void AddBodyModel(engine::SceneObject& character, const engine::Color& colour);

// A golden coin standing on its edge, half a unit up.
void AddCoinModel(engine::SceneObject& coin);

}  // namespace content
