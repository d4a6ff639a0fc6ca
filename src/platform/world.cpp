/*
 * Runs a world of scenes, objects and components, and advances it one frame at a time. All objects
 * are owned by one flat list; scene roots and child lists only point into it. RefreshActive turns
 * changes of activity into entries in the per-callback live lists, which Frame walks between its
 * hooks, routines and delayed calls. Destroy only queues, and ProcessDestroys carries the queue
 * out near the end of the frame. Callbacks may re-enter much of this code, so lists being walked
 * are copied, marked or left with holes, and are tidied once the walk is over.
 */
#include "platform/world.h"

#include <algorithm>
#include <stdexcept>

#include "platform/block_pool.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace engine {
namespace {

// Live worlds, oldest first: when the current one goes, the newest one left takes its place.
std::vector<World*>& LiveWorlds() {
  // Built on first use, so a world constructed during static initialisation finds the list ready.
  static std::vector<World*> worlds;
  return worlds;
}

// The current world if it is still alive, else the newest live one.
World* CurrentOrNewest() {
  const auto& live = LiveWorlds();
  World* const current = World::Current();
  // The pointer is only compared, not followed, so a current world that has since been destroyed
  // is simply not found.
  if (std::find(live.begin(), live.end(), current) != live.end()) return current;
  return live.empty() ? nullptr : live.back();
}

// Runs one component callback and logs whatever it throws, so that a failing component does not
// end the walk or the teardown it is part of.
template <class F>
void Protect(const Component& c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& ex) {
    Log::Error(c.TypeName() + "." + what + " on " + c.Owner().Name() + " failed: " + ex.what());
  } catch (...) {
    Log::Error(c.TypeName() + "." + what + " on " + c.Owner().Name() + " failed");
  }
}

}  // namespace

// A started routine as routines_ holds it. The handle is emptied as soon as the coroutine frame is
// destroyed, which may be well before the state itself is erased.
struct World::RoutineState {
  // One per started routine, like its frame: both come from recycled blocks.
  static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
  static void operator delete(void* p) { BlockPool::Free(p); }

  int id;
  TimedRoutine::Handle handle;
  Ref<Component> owner;
  Component* ownerRaw;
  // Set through MarkDead; the state then stays in routines_ until a sweep removes it.
  bool dead = false;
  // True while the coroutine or its wait condition executes; its frame must not be destroyed
  // during that time.
  bool running = false;
};

// A callback waiting in delayed_. It is marked dead when cancelled or when its turn comes, and
// erased at the end of RunDelayed.
struct World::Delayed {
  int id;
  int ownerId;  // 0: no owner
  // Measured on the unscaled clock, so a time scale of zero does not hold the callback back.
  double at;
  std::function<void()> fn;
  bool dead = false;
};

namespace world_detail {

// The index is shared by the whole process: one kind of state has the same slot number in each
// world's table.
int NextStateIndex() {
  static int next = 0;
  return next++;
}

// Without a current world the state comes from a process-wide fallback table. What is made there
// stays there and is not carried over into a world created later.
void* CurrentSlot(int index, StateMaker make) {
  if (World* world = World::Current()) return world->Slot(index, make);
  static std::vector<std::shared_ptr<void>> fallback;
  const auto i = static_cast<std::size_t>(index);
  if (i >= fallback.size()) fallback.resize(i + 1);
  if (!fallback[i]) fallback[i] = make();
  return fallback[i].get();
}

}  // namespace world_detail

// Makes the state on first request. Asking for index 5 with a table of two entries grows it to six
// and leaves 2 to 4 empty until someone asks for them.
void* World::Slot(int index, world_detail::StateMaker make) {
  const auto i = static_cast<std::size_t>(index);
  if (i >= states_.size()) states_.resize(i + 1);
  auto& slot = states_[i];
  if (!slot) {
    slot = make();
    // The destructor reads this order backwards, so a state goes before the ones made earlier.
    stateOrder_.push_back(i);
  }
  if (this == current_) SetCurrent(this);  // the table may have moved
  return slot.get();
}

// Publishes the table's address and size along with the world, so it has to be called again
// whenever states_ of the current world grows.
void World::SetCurrent(World* world) {
  current_ = world;
  world_detail::currentStates =
      world != nullptr ? world_detail::StateTable{world->states_.data(), world->states_.size()}
                       : world_detail::StateTable{};
}

World::World() {
  LiveWorlds().push_back(this);
  SetCurrent(this);
  // Built directly instead of through CreateScene, so the persistent scene takes no serial number.
  // FindScene and SetActiveScene both pass it over.
  scenes_.push_back(std::unique_ptr<Scene>(new Scene("DontDestroyOnLoad")));
  persistent_ = scenes_.back().get();
  persistent_->persistent_ = true;
  activeScene_ = &CreateScene("Main");
}

