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

}  // namespace engine
