/*
 * Registers the loading screen's scene and adds the Quit object to a world. Registering only hands
 * over a builder, which creates the canvas, title, bar and percentage label in the world it is
 * given and connects the last two to the loader.
 */
#include "content/app_scenes.h"

#include "content/ui_layout.h"
#include "flow/app_setup.h"
#include "platform/loading_screen.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"

namespace content {

void AddAppSetup(engine::World& world) {
  world.CreateObject("AppSetup")->AddComponent<Quit>();
}

void RegisterLoadingScreenScene() {
  engine::SceneRegistry::Register(engine::kLoadingScreenScene, [](engine::World& world,
                                                                  engine::Scene&) {
    engine::SceneObject* root = world.CreateObject("LoadingCanvas");
    root->AddComponent<engine::Canvas>();
    auto* loader = root->AddComponent<engine::LoadingScreen>();
    world.CreateObject("Title", root)->AddComponent<engine::TextLabel>()->SetText("LOADING...");
    auto* bar = world.CreateObject("ProgressBar", root)->AddComponent<engine::Slider>();
    // The bar only displays progress, so the player must not drag it.
    bar->SetInteractable(false);
    loader->progressBar = bar;
    loader->progressText = world.CreateObject("Percent", root)->AddComponent<engine::TextLabel>();
    // Runs last, when all the children exist.
    LayOutLoadingScreen(*root);
  });
}

}  // namespace content
