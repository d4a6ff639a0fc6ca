#pragma once

#include <filesystem>

namespace engine {

// Where the game keeps its files. The directory is created when asked for; a failure to create
// it is logged and the path is still returned, so callers fail on their own file operations.
// Default: $XDG_DATA_HOME/korvani, else $HOME/.local/share/korvani, else ./korvani-data.
std::filesystem::path DataDirectory();
// From --data-dir. An empty path goes back to the default.
void SetDataDirectory(const std::filesystem::path& directory);

}  // namespace engine