// Scenes are cleared first, while routines, delayed calls and states still exist for the destroy
// callbacks to use; the states go last.
World::~World() {
  // Callbacks run while tearing down reach this world's state, whichever world is current.
  World* const previous = current_;
  SetCurrent(this);
  // Indexed, with the size read again on each turn, because a destroy callback may create a scene
  // and make the vector reallocate.
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    ClearScene(*scenes_[i]);
  for (auto& r : routines_) {
    if (r->handle) r->handle.destroy();
  }
  routines_.clear();
  objects_.clear();
  delayed_.clear();
  // Newest first; a state made while another one goes is destroyed too.
  while (!stateOrder_.empty()) {
    const std::size_t i = stateOrder_.back();
    stateOrder_.pop_back();
    // The slot is emptied before the state is released. If its destructor asks for the same index,
    // Slot makes a new state and pushes it on stateOrder_, where a later turn of the loop finds
    // it.
    std::shared_ptr<void> state = std::move(states_[i]);
    state.reset();
  }
  auto& live = LiveWorlds();
  std::erase(live, this);
  // The previous world may be this one, or one destroyed by a callback above. This world has
  // already left the live list, so CurrentOrNewest picks a replacement in either case.
  current_ = previous;
  SetCurrent(CurrentOrNewest());
}

void World::MakeCurrent() {
  SetCurrent(this);
}

// Makes a world current for the lifetime of the scope; nesting works because each scope remembers
// what it replaced.
World::CurrentScope::CurrentScope(World& world) : previous_(current_) {
  if (current_ != &world) SetCurrent(&world);
}

// If the remembered world is gone by now, or there was none, the newest live world becomes current
// instead.
World::CurrentScope::~CurrentScope() {
  if (current_ == previous_) return;
  current_ = previous_;
  SetCurrent(CurrentOrNewest());
}

void World::NoWorld() {
  throw std::logic_error("no current World");
}

void World::SetTimeScale(float scale) {
  // The negated comparison also rejects NaN; the old scale is kept.
  if (!(scale >= 0.0f)) {
    Log::Error("time scale must be zero or more");
    return;
  }
  timeScale_ = scale;
}

void World::SetFixedDeltaTime(float step) {
  // With a step of zero the accumulator would not shrink, and RunFixedSteps would run up to its
  // step limit on each frame.
  if (!(step > 0.0f)) {
    Log::Error("the fixed step must be above zero");
    return;
  }
  fixedDeltaTime_ = step;
}

// ---------------------------------------------------------------------------------------------
// Scenes and objects

Scene& World::CreateScene(std::string name) {
  // Scenes are held by pointer, so the returned reference stays valid while scenes_ grows. Names
  // are not checked for duplicates.
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name))));
  scenes_.back()->serial_ = ++sceneSerials_;
  return *scenes_.back();
}

// With duplicate names the scene created first is found.
Scene* World::FindScene(std::string_view name) const {
  for (const auto& s : scenes_) {
    if (s->name_ == name && !s->persistent_) return s.get();
  }
  return nullptr;
}

void World::SetActiveScene(Scene* scene) {
  if (scene != nullptr && !scene->persistent_) activeScene_ = scene;
}

