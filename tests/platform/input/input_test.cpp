/*
 * Injects pointer, key and axis input, steps a TestWorld, and checks what polling, the swipe
 * detector and input scripts then report. Injected changes are sampled by a frame, so the tests
 * inject, step and only then read. A press or release must be seen once by physics steps and once
 * by updates, whatever the frame rate. Swipes come back over the event bus into a sink, while
 * scripts supply input through a feeder driven by time.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/event_bus.h"
#include "platform/input/input_script.h"
#include "platform/input/swipe.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// Counts the edges it sees inside physics steps and in updates.
class EdgeCounter : public ScriptComponent {
 public:
  void OnPhysicsStep() override {
    stepDown += Input::GetMouseButtonDown() ? 1 : 0;
    stepUp += Input::GetMouseButtonUp() ? 1 : 0;
    stepKey += Input::GetKeyDown("Jump") ? 1 : 0;
  }
  void OnUpdate() override {
    frameDown += Input::GetMouseButtonDown() ? 1 : 0;
    frameUp += Input::GetMouseButtonUp() ? 1 : 0;
  }
  int stepDown = 0, stepUp = 0, stepKey = 0, frameDown = 0, frameUp = 0;
};

class InputFps : public ::testing::TestWithParam<float> {};

TEST_P(InputFps, EachEdgeReachesStepsAndUpdatesExactlyOnce) {
  TestWorld tw(1.0f / GetParam());
  // With steps of 0.02 s, a 30 fps frame runs one or two steps and many 144 fps frames run none.
  // An edge therefore has to wait for the next step, and must not show again in a second step of
  // the same frame.
  tw->SetFixedDeltaTime(0.02f);
  auto* counter = tw->CreateObject("C")->AddComponent<EdgeCounter>();
  tw.Step();
  for (int i = 0; i < 5; ++i) {
    Input::PointerDown(Vec2(10, 10));
    Input::SetKey("Jump", true);
    tw.Step();
    Input::PointerUp(Vec2(10, 10));
    Input::SetKey("Jump", false);
    // At 144 fps, 7 frames last about 49 ms, which is more than two steps, so the release reaches
    // a step before the next press is injected.
    tw.Step(7);
  }
  EXPECT_EQ(counter->stepDown, 5);
  EXPECT_EQ(counter->stepUp, 5);
  EXPECT_EQ(counter->stepKey, 5);
  EXPECT_EQ(counter->frameDown, 5);
  EXPECT_EQ(counter->frameUp, 5);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, InputFps, ::testing::Values(30.0f, 60.0f, 144.0f));

TEST(Input, TouchPhasesDeltasKeysAndAxes) {
  TestWorld tw;
  Input::PointerDown(Vec2(100, 100));
  tw.Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButton());
  tw.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::PointerMove(Vec2(130, 90));
  tw.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(30, -10));
  // The mouse axes report a tenth of the movement: 30 across gives 3, and 10 down gives -1.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
  EXPECT_EQ(Input::MousePosition(), Vec2(130, 90));
  Input::PointerUp(Vec2(130, 90));
  tw.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_FALSE(Input::GetMouseButton());
  // An ended touch stays listed for one frame and is gone in the next.
  tw.Step();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // out of range: logged, default touch
  EXPECT_TRUE(tw.log().Contains("no touch at index 0"));

  Input::SetKey("D", true);
  tw.Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
  // A value set on the axis wins over the held D key. Clearing it lets the key through again, so
  // the axis returns to 1.
  Input::SetAxis("Horizontal", -0.5f);
  tw.Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.5f);
  Input::ClearAxis("Horizontal");
  tw.Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
  EXPECT_TRUE(Input::GetButton("D"));
  // The kit input's first player walks on the same keys.
  Input::SetKey("Down", true);
  tw.Step();
  // D is still held from above, which is why the horizontal axis reads 1 without a new key press.
  EXPECT_FLOAT_EQ(Input::GetAxis("Player1_Horizontal"), 1.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Player1_Vertical"), -1.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Player2_Vertical"), 0.0f);
}

TEST(Input, TapWithinOneFrameShowsBeganBeforeEnded) {
  TestWorld tw;
  Input::PointerDown(Vec2(5, 5));
  Input::PointerUp(Vec2(5, 5));
  tw.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown());
  EXPECT_TRUE(Input::GetMouseButtonUp());
  ASSERT_EQ(Input::TouchCount(), 1);
  // A touch has one phase per frame, so Ended is put off to the next frame, whereas both mouse
  // button edges show in the first.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  tw.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

// The swipes raised while it lives.
class SwipeSink : public IEventListener<SwipeGesture> {
 public:
  // The bus is that of the current world, so a sink has to be created after its TestWorld; as a
  // local it is then destroyed first and unsubscribes while that world is still there.
  SwipeSink() { EventBus<SwipeGesture>::Subscribe(this); }
  ~SwipeSink() override { EventBus<SwipeGesture>::Unsubscribe(this); }
  void OnMMEvent(SwipeGesture g) override { got.push_back(g); }
  std::vector<SwipeGesture> got;
};

// A press at `from` released at `to` one frame later.
void Swipe(TestWorld& tw, Vec2 from, Vec2 to) {
  Input::PointerDown(from);
  tw.Step();
  Input::PointerUp(to);
  tw.Step();
}

TEST(Input, SwipeDetectorRaisesDominantDirection) {
  TestWorld tw;
  tw->CreateObject("S")->AddComponent<SwipeDetector>();
  SwipeSink sink;
  tw.Step();
  Swipe(tw, Vec2(100, 100), Vec2(300, 140));
  Swipe(tw, Vec2(100, 100), Vec2(110, 100));  // too short
  ASSERT_EQ(sink.got.size(), 1u);
  EXPECT_EQ(sink.got[0].Direction, SwipeDirection::Right);
  EXPECT_EQ(sink.got[0].StartPosition, Vec2(100, 100));
  EXPECT_EQ(sink.got[0].EndPosition, Vec2(300, 140));
  // The swipe moves by (200, 40): its length is about 203.96 and its angle is atan(40 / 200),
  // about 11.31 degrees.
  EXPECT_NEAR(sink.got[0].Length, std::sqrt(200.0f * 200.0f + 40.0f * 40.0f), 1e-3f);
  EXPECT_NEAR(sink.got[0].Angle, 11.31f, 0.01f);
}

TEST(Input, SwipeAngleRunsAnticlockwiseFromScreenRight) {
  struct Case {
    Vec2 to;
    SwipeDirection direction;
    float angle;
  };
  // Each swipe starts at (100, 100), so the last one moves by (-150, -150). On such an exact
  // diagonal the horizontal direction wins, giving Left at -135 degrees.
  const Case cases[] = {{Vec2(100, 300), SwipeDirection::Up, 90.0f},
                        {Vec2(-100, 100), SwipeDirection::Left, 180.0f},
                        {Vec2(100, -100), SwipeDirection::Down, -90.0f},
                        {Vec2(-50, -50), SwipeDirection::Left, -135.0f}};
  for (const Case& c : cases) {
    TestWorld tw;
    tw->CreateObject("S")->AddComponent<SwipeDetector>();
    SwipeSink sink;
    tw.Step();
    Swipe(tw, Vec2(100, 100), c.to);
    ASSERT_EQ(sink.got.size(), 1u) << c.angle;
    EXPECT_EQ(sink.got[0].Direction, c.direction) << c.angle;
    EXPECT_NEAR(sink.got[0].Angle, c.angle, 1e-3f);
    EXPECT_NEAR(sink.got[0].Length, glm::length(c.to - Vec2(100, 100)), 1e-3f);
    // Clears the injected input while this case's world is still current, before the next case
    // builds its own.
    Input::Reset();
  }
}

TEST(InputScript, ParsesAndFeedsByTime) {
  std::string error;
  EXPECT_FALSE(InputScript::Parse("0.5 jump 1 2\n", &error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
  // Commands must be in time order; a step back from 1 to 0.5 is refused.
  EXPECT_FALSE(InputScript::Parse("1 down 1 2\n0.5 up 1 2\n", &error));
  EXPECT_FALSE(InputScript::Parse("1 down 1\n", &error));
  auto script = InputScript::Parse(
      "# a tap, then a key\n0.05 tap 10 20\n\n0.1 key Shoot down\n0.2 axis Vertical 2\n", &error);
  ASSERT_TRUE(script) << error;
  // The comment and the blank line are skipped, leaving the tap, the key and the axis.
  EXPECT_EQ(script->Commands().size(), 3u);

  TestWorld tw(0.05f);
  // Shared because the feeder advances the script while the test asks the same object whether it
  // is done; a copy in the lambda would leave the test's one untouched.
  auto shared = std::make_shared<InputScript>(*script);
  Input::SetFeeder([shared](double t) { shared->Feed(t); });
  tw.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown());
  EXPECT_EQ(Input::MousePosition(), Vec2(10, 20));
  // A tap is released one frame after its press, the same frame in which the key at 0.1 s falls
  // due.
  tw.Step();
  EXPECT_TRUE(Input::GetMouseButtonUp());
  EXPECT_TRUE(Input::GetKeyDown("Shoot"));
  tw.Step(2);
  // The script asks for 2, but the axis is limited to 1.
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
  EXPECT_TRUE(shared->Done());
  EXPECT_FALSE(InstallInputScript("/nonexistent/input.txt"));
}

}  // namespace
