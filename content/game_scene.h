#pragma once

namespace content {

// Registers the "Game" scene: the pools with their templates, then the level flow.
void RegisterGameScene();

}  // namespace content
