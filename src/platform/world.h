#pragma once

#include <array>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/scratch_lists.h"
#include "platform/template.h"
#include "platform/world_state.h"

namespace engine {

class Scene;

// Points in the frame where platform facilities (input, physics, web requests, tweens,
// cameras, drawing) plug in, in frame order.
enum class FramePhase {
  BeginFrame,       // after time advanced: input sampling, scene loads
  PhysicsStep,      // once per fixed step, after OnPhysicsStep: the physics step itself
  AfterPhysics,     // once per fixed step: trigger and contact events
  Routines,         // with the routines: web-request polling
  Tweens,           // tweens and delayed callbacks
  AfterLateUpdate,  // cameras resolve, drawing
  EndOfFrame,
};

// Owns the scenes, their objects, the frame loop, the routine scheduler and the state of every
// facility (buses, input, physics, tweens...). One World is current at a time: the newest one,
// or the one running a frame or being destroyed, so that callbacks always reach the state of
// the world that owns them. Two worlds share nothing.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current() { return current_; }
  // Throws when there is no world.
  static World& Get() {
    if (current_ == nullptr) NoWorld();
    return *current_;
  }
  // Makes this world the current one (for calls made from outside its frames).
  void MakeCurrent();

  // Makes a world current for a scope and puts the previous one back after it.
  class CurrentScope {
   public:
    explicit CurrentScope(World& world);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    World* previous_;
  };

  // One frame of dt seconds of real time.
  void Frame(float dt);

