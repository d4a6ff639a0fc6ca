/*
 * Maps scene names to builder functions and takes World's scene loads through three steps: make
 * the scene inactive, activate its objects, then notify the loaded handlers. LoadSceneNow runs all
 * three in one call, while LoadSceneAsync only queues a load for ProcessLoads to advance. An
 * additive load is built while it is still pending and activated when it finishes; a replacing
 * load does everything at the finish, so the old scenes stay until then.
 */
#include "platform/scene.h"

#include <algorithm>
#include <map>

#include "platform/log.h"
#include "platform/world.h"

namespace engine {
namespace {

// Created on the first call, so static initialisers in other source files can register scenes
// whatever order they run in. std::less<> lets Find search with a string_view without making a
// string.
std::map<std::string, SceneRegistry::Builder, std::less<>>& Builders() {
  static std::map<std::string, SceneRegistry::Builder, std::less<>> builders;
  return builders;
}

}  // namespace

void SceneRegistry::Register(std::string name, Builder builder) {
  // Registering a name again replaces its builder.
  Builders()[std::move(name)] = std::move(builder);
}

bool SceneRegistry::Has(std::string_view name) {
  return Find(name) != nullptr;
}

const SceneRegistry::Builder* SceneRegistry::Find(std::string_view name) {
  auto& b = Builders();
  const auto it = b.find(name);
  return it == b.end() ? nullptr : &it->second;
}

void SceneRegistry::Clear() {
  Builders().clear();
}

std::shared_ptr<AsyncLoad> SceneLoader::LoadAsync(std::string name, LoadMode mode,
                                                  std::function<void(AsyncLoad&)> completed) {
  return World::Get().LoadSceneAsync(std::move(name), mode, std::move(completed));
}

Scene* SceneLoader::LoadNow(std::string_view name, LoadMode mode) {
  return World::Get().LoadSceneNow(name, mode);
}

bool SceneLoader::IsLoaded(std::string_view name) {
  World* w = World::Current();
  return w != nullptr && w->IsSceneLoaded(name);
}

std::shared_ptr<AsyncLoad> SceneLoader::ReloadActive() {
  const Scene* active = World::Get().ActiveScene();
  if (active == nullptr) {
    Log::Error("no active scene to reload");
    return nullptr;
  }
  return LoadAsync(active->Name(), LoadMode::Single);
}

std::shared_ptr<AsyncLoad> World::LoadSceneAsync(std::string name, LoadMode mode,
                                                 std::function<void(AsyncLoad&)> completed) {
  auto load = std::make_shared<AsyncLoad>();
  load->sceneName_ = std::move(name);
  load->mode_ = mode;
  load->completed_ = std::move(completed);
  load->startFrame_ = frameCount_;
  loads_.push_back(load);
  return load;
}

Scene* World::BuildScene(std::string_view name, LoadMode mode) {
  Scene* scene = MakeScene(name, mode);
  if (scene != nullptr) ActivateScene(*scene);
  return scene;
}

Scene* World::MakeScene(std::string_view name, LoadMode mode) {
  const SceneRegistry::Builder* builder = SceneRegistry::Find(name);
  if (builder == nullptr) {
    Log::Error("scene \"" + std::string(name) + "\" is not registered");
    return nullptr;
  }
  if (mode == LoadMode::Single) {
    std::vector<Scene*> old;
    for (auto& s : scenes_) {
      if (!s->persistent_) old.push_back(s.get());
    }
    // The active scene goes last: objects that destroy callbacks create land there and go too.
    std::stable_partition(old.begin(), old.end(), [this](Scene* s) { return s != activeScene_; });
    // Every old scene is cleared before the first is erased, so code that runs during the clearing
    // still finds them all in scenes_.
    for (Scene* s : old)
      ClearScene(*s);
    for (Scene* s : old) {
      if (activeScene_ == s) activeScene_ = nullptr;
      std::erase_if(scenes_, [s](const std::unique_ptr<Scene>& p) { return p.get() == s; });
    }
  }
  Scene& scene = CreateScene(std::string(name));
  scene.activated_ = false;
  // With no active scene the new one also becomes previousActive, so even an additive load leaves
  // it active.
  if (activeScene_ == nullptr) activeScene_ = &scene;
  Scene* previousActive = activeScene_;
  activeScene_ = &scene;  // objects the builder creates land in the new scene
  const SceneRegistry::Builder& build = *builder;
  Guarded("scene builder", [&] { build(*this, scene); });
  activeScene_ = mode == LoadMode::Single ? &scene : previousActive;
  return &scene;
}

void World::ActivateScene(Scene& scene) {
  scene.activated_ = true;
  // A copy, so that activating one root may change roots_ without upsetting the loop.
  const std::vector<SceneObject*> roots = scene.roots_;
  for (SceneObject* root : roots) {
    if (Object::IsAlive(root->InstanceId())) RefreshActive(*root);
  }
}

void World::NotifySceneLoaded(Scene& scene) {
  // A copy, so handlers may add or remove handlers while they run; the change counts from the next
  // notification.
  const auto handlers = sceneLoadedHandlers_;
  for (const auto& [id, handler] : handlers)
    Guarded("scene-loaded handler", [&] { handler(scene); });
}

Scene* World::LoadSceneNow(std::string_view name, LoadMode mode) {
  Scene* scene = BuildScene(name, mode);
  if (scene != nullptr) NotifySceneLoaded(*scene);
  return scene;
}

Scene* World::FinishLoad(AsyncLoad& load) {
  if (load.built_) {
    if (load.builtScene_ == 0) return nullptr;  // its builder failed (and said so) already
    for (const auto& s : scenes_) {
      // Looked up by serial because the scene may have been removed since it was built, which
      // would leave a stored pointer dangling.
      if (s->serial_ == load.builtScene_ && !s->activated_) {
        ActivateScene(*s);
        NotifySceneLoaded(*s);
        return s.get();
      }
    }
    // A replacing load took the built scene away meanwhile: build it again.
  }
  return LoadSceneNow(load.sceneName_, load.mode_);
}

void World::ProcessLoads() {
  if (loads_.empty()) return;
  std::vector<std::shared_ptr<AsyncLoad>> pending;
  // Loads queued by builders or callbacks during the loop land in the emptied loads_ and wait for
  // the next call.
  pending.swap(loads_);
  for (auto& load : pending) {
    const int frames = frameCount_ - load->startFrame_;
    // One frame after the request gives 0.45 and two give 0.9, the cap, where a load also stays
    // while its activation is held back.
    load->progress_ = std::min(0.9f, 0.45f * static_cast<float>(frames));
    if (load->progress_ < 0.9f || !load->allowSceneActivation) {
      if (load->mode_ == LoadMode::Additive && !load->built_) {
        // Set whether or not the build succeeds, so a failed one is not tried again on each call.
        load->built_ = true;
        const Scene* built = MakeScene(load->sceneName_, load->mode_);
        load->builtScene_ = built != nullptr ? built->serial_ : 0;
      }
      loads_.push_back(load);
      continue;
    }
    Scene* scene = FinishLoad(*load);
    // A failed load is done too, but its progress stays at 0.9 and completed_ is not called.
    load->done_ = true;
    if (scene == nullptr) {
      load->failed_ = true;
      continue;
    }
    load->progress_ = 1.0f;
    if (load->completed_) Guarded("scene load completion", [&] { load->completed_(*load); });
  }
}

bool World::IsSceneLoaded(std::string_view name) const {
  for (const auto& s : scenes_) {
    // A scene that is built but still waiting for activation does not count as loaded, nor does a
    // persistent one.
    if (s->name_ == name && s->activated_ && !s->persistent_) return true;
  }
  return false;
}

int World::AddSceneLoadedHandler(std::function<void(Scene&)> handler) {
  sceneLoadedHandlers_.emplace_back(nextSceneHandlerId_, std::move(handler));
  return nextSceneHandlerId_++;
}

void World::RemoveSceneLoadedHandler(int id) {
  std::erase_if(sceneLoadedHandlers_, [id](const auto& h) { return h.first == id; });
}

}  // namespace engine
