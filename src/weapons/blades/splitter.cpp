/*
 * Slices an object's mesh along the splitter's own plane and replaces the object with two new
 * pieces. SlicedHull holds the slice result and builds each piece with the pose, materials and
 * colours of the original. Cuts come either from a blade calling CutGameObjet or, with
 * m_AutoCutting on, from an overlap test in each physics step. Both routes report the cut, give
 * the pieces a collider and layer, enter them in the pool's enemy list and destroy the original.
 */
#include "weapons/blades/splitter.h"

#include <array>
#include <vector>

#include "flow/object_pooler.h"
#include "platform/event_bus.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "platform/world.h"
#include "props/colour/set_color.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

// Upper limit on the colliders handled in one physics step.
constexpr std::size_t kOverlapBuffer = 32;

// The collider is a hull around the piece's vertices, so hollows in the mesh are filled for
// physics. A piece without a mesh gets no collider.
void AddHullCollider(SceneObject& piece) {
  const auto* filter = piece.GetComponent<engine::MeshFilter>();
  if (filter == nullptr || filter->SharedMesh() == nullptr) return;
  piece.AddComponent<engine::MeshCollider>()->SetHull(filter->SharedMesh()->positions);
}

void ToObstacles(SceneObject& piece) {
  const int layer = engine::Layers::NameToLayer("Obstacles");
  // A negative index means the project has no such layer; the piece then keeps the one it was
  // created with.
  if (layer >= 0) piece.SetLayer(layer);
}

void ToEnemyList(SceneObject& piece) {
  if (ObjectPooler* pool = ObjectPooler::SharedInstance.Get()) pool->AddEnemy(&piece);
}

}  // namespace

// Empty when the slicer gives no result; callers then leave the object untouched.
std::optional<SlicedHull> SlicedHull::Slice(const SceneObject& object, const Vec3& point,
                                            const Vec3& normal) {
  auto result = engine::MeshSlicer::Slice(object, point, normal);
  if (!result) return std::nullopt;
  return SlicedHull(std::move(*result));
}

// A missing mesh gives a null piece, which Place and both cutting routes accept. The names passed
// in matter, because CutGameObjet tells the halves apart by them.
SceneObject* SlicedHull::Build(const std::shared_ptr<engine::Mesh>& mesh, const char* name) const {
  if (mesh == nullptr) return nullptr;
  SceneObject* piece = engine::World::Get().CreateObject(name);
  piece->AddComponent<engine::MeshFilter>(mesh);
  piece->AddComponent<engine::MeshRenderer>();
  return piece;
}

SceneObject* SlicedHull::CreateUpperHull() const {
  return Build(result_.upper, "Upper_Hull");
}

SceneObject* SlicedHull::CreateLowerHull() const {
  return Build(result_.lower, "Lower_Hull");
}

SceneObject* SlicedHull::CreateUpperHull(const SceneObject& cut,
                                         const engine::MaterialPtr& crossSectionMat,
                                         bool keepParent) const {
  return Place(CreateUpperHull(), cut, crossSectionMat, keepParent);
}

SceneObject* SlicedHull::CreateLowerHull(const SceneObject& cut,
                                         const engine::MaterialPtr& crossSectionMat,
                                         bool keepParent) const {
  return Place(CreateLowerHull(), cut, crossSectionMat, keepParent);
}

