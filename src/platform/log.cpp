/*
 * Sends each message to the installed sink, or to stderr when the sink is empty, unless logging is
 * switched off. The switch and the sink are shared by the whole process.
 */
#include "platform/log.h"

#include <cstdio>

namespace engine {
namespace {

bool g_enabled = true;

Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  if (!g_enabled) return;
  if (CurrentSink()) {
    CurrentSink()(level, message);
    return;
  }
  // A string_view need not end in a null, so the length is passed explicitly.
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
               message.data());
}

void Log::SetEnabled(bool enabled) {
  g_enabled = enabled;
}
bool Log::Enabled() {
  return g_enabled;
}
void Log::SetSink(Sink sink) {
  CurrentSink() = std::move(sink);
}

}  // namespace engine
