#include <gtest/gtest.h>

#include <vector>

#include "platform/app_settings.h"

using namespace engine;

namespace {

// A clock that only moves when the frame "works" or the pacer sleeps; the sleeps are kept.
class FakeClock {
 public:
  FakeClock() {
    RealClock::Inject([this] { return now; },
                      [this](double s) {
                        sleeps.push_back(s);
                        now += s;
                      });
  }
  ~FakeClock() { RealClock::Inject({}, {}); }
  double now = 100.0;
  std::vector<double> sleeps;
};

}  // namespace

// Without the display's pacing a frame is held to the target rate, measured from the last
// frame's end; a frame longer than its period is not held. The game time follows real time.
TEST(FramePacer, HoldsFramesToTheTargetRateWhenTheDisplayDoesNot) {
  struct Case {
    int target;
    double work;
    double sleep;
  };
  for (const Case c : {Case{30, 0.010, 1.0 / 30 - 0.010}, Case{30, 0.040, 0.0},
                       Case{-1, 0.005, 1.0 / 60 - 0.005}, Case{9999, 0.005, 0.0}}) {
    FakeClock clock;
    AppSettings s;
    s.targetFrameRate = c.target;
    s.captureFrameRate = 0;
    FramePacer pacer;
    pacer.Start();
    for (int frame = 0; frame < 3; ++frame) {
      clock.now += c.work;
      const float dt = pacer.EndFrame(s, false);
      EXPECT_NEAR(dt, c.work + c.sleep, 1e-6) << c.target << " " << c.work;
    }
    double slept = 0.0;
    for (double d : clock.sleeps)
      slept += d;
    EXPECT_NEAR(slept, 3.0 * c.sleep, 1e-6) << c.target << " " << c.work;
  }
}

// A display that paces is never slept on; a capture frame rate fixes the game time of a frame
// however long it took; without one a stall counts as 0.1 s at most.
TEST(FramePacer, TheDisplayPacesAndTheCaptureRateFixesGameTime) {
  FakeClock clock;
  AppSettings s;
  s.targetFrameRate = 30;
  s.captureFrameRate = 60;
  FramePacer pacer;
  pacer.Start();
  clock.now += 0.25;
  EXPECT_FLOAT_EQ(pacer.EndFrame(s, true), 1.0f / 60.0f);
  EXPECT_TRUE(clock.sleeps.empty());
  s.captureFrameRate = 0;
  clock.now += 0.25;
  EXPECT_NEAR(pacer.EndFrame(s, true), 0.1f, 1e-6);
  clock.now += 0.004;
  EXPECT_NEAR(pacer.EndFrame(s, true), 0.004f, 1e-6);
  EXPECT_TRUE(clock.sleeps.empty());
}
