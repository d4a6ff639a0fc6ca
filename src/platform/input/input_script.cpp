/*
 * Replays timed text commands as injected input and records input in the same line format. Load
 * hands the file's text to Parse, which builds the command list line by line; InstallInputScript
 * then sets a feeder that calls Feed at each input sample. Feed moves a cursor through the list
 * and relies on its times never decreasing. The recorder's static methods share one file stream,
 * and recording is on while that stream is open.
 */
#include "platform/input/input_script.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/ui/controls.h"
#include "platform/world.h"

namespace engine {
namespace {

// Returns false so that a caller can report and fail in one statement; error may be null.
bool Fail(std::string* error, int line, const std::string& what) {
  if (error != nullptr) *error = "input script line " + std::to_string(line) + ": " + what;
  return false;
}

bool ParseLine(std::istringstream& in, InputScript::Command& c, std::string* error, int line) {
  // The negated comparison also rejects NaN, for which every ordering test is false.
  if (!(in >> c.time) || !(c.time >= 0.0) || !std::isfinite(c.time))
    return Fail(error, line, "bad time");
  if (!(in >> c.verb)) return Fail(error, line, "missing command");
  if (c.verb == "down" || c.verb == "move" || c.verb == "up" || c.verb == "tap") {
    float x = 0, y = 0;
    if (!(in >> x >> y) || !std::isfinite(x) || !std::isfinite(y))
      return Fail(error, line, "expected X Y");
    c.position = Vec2(x, y);
  } else if (c.verb == "key") {
    std::string state;
    if (!(in >> c.name >> state) || (state != "down" && state != "up"))
      return Fail(error, line, "expected NAME down|up");
    c.off = state == "up";
  } else if (c.verb == "press") {
    if (!(in >> c.name)) return Fail(error, line, "expected a button name");
  } else if (c.verb == "axis") {
    // Read as text first, so that "off" can be told from a number.
    std::string value;
    if (!(in >> c.name >> value)) return Fail(error, line, "expected NAME VALUE");
    if (value == "off") {
      c.off = true;
    } else {
      std::istringstream v(value);
      if (!(v >> c.value) || !std::isfinite(c.value)) return Fail(error, line, "bad axis value");
    }
  } else {
    return Fail(error, line, "unknown command '" + c.verb + "'");
  }
  // Leftover text is an error, so "0.5 down 540 300 7" is refused.
  std::string extra;
  if (in >> extra) return Fail(error, line, "unexpected '" + extra + "'");
  return true;
}

}  // namespace

std::optional<InputScript> InputScript::Parse(const std::string& text, std::string* error) {
  InputScript script;
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  double last = 0.0;
  while (std::getline(lines, raw)) {
    ++number;
    // Counting the carriage return as blank lets empty lines in files with Windows line ends be
    // skipped.
    const auto first = raw.find_first_not_of(" \t\r");
    if (first == std::string::npos || raw[first] == '#') continue;
    std::istringstream in(raw);
    // Keeps '.' as the decimal separator in times and positions whatever the global locale is.
    in.imbue(std::locale::classic());
    Command c;
    if (!ParseLine(in, c, error, number)) return std::nullopt;
    // Equal times are accepted, and such commands run in file order.
    if (c.time < last) {
      Fail(error, number, "time goes backwards");
      return std::nullopt;
    }
    last = c.time;
    script.commands_.push_back(std::move(c));
  }
  return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error != nullptr) *error = "cannot read input script " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return Parse(text.str(), error);
}

void InputScript::Feed(double time) {
  // The release of an earlier tap goes out before any command due now, so a following press starts
  // from a released pointer.
  if (pendingUp_) {
    Input::PointerUp(pendingUpAt_);
    pendingUp_ = false;
  }
  // The small margin keeps a rounding error in time from delaying a command by a frame.
  while (next_ < commands_.size() && commands_[next_].time <= time + 1e-9) {
    const Command& c = commands_[next_++];
    if (c.verb == "down") {
      Input::PointerDown(c.position);
    } else if (c.verb == "move") {
      Input::PointerMove(c.position);
    } else if (c.verb == "up") {
      Input::PointerUp(c.position);
    } else if (c.verb == "tap") {
      Input::PointerDown(c.position);
      // Returning here also holds back later commands that are already due. With two taps at 1.0,
      // the next call releases the first and then presses the second.
      pendingUp_ = true;
      pendingUpAt_ = c.position;
      return;  // the release belongs to the next frame
    } else if (c.verb == "key") {
      Input::SetKey(c.name, !c.off);
    } else if (c.verb == "press") {
      if (!Button::PressByName(c.name)) Log::Warning("input script: no usable button " + c.name);
    } else if (c.off) {
      Input::ClearAxis(c.name);
    } else {
      Input::SetAxis(c.name, c.value);
    }
  }
}

namespace {

std::ofstream& RecordFile() {
  static std::ofstream file;
  return file;
}

void WriteRecord(const char* prefix, const std::string& what) {
  std::ofstream& file = RecordFile();
  if (!file.is_open()) return;
  const World* world = World::Current();
  const double t = world != nullptr ? world->UnscaledTime() : 0.0;
  char stamp[32];
  std::snprintf(stamp, sizeof(stamp), "%.3f ", t);
  file << prefix << stamp << what << '\n';
  // Flushed line by line, so earlier lines are not left in the stream's buffer if the session ends
  // abruptly.
  file.flush();
}

}  // namespace

bool InputRecorder::Start(const std::string& path) {
  // Opening a stream that is already open fails, so a running recording is closed first.
  Stop();
  std::ofstream& file = RecordFile();
  file.open(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    Log::Error("cannot write the recording " + path);
    return false;
  }
  file << "# Recorded in a window: touches in pixels from the bottom-left of the 1080x1920 "
          "screen.\n";
  return true;
}

bool InputRecorder::Active() {
  return RecordFile().is_open();
}

void InputRecorder::Note(const std::string& what) {
  WriteRecord("", what);
}

void InputRecorder::Comment(const std::string& what) {
  WriteRecord("# ", what);
}

void InputRecorder::Stop() {
  if (RecordFile().is_open()) RecordFile().close();
}

bool InstallInputScript(const std::string& path) {
  std::string error;
  std::optional<InputScript> script = InputScript::Load(path, &error);
  if (!script) {
    Log::Error(error);
    return false;
  }
  // std::function needs a copyable callable; through the shared pointer its copies all advance the
  // same script position.
  auto shared = std::make_shared<InputScript>(std::move(*script));
  Input::SetFeeder([shared](double time) { shared->Feed(time); });
  return true;
}

}  // namespace engine