void World::UnloadScene(Scene& scene) {
  if (scene.persistent_) return;
  ClearScene(scene);
  // Tested after the clear, because callbacks may have switched the active scene. Until then the
  // old one stays active, so rootless objects they create land in it and ClearScene takes them
  // too.
  if (activeScene_ == &scene) activeScene_ = nullptr;
  std::erase_if(scenes_, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
  if (activeScene_ == nullptr) {
    // There is no break, so the last match wins: with the persistent scene, A and B left, B
    // becomes active. If only the persistent scene is left, a new "Main" is created, so there is
    // an active scene again.
    for (auto& s : scenes_) {
      if (!s->persistent_) activeScene_ = s.get();
    }
    if (activeScene_ == nullptr) activeScene_ = &CreateScene("Main");
  }
}

SceneObject* World::NewObject(std::string name) {
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject* o = owned.get();
  // The object knows its index in objects_, which lets DeleteObject remove it without a search.
  o->worldSlot_ = objects_.size();
  objects_.push_back(std::move(owned));
  return o;
}

// Fills the gap with the last object. Deleting slot 1 of 4 moves the object at 3 to 1 and updates
// its worldSlot_. The doomed object is held in a local, so its destructor runs only after the list
// is consistent again.
void World::DeleteObject(SceneObject& object) {
  const std::size_t slot = object.worldSlot_;
  std::unique_ptr<SceneObject> doomed = std::move(objects_[slot]);
  if (slot + 1 != objects_.size()) {
    objects_[slot] = std::move(objects_.back());
    objects_[slot]->worldSlot_ = slot;
  }
  objects_.pop_back();
}

void World::AddRoot(SceneObject& object) {
  object.parent_ = nullptr;
  SceneObject::NoteHierarchyChange();
  object.MarkWorldDirty();
  // Only an object without a scene takes the active one; one that was just detached returns to the
  // roots of the scene it was in.
  if (object.scene_ == nullptr) object.scene_ = activeScene_;
  object.scene_->roots_.push_back(&object);
}

// Takes the object out of its parent's children or its scene's roots and leaves it in neither. The
// caller has to link it somewhere or delete it. scene_ is kept, and must be set when there is no
// parent.
void World::DetachFromParent(SceneObject& object) {
  auto& list = object.parent_ != nullptr ? object.parent_->children_ : object.scene_->roots_;
  const auto it = std::find(list.begin(), list.end(), &object);
  if (it != list.end()) list.erase(it);
  object.parent_ = nullptr;
  SceneObject::NoteHierarchyChange();
  object.MarkWorldDirty();
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  SceneObject* o = NewObject(std::move(name));
  if (parent != nullptr) {
    o->parent_ = parent;
    SceneObject::NoteHierarchyChange();
    o->scene_ = parent->scene_;
    parent->AddChild(o);
  } else {
    AddRoot(*o);
  }
  RefreshActive(*o);
  return o;
}

SceneObject* World::CreateObjectIn(Scene& scene, std::string name) {
  SceneObject* o = NewObject(std::move(name));
  o->scene_ = &scene;
  scene.roots_.push_back(o);
  RefreshActive(*o);
  return o;
}

void World::MarkPersistent(SceneObject* object) {
  if (object == nullptr) return;
  // The whole tree moves: marking a child takes its ancestors and their other children along.
  SceneObject* root = object->Root();
  if (root->scene_ == persistent_) return;
  DetachFromParent(*root);
  // Each object carries its own scene_, so changing only the root would leave the descendants
  // pointing at the old scene.
  root->VisitSubtree(
      true, [this](const SceneObject& o) { const_cast<SceneObject&>(o).scene_ = persistent_; });
  persistent_->roots_.push_back(root);
  RefreshActive(*root);
}

void World::ForEachRoot(const std::function<void(SceneObject&)>& f) const {
  const ScratchLists<SceneObject*>::Lease roots(objectLists_);
  for (const auto& scene : scenes_) {
    if (!scene->activated_) continue;
    // Copied so that f may add or reparent roots; those added to this scene meanwhile are not
    // visited.
    roots->assign(scene->roots_.begin(), scene->roots_.end());
    for (SceneObject* root : *roots) {
      if (Object::IsAlive(root->InstanceId())) f(*root);
    }
  }
}

SceneObject* World::FindObjectByName(std::string_view name) const {
  SceneObject* found = nullptr;
  ForEachRoot([&](SceneObject& root) {
    root.VisitSubtree(false, [&](const SceneObject& o) {
      // The visitor cannot stop the walk, so the null test keeps the first match while the rest is
      // still visited.
      if (found == nullptr && o.name_ == name) found = const_cast<SceneObject*>(&o);
    });
  });
  return found;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  ForEachRoot([&](SceneObject& root) {
    root.VisitSubtree(false, [&](const SceneObject& o) {
      if (found == nullptr && o.tag_ == tag) found = const_cast<SceneObject*>(&o);
    });
  });
  return found;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  ForEachRoot([&](SceneObject& root) {
    root.VisitSubtree(false, [&](const SceneObject& o) {
      if (o.tag_ == tag) out.push_back(const_cast<SceneObject*>(&o));
    });
  });
  return out;
}

// ---------------------------------------------------------------------------------------------
// Activation

void World::RefreshActive(SceneObject& object) {
  // The cached flag is compared with the computed one, so a repeated call does nothing and the
  // recursion ends at children whose state does not change.
  const bool want = object.ComputeActiveInHierarchy();
  if (want == object.activeInHierarchy_) return;
  const CurrentScope current(*this);
  if (want) {
    Activate(object);
  } else {
    Deactivate(object);
  }
}

// Brings components to life before children, creating each component on the first activation only.
// The flag is set first, so a nested RefreshActive sees the object as already active.
void World::Activate(SceneObject& object) {
  object.activeInHierarchy_ = true;
  const Ref<SceneObject> self(&object);
  // Callbacks may add components, so the loop uses an index and reads the size again.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (c->destroyPending_) continue;
    if (!c->created_) {
      // Set before the callbacks so that re-entry cannot create twice. A component whose OnCreate
      // throws still counts as created and gets OnDestroyed later.
      c->created_ = true;
      Protect(*c, "PreCreate", [c] { c->PreCreate(); });
      Protect(*c, "OnCreate", [c] { c->OnCreate(); });
    }
    // The callbacks may have destroyed or deactivated the object. The reference is tested first,
    // because the object can be read only while it exists.
    if (!self || !object.activeInHierarchy_) return;
    if (c->enabled_ && !c->live_) OnComponentBecameLive(*c);
    if (!self || !object.activeInHierarchy_) return;
  }
  const ScratchLists<Ref<SceneObject>>::Lease children(refLists_);
  // Taken as references, since activating one child may destroy or move its siblings. A child that
  // has a new parent by its turn is skipped.
  children->assign(object.children_.begin(), object.children_.end());
  for (const auto& child : *children) {
    if (!self || !object.activeInHierarchy_) return;
    if (SceneObject* c = child.Get(); c != nullptr && c->parent_ == &object) RefreshActive(*c);
  }
}

