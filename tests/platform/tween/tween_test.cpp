/*
 * Checks tweens, sequences and delayed callbacks by stepping a world in frames of 0.1 s and
 * reading the changed objects. A tween is started through a static call that returns a handle; the
 * world's steps then move it, and its callback reports completion. Expected values follow from the
 * frame count and the ease, so changing the frame length would break most of the numbers. Many
 * callbacks write to locals of the test, which is why those tweens are finished or stopped before
 * the locals go away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tween/delayed_callback.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "support/test_world.h"

namespace {

using engine::TweenEase;
using engine::ValueTween;
using engine::Vec3;

// Frame length in seconds; the step counts in the tests below are worked out from it.
constexpr float kDt = 0.1f;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() : world(kDt) { object = world->CreateObject("Target"); }
  // Frames until the tween is no longer active (capped).
  int FramesUntilDone(const ValueTween& t, int cap = 1000) {
    // Each pass steps the whole world, so other running tweens advance too. A tween that does not
    // finish makes this return the cap instead of hanging.
    int frames = 0;
    while (t.IsActive() && frames < cap) {
      world.Step();
      ++frames;
    }
    return frames;
  }

  TestWorld world;
  engine::SceneObject* object = nullptr;
};

TEST(TweenEaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number from 0 to OutElastic, so a curve numbered after that one would not be
  // visited.
  for (int e = 0; e <= static_cast<int>(TweenEase::OutElastic); ++e) {
    SCOPED_TRACE(e);
    EXPECT_FLOAT_EQ(engine::EvaluateEase(static_cast<TweenEase>(e), 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(engine::EvaluateEase(static_cast<TweenEase>(e), 1.0f), 1.0f);
  }
  // 1 - (1 - 0.5)^2 = 0.75.
  EXPECT_FLOAT_EQ(engine::EvaluateEase(TweenEase::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(engine::EvaluateEase(TweenEase::InOutSine, 0.5f), 0.5f);
  // The elastic curve overshoots its end on the way, so eased progress may exceed 1.
  EXPECT_GT(engine::EvaluateEase(TweenEase::OutElastic, 0.2f), 1.0f);
}

TEST_F(TweenTest, CompletionTimeFollowsScaledOrRealTime) {
  struct Case {
    float timeScale;
    bool realTime;
    int frames;  // frames of 0.1 s until completion of a 1 s move
  };
  // At scale 0.5 a frame advances 0.05 s, so a 1 s move takes 20 frames. In real time the scale is
  // ignored and it takes 10, even at scale 0.
  const Case cases[] = {{1.0f, false, 10}, {0.5f, false, 20}, {0.0f, true, 10}, {0.5f, true, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeScale << " real " << c.realTime);
    world->SetTimeScale(c.timeScale);
    // The previous case left the object at the target; without this the next move would have no
    // distance to cover.
    object->SetPosition(Vec3(0.0f));
    int completions = 0;
    ValueTween t =
        ValueTween::Move(*object, Vec3(0, 0, 10), 1.0f).SetRealTime(c.realTime).OnComplete([&] {
          ++completions;
        });
    EXPECT_EQ(FramesUntilDone(t), c.frames);
    EXPECT_EQ(completions, 1);
    ExpectNear(object->Position(), Vec3(0, 0, 10));
  }
}

TEST_F(TweenTest, ScaledTweenStandsStillAtTimeScaleZero) {
  world->SetTimeScale(0.0f);
  ValueTween t = ValueTween::Scale(*object, 3.0f, 0.5f);
  world.Step(20);
  EXPECT_TRUE(t.IsActive());
  ExpectNear(object->LocalScale(), Vec3(1.0f));
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndDelayWaits) {
  ValueTween::MoveX(*object, 10.0f, 1.0f).SetDelay(0.3f);
  world.Step(3);
  EXPECT_FLOAT_EQ(object->Position().x, 0.0f);
  world.Step(5);
  // Three frames go to the delay. Five more reach half of the move, where OutQuad gives 0.75, so x
  // is 7.5.
  EXPECT_NEAR(object->Position().x, 7.5f, 1e-4f);
}

TEST_F(TweenTest, ZeroLengthCompletesOnNextUpdate) {
  bool done = false;
  engine::CanvasGroup* group = object->AddComponent<engine::CanvasGroup>(0.0f);
  ValueTween t = ValueTween::Fade(*group, 1.0f, 0.0f).OnComplete([&] { done = true; });
  // Even with zero length, nothing completes inside the starting call, so the callback has time to
  // be attached.
  EXPECT_FALSE(done);
  world.Step();
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(group->Alpha(), 1.0f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, DestroyedTargetDiesSilently) {
  bool called = false;
  ValueTween t = ValueTween::Move(*object, Vec3(1.0f), 1.0f).OnComplete([&] { called = true; });
  world.Step();
  // The tween ends with its target in the middle of the move: no completion callback and no logged
  // error.
  world->Destroy(object);
  world.Step(20);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(called);
  EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0);
}

TEST_F(TweenTest, ControlsPauseCompleteKillAndKillOfTarget) {
  int completions = 0;
  ValueTween a = ValueTween::MoveX(*object, 4.0f, 1.0f).OnComplete([&] { ++completions; });
  ValueTween b = ValueTween::MoveY(*object, 4.0f, 1.0f).OnComplete([&] { ++completions; });
  a.Pause();
  world.Step(2);
  EXPECT_FLOAT_EQ(object->Position().x, 0.0f);
  EXPECT_GT(object->Position().y, 0.0f);
  // Completing a paused tween jumps to its end value and runs the callback before returning.
  a.Complete();
  EXPECT_FLOAT_EQ(object->Position().x, 4.0f);
  EXPECT_EQ(completions, 1);
  // Kill leaves the object where it is, about 1.44 of 4 after two frames, and the completion
  // callback does not run.
  b.Kill();
  world.Step(20);
  EXPECT_EQ(completions, 1);
  EXPECT_LT(object->Position().y, 4.0f);

  ValueTween::MoveZ(*object, 2.0f, 1.0f).OnComplete([&] { ++completions; });
  ValueTween::Scale(*object, 2.0f, 1.0f);
  // With true the tweens are completed rather than dropped: z reaches 2 and the move's callback
  // counts. The result is 2, since a and b had already ended.
  EXPECT_EQ(ValueTween::KillTweensOf(object, true), 2);
  EXPECT_FLOAT_EQ(object->Position().z, 2.0f);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(ValueTween::ActiveCount(), 0u);
}

TEST_F(TweenTest, YoyoLoopsComeBackAndInfiniteLoopsNeverComplete) {
  ValueTween t = ValueTween::MoveX(*object, 2.0f, 0.5f)
                     .SetEase(TweenEase::Linear)
                     .SetLoops(2, engine::LoopType::Yoyo);
  world.Step(5);
  EXPECT_NEAR(object->Position().x, 2.0f, 1e-4f);
  world.Step(2);
  // One loop is one pass. The first took five frames to reach 2; two frames into the way back x is
  // 2 - 0.4 * 2 = 1.2, and three more finish the second loop.
  EXPECT_NEAR(object->Position().x, 1.2f, 1e-4f);
  EXPECT_EQ(FramesUntilDone(t), 3);
  EXPECT_NEAR(object->Position().x, 0.0f, 1e-4f);

  // A loop count of -1 repeats without end: 100 frames are 10 s, or 50 passes of 0.2 s.
  ValueTween forever = ValueTween::MoveX(*object, 1.0f, 0.2f).SetLoops(-1);
  world.Step(100);
  EXPECT_TRUE(forever.IsActive());
}

TEST_F(TweenTest, GetterSetterValues) {
  float f = 0.0f;
  engine::Color c = engine::Color::Black();
  engine::Quat q = engine::Identity();
  ValueTween::To([&] { return f; }, [&](float v) { f = v; }, 5.0f, 0.5f);
  ValueTween::To([&] { return c; }, [&](engine::Color v) { c = v; }, engine::Color::White(), 0.5f);
  ValueTween::To([&] { return q; }, [&](engine::Quat v) { q = v; }, engine::Euler(0, 90, 0), 0.5f);
  // Exactly the 0.5 s the tweens last. Their getters and setters refer to the locals above, so
  // they must be finished before the test returns.
  world.Step(5);
  EXPECT_FLOAT_EQ(f, 5.0f);
  EXPECT_EQ(c, engine::Color::White());
  EXPECT_LT(engine::Angle(q, engine::Euler(0, 90, 0)), 0.01f);
}

TEST_F(TweenTest, RotationsAndLocalMovesReachTheirEnds) {
  auto* parent = world->CreateObject("Parent");
  parent->SetPosition(Vec3(5, 0, 0));
  object->SetParent(parent, false);
  ValueTween::LocalMove(*object, Vec3(1, 0, 0), 0.3f);
  ValueTween::LocalRotateEuler(*object, Vec3(0, 450, 0), 0.3f);
  world.Step(3);
  // The local target (1, 0, 0) is added to the parent's x of 5.
  ExpectNear(object->Position(), Vec3(6, 0, 0));
  // 450 degrees is one full turn and 90 more, so the object ends facing 90.
  ExpectNear(object->LocalEulerAngles(), Vec3(0, 90, 0), 1e-2f);
  ValueTween::Rotate(*object, engine::Euler(0, 0, 45), 0.3f);
  world.Step(3);
  EXPECT_LT(engine::Angle(object->Rotation(), engine::Euler(0, 0, 45)), 0.01f);
}

TEST_F(TweenTest, PunchShakeAndJumpEndWhereTheyStarted) {
  object->SetLocalPosition(Vec3(1, 2, 3));
  ValueTween::PunchScale(*object, Vec3(0.5f), 1.0f, 2, 0.3f);
  ValueTween::ShakePosition(*object, 1.0f, Vec3(1.0f), 10, 90.0f, true);
  ValueTween::PunchRotation(*object, Vec3(0, 30, 0), 1.0f);
  world.Step();
  // Read after one frame to show that the punch really moves the scale; the end check alone would
  // pass if it did nothing.
  EXPECT_GT(object->LocalScale().x, 1.0f);
  world.Step(9);
  ExpectNear(object->LocalScale(), Vec3(1.0f));
  ExpectNear(object->LocalPosition(), Vec3(1, 2, 3));
  EXPECT_LT(engine::Angle(object->LocalRotation(), engine::Identity()), 0.01f);

  float highest = 0.0f;
  ValueTween::Jump(*object, Vec3(1, 2, 13), 2.0f, 1, 1.0f).SetEase(TweenEase::Linear);
  for (int i = 0; i < 10; ++i) {
    world.Step();
    highest = std::max(highest, object->Position().y);
  }
  // The jump starts at y = 2 and rises 2 above it. With a linear ease the top falls at half time,
  // exactly on the fifth frame, so sampling once per frame catches it.
  EXPECT_NEAR(highest, 2.0f + 2.0f, 1e-3f);
  ExpectNear(object->Position(), Vec3(1, 2, 13));
}

TEST_F(TweenTest, BlendableTweensAddUp) {
  ValueTween::BlendableMoveBy(*object, Vec3(1, 0, 0), 0.5f);
  ValueTween::BlendableMoveBy(*object, Vec3(2, 1, 0), 1.0f);
  ValueTween::BlendableScaleBy(*object, Vec3(1.0f), 0.5f);
  ValueTween::BlendableRotateBy(*object, Vec3(0, 30, 0), 0.5f);
  ValueTween::BlendableRotateBy(*object, Vec3(0, 60, 0), 0.5f);
  // Long enough for the 1 s move as well as the shorter ones. Tweens on the same property add
  // their amounts: x is 1 + 2, the scale 1 + 1, and the turn 30 + 60 degrees.
  world.Step(10);
  ExpectNear(object->Position(), Vec3(3, 1, 0));
  ExpectNear(object->LocalScale(), Vec3(2.0f));
  EXPECT_LT(engine::Angle(object->Rotation(), engine::Euler(0, 90, 0)), 0.01f);
}

// Two blendable punches and a turn made meanwhile by another writer (about the same axis):
// the punches swing and leave the turn in place; a plain punch puts back the rotation it
// started from instead.
TEST_F(TweenTest, BlendablePunchRotationsKeepOtherWritersTurns) {
  ValueTween::BlendablePunchRotation(*object, Vec3(0, 90, 0), 0.25f, 6, 0.1f);
  ValueTween::BlendablePunchRotation(*object, Vec3(0, 90, 0), 0.5f, 6, 0.1f);
  world.Step();
  EXPECT_GT(engine::Angle(object->LocalRotation(), engine::Identity()), 1.0f);
  object->SetLocalRotation(object->LocalRotation() * engine::Euler(0, 40, 0));
  world.Step(10);
  EXPECT_LT(engine::Angle(object->LocalRotation(), engine::Euler(0, 40, 0)), 0.01f);

  ValueTween::PunchRotation(*object, Vec3(0, 90, 0), 0.25f, 6, 0.1f);
  world.Step();
  object->SetLocalRotation(object->LocalRotation() * engine::Euler(0, 40, 0));
  world.Step(5);
  // The plain punch began at 40 degrees and puts that back, so the second turn of 40 is lost; had
  // it been kept, the angle would be 80.
  EXPECT_LT(engine::Angle(object->LocalRotation(), engine::Euler(0, 40, 0)), 0.01f);
}

TEST_F(TweenTest, ColoursAndAlphasOfInterface) {
  auto* image = object->AddComponent<engine::Image>();
  auto* label = object->AddComponent<engine::WorldTextLabel>();
  ValueTween::Fade(*image, 0.0f, 0.5f);
  ValueTween::ColorTo(*label, engine::Color::Red(), 0.5f);
  world.Step(5);
  // The image starts white, and fading touches the alpha alone.
  EXPECT_EQ(image->GetColor(), engine::Color(1, 1, 1, 0));
  EXPECT_EQ(label->GetColor(), engine::Color::Red());
}

TEST_F(TweenTest, TextTweens) {
  auto* label = object->AddComponent<engine::TextLabel>();
  struct Case {
    const char* from;
    const char* to;
    bool rich;
    engine::ScrambleMode mode;
    const char* chars;
    const char* half;  // shown after half of a linear tween; empty: only checked for digits
  };
  // The new text replaces the old from the front, and what is left of the old one follows. Half of
  // the three letters in "XYZ" counts as two, giving "XY" and then "cd". In rich text a tag takes
  // no place in the count. Scramble modes fill the places not yet reached with digits or with the
  // given characters.
  const Case cases[] = {
      {"abcdef", "XYZ", false, engine::ScrambleMode::None, "", "XYcd"},
      {"ab", "WXYZ", false, engine::ScrambleMode::None, "", "WX"},
      {"", "<b>1234</b>", true, engine::ScrambleMode::None, "", "<b>12"},
      // Tags inside both texts ride with the character before them; multi-byte characters
      // count once; an unclosed '<' is a character.
      {"ab<i>cd</i>efgh", "\xC3\xA9<b>\xC3\xBC</b>xy", true, engine::ScrambleMode::None, "",
       "\xC3\xA9<b>\xC3\xBC</b>cd</i>ef"},
      {"a<b", "x<y>z<", true, engine::ScrambleMode::None, "", "x<y>zb"},
      {"", "1234", false, engine::ScrambleMode::Numerals, "", ""},
      {"", "9999", false, engine::ScrambleMode::Custom, "7", "9977"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    label->SetText(c.from);
    ValueTween::Text(*label, c.to, 1.0f, c.rich, c.mode, c.chars).SetEase(TweenEase::Linear);
    world.Step(5);
    if (std::string(c.half).empty()) {
      // The filler digits are not known in advance, so the check covers the length, the two
      // characters already in place, and that the last one is a digit.
      ASSERT_EQ(label->GetText().size(), 4u);
      EXPECT_EQ(label->GetText().substr(0, 2), "12");
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(label->GetText()[3])));
    } else {
      EXPECT_EQ(label->GetText(), c.half);
    }
    world.Step(5);
    EXPECT_EQ(label->GetText(), c.to);
  }
  // A number can be given directly and is shown as its decimal text.
  ValueTween::Text(*label, 42, 0.1f);
  world.Step();
  EXPECT_EQ(label->GetText(), "42");
}

// Records come in batches: tweens started past a batch while others run keep their handles,
// and records given back serve the next tweens.
TEST_F(TweenTest, ManyTweensAtOnceAllRunToTheirEnd) {
  // The second round starts after the first has given its records back, so it runs on reused ones.
  for (int round = 0; round < 2; ++round) {
    std::vector<engine::SceneObject*> targets;
    std::vector<ValueTween> tweens;
    int completed = 0;
    for (int i = 0; i < 70; ++i) {
      targets.push_back(world->CreateObject("T"));
      tweens.push_back(
          ValueTween::MoveX(*targets.back(), static_cast<float>(i), 0.5f).OnComplete([&completed] {
            ++completed;
          }));
    }
    // Exactly 70 in both rounds: nothing from the first is still counted when the second starts.
    EXPECT_EQ(ValueTween::ActiveCount(), 70u);
    world.Step(6);
    EXPECT_EQ(completed, 70);
    for (int i = 0; i < 70; ++i) {
      EXPECT_FALSE(tweens[static_cast<std::size_t>(i)].IsActive());
      EXPECT_FLOAT_EQ(targets[static_cast<std::size_t>(i)]->Position().x, static_cast<float>(i));
    }
  }
}

// The joined scale runs alongside the first move, so the length is 0.5 + 0.2 + 0.3 = 1 s. The log
// fixes the order: the move's own callback, the one placed after the pause, then the sequence's
// completion.
TEST_F(TweenTest, SequencePlaysMembersInOrderWithCallbacks) {
  std::vector<std::string> log;
  engine::TweenSequence seq = engine::TweenSequence::Create();
  seq.Append(ValueTween::MoveX(*object, 1.0f, 0.5f).OnComplete([&] { log.push_back("x"); }))
      .Join(ValueTween::Scale(*object, 2.0f, 0.5f))
      .AppendInterval(0.2f)
      .AppendCallback([&] { log.push_back("cb"); })
      .Append(ValueTween::MoveY(*object, 1.0f, 0.3f));
  seq.OnComplete([&] { log.push_back("done"); });
  EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
  // Tweens handed to a sequence no longer count by themselves; the sequence counts as one.
  EXPECT_EQ(ValueTween::ActiveCount(), 1u);
  world.Step(5);
  ExpectNear(object->Position(), Vec3(1, 0, 0));
  ExpectNear(object->LocalScale(), Vec3(2.0f));
  // At 0.7 s the pause has just ended: the callback has run, but the move in y has not yet left 0.
  world.Step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"x", "cb"}));
  EXPECT_FLOAT_EQ(object->Position().y, 0.0f);
  world.Step(3);
  ExpectNear(object->Position(), Vec3(1, 1, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"x", "cb", "done"}));
  EXPECT_EQ(ValueTween::ActiveCount(), 0u);
}

TEST(TweenWorldsTest, EachWorldRunsItsOwnTweens) {
  for (int i = 0; i < 3; ++i) {
    TestWorld world(kDt);
    auto* o = world->CreateObject("O");
    bool done = false;
    ValueTween::MoveX(*o, 1.0f, 0.2f).OnComplete([&] { done = true; });
    world.Step(2);
    EXPECT_TRUE(done);
  }
  // The count is asked for without naming a world, so it also shows that none of the three ended
  // worlds left a tween behind.
  EXPECT_EQ(ValueTween::ActiveCount(), 0u);
  // A handle that was never given a tween can be asked and reports inactive.
  EXPECT_FALSE(ValueTween{}.IsActive());
}

TEST(DelayedCallbackTest, RealTimeAndOwnerBound) {
  TestWorld world(kDt);
  // Frozen game time must not hold back the callbacks, which run on real time.
  world->SetTimeScale(0.0f);
  auto* owner = world->CreateObject("Owner");
  int fired = 0;
  engine::DelayedCallback::Start(owner, 0.5f, [&] { ++fired; });
  // The owner is optional: without one the callback is bound to no object, and here it is stopped
  // through its handle.
  engine::DelayedCallback cancelled =
      engine::DelayedCallback::Start(nullptr, 0.5f, [&] { ++fired; });
  cancelled.Cancel();
  // Adds 10 instead of 1, so if it ran after its owner was destroyed, the final count would show
  // which callback was to blame.
  engine::DelayedCallback::Start(world->CreateObject("Gone"), 0.5f, [&] { fired += 10; });
  world->Destroy(world->FindObjectByName("Gone"));
  world.Step(6);
  EXPECT_EQ(fired, 1);
}

}  // namespace