SceneObject* SlicedHull::Place(SceneObject* piece, const SceneObject& cut,
                               const engine::MaterialPtr& crossSectionMat, bool keepParent) const {
  if (piece == nullptr) return nullptr;
  // The world pose of the cut object in both cases: a piece without the parent must not take
  // the local pose, which would leave it near the world origin.
  if (keepParent && cut.Parent() != nullptr) {
    piece->SetParent(cut.Parent(), true);
    // Under the same parent the local values can be copied unchanged, which reproduces the
    // original pose exactly.
    piece->SetLocalPosition(cut.LocalPosition());
    piece->SetLocalRotation(cut.LocalRotation());
    piece->SetLocalScale(cut.LocalScale());
  } else {
    piece->SetPosition(cut.Position());
    piece->SetRotation(cut.Rotation());
    // Without a parent the local scale is the world scale, so the combined scale of the original's
    // whole hierarchy has to go in.
    piece->SetLocalScale(cut.LossyScale());
  }
  const auto* cutRenderer = cut.GetComponent<engine::MeshRenderer>();
  std::vector<engine::MaterialPtr> materials;
  if (cutRenderer != nullptr) materials = cutRenderer->SharedMaterials();
  const auto* cutFilter = cut.GetComponent<engine::MeshFilter>();
  const std::size_t cutSubMeshes = cutFilter != nullptr && cutFilter->SharedMesh() != nullptr
                                       ? cutFilter->SharedMesh()->subMeshes.size()
                                       : 0;
  const std::size_t pieceSubMeshes =
      piece->GetComponent<engine::MeshFilter>()->SharedMesh()->subMeshes.size();
  auto* renderer = piece->GetComponent<engine::MeshRenderer>();
  // Equal counts mean that no separate cut face was added, so the original slots fit as they are
  // and the face material isn't needed.
  if (cutSubMeshes == pieceSubMeshes) {
    renderer->SetSharedMaterials(std::move(materials));
    return piece;
  }
  // The cut face is the last sub-mesh: pad the slots up to it, then the face's material.
  if (!materials.empty()) materials.resize(pieceSubMeshes - 1, materials.back());
  // Example: an original with one sub-mesh and material A gives a piece with two sub-meshes; the
  // list stays at one slot and the face material becomes the second. With two original sub-meshes
  // but only A, it becomes A, A, face.
  if (crossSectionMat != nullptr) materials.push_back(crossSectionMat);
  renderer->SetSharedMaterials(std::move(materials));
  if (const SetColor* colour = cut.GetComponent<SetColor>()) {
    auto* pieceColour = piece->AddComponent<SetColor>();
    // For materials with this text in their name, the cut face's own base colour is passed as a
    // second colour; otherwise the piece gets the first colour alone.
    if (crossSectionMat != nullptr && crossSectionMat->Name().find("OneFor") != std::string::npos) {
      pieceColour->ChangeColors(
          colour->Color1,
          crossSectionMat->GetColor(engine::ShaderProperty::PropertyToID("_BaseColor")));
    } else {
      pieceColour->ChangeColors(colour->Color1);
    }
  }
  return piece;
}

void SplitterTrevok::ReportCut(const SceneObject& cut, const SceneObject* lower,
                               const SceneObject* upper) {
  // Each triangle takes three indices, so a sub-mesh of 36 indices counts as 12. A missing piece
  // counts as 0.
  auto triangles = [](const SceneObject* piece) -> std::size_t {
    if (piece == nullptr) return 0;
    const auto* filter = piece->GetComponent<engine::MeshFilter>();
    std::size_t n = 0;
    for (const auto& sub : filter->SharedMesh()->subMeshes)
      n += sub.size() / 3;
    return n;
  };
  engine::EventBus<ObjectCutEvent>::Publish(
      ObjectCutEvent{cut.Name(), triangles(lower), triangles(upper)});
}

// A destroyed object can still be reached while its removal is pending, so without this test a
// second contact could cut it again and produce duplicate pieces.
bool SplitterTrevok::AlreadyCut(const SceneObject& object) {
  return object.IsDestroyPending() || !object.ActiveInHierarchy();
}

void SplitterTrevok::OnFirstFrame() {
  localTrans = OwnerPtr();
}

void SplitterTrevok::OnPhysicsStep() {
  if (m_AutoCutting) MyCollisions();
}

// The plane passes through the splitter's position at right angles to its up axis, so turning the
// splitter turns the cut.
std::optional<SlicedHull> SplitterTrevok::SliceWithPlane(const SceneObject& object) const {
  return SlicedHull::Slice(object, Owner().Position(), Owner().Up());
}

