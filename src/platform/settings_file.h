#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A small settings file for values that must not live in the code (addresses, shared secrets):
// one "key = value" per line; blank lines and lines starting with '#' are skipped. An
// environment variable, when set and not empty, overrides the file's value.
class SettingsFile {
 public:
  // A missing file gives an empty set: the environment may carry everything. A malformed line
  // is skipped with a warning that names its number only, never its text (it may hold a secret).
  static SettingsFile Load(const std::filesystem::path& file);
  static SettingsFile FromText(std::string_view text);

  // The environment variable `envName` (when given, set and not empty), else the file's value.
  std::optional<std::string> Get(std::string_view key, const char* envName = nullptr) const;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace engine
