/*
 * Runs the game, UI and loading-screen registrations in turn from one call.
 */
#include "content/content.h"

#include "content/app_scenes.h"
#include "content/game_scene.h"
#include "content/level_flow.h"

namespace content {

void RegisterAll() {
  RegisterGameScene();
  RegisterUiScene();
  RegisterLoadingScreenScene();
}

}  // namespace content