void World::Deactivate(SceneObject& object) {
  object.activeInHierarchy_ = false;
  const Ref<SceneObject> self(&object);
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (c->live_) OnComponentStoppedLive(*c);
    // A callback that switched the object on again has already run Activate for it; going on would
    // undo that.
    if (!self || object.activeInHierarchy_) return;
  }
  // Routines end here, after the components' OnDeactivate; OnComponentStoppedLive by itself leaves
  // them alone. The count avoids searching routines_ for components that have none.
  for (auto& c : object.components_) {
    if (c->routineCount_ > 0) StopRoutinesOf(*c);
  }
  const ScratchLists<Ref<SceneObject>>::Lease children(refLists_);
  children->assign(object.children_.begin(), object.children_.end());
  for (const auto& child : *children) {
    if (SceneObject* c = child.Get(); c != nullptr && c->parent_ == &object) RefreshActive(*c);
  }
}

void World::OnComponentBecameLive(Component& c) {
  const CurrentScope current(*this);
  c.live_ = true;
  for (std::size_t k = 0; k < live_.size(); ++k) {
    // Bit k of answers_ stands for list k: a value of 5 (binary 101) enters the component in lists
    // 0 and 2. liveIndex_ stores the position for removal without a search.
    if ((c.answers_ & (1u << k)) == 0) continue;
    c.liveIndex_[k] = static_cast<int>(live_[k].size());
    live_[k].push_back(&c);
  }
  // The pending flag keeps a component that goes off and on again before its first frame from
  // being queued twice.
  if (!c.firstFrameDone_ && !c.firstFramePending_) {
    c.firstFramePending_ = true;
    firstFrame_.emplace_back(&c);
  }
  Protect(c, "PreActivate", [&c] { c.PreActivate(); });
  // Subscriptions are in place before OnActivate runs, and on the way out they are dropped only
  // after OnDeactivate.
  for (auto& s : c.subscriptions_)
    s.subscribe();
  Protect(c, "OnActivate", [&c] { c.OnActivate(); });
}

void World::OnComponentStoppedLive(Component& c) {
  const CurrentScope current(*this);
  c.live_ = false;
  for (std::size_t k = 0; k < live_.size(); ++k) {
    if (c.liveIndex_[k] < 0) continue;
    // The entry is nulled, not erased, so other components' liveIndex_ and any walk in progress
    // stay valid; CompactLive closes the gap.
    live_[k][c.liveIndex_[k]] = nullptr;
    c.liveIndex_[k] = -1;
    ++liveHoles_;
  }
  Protect(c, "OnDeactivate", [&c] { c.OnDeactivate(); });
  for (auto& s : c.subscriptions_)
    s.unsubscribe();
}

// Closes the holes in place and keeps the order: A, null, B becomes A, B and B's index drops from
// 2 to 1. It waits while a ForEachLive is running, since that walk depends on fixed positions.
void World::CompactLive() {
  if (iterating_ > 0 || liveHoles_ == 0) return;
  for (std::size_t k = 0; k < live_.size(); ++k) {
    std::vector<Component*>& list = live_[k];
    std::size_t out = 0;
    for (Component* c : list) {
      if (c == nullptr) continue;
      c->liveIndex_[k] = static_cast<int>(out);
      list[out++] = c;
    }
    list.resize(out);
  }
  liveHoles_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::Destroy(SceneObject* object, float delay) {
  if (object == nullptr || !Object::IsAlive(object->InstanceId()) || object->destroyPending_) {
    return;
  }
  // Counted on the scaled clock. destroyPending_ stays unset while waiting, so an immediate
  // Destroy can overtake it; the leftover entry is then dropped because its reference is empty.
  if (delay > 0.0f) {
    pendingDestroys_.push_back({Ref<SceneObject>(object), time_ + delay});
    return;
  }
  object->destroyPending_ = true;
  // A negative time means due at the next ProcessDestroys.
  pendingDestroys_.push_back({Ref<SceneObject>(object), -1.0});
}

void World::Destroy(Component* component) {
  if (component == nullptr || component->destroyPending_) return;
  // Until the queue is processed the component keeps its place in the live lists, but Activate
  // passes it over and StartRoutine refuses it.
  component->destroyPending_ = true;
  pendingComponentDestroys_.emplace_back(component);
}

// Works in stages: deactivate, call OnDestroyed through the tree, release routine frames, let go
// of objects that were moved out, then delete the rest. Callbacks can change the tree during the
// early stages, hence the repeated checks of self.
void World::DestroyNow(SceneObject& object) {
  const CurrentScope current(*this);
  const Ref<SceneObject> self(&object);
  object.destroyPending_ = true;
  RefreshActive(object);
  if (!self) return;
  // Everything below goes too; collect it before callbacks can change the tree.
  const ScratchLists<Ref<SceneObject>>::Lease subtree(refLists_);
  object.VisitSubtree(true, [&](const SceneObject& o) {
    const_cast<SceneObject&>(o).destroyPending_ = true;
    subtree->emplace_back(const_cast<SceneObject*>(&o));
  });
  // An object that an earlier callback destroyed or moved out of the tree gets no OnDestroyed.
  for (const auto& ref : *subtree) {
    SceneObject* o = ref.Get();
    if (o == nullptr || !o->IsChildOf(&object)) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->routineCount_ > 0) StopRoutinesOf(*c);
      if (c->created_) Protect(*c, "OnDestroyed", [c] { c->OnDestroyed(); });
    }
  }
  // Ending a coroutine frame runs the destructors of its locals, which may reach this object too;
  // self is therefore checked again afterwards.
  ReleaseStoppedFrames();
  if (!self) return;
  // Callbacks may have moved objects out of the tree or added new ones: what is below now goes.
  const ScratchLists<SceneObject*>::Lease doomed(objectLists_);
  object.VisitSubtree(true, [&](const SceneObject& o) {
    const_cast<SceneObject&>(o).destroyPending_ = true;
    doomed->push_back(const_cast<SceneObject*>(&o));
  });
  // Objects that were moved out survive: their mark is cleared and their activity is worked out
  // again from where they are now.
  for (const auto& ref : *subtree) {
    SceneObject* o = ref.Get();
    if (o != nullptr && !o->IsChildOf(&object)) {
      o->destroyPending_ = false;
      RefreshActive(*o);
    }
  }
  DetachFromParent(object);
  // Goes against the visiting order. DeleteObject reads each worldSlot_ at the moment of deletion,
  // because earlier deletions may have changed it.
  for (auto it = doomed->rbegin(); it != doomed->rend(); ++it) {
    (*it)->parent_ = nullptr;
    (*it)->children_.clear();
    DeleteObject(**it);
  }
}

