/*
 * Keeps an object's place in the hierarchy, its cached world transform and its components. Setters
 * change local values and mark the subtree dirty; the next world read recomputes the object,
 * pulling dirty ancestors up to date first. An object is listed either in its parent's children or
 * in its scene's roots, so sibling order is looked up in one or the other. Changes of parent or of
 * the active flag finish by handing the object to the World to refresh its active state.
 */
#include "platform/scene_object.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("layer " + std::to_string(layer) + " is out of range 0-31 on " + name_);
    return;
  }
  layer_ = layer;
}

// Reads the parent's stored flag instead of walking up, so a parent must be refreshed before its
// children. A root depends on its scene being activated.
bool SceneObject::ComputeActiveInHierarchy() const {
  if (!activeSelf_ || constructing_ || destroyPending_) return false;
  if (parent_ != nullptr) return parent_->activeInHierarchy_;
  return scene_ != nullptr && scene_->IsActivated();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->RefreshActive(*this);
}

SceneObject* SceneObject::Child(std::size_t index) const {
  if (index >= children_.size()) {
    Log::Error("child index " + std::to_string(index) + " out of range on " + name_);
    return nullptr;
  }
  return children_[index];
}

// Searches linearly and also answers 0 when the object is not listed. An object without a parent
// must have a scene here, as in SetSiblingIndex.
int SceneObject::SiblingIndex() const {
  const auto& list = parent_ != nullptr ? parent_->children_ : scene_->Roots();
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void SceneObject::SetSiblingIndex(int index) {
  auto& list = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  const auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the removal, so the index is the final position: moving A to 2 in A, B, C leaves
  // B, C, and inserting at 2 gives B, C, A.
  const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + clamped, this);
}

SceneObject* SceneObject::Root() {
  SceneObject* o = this;
  while (o->parent_ != nullptr)
    o = o->parent_;
  return o;
}

// The walk starts at the object itself, so it counts as its own child; SetParent relies on this to
// refuse parenting an object to itself.
bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
    if (o == ancestor) return true;
  }
  return false;
}

bool SceneObject::InsidePooledCopy() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
    if (o->pooledCopy_) return true;
  }
  return false;
}

// Takes the first child matching each part and never backtracks: with two children "a", "a/b"
// fails if only the second has a "b". An empty path gives null; a trailing slash is ignored.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (SceneObject* c : current->children_) {
      if (c->name_ == part) {
        next = c;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return current == this ? nullptr : const_cast<SceneObject*>(current);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  if (parent != nullptr && parent->IsChildOf(this)) {
    Log::Error("cannot parent " + name_ + " under its own descendant " + parent->name_);
    return;
  }
  // Read the world pose before detaching, since afterwards it would be worked out from the new
  // parent.
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();
  world_->DetachFromParent(*this);
  if (parent != nullptr) {
    parent_ = parent;
    NoteHierarchyChange();
    MarkWorldDirty();
    parent->children_.push_back(this);
    // Inactive descendants are included, because the whole subtree must follow into the new
    // parent's scene.
    VisitSubtree(true, [scene = parent->scene_](const SceneObject& o) {
      const_cast<SceneObject&>(o).scene_ = scene;
    });
  } else {
    world_->AddRoot(*this);
  }
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // World scale is a per-axis product, so a world scale of 6 under a parent scale of 2 becomes a
    // local 3. A zero parent axis cannot be divided out and keeps the world value as local.
    const Vec3 parentScale = parent_ != nullptr ? parent_->LossyScale() : Vec3(1.0f);
    SetLocalScale(Vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                       parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                       parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z));
  }
  world_->RefreshActive(*this);
}

void SceneObject::DirtySubtree() {
  worldDirty_ = true;
  for (SceneObject* child : children_) {
    // A dirty child already has only dirty descendants, so its branch can be skipped.
    if (!child->worldDirty_) child->DirtySubtree();
  }
}

void SceneObject::ComputeWorld() const {
  if (parent_ != nullptr) {
    // Bringing the parent up to date first keeps the rule that a clean object has only clean
    // ancestors. With an unrotated parent at x = 10 and scale 2, a local x of 1 gives 10 + 2 * 1 =
    // 12.
    parent_->UpdateWorld();
    worldPosition_ =
        parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldDirty_ = false;
  ++worldRevision_;
}

void SceneObject::SetPosition(const Vec3& world) {
  SetLocalPosition(parent_ != nullptr ? parent_->InverseTransformPoint(world) : world);
}

void SceneObject::SetRotation(const Quat& world) {
  const Quat q = glm::normalize(world);
  // World rotation is parent times local, so the parent's inverse goes on the left.
  localRotation_ = parent_ != nullptr ? glm::normalize(glm::inverse(parent_->Rotation()) * q) : q;
  MarkWorldDirty();
}

void SceneObject::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

// Undoes TransformPoint in reverse order: position, rotation, then scale. An axis with zero scale
// has no inverse and yields 0.
Vec3 SceneObject::InverseTransformPoint(const Vec3& world) const {
  const Vec3 s = LossyScale();
  const Vec3 unrotated = glm::inverse(Rotation()) * (world - Position());
  return {s.x != 0 ? unrotated.x / s.x : 0.0f, s.y != 0 ? unrotated.y / s.y : 0.0f,
          s.z != 0 ? unrotated.z / s.z : 0.0f};
}

Vec3 SceneObject::InverseTransformDirection(const Vec3& world) const {
  return glm::inverse(Rotation()) * world;
}

void SceneObject::Translate(const Vec3& delta, bool worldSpace) {
  // A local delta is turned by the rotation but not scaled, so its length stays in world units.
  SetPosition(Position() + (worldSpace ? delta : Rotation() * delta));
}

void SceneObject::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
  const Quat r = Euler(eulerDegrees);
  if (worldSpace) {
    // Multiplying on the left turns about the world axes; on the right, below, about the object's
    // own.
    SetRotation(r * Rotation());
  } else {
    SetLocalRotation(localRotation_ * r);
  }
}

void SceneObject::LookAt(const Vec3& worldPoint, const Vec3& up) {
  const Vec3 d = worldPoint - Position();
  // A point this close gives no usable direction, so the rotation is left alone.
  if (glm::length(d) < 1e-6f) return;
  SetRotation(LookRotation(d, up));
}

Mat4 SceneObject::LocalToWorldMatrix() const {
  Mat4 m = glm::mat4_cast(Rotation());
  const Vec3 s = LossyScale();
  // Scaling the rotation's columns applies scale before rotation, matching TransformPoint.
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(Position(), 1.0f);
  return m;
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->owner_ = this;
  // Most objects get a few components at once (a filter and a renderer, a collider and a body).
  if (components_.empty()) components_.reserve(4);
  // Only the first listener changes the answer of HearsVisibility, so only the step from 0 to 1 is
  // counted.
  if (c->HearsVisibility() && visibilityListeners_++ == 0) ++visibilityListenerChanges_;
  NoteHierarchyChange();
  // Listed before its callbacks run, so that they can already find it through GetComponent.
  components_.push_back(std::move(component));
  if (activeInHierarchy_) {
    c->created_ = true;
    World::Guarded("PreCreate", [c] { c->PreCreate(); });
    World::Guarded("OnCreate", [c] { c->OnCreate(); });
    // Checked again because the callbacks may have deactivated the object, or disabled or
    // destroyed the component.
    if (activeInHierarchy_ && c->enabled_ && !c->destroyPending_) {
      world_->OnComponentBecameLive(*c);
    }
  }
  return c;
}

}  // namespace engine
