#pragma once

#include <memory>
#include <string>

#include "platform/render/backend.h"

namespace engine {

// Whether a window can be opened here: an X11 or Wayland display is named in the environment.
bool DisplayAvailable();

// Opens the game window (SDL2, OpenGL 3.3 core): portrait, sized to fit the desktop, resizable,
// the 1080x1920 reference screen letterboxed inside it. Null with `error` set when it cannot.
std::unique_ptr<DrawBackend> OpenWindow(std::string* error);

}  // namespace engine