// The number of passes is limited so that callbacks which keep creating objects cannot hold it
// forever. What is left in an ordinary scene moves to the persistent one, which lets the emptied
// scene be removed.
void World::ClearScene(Scene& scene) {
  // Destroy callbacks may leave objects in the scene (created there, or unparented): they go too.
  for (int pass = 0; pass < 64 && !scene.roots_.empty(); ++pass) {
    // References, because destroying one root may destroy another. One that was given a parent or
    // moved to another scene meanwhile is left alone.
    const std::vector<Ref<SceneObject>> roots(scene.roots_.begin(), scene.roots_.end());
    for (const auto& ref : roots) {
      SceneObject* o = ref.Get();
      if (o != nullptr && o->parent_ == nullptr && o->scene_ == &scene) DestroyNow(*o);
    }
  }
  if (scene.roots_.empty() || &scene == persistent_) return;
  Log::Error("destroy callbacks keep creating objects in scene " + scene.name_ +
             "; the rest moves to the persistent scene");
  for (SceneObject* root : std::exchange(scene.roots_, {})) {
    root->VisitSubtree(
        true, [this](const SceneObject& o) { const_cast<SceneObject&>(o).scene_ = persistent_; });
    persistent_->roots_.push_back(root);
  }
}

// Repeats because destroy callbacks may queue further destroys, components before objects in each
// round. It ends with the first round that finds nothing alive to destroy.
void World::ProcessDestroys() {
  if (pendingComponentDestroys_.empty() && pendingDestroys_.empty()) return;
  for (int guard = 0; guard < 64; ++guard) {
    bool any = false;
    const ScratchLists<Ref<Component>>::Lease components(componentLists_);
    // The queue is swapped out, so requests made by the callbacks below collect in the member and
    // wait for the next round.
    components->swap(pendingComponentDestroys_);
    for (const auto& ref : *components) {
      Component* c = ref.Get();
      if (c == nullptr) continue;
      any = true;
      if (c->live_) OnComponentStoppedLive(*c);
      if (c->routineCount_ > 0) StopRoutinesOf(*c);
      if (c->created_) Protect(*c, "OnDestroyed", [c] { c->OnDestroyed(); });
      ReleaseStoppedFrames();
      if (SceneObject* owner = c->owner_;
          owner != nullptr && Object::IsAlive(owner->InstanceId())) {
        // The change counter moves only when the owner loses its last listener; going from two to
        // one leaves it as it is.
        if (c->HearsVisibility() && --owner->visibilityListeners_ == 0) {
          ++SceneObject::visibilityListenerChanges_;
        }
        // Erasing the owning pointer deletes the component, so c must not be used after this.
        std::erase_if(owner->components_,
                      [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        SceneObject::NoteHierarchyChange();
      }
    }
    // In place: a destroy waiting out its delay costs no allocation per frame.
    const ScratchLists<PendingDestroy>::Lease due(destroyLists_);
    // Entries whose object is gone are dropped. With time_ at 4.9, an entry for 5.0 stays and one
    // at -1.0 is taken; the small tolerance keeps rounding from costing a frame.
    std::erase_if(pendingDestroys_, [&](const PendingDestroy& p) {
      if (!p.object) return true;
      if (p.at >= 0.0 && time_ + 1e-5 < p.at) return false;
      due->push_back(p);
      return true;
    });
    for (auto& p : *due) {
      if (SceneObject* o = p.object.Get()) {
        any = true;
        DestroyNow(*o);
      }
    }
    if (!any) return;
  }
  Log::Error("destroy callbacks keep destroying objects; the rest waits for the next frame");
}

// ---------------------------------------------------------------------------------------------
// Hooks and guarded calls

int World::AddHook(FramePhase phase, std::function<void()> hook) {
  // Ids run across all phases, which is why RemoveHook needs no phase but searches each list.
  // Hooks are held by pointer, so a running one stays put while its list grows.
  hooks_[static_cast<std::size_t>(phase)].push_back(
      std::make_unique<Hook>(Hook{nextHookId_, phase, std::move(hook)}));
  return nextHookId_++;
}

void World::RemoveHook(int id) {
  for (auto& list : hooks_) {
    for (auto& h : list) {
      if (h->id == id) h->removed = true;
    }
  }
  // During a run the entries are only marked, and the outermost RunHooks sweeps them.
  if (runningHooks_ == 0) {
    SweepHooks();
  } else {
    hooksRemoved_ = true;
  }
}

void World::SweepHooks() {
  for (auto& list : hooks_)
    std::erase_if(list, [](const auto& h) { return h->removed; });
}

void World::RunHooks(FramePhase phase) {
  // Hooks removed meanwhile are only marked, so every entry stays put while it runs.
  ++runningHooks_;
  const auto& list = hooks_[static_cast<std::size_t>(phase)];
  // Fixed before the loop: a hook added to this phase by another hook first runs the next time the
  // phase does.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Hook* hook = list[i].get();
    if (hook->removed) continue;
    try {
      hook->fn();
    } catch (const std::exception& ex) {
      Log::Error(std::string("frame hook failed: ") + ex.what());
    } catch (...) {
      Log::Error("frame hook failed");
    }
  }
  if (--runningHooks_ == 0 && hooksRemoved_) {
    hooksRemoved_ = false;
    SweepHooks();
  }
}

void World::ReportFailure(const char* what, const char* error) {
  Log::Error(std::string(what) + " failed" + (error != nullptr ? std::string(": ") + error : ""));
}

// ---------------------------------------------------------------------------------------------
// The frame

template <class F>
void World::ForEachLive(LiveCallback callback, F&& f) {
  // A depth, not a flag, so nested walks hold compaction off until the outermost ends. f must not
  // throw, or the depth would stay raised; the callers wrap their callbacks in Protect.
  ++iterating_;
  const std::vector<Component*>& list = live_[static_cast<std::size_t>(callback)];
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // Entries nulled during the walk are skipped, and so are components still waiting for
    // OnFirstFrame. One that becomes live after RunFirstFrames gets its first update in the next
    // frame.
    if (c == nullptr || !c->firstFrameDone_) continue;
    f(*c);
  }
  --iterating_;
  CompactLive();
}

