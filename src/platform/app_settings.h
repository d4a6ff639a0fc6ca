#pragma once

#include <functional>
#include <string>

namespace engine {

// Frame pacing, quality and screen settings of the app. Headless they are recorded and change
// nothing; the window backend reads them.
struct AppSettings {
  int targetFrameRate = -1;
  int vSyncCount = 1;
  int captureFrameRate = 0;
  int maxQueuedFrames = 2;
  int qualityLevel = 2;
  float shadowDistance = 50.0f;
  std::string renderPipelineName = "Default";
  int graphicsMemoryMB = 2048;
  int screenWidth = 1080;
  int screenHeight = 1920;
  bool fullScreen = true;
  bool quitRequested = false;

  static AppSettings& Get();
  // Back to the defaults (tests, start-up).
  static void Reset();
};

// Real time for limiters that sleep: the clock and the sleep are injectable, so that pacing
// rules are tested without waiting.
class RealClock {
 public:
  using NowFn = std::function<double()>;
  using SleepFn = std::function<void(double seconds)>;
  static double Now();
  static void Sleep(double seconds);
  // Empty functions restore the system clock and sleep.
  static void Inject(NowFn now, SleepFn sleep);
};

// The real-time pacing of a window's frames by the app settings. The display paces when the
// vertical sync count is above 0 and it can; otherwise each frame is held to the target frame
// rate (60 a second when none is set). The capture frame rate, when set, fixes the game time of
// every frame however long it took. Headless runs step their own fixed frames and never use it.
class FramePacer {
 public:
  // Real seconds a frame lasts when the caller holds it.
  static double FramePeriod(const AppSettings& s);

  // The first frame starts now.
  void Start();
  // At a frame's end: holds it to its period unless the display paced it, and returns the game
  // time the next frame advances (the real time since the last frame's end, at most 0.1 s,
  // unless a capture frame rate fixes it).
  float EndFrame(const AppSettings& s, bool displayPaced);

 private:
  double last_ = 0.0;
};

}  // namespace engine
