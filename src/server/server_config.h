#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "server/score_server.h"

namespace scoreserver {

struct ServerConfig {
  ServerOptions options;
  std::filesystem::path db;
  std::string secret;
  bool help = false;
};

// The command line help.
extern const char* const kUsage;

// Flags first (--port, --bind, --db, --config, --help), then the environment
// (KORVANI_SCORE_SECRET, KORVANI_SCORE_PORT, KORVANI_SCORE_BIND, KORVANI_SCORE_DB), then the
// settings file (--config, default "score.conf" in the data directory: signing_secret, port,
// bind, db). The signing string is never a flag, so it shows in no process list. Nothing, with
// `error` set, on a bad flag or value, a --config file that does not exist, or no signing string.
std::optional<ServerConfig> LoadServerConfig(std::span<const std::string> args, std::string* error);

}  // namespace scoreserver
