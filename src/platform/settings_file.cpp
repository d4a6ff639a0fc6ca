/*
 * Turns settings text into a key-value map, line by line, and answers lookups from the environment
 * first and that map second.
 */
#include "platform/settings_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace engine {
namespace {

std::string_view Trim(std::string_view s) {
  // Carriage returns are trimmed too, so files with Windows line ends, read here in binary mode,
  // parse the same.
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

SettingsFile SettingsFile::Load(const std::filesystem::path& file) {
  std::error_code ec;
  // With the error code overload a failed check does not throw; it counts as a missing file.
  if (!std::filesystem::exists(file, ec)) return SettingsFile{};
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Warning("settings: cannot read " + file.string());
    return SettingsFile{};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return FromText(text.str());
}

SettingsFile SettingsFile::FromText(std::string_view text) {
  SettingsFile settings;
  int lineNumber = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before blank lines and comments are skipped, so warnings give the real line number.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    const auto equals = line.find('=');
    const std::string_view key =
        equals == std::string_view::npos ? std::string_view{} : Trim(line.substr(0, equals));
    // Catches both a line without '=' and one with nothing before it.
    if (key.empty()) {
      Log::Warning("settings: line " + std::to_string(lineNumber) + " is not key = value; skipped");
      continue;
    }
    // Only the first '=' splits, so "a = b=c" stores "b=c". A repeated key keeps its last value,
    // and "a =" stores an empty one.
    settings.values_[std::string(key)] = std::string(Trim(line.substr(equals + 1)));
  }
  return settings;
}

std::optional<std::string> SettingsFile::Get(std::string_view key, const char* envName) const {
  if (envName != nullptr) {
    if (const char* env = std::getenv(envName); env != nullptr && env[0] != '\0') return env;
  }
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  return std::nullopt;
}

}  // namespace engine
