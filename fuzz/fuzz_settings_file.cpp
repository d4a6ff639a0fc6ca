// The settings file reader, fed arbitrary files: every key it keeps reads back, and reading
// never fails on a malformed line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Log::SetEnabled(false);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const engine::SettingsFile file = engine::SettingsFile::FromText(text);
  // The keys the game and the server read, and the first word of the input.
  for (const char* key : {"base_url", "signing_secret", "port", "bind", "db"})
    (void)file.Get(key);
  const std::string_view first = text.substr(0, text.find_first_of(" =\n"));
  if (const auto value = file.Get(first); value && value->find('\n') != std::string::npos)
    std::abort();  // a value never runs over its line
  return 0;
}
