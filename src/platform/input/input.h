#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};       // pixels, origin bottom-left
  Vec2 deltaPosition{0.0f};  // pixels moved since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// Pointer, touches, keys and named axes. Injected changes are sampled at the start of the next
// frame. Edges (pressed or released this frame) read in OnUpdate and later belong to the frame
// in which they were sampled; read inside a fixed step they latch until the first physics step
// after the sample has run, so a step-reading controller sees each edge exactly once at any
// frame rate.
//
// The pointer mirrors finger 0: injecting the pointer also drives the first touch. Buttons and
// keys share one namespace ("Shoot", "Jump", "Space", ...). Axes: a value set with SetAxis wins;
// otherwise "Horizontal" (and the kit input's "Player1_Horizontal") is Right/D minus Left/A,
// "Vertical" (and "Player1_Vertical") Up/W minus Down/S, and "Mouse X" /
// "Mouse Y" the held pointer's movement this frame (0.1 per pixel).
class Input {
 public:
  // Primary pointer (button 0).
  static bool GetMouseButtonDown(int button = 0);
  static bool GetMouseButton(int button = 0);
  static bool GetMouseButtonUp(int button = 0);
  static Vec2 MousePosition();

  static int TouchCount();
  // The i-th touch; a default touch (with an error logged) when out of range.
  static Touch GetTouch(int index);

  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool GetButton(std::string_view name) { return GetKey(name); }
  static bool GetButtonDown(std::string_view name) { return GetKeyDown(name); }
  static bool GetButtonUp(std::string_view name) { return GetKeyUp(name); }
  static float GetAxis(std::string_view name);

  // Injection (tests, scripts, backends).
  static void PointerDown(const Vec2& position);
  static void PointerMove(const Vec2& position);
  static void PointerUp(const Vec2& position);
  static void TouchBegin(int fingerId, const Vec2& position);
  static void TouchMove(int fingerId, const Vec2& position);
  static void TouchEnd(int fingerId);
  static void TouchCancel(int fingerId);
  static void SetKey(std::string_view name, bool down);
  static void SetAxis(std::string_view name, float value);
  static void ClearAxis(std::string_view name);

  // Called at every sample, before the queued changes are applied, with the unscaled time.
  static void SetFeeder(std::function<void(double)> feeder);
  // Drops all state and queued changes.
  static void Reset();
};

}  // namespace engine