void World::RunFirstFrames() {
  if (firstFrame_.empty()) return;
  const ScratchLists<Ref<Component>>::Lease pending(componentLists_);
  // Components made live by an OnFirstFrame below queue in the emptied member and wait for the
  // next frame.
  pending->swap(firstFrame_);
  for (const auto& ref : *pending) {
    Component* c = ref.Get();
    if (c == nullptr) continue;
    // Cleared even when the component is no longer live, so that becoming live again can queue it
    // anew.
    c->firstFramePending_ = false;
    if (!c->live_ || c->firstFrameDone_) continue;
    c->firstFrameDone_ = true;
    Protect(*c, "OnFirstFrame", [c] { c->OnFirstFrame(); });
  }
}

// Spends the scaled frame time in equal steps and carries the remainder over: with a step of 0.02,
// a frame of 0.05 runs two steps and leaves 0.01.
void World::RunFixedSteps() {
  accumulator_ += deltaTime_;
  int steps = 0;
  // The tolerance lets a step run when rounding leaves the accumulator just short of it.
  while (accumulator_ + 1e-9 >= fixedDeltaTime_) {
    if (steps == maxFixedSteps_) {
      accumulator_ = 0.0;  // a long frame drops the time it cannot catch up on
      break;
    }
    accumulator_ -= fixedDeltaTime_;
    ++steps;
    inFixedStep_ = true;
    fixedTime_ += fixedDeltaTime_;
    ForEachLive(LiveCallback::PhysicsStep,
                [](Component& c) { Protect(c, "OnPhysicsStep", [&c] { c.OnPhysicsStep(); }); });
    RunHooks(FramePhase::PhysicsStep);
    RunHooks(FramePhase::AfterPhysics);
    inFixedStep_ = false;
  }
}

