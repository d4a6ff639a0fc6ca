#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

// Records every log line while alive (switching the log on if it was off), then puts back the
// default sink and the previous on/off state.
class LogCapture {
 public:
  struct Line {
    engine::LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Whether any line contains `part`.
  bool Contains(std::string_view part) const;
  int Count(engine::LogLevel level) const;
  const std::vector<Line>& lines() const { return lines_; }

 private:
  std::vector<Line> lines_;
  bool wasEnabled_;
};