// The tag of the original decides which half breaks off. With "Left" the lower half gets a body
// and the upper one stays in place; with "Right" it is the other way round; with any other tag
// both break off. A half that stays keeps the tag, so a later cut treats it by the same rule.
void SplitterTrevok::CutGameObjet(SceneObject* goToCut, const engine::MaterialPtr& cutMaterial) {
  if (goToCut == nullptr || AlreadyCut(*goToCut)) return;
  const auto hull = SliceWithPlane(*goToCut);
  if (!hull) return;
  const engine::MaterialPtr& m = cutMaterial != nullptr ? cutMaterial : cross;
  SceneObject* lower = hull->CreateLowerHull(*goToCut, m, true);
  // Both pieces stay under the original's parent, so a half without a body goes on moving with it.
  SceneObject* upper = hull->CreateUpperHull(*goToCut, m, true);
  const bool left = goToCut->CompareTag("Left");
  const bool right = goToCut->CompareTag("Right");
  for (SceneObject* piece : {lower, upper}) {
    if (piece == nullptr) continue;
    AddHullCollider(*piece);
    ToObstacles(*piece);
    const bool isLower = piece->Name().find("Lower") != std::string::npos;
    const bool isUpper = piece->Name().find("Upper") != std::string::npos;
    if ((left && isLower) || (right && isUpper) || (!left && !right)) {
      piece->SetTag("Spike");
      auto* body = piece->AddComponent<engine::PhysicsBody>();
      body->AddExplosionForce(Force, piece->Position(), Radius, UpForce, engine::ForceMode::Force);
    } else {
      piece->SetTag(goToCut->Tag());
    }
    ToEnemyList(*piece);
  }
  // The report reads the original's name, so it comes before the destruction.
  ReportCut(*goToCut, lower, upper);
  engine::Destroy(goToCut);
}

void SplitterTrevok::MyCollisions() {
  std::array<engine::Collider*, kOverlapBuffer> found{};
  // The box test takes half extents: a local scale of 2 along an axis reaches 1 unit to either
  // side of the centre.
  const int count = engine::Physics::OverlapBox(Owner().Position(), Owner().LocalScale() * 0.5f,
                                                Owner().Rotation(), found, m_LayerMask);
  // Handles: a cut destroys colliders the later results may share an object with.
  std::array<engine::Ref<SceneObject>, kOverlapBuffer> objects;
  for (int i = 0; i < count; ++i)
    objects[std::size_t(i)] = found[std::size_t(i)]->OwnerPtr();
  for (int i = 0; i < count; ++i) {
    SceneObject* target = objects[std::size_t(i)].Get();
    // An object with several colliders appears once for each; after its first cut the remaining
    // entries are skipped here.
    if (target == nullptr || AlreadyCut(*target)) continue;
    engine::Log::Info("Splitter has Hit : " + target->Name() + std::to_string(i));
    const auto hull = SliceWithPlane(*target);
    if (!hull) continue;
    // Unlike CutGameObjet, this route detaches both pieces from the parent and gives each a body
    // whatever the tag, with no push.
    SceneObject* lower = hull->CreateLowerHull(*target, cross, false);
    SceneObject* upper = hull->CreateUpperHull(*target, cross, false);
    ReportCut(*target, lower, upper);
    engine::Destroy(target);
    for (SceneObject* piece : {lower, upper}) {
      if (piece == nullptr) continue;
      piece->AddComponent<engine::PhysicsBody>();
      AddHullCollider(*piece);
      ToObstacles(*piece);
      piece->SetTag("Spike");
      ToEnemyList(*piece);
    }
  }
}

// Switches the object off and doesn't destroy it. The handle is passed by value, so the coroutine
// keeps its own copy during the wait and finds it empty if the object has gone by then.
engine::TimedRoutine SplitterTrevok::DelayedRemove(engine::Ref<SceneObject> goToDestroy,
                                                   float delay) {
  co_await engine::WaitSeconds{delay};
  if (SceneObject* o = goToDestroy.Get()) o->SetActive(false);
}