void World::Frame(float dt) {
  const CurrentScope current(*this);
  // Catches NaN as well as negative input; the frame still runs, with no time passing.
  if (!(dt >= 0.0f)) dt = 0.0f;
  ++frameCount_;
  unscaledDeltaTime_ = dt;
  unscaledTime_ += dt;
  deltaTime_ = dt * timeScale_;
  time_ += deltaTime_;

  ProcessLoads();
  RunHooks(FramePhase::BeginFrame);
  // Comes before the fixed steps and updates because ForEachLive skips components that have not
  // had their first frame.
  RunFirstFrames();
  RunFixedSteps();
  ForEachLive(LiveCallback::Update,
              [](Component& c) { Protect(c, "OnUpdate", [&c] { c.OnUpdate(); }); });
  ResumeRoutines(false);
  RunHooks(FramePhase::Routines);
  RunDelayed();
  RunHooks(FramePhase::Tweens);
  ForEachLive(LiveCallback::LateUpdate,
              [](Component& c) { Protect(c, "OnLateUpdate", [&c] { c.OnLateUpdate(); }); });
  RunHooks(FramePhase::AfterLateUpdate);
  inEndOfFramePhase_ = true;
  ResumeRoutines(true);
  RunHooks(FramePhase::EndOfFrame);
  inEndOfFramePhase_ = false;
  // Runs after the frame's callbacks, so an object passed to Destroy during them exists until
  // here. Destroying stops routines and leaves holes in the live lists, which the two calls after
  // it clear away.
  ProcessDestroys();
  SweepRoutines();
  CompactLive();
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle World::StartRoutine(Component& owner, TimedRoutine routine) {
  // Takes the coroutine frame over from routine, so from here on it must be either destroyed or
  // stored in a state.
  TimedRoutine::Handle h = routine.Release();
  if (!h) return {};
  if (owner.owner_ == nullptr || !owner.owner_->activeInHierarchy_ || owner.destroyPending_) {
    Log::Error("cannot start a routine of " + owner.TypeName() + " on inactive object " +
               (owner.owner_ != nullptr ? owner.owner_->name_ : std::string("(none)")));
    h.destroy();
    return {};
  }
  auto state = std::make_unique<RoutineState>();
  state->id = nextRoutineId_++;
  state->handle = h;
  state->owner = Ref<Component>(&owner);
  state->ownerRaw = &owner;
  ++owner.routineCount_;
  RoutineState* raw = state.get();
  routines_.push_back(std::move(state));
  const int id = raw->id;
  // Runs the routine up to its first wait before returning, so the handle may already belong to a
  // finished one.
  Resume(*raw);
  return RoutineHandle{id};
}

void World::Resume(RoutineState& r) {
  r.running = true;
  // Holds sweeps off while any routine executes; it is a depth because a routine may start
  // another.
  ++resumingDepth_;
  r.handle.resume();
  --resumingDepth_;
  r.running = false;
  auto& promise = r.handle.promise();
  // Rethrown only to get at the message. The frame is destroyed at once, and the empty handle
  // makes the test below count the routine as ended.
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& ex) {
      Log::Error("routine of " + r.ownerRaw->TypeName() + " ended by an error: " + ex.what());
    } catch (...) {
      Log::Error("routine of " + r.ownerRaw->TypeName() + " ended by an error");
    }
    promise.error = nullptr;
    r.handle.destroy();
    r.handle = {};
  }
  // A routine that was stopped while running is already dead and its owner's count already
  // lowered, so neither is done twice. The owner may also have been destroyed during the run.
  if (!r.dead && (!r.handle || r.handle.done())) {
    MarkDead(r);
    if (r.owner) --r.ownerRaw->routineCount_;
  }
}

bool World::WaitSatisfied(RoutineState& r, bool endOfFrame) {
  using routine_detail::WaitKind;
  auto& w = r.handle.promise().wait;
  // End-of-frame waits answer only to the end-of-frame pass, the other kinds only to the normal
  // one.
  if (endOfFrame != (w.kind == WaitKind::EndOfFrame)) return false;
  // With w.frame at 10, None resumes in frame 11 at the earliest, while Frames resumes in frame
  // 10. The timed waits need both a later frame and their time reached, so even a zero wait lasts
  // until the next frame.
  switch (w.kind) {
    case WaitKind::None:
      return frameCount_ > w.frame;
    case WaitKind::Seconds:
      return frameCount_ > w.frame && time_ + 1e-5 >= w.until;
    case WaitKind::RealSeconds:
      return frameCount_ > w.frame && unscaledTime_ + 1e-5 >= w.until;
    case WaitKind::Frames:
      return frameCount_ >= w.frame;
    case WaitKind::EndOfFrame:
      return frameCount_ >= w.frame;
    case WaitKind::Until: {
      if (frameCount_ <= w.frame) return false;
      bool ok = false;
      bool failed = false;
      r.running = true;  // the condition lives in the frame: keep the frame while it runs
      try {
        // An empty condition counts as met.
        ok = w.condition ? w.condition() : true;
      } catch (const std::exception& ex) {
        Log::Error("routine wait of " + r.ownerRaw->TypeName() + " failed: " + ex.what());
        failed = true;
      } catch (...) {
        Log::Error("routine wait of " + r.ownerRaw->TypeName() + " failed");
        failed = true;
      }
      r.running = false;
      // A condition that throws ends the routine, unless the condition had already stopped it.
      if (failed && !r.dead) {
        MarkDead(r);
        if (r.owner) --r.ownerRaw->routineCount_;
      }
      return ok && !r.dead;
    }
  }
  return false;
}