  // Time.
  double Time() const { return time_; }
  double UnscaledTime() const { return unscaledTime_; }
  // The frame's scaled delta; inside a fixed step, the fixed step.
  float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale);
  float FixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float step);
  double FixedTime() const { return fixedTime_; }
  int FrameCount() const { return frameCount_; }
  int MaxFixedStepsPerFrame() const { return maxFixedSteps_; }
  void SetMaxFixedStepsPerFrame(int steps) { maxFixedSteps_ = steps < 1 ? 1 : steps; }
  bool InFixedStep() const { return inFixedStep_; }
  bool InEndOfFramePhase() const { return inEndOfFramePhase_; }

  // Scenes.
  Scene& CreateScene(std::string name);
  Scene* FindScene(std::string_view name) const;
  Scene* ActiveScene() const { return activeScene_; }
  void SetActiveScene(Scene* scene);
  // The scene of objects that survive scene loads.
  Scene& PersistentScene() const { return *persistent_; }
  const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
  // Destroys the scene's objects at once, with their callbacks, and removes the scene: call it
  // from outside the scene's own callbacks.
  void UnloadScene(Scene& scene);

  // Scene loading (see SceneLoader).
  std::shared_ptr<AsyncLoad> LoadSceneAsync(std::string name, LoadMode mode,
                                            std::function<void(AsyncLoad&)> completed);
  Scene* LoadSceneNow(std::string_view name, LoadMode mode);
  bool IsSceneLoaded(std::string_view name) const;
  // Called after every completed load, with the new scene.
  int AddSceneLoadedHandler(std::function<void(Scene&)> handler);
  void RemoveSceneLoadedHandler(int id);

  // Objects. A new object goes into the parent's scene, else the active scene. Parenting a
  // new object under an active parent activates it (callbacks held back while constructing).
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  SceneObject* CreateObjectIn(Scene& scene, std::string name);
  // Deferred: the object stays readable until the end of the frame (or until `delay` seconds
  // of game time have passed), then goes with its children. A second destroy does nothing.
  void Destroy(SceneObject* object, float delay = 0.0f);
  void Destroy(Component* component);
  // Moves the object's root into the persistent scene.
  void MarkPersistent(SceneObject* object);
  SceneObject* Instantiate(const ObjectTemplate& t, const InstantiateOptions& options);
  std::size_t ObjectCount() const { return objects_.size(); }

  // Lookups over the loaded scenes (persistent one included), active objects only unless asked.
  SceneObject* FindObjectByName(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  void ForEachRoot(const std::function<void(SceneObject&)>& f) const;

  // State of a platform facility that belongs to this world, created on first use and
  // destroyed with the world (after its objects).
  template <class T>
  T& State() {
    const int index = world_detail::StateIndex<T>();
    const auto i = static_cast<std::size_t>(index);
    if (i < states_.size()) {
      if (void* state = states_[i].get()) return *static_cast<T*>(state);
    }
    return *static_cast<T*>(Slot(index, &world_detail::MakeState<T>));
  }
  void* Slot(int index, world_detail::StateMaker make);
  template <class T>
  T* FindState() const {
    const auto index = static_cast<std::size_t>(world_detail::StateIndex<T>());
    return index < states_.size() ? static_cast<T*>(states_[index].get()) : nullptr;
  }

  // Frame hooks for platform facilities; run in registration order within a phase.
  int AddHook(FramePhase phase, std::function<void()> hook);
  void RemoveHook(int id);

  // Routines.
  RoutineHandle StartRoutine(Component& owner, TimedRoutine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutinesOf(Component& owner);
  bool IsRoutineRunning(RoutineHandle handle) const;
  std::size_t RoutineCount() const;

  // Calls `f` after `realSeconds` of unscaled time, unless `owner` is gone by then.
  int CallDelayed(const Object* owner, float realSeconds, std::function<void()> f);
  void CancelDelayed(int id);

  // Runs a callback with the loop's protection: an exception is logged, never propagated.
  // A template, so that a lambda runs without being wrapped (and allocated) in a function.
  template <class F>
  static void Guarded(const char* what, F&& f) {
    try {
      f();
    } catch (const std::exception& ex) {
      ReportFailure(what, ex.what());
    } catch (...) {
      ReportFailure(what, nullptr);
    }
  }
  static void ReportFailure(const char* what, const char* error);

  // Internal, used by SceneObject and Component.
  void OnComponentBecameLive(Component& c);
  void OnComponentStoppedLive(Component& c);
  void RefreshActive(SceneObject& object);
  void DetachFromParent(SceneObject& object);
  void AddRoot(SceneObject& object);

 private:
  struct RoutineState;
  struct Delayed;
  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
    bool removed = false;
  };

  // Sets the current world and the table CurrentState reads.
  static void SetCurrent(World* world);
  [[noreturn]] static void NoWorld();
  SceneObject* NewObject(std::string name);
  void DeleteObject(SceneObject& object);
  void ProcessLoads();
  Scene* BuildScene(std::string_view name, LoadMode mode);
  // The two halves of a build: the builder's objects, inactive, then their activation.
  Scene* MakeScene(std::string_view name, LoadMode mode);
  void ActivateScene(Scene& scene);
  void NotifySceneLoaded(Scene& scene);
  Scene* FinishLoad(AsyncLoad& load);
  void RunHooks(FramePhase phase);
  void SweepHooks();
  void RunFirstFrames();
  void RunFixedSteps();
  // In the order of Component's answer bits.
  enum class LiveCallback { Update, LateUpdate, PhysicsStep };
  template <class F>
  void ForEachLive(LiveCallback callback, F&& f);
  void ResumeRoutines(bool endOfFrame);
  void Resume(RoutineState& r);
  // Every routine that ends is marked here, so that a sweep with nothing to take runs no walk.
  void MarkDead(RoutineState& r);
  bool WaitSatisfied(RoutineState& r, bool endOfFrame);
  void SweepRoutines();
  void ReleaseStoppedFrames();
  void RunDelayed();
  void ProcessDestroys();
  void DestroyNow(SceneObject& object);
  void ClearScene(Scene& scene);
  void CompactLive();
  void Activate(SceneObject& object);
  void Deactivate(SceneObject& object);

  static inline World* current_ = nullptr;

  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  double fixedTime_ = 0.0;
  double accumulator_ = 0.0;
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float timeScale_ = 1.0f;
  float fixedDeltaTime_ = 0.02f;
  int maxFixedSteps_ = 8;
  int frameCount_ = 0;
  bool inFixedStep_ = false;
  bool inEndOfFramePhase_ = false;

  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* persistent_ = nullptr;
  Scene* activeScene_ = nullptr;
  // Owner of every object; an object knows its slot (SceneObject::worldSlot_), so removing one
  // moves the last into its place.
  std::vector<std::unique_ptr<SceneObject>> objects_;

  // The live components that answer each per-frame callback, in the order they became live.
  std::array<std::vector<Component*>, 3> live_;
  std::size_t liveHoles_ = 0;
  int iterating_ = 0;
  std::vector<Ref<Component>> firstFrame_;

  std::vector<std::unique_ptr<RoutineState>> routines_;
  int nextRoutineId_ = 1;
  int resumingDepth_ = 0;
  std::size_t deadRoutines_ = 0;  // marked dead and not swept yet

  std::vector<std::unique_ptr<Delayed>> delayed_;
  int nextDelayedId_ = 1;

  struct PendingDestroy {
    Ref<SceneObject> object;
    double at;
  };
  std::vector<PendingDestroy> pendingDestroys_;
  std::vector<Ref<Component>> pendingComponentDestroys_;

  std::vector<std::shared_ptr<AsyncLoad>> loads_;
  std::uint64_t sceneSerials_ = 0;
  std::vector<std::pair<int, std::function<void(Scene&)>>> sceneLoadedHandlers_;
  int nextSceneHandlerId_ = 1;

  // By phase, each in registration order: a phase walks only its own.
  std::array<std::vector<std::unique_ptr<Hook>>,
             static_cast<std::size_t>(FramePhase::EndOfFrame) + 1>
      hooks_;
  int nextHookId_ = 1;
  int runningHooks_ = 0;
  bool hooksRemoved_ = false;  // removed while hooks ran: swept once they are done
  // Indexed by world_detail::StateIndex; destroyed newest first.
  std::vector<std::shared_ptr<void>> states_;
  std::vector<std::size_t> stateOrder_;
  // Snapshots of roots, children, subtrees and destroy lists, kept so that lookups, activations
  // and destroys allocate nothing once grown.
  mutable ScratchLists<SceneObject*> objectLists_;
  ScratchLists<Ref<SceneObject>> refLists_;
  ScratchLists<Ref<Component>> componentLists_;
  ScratchLists<PendingDestroy> destroyLists_;
};

