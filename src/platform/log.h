#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The developer log. One process-wide sink; switched off wholesale by the game's start-up.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, std::string_view message);

  // Off: nothing is written, not even errors (the game's frame-rate set-up switches it off).
  static void SetEnabled(bool enabled);
  static bool Enabled();
  // Replaces the sink (stderr by default); an empty sink restores the default.
  static void SetSink(Sink sink);
};

}  // namespace engine