void World::ResumeRoutines(bool endOfFrame) {
  // Routines started during this pass have already run to their first wait, so they are left for a
  // later pass.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineState* r = routines_[i].get();
    if (r->dead || r->running || !r->handle) continue;
    // The owner is gone and its count with it, so there is nothing to lower here.
    if (!r->owner) {
      MarkDead(*r);
      continue;
    }
    // Each pass resumes only its own kind of wait.
    const bool waitsForEnd = r->handle.promise().wait.kind == routine_detail::WaitKind::EndOfFrame;
    if (waitsForEnd == endOfFrame && WaitSatisfied(*r, endOfFrame)) Resume(*r);
  }
  SweepRoutines();
}

// Call once per routine, while it is not yet dead. The frame is left alone, and lowering the
// owner's routineCount_ is up to the caller.
void World::MarkDead(RoutineState& r) {
  r.dead = true;
  ++deadRoutines_;
}

void World::SweepRoutines() {
  if (resumingDepth_ > 0 || deadRoutines_ == 0) return;
  // Counted afresh: routines still running are added back so that a later sweep looks for them.
  deadRoutines_ = 0;
  std::erase_if(routines_, [this](const std::unique_ptr<RoutineState>& r) {
    if (!r->dead) return false;
    if (r->running) {
      ++deadRoutines_;  // taken by a sweep once it has stopped running
      return false;
    }
    if (r->handle) r->handle.destroy();
    return true;
  });
}

void World::ReleaseStoppedFrames() {
  // A stopped routine's locals may refer to its owner: end the frame before the owner goes.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineState& r = *routines_[i];
    // The handle is emptied before the frame is destroyed, so code run by its locals' destructors
    // cannot end it a second time. The state itself stays until a sweep.
    if (r.dead && !r.running && r.handle) std::exchange(r.handle, {}).destroy();
  }
}

// Only marks the routine, which is what allows a routine to stop itself; its frame is destroyed
// later.
void World::StopRoutine(RoutineHandle handle) {
  if (!handle) return;
  for (auto& r : routines_) {
    if (r->id != handle.id) continue;
    if (!r->dead) {
      MarkDead(*r);
      if (r->owner) --r->ownerRaw->routineCount_;
    }
    return;
  }
}

void World::StopRoutinesOf(Component& owner) {
  for (auto& r : routines_) {
    // The address alone is not enough: a new component may occupy the memory of a dead one, so the
    // reference must be alive too.
    if (r->dead || r->ownerRaw != &owner || !r->owner) continue;
    MarkDead(*r);
    --owner.routineCount_;
  }
}

bool World::IsRoutineRunning(RoutineHandle handle) const {
  if (!handle) return false;
  for (const auto& r : routines_) {
    if (r->id == handle.id) return !r->dead;
  }
  return false;
}

std::size_t World::RoutineCount() const {
  std::size_t n = 0;
  // Stopped routines may still be in the list waiting for a sweep, so its size would be too high.
  for (const auto& r : routines_)
    n += r->dead ? 0 : 1;
  return n;
}

bool IsRoutineRunning(RoutineHandle handle) {
  World* w = World::Current();
  return w != nullptr && w->IsRoutineRunning(handle);
}

// ---------------------------------------------------------------------------------------------
// Delayed callbacks

int World::CallDelayed(const Object* owner, float realSeconds, std::function<void()> f) {
  auto d = std::make_unique<Delayed>();
  d->id = nextDelayedId_++;
  d->ownerId = owner != nullptr ? owner->InstanceId() : 0;
  // A negative delay counts as zero. Even then the callback waits for RunDelayed and does not run
  // inside this call.
  d->at = unscaledTime_ + std::max(0.0f, realSeconds);
  d->fn = std::move(f);
  delayed_.push_back(std::move(d));
  return delayed_.back()->id;
}

void World::CancelDelayed(int id) {
  for (auto& d : delayed_) {
    // Marked only, since a delayed callback may cancel another while RunDelayed walks the list.
    if (d->id == id) d->dead = true;
  }
}

void World::RunDelayed() {
  // Callbacks scheduled by the ones run here wait for the next call. Those due together run in the
  // order they were scheduled, not by due time.
  const std::size_t n = delayed_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Delayed* d = delayed_[i].get();
    if (d->dead || unscaledTime_ + 1e-5 < d->at) continue;
    // Marked before the call, so a nested RunDelayed does not run it again; if the owner is gone
    // it is dropped without running.
    d->dead = true;
    if (d->ownerId != 0 && !Object::IsAlive(d->ownerId)) continue;
    // Moved into a local so that the function outlives its entry while it runs, and its captures
    // are released right after the call.
    const std::function<void()> fn = std::move(d->fn);
    Guarded("delayed callback", fn);
  }
  std::erase_if(delayed_, [](const std::unique_ptr<Delayed>& d) { return d->dead; });
}

}  // namespace engine
