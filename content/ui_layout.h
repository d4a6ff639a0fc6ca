#pragma once

namespace engine {
class SceneObject;
}

namespace content {

// Lays the interface scene's screens out on the 1080x1920 reference screen and gives them their
// looks: the start screen with its button and the shop, the HUD's texts, bars and counters, the
// level, won and death screens with their panels and buttons. Objects are found by name under
// `uiRoot`; a missing one is left alone.
void LayOutUiScene(engine::SceneObject& uiRoot);

// Lays out the "LoadingScreen" scene under its canvas: a dark full-screen panel, the title
// and the progress bar with its percentage in the middle.
void LayOutLoadingScreen(engine::SceneObject& loadingRoot);

}  // namespace content
