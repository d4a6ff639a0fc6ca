#pragma once

namespace content {

// Registers the default game's scenes and templates.
void RegisterAll();

}  // namespace content
