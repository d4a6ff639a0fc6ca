#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace engine {

// A replay of timed input for headless runs (`--input FILE`). One command per line; blank lines
// and lines starting with '#' are ignored; times are seconds of unscaled time since the start
// and must not decrease:
//
//   TIME down X Y          pointer (and first touch) pressed at pixel X, Y (origin bottom-left)
//   TIME move X Y          pointer moved
//   TIME up X Y            pointer released
//   TIME tap X Y           down and, one frame later, up at the same point
//   TIME key NAME down|up  key or button NAME ("Shoot", "Jump", "Space", ...)
//   TIME axis NAME VALUE   named axis set to VALUE (clamped to [-1, 1])
//   TIME axis NAME off     named axis back to its key-driven value
//   TIME press NAME        the interface button of that object name is pressed (when usable)
//
// Example:  0.5 down 540 300
//           0.9 move 700 300
//           1.0 up 700 300
class InputScript {
 public:
  struct Command {
    double time = 0.0;
    std::string verb;
    Vec2 position{0.0f};
    std::string name;
    float value = 0.0f;
    bool off = false;
  };

  // Nullopt with a message naming the line on any malformed line.
  static std::optional<InputScript> Parse(const std::string& text, std::string* error);
  static std::optional<InputScript> Load(const std::string& path, std::string* error);

  // Injects every command due by `time`.
  void Feed(double time);
  bool Done() const { return next_ >= commands_.size() && !pendingUp_; }
  const std::vector<Command>& Commands() const { return commands_; }

 private:
  std::vector<Command> commands_;
  std::size_t next_ = 0;
  bool pendingUp_ = false;
  Vec2 pendingUpAt_{0.0f};
};

// Writes what a player does in a window session as an input script (`--record FILE`): each
// line gets the unscaled time of the current world. Interface presses are written as comments,
// since replaying the touches before them makes the same presses.
class InputRecorder {
 public:
  // False (logged) when the file cannot be written; a recording already running is closed.
  static bool Start(const std::string& path);
  static bool Active();
  // "TIME what", when recording.
  static void Note(const std::string& what);
  // "# TIME what", when recording.
  static void Comment(const std::string& what);
  static void Stop();
};

// Loads FILE and makes it feed the input from the next frame on. Returns false (logged) when the
// file cannot be read or parsed; the input is left untouched then.
bool InstallInputScript(const std::string& path);

}  // namespace engine
