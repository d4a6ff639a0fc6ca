/*
 * Routes a scene change through an intermediate loading scene. LoadScene parks the wanted name in
 * per-world state and loads that scene; the LoadingScreen component takes the name on its first
 * frame and starts a routine that loads the real target while showing progress. If the loading
 * scene isn't registered, the target is loaded directly.
 */
#include "platform/loading_screen.h"

#include <cmath>

#include "platform/log.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"

namespace engine {

namespace {
// The scene the loading screen is to load, per world.
struct LoadingTarget {
  std::string scene;
};
}  // namespace

void SceneLoader::LoadScene(std::string name) {
  World& world = World::Get();
  if (!SceneRegistry::Has(kLoadingScreenScene)) {
    LoadAsync(std::move(name), LoadMode::Single);
    return;
  }
  world.State<LoadingTarget>().scene = std::move(name);
  LoadAsync(kLoadingScreenScene, LoadMode::Single);
}

std::string SceneLoader::LoadingTargetScene() {
  const LoadingTarget* target = World::Get().FindState<LoadingTarget>();
  return target != nullptr ? target->scene : std::string();
}

void LoadingScreen::OnFirstFrame() {
  LoadingTarget& target = World::Get().State<LoadingTarget>();
  if (target.scene.empty()) {
    Log::Warning("LoadingScreen: no scene to load");
    return;
  }
  std::string name = std::move(target.scene);
  // A moved-from string has no guaranteed content, so clearing it ensures the name is used only
  // once.
  target.scene.clear();
  StartRoutine(LoadTarget(std::move(name)));
}

void LoadingScreen::Show(float progress) {
  if (Slider* bar = progressBar.Get()) bar->SetValue(progress);
  if (TextLabel* text = progressText.Get()) {
    text->SetText(std::to_string(static_cast<int>(std::ceil(progress * 100.0f))) + "%");
  }
}

TimedRoutine LoadingScreen::LoadTarget(std::string name) {
  load_ = SceneLoader::LoadAsync(std::move(name), LoadMode::Single);
  const std::shared_ptr<AsyncLoad> load = load_;
  // Set before the first wait, so the scene can't take over while the bar is filling. A failed
  // load also ends the loop.
  load->allowSceneActivation = false;
  Show(0.0f);
  while (load->Progress() < 0.9f && !load->Failed()) {
    co_await WaitFrames{1};
    Show(load->Progress());
  }
  // The bar is seen full before the scene replaces this one.
  Show(1.0f);
  co_await WaitFrames{1};
  load->allowSceneActivation = true;
}

}  // namespace engine