// Static facade over the current world's clock, for game code.
struct Time {
  static float deltaTime() { return World::Get().DeltaTime(); }
  static float unscaledDeltaTime() { return World::Get().UnscaledDeltaTime(); }
  static float time() { return static_cast<float>(World::Get().Time()); }
  static float unscaledTime() { return static_cast<float>(World::Get().UnscaledTime()); }
  static float fixedDeltaTime() { return World::Get().FixedDeltaTime(); }
  static float timeScale() { return World::Get().TimeScale(); }
  static void SetTimeScale(float s) { World::Get().SetTimeScale(s); }
  static int frameCount() { return World::Get().FrameCount(); }
};

// Shorthands for game code on the current world.
inline SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr) {
  return World::Get().CreateObject(std::move(name), parent);
}
inline void Destroy(SceneObject* object, float delay = 0.0f) {
  if (World* w = World::Current()) w->Destroy(object, delay);
}
inline void Destroy(Component* component) {
  if (World* w = World::Current()) w->Destroy(component);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  World* w = World::Current();
  return w ? w->FindObjectOfType<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  World* w = World::Current();
  return w ? w->FindObjectsOfType<T>(includeInactive) : std::vector<T*>{};
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  T* found = nullptr;
  ForEachRoot([&](SceneObject& root) {
    if (found == nullptr) found = root.GetComponentInChildren<T>(includeInactive);
  });
  return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  ForEachRoot([&](SceneObject& root) {
    for (T* t : root.GetComponentsInChildren<T>(includeInactive))
      out.push_back(t);
  });
  return out;
}

}  // namespace engine
