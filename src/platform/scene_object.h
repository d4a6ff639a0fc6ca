#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace engine {

class Component;
// dynamic_cast<T*> of a component, remembered per pair of types (defined with Component).
template <class T>
T* ComponentAs(Component* c);
// The per-frame callbacks a component type overrides (defined with Component).
template <class T>
unsigned char CallbacksOf();
class Scene;
class World;

// An object in a scene: name, tag, layer, active flag, parent and ordered children, a transform
// and its components in attach order. Created and destroyed through the World.
class SceneObject : public Object {
 public:
  ~SceneObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Runs the activation or deactivation callbacks of the subtree synchronously.
  void SetActive(bool active);
  bool IsDestroyPending() const { return destroyPending_; }

  // Hierarchy.
  SceneObject* Parent() const { return parent_; }
  // Re-parents; with keepWorld the world pose is kept, otherwise the local values are.
  void SetParent(SceneObject* parent, bool keepWorld = true);
  std::size_t ChildCount() const { return children_.size(); }
  SceneObject* Child(std::size_t index) const;
  const std::vector<SceneObject*>& Children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  SceneObject* Root();
  bool IsChildOf(const SceneObject* ancestor) const;
  // Made inactive by an instantiation (the pools' copies), or lying below such a copy.
  bool IsPooledCopy() const { return pooledCopy_; }
  bool InsidePooledCopy() const;
  // A child by name, or by a path of names separated by '/'.
  SceneObject* Find(std::string_view path) const;
  Scene* GetScene() const { return scene_; }
  World& OwnerWorld() const { return *world_; }

  // Transform. World values are cached; a local change marks the subtree for recomputation.
  const Vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkWorldDirty();
  }
  const Quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkWorldDirty();
  }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s) {
    if (s != localScale_) ++scaleChanges_;
    localScale_ = s;
    MarkWorldDirty();
  }
  // Counts local scale changes of every object: physics checks its colliders' sizes only when it
  // moved since the last step.
  static std::uint64_t ScaleChanges() { return scaleChanges_; }
  Vec3 LocalEulerAngles() const { return ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Euler(degrees)); }
  Vec3 Position() const {
    UpdateWorld();
    return worldPosition_;
  }
  void SetPosition(const Vec3& world);
  Quat Rotation() const {
    UpdateWorld();
    return worldRotation_;
  }
  void SetRotation(const Quat& world);
  Vec3 EulerAngles() const { return ToEuler(Rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(Euler(degrees)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 LossyScale() const {
    UpdateWorld();
    return worldScale_;
  }
  // Counts the times the world transform was worked out again: while it holds, so do the world
  // position, rotation and scale read with it.
  std::uint64_t WorldRevision() const {
    UpdateWorld();
    return worldRevision_;
  }
  Vec3 Forward() const { return Rotation() * kForward; }
  Vec3 Right() const { return Rotation() * kRight; }
  Vec3 Up() const { return Rotation() * kUp; }
  void SetForward(const Vec3& f) { SetRotation(LookRotation(f, kUp)); }
  Vec3 TransformPoint(const Vec3& local) const {
    UpdateWorld();
    return worldPosition_ + worldRotation_ * (worldScale_ * local);
  }
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const;
  void Translate(const Vec3& delta, bool worldSpace = false);
  void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void LookAt(const Vec3& worldPoint, const Vec3& up = kUp);
  Mat4 LocalToWorldMatrix() const;

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // The same into `out` (cleared first), so that a caller can keep its storage.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;
  // Calls f(T&) for each component of type T, without a list; `f` must not add or remove
  // components or children on the way (the InChildren form: anywhere below).
  template <class T, class F>
  void ForEachComponent(F&& f) const;
  template <class T, class F>
  void ForEachComponentInChildren(F&& f, bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // Whether one of its components answers OnBecameVisible or OnBecameInvisible.
  bool HearsVisibility() const { return visibilityListeners_ > 0; }
  // Counts every change of any object's answer above: the visibility pass keeps the renderers
  // that are heard while it stands still.
  static std::uint64_t VisibilityListenerChanges() { return visibilityListenerChanges_; }
  // Counts every change of any object's parent or list of components (an object destroyed
  // counts as one): while it stands still, every chain of objects up from an object and their
  // components are the ones seen last.
  static std::uint64_t HierarchyChanges() { return hierarchyChanges_; }

 private:
  friend class World;
  friend class Scene;
  SceneObject(World& world, std::string name);

  Component* Attach(std::unique_ptr<Component> component);
  // Appends a child made under this object (parents mostly get a few at once as they are built).
  void AddChild(SceneObject* child) {
    if (children_.empty()) children_.reserve(4);
    children_.push_back(child);
  }
  static void NoteHierarchyChange() { ++hierarchyChanges_; }
  template <class F>
  void VisitSubtree(bool includeInactive, F&& f) const;
  template <class T>
  void AppendComponents(std::vector<T*>& out) const;
  bool ComputeActiveInHierarchy() const;
  // A dirty object's descendants are all dirty; a clean one's ancestors are all clean.
  void MarkWorldDirty() {
    if (!worldDirty_) DirtySubtree();
  }
  void DirtySubtree();
  void UpdateWorld() const {
    if (worldDirty_) ComputeWorld();
  }
  void ComputeWorld() const;

  World* world_;
  std::size_t worldSlot_ = 0;  // index in the world's list of objects
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool constructing_ = false;
  bool destroyPending_ = false;
  bool pooledCopy_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  Scene* scene_ = nullptr;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = Identity();
  Vec3 localScale_{1.0f};
  static inline std::uint64_t scaleChanges_ = 0;
  mutable bool worldDirty_ = true;
  mutable Vec3 worldPosition_{0.0f};
  mutable Quat worldRotation_ = Identity();
  mutable Vec3 worldScale_{1.0f};
  mutable std::uint64_t worldRevision_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
  int visibilityListeners_ = 0;  // components that hear of visibility, kept as they come and go
  static inline std::uint64_t visibilityListenerChanges_ = 0;
  static inline std::uint64_t hierarchyChanges_ = 0;
};

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  raw->answers_ = CallbacksOf<T>();
  Attach(std::move(component));
  return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = ComponentAs<T>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
void SceneObject::AppendComponents(std::vector<T*>& out) const {
  ForEachComponent<T>([&](T& t) { out.push_back(&t); });
}

template <class T, class F>
void SceneObject::ForEachComponent(F&& f) const {
  for (const auto& c : components_) {
    if (auto* t = ComponentAs<T>(c.get())) f(*t);
  }
}

template <class T, class F>
void SceneObject::ForEachComponentInChildren(F&& f, bool includeInactive) const {
  VisitSubtree(includeInactive, [&](const SceneObject& o) { o.ForEachComponent<T>(f); });
}

template <class F>
void SceneObject::VisitSubtree(bool includeInactive, F&& f) const {
  if (!includeInactive && !activeInHierarchy_) return;
  f(*this);
  for (SceneObject* child : children_)
    child->VisitSubtree(includeInactive, f);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  VisitSubtree(includeInactive, [&](const SceneObject& o) {
    if (found == nullptr) found = o.GetComponent<T>();
  });
  return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  VisitSubtree(includeInactive, [&](const SceneObject& o) { o.AppendComponents(out); });
  return out;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  VisitSubtree(includeInactive, [&](const SceneObject& o) { o.AppendComponents(out); });
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace engine

#include "platform/component.h"
