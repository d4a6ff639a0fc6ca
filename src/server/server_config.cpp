/*
 * Builds the server's start-up settings in layers: command line values are collected first as
 * optional strings, the settings file object then fills only those still unset, and defaults come
 * last. The port is checked after the layers are merged, so a bad one is refused whatever its
 * source. Each failure writes a message through `error`, which must not be null, and returns
 * nothing.
 */
#include "server/server_config.h"

#include "platform/paths.h"
#include "platform/settings_file.h"
#include "server/request_check.h"

namespace scoreserver {

const char* const kUsage =
    "Usage: score-server [--port N] [--bind ADDRESS] [--db FILE] [--config FILE]\n"
    "\n"
    "Serves the game's high scores and missions over HTTP under /highscore/.\n"
    "\n"
    "  --port N        port to listen on (default 8080; 0 picks a free one)\n"
    "  --bind ADDRESS  address to listen on (default 127.0.0.1)\n"
    "  --db FILE       SQLite database (default scores.db in the data directory)\n"
    "  --config FILE   settings file (default score.conf in the data directory)\n"
    "  --help          this text\n"
    "\n"
    "Settings file: one 'key = value' per line: signing_secret, port, bind, db.\n"
    "Environment (overrides the file): KORVANI_SCORE_SECRET, KORVANI_SCORE_PORT,\n"
    "KORVANI_SCORE_BIND, KORVANI_SCORE_DB. The signing string is required and is\n"
    "only read from the settings file or the environment.\n";

std::optional<ServerConfig> LoadServerConfig(std::span<const std::string> args,
                                             std::string* error) {
  ServerConfig config;
  std::optional<std::string> port;
  std::optional<std::string> bind;
  std::optional<std::string> db;
  std::optional<std::filesystem::path> configFile;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      // Help wins at once, before any secret is required, so a caller has to test `help` before it
      // uses the other fields.
      config.help = true;
      return config;
    }
    std::optional<std::string>* target = arg == "--port"   ? &port
                                         : arg == "--bind" ? &bind
                                         : arg == "--db"   ? &db
                                                           : nullptr;
    if (target == nullptr && arg != "--config") {
      *error = "unknown option " + arg;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      *error = arg + " needs a value";
      return std::nullopt;
    }
    // The next argument is the value whatever it looks like: "--port --help" makes "--help" the
    // port text. A repeated flag keeps its last value.
    if (target != nullptr) {
      *target = args[++i];
    } else {
      configFile = std::filesystem::path(args[++i]);
    }
  }

  std::error_code ec;
  // Only a file named with --config has to exist; the default path goes to Load unchecked. With
  // `ec` passed, a failing lookup does not throw and counts as not found.
  if (configFile && !std::filesystem::exists(*configFile, ec)) {
    *error = "settings file not found: " + configFile->string();
    return std::nullopt;
  }
  const engine::SettingsFile file =
      engine::SettingsFile::Load(configFile ? *configFile : engine::DataDirectory() / "score.conf");
  if (!port) port = file.Get("port", "KORVANI_SCORE_PORT");
  if (!bind) bind = file.Get("bind", "KORVANI_SCORE_BIND");
  if (!db) db = file.Get("db", "KORVANI_SCORE_DB");

  if (port) {
    const auto value = ParseInt32(*port);
    if (!value || *value < 0 || *value > 65535) {
      *error = "bad port " + *port;
      return std::nullopt;
    }
    config.options.port = *value;
  }
  if (bind) config.options.bind = *bind;
  config.db = db ? std::filesystem::path(*db) : engine::DataDirectory() / "scores.db";
  // A missing secret and an empty one become the same empty string, so one test refuses both.
  config.secret = file.Get("signing_secret", "KORVANI_SCORE_SECRET").value_or("");
  if (config.secret.empty()) {
    *error =
        "no signing string configured: set KORVANI_SCORE_SECRET or signing_secret in the "
        "settings file";
    return std::nullopt;
  }
  return config;
}

}  // namespace scoreserver
