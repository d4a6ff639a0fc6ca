/*
 * Keeps templates by name in one process-wide map and turns a template into an object tree in a
 * world. Instantiation attaches a new root, runs the build function on it, places it and finally
 * refreshes its active state. The root is marked as constructing from before it is attached until
 * it has been placed.
 */
#include "platform/template.h"

#include <map>

#include "platform/log.h"
#include "platform/world.h"

namespace engine {
namespace {

std::map<std::string, TemplatePtr, std::less<>>& Library() {
  // Created on first use, so registering during static initialization works. std::less<> lets Find
  // search by string_view without building a string.
  static std::map<std::string, TemplatePtr, std::less<>> library;
  return library;
}

}  // namespace

TemplatePtr MakeTemplate(std::string name, std::function<void(SceneObject&)> build, std::string tag,
                         int layer, bool active) {
  auto t = std::make_shared<ObjectTemplate>();
  t->name = std::move(name);
  t->build = std::move(build);
  t->tag = std::move(tag);
  t->layer = layer;
  t->active = active;
  return t;
}

void TemplateLibrary::Register(TemplatePtr t) {
  if (!t) return;
  // A later template of the same name replaces the earlier one; holders of the old pointer keep it
  // alive.
  Library()[t->name] = std::move(t);
}

TemplatePtr TemplateLibrary::Find(std::string_view name) {
  const auto it = Library().find(name);
  return it == Library().end() ? nullptr : it->second;
}

std::vector<std::string> TemplateLibrary::Names() {
  std::vector<std::string> names;
  for (const auto& [name, t] : Library())
    names.push_back(name);
  return names;
}

void TemplateLibrary::Clear() {
  Library().clear();
}

SceneObject* Instantiate(const ObjectTemplate& t, const InstantiateOptions& options) {
  World* w = World::Current();
  if (w == nullptr) {
    Log::Error("cannot instantiate " + t.name + " without a world");
    return nullptr;
  }
  return w->Instantiate(t, options);
}

SceneObject* World::Instantiate(const ObjectTemplate& t, const InstantiateOptions& options) {
  const CurrentScope current(*this);
  SceneObject* root = NewObject(options.name ? *options.name : t.name + "(Clone)");
  root->constructing_ = true;
  root->tag_ = t.tag;
  root->SetLayer(t.layer);
  root->activeSelf_ = t.active && !options.inactive;
  root->pooledCopy_ = options.inactive;
  if (options.parent != nullptr && Object::IsAlive(options.parent->InstanceId())) {
    root->parent_ = options.parent;
    SceneObject::NoteHierarchyChange();
    root->scene_ = options.parent->scene_;
    options.parent->AddChild(root);
  } else {
    AddRoot(*root);
  }
  // The build function may destroy its own root, so this reference is checked before the root is
  // touched again.
  const Ref<SceneObject> self(root);
  if (t.build) {
    // The label is made only on a failure: pools instantiate thousands of copies.
    try {
      // A build that throws is reported but not undone: the root, with whatever was added so far,
      // is still placed and returned.
      t.build(*root);
    } catch (const std::exception& ex) {
      ReportFailure(("template " + t.name).c_str(), ex.what());
    } catch (...) {
      ReportFailure(("template " + t.name).c_str(), nullptr);
    }
  }
  if (!self) return nullptr;
  // Placement comes after the build, so these options override a position or rotation the build
  // set, and after parenting, so local values relate to the parent.
  if (options.local) {
    if (options.position) root->SetLocalPosition(*options.position);
    if (options.rotation) root->SetLocalRotation(*options.rotation);
  } else {
    if (options.position) root->SetPosition(*options.position);
    if (options.rotation) root->SetRotation(*options.rotation);
  }
  root->constructing_ = false;
  RefreshActive(*root);
  // Read through the reference again, so a root destroyed during the refresh comes back as null.
  return self.Get();
}

}  // namespace engine
