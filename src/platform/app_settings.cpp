/*
 * Holds the app's settings and a replaceable real-time clock, and paces frames with both.
 * FramePacer needs Start() before the first EndFrame(), which measures from the end of the
 * previous frame.
 */
#include "platform/app_settings.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

namespace {
AppSettings& Settings() {
  static AppSettings s;
  return s;
}
struct Clock {
  RealClock::NowFn now;
  RealClock::SleepFn sleep;
};
Clock& Injected() {
  static Clock c;
  return c;
}
}  // namespace

AppSettings& AppSettings::Get() {
  return Settings();
}

void AppSettings::Reset() {
  // Assigns into the same object, so references from Get() stay valid.
  Settings() = AppSettings{};
}

double RealClock::Now() {
  if (Injected().now) return Injected().now();
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

void RealClock::Sleep(double seconds) {
  if (Injected().sleep) {
    Injected().sleep(seconds);
    return;
  }
  if (seconds > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double FramePacer::FramePeriod(const AppSettings& s) {
  return 1.0 / (s.targetFrameRate > 0 ? s.targetFrameRate : 60);
}

void FramePacer::Start() {
  last_ = RealClock::Now();
}

float FramePacer::EndFrame(const AppSettings& s, bool displayPaced) {
  if (!displayPaced) {
    // At 60 frames a second, 5 ms of work leaves about 11.7 ms to wait.
    const double wait = last_ + FramePeriod(s) - RealClock::Now();
    if (wait > 0.0) RealClock::Sleep(wait);
  }
  // Read again because a sleep may overrun.
  const double now = RealClock::Now();
  // A 0.5 s stall advances the game by 0.1 s, yet last_ takes the true time, so the rest is
  // dropped rather than caught up.
  const double real = std::min(now - last_, 0.1);
  last_ = now;
  if (s.captureFrameRate > 0) return 1.0f / static_cast<float>(s.captureFrameRate);
  return static_cast<float>(std::max(real, 0.0));
}

void RealClock::Inject(NowFn now, SleepFn sleep) {
  Injected() = Clock{std::move(now), std::move(sleep)};
}

}  // namespace engine
