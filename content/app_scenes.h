#pragma once

namespace engine {
class World;
}

namespace content {

// Registers the "LoadingScreen" scene that replacing scene changes pass through: a full-screen
// panel with a title, the loader's progress bar and its percentage.
void RegisterLoadingScreenScene();

// The game scene's app set-up: the back key leaves the app.
void AddAppSetup(engine::World& world);

}  // namespace content
