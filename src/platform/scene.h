#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;
class SceneObject;

class Scene {
 public:
  const std::string& Name() const { return name_; }
  // Roots in creation order.
  const std::vector<SceneObject*>& Roots() const { return roots_; }
  // Objects of a scene under construction stay inactive until the scene is activated.
  bool IsActivated() const { return activated_; }
  bool IsPersistent() const { return persistent_; }

 private:
  friend class World;
  friend class SceneObject;
  explicit Scene(std::string name) : name_(std::move(name)) {}

  std::string name_;
  std::uint64_t serial_ = 0;  // never reused, unlike the address
  std::vector<SceneObject*> roots_;
  bool activated_ = true;
  bool persistent_ = false;
};

enum class LoadMode { Single, Additive };

// Scene builders by name: a builder creates the scene's objects, which are activated in
// creation order (roots first to last, depth first) once the builder returns.
class SceneRegistry {
 public:
  using Builder = std::function<void(World&, Scene&)>;
  static void Register(std::string name, Builder builder);
  static bool Has(std::string_view name);
  static const Builder* Find(std::string_view name);
  static void Clear();
};

// An asynchronous load: progress rises to 0.9 over two frames; the scene is then activated as
// soon as activation is allowed, and the completion callback runs after the objects are
// activated and before their first frame. An added scene is built on the first frame of its
// load, inactive, so that the frame it wakes in does not also build it; a replacing scene is
// built when it activates, once the scenes it replaces are gone.
class AsyncLoad {
 public:
  const std::string& SceneName() const { return sceneName_; }
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }
  bool Failed() const { return failed_; }
  bool allowSceneActivation = true;

 private:
  friend class World;
  std::string sceneName_;
  LoadMode mode_ = LoadMode::Single;
  std::function<void(AsyncLoad&)> completed_;
  float progress_ = 0.0f;
  int startFrame_ = 0;
  bool built_ = false;            // the added scene was built ahead of its activation
  std::uint64_t builtScene_ = 0;  // its serial; 0 when its builder failed
  bool done_ = false;
  bool failed_ = false;
};

class SceneLoader {
 public:
  static std::shared_ptr<AsyncLoad> LoadAsync(std::string name, LoadMode mode,
                                              std::function<void(AsyncLoad&)> completed = {});
  // Builds and activates at once (start-up and tests).
  static Scene* LoadNow(std::string_view name, LoadMode mode);
  static bool IsLoaded(std::string_view name);
  // Loads the active scene again in its place (null, and logged, without one).
  static std::shared_ptr<AsyncLoad> ReloadActive();
  // A replacing load that passes through the "LoadingScreen" scene, whose loader shows the
  // progress (loading_screen.h); straight to the scene when no loading screen is registered.
  static void LoadScene(std::string name);
  // The scene a loading screen is about to load (empty when none).
  static std::string LoadingTargetScene();
};

}  // namespace engine
