#pragma once

namespace engine {
class SceneObject;
}

namespace content {

// The interface scene's menu panels under `uiRoot` (before it is laid out): the menu
// controller with its panels (character, settings, level passed, in-game menu, boss, loading,
// reward), its combo panel and three-step fever bar, all hidden; the start screen is its start
// menu, whose "CharacterButton" and "SettingsButton" open the character and settings panels
// ("CharacterBackButton" and "SettingsCloseButton" close them). Last, on top of everything,
// the screen fader of id 0 that the kit level manager covers and reveals the screen with.
void AddMenuPanels(engine::SceneObject& uiRoot);

}  // namespace content
