#include "platform/app_settings.h"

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

void RealClock::Inject(NowFn now, SleepFn sleep) {
  Injected() = Clock{std::move(now), std::move(sleep)};
}

}  // namespace engine
