/*
 * Routes log output into a list of copied lines that tests search by text or count by level.
 */
#include "support/log_capture.h"

#include <algorithm>

LogCapture::LogCapture() : wasEnabled_(engine::Log::Enabled()) {
  engine::Log::SetEnabled(true);
  engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() {
  // The installed sink captures `this`, so it must be replaced before lines_ is destroyed, or a
  // later log line would write through a dangling pointer.
  engine::Log::SetSink({});
  engine::Log::SetEnabled(wasEnabled_);
}

bool LogCapture::Contains(std::string_view part) const {
  return std::any_of(lines_.begin(), lines_.end(), [part](const Line& line) {
    return line.text.find(part) != std::string::npos;
  });
}

int LogCapture::Count(engine::LogLevel level) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [level](const Line& line) { return line.level == level; }));
}
