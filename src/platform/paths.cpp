/*
 * Chooses the data directory, creates it on request and remembers the last failure so as not to
 * log it twice in a row. The choice is made anew at each DataDirectory call, so SetDataDirectory
 * takes effect from the next one.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/log.h"

namespace engine {
namespace {

std::filesystem::path g_chosen;
// Logged once per directory, however often it is asked for.
std::filesystem::path g_lastFailure;

std::filesystem::path EnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  // Unset, empty and relative values alike come back as an empty path, which sends
  // DefaultDirectory on to its next candidate.
  if (value == nullptr) return {};
  std::filesystem::path path(value);
  // XDG base directories must be absolute; a relative one is ignored.
  return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path DefaultDirectory() {
  if (auto xdg = EnvironmentPath("XDG_DATA_HOME"); !xdg.empty()) return xdg / "korvani";
  if (auto home = EnvironmentPath("HOME"); !home.empty()) {
    return home / ".local" / "share" / "korvani";
  }
  return std::filesystem::path(".") / "korvani-data";
}

}  // namespace

std::filesystem::path DataDirectory() {
  const std::filesystem::path directory = g_chosen.empty() ? DefaultDirectory() : g_chosen;
  std::error_code error;
  // The error_code form does not throw, and a directory that already exists is no error.
  std::filesystem::create_directories(directory, error);
  if (error || !std::filesystem::is_directory(directory, error)) {
    if (directory != g_lastFailure) {
      g_lastFailure = directory;
      Log::Error("Data directory " + directory.string() + " cannot be created: " +
                 (error ? error.message() : std::string("a file is in the way")));
    }
  } else {
    // Forgetting the failure lets a later one for the same directory be logged again.
    g_lastFailure.clear();
  }
  return directory;
}

void SetDataDirectory(const std::filesystem::path& directory) {
  g_chosen = directory;
}

}  // namespace engine
