/*
 * Drives coroutines owned by a component through a stepped world and checks in which frame they
 * resume and what ends them. A routine runs at once up to its first wait, and later steps resume
 * it when that wait is over. Marks carry the frame number, so the expected logs fix both order and
 * timing. Stopping, failing or losing the object must end a routine without disturbing the others.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

struct Runner : ScriptComponent {
  std::vector<std::string> log;
  int frames = 0;

  void Mark(const std::string& what) {
    log.push_back(what + "@" + std::to_string(World::Get().FrameCount()));
  }

  // The label is taken by value so that the coroutine's frame owns it; a reference to the caller's
  // temporary would dangle after the wait.
  TimedRoutine WaitThen(float seconds, std::string label) {
    Mark(label + ":start");
    co_await WaitSeconds{seconds};
    Mark(label + ":end");
  }

  TimedRoutine Frames(int n) {
    co_await WaitFrames{n};
    Mark("frames");
  }

  TimedRoutine RealTime(float s) {
    co_await WaitRealSeconds{s};
    Mark("real");
  }

  TimedRoutine EndOfFrame() {
    co_await WaitEndOfFrame{};
    Mark("eof");
    co_await WaitEndOfFrame{};
    Mark("eof2");
  }

  TimedRoutine Until(bool* flag) {
    co_await WaitUntil{[flag] { return *flag; }};
    Mark("until");
  }

  TimedRoutine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("bad step");
  }

  TimedRoutine Forever() {
    for (;;) {
      ++frames;
      co_await NextFrame{};
    }
  }

  TimedRoutine Outer(RoutineHandle* inner) {
    *inner = StartRoutine(WaitThen(0.2f, "inner"));
    co_await WaitRoutine{*inner};
    Mark("outer");
  }
};

}  // namespace

TEST(Routine, StartsSynchronouslyAndWaitsGameTime) {
  TestWorld w(0.1f);
  auto* r = w->CreateObject("o")->AddComponent<Runner>();
  r->StartRoutine(r->WaitThen(0.25f, "a"));
  r->StartRoutine(r->WaitThen(0.0f, "zero"));
  EXPECT_EQ(r->log, (std::vector<std::string>{"a:start@0", "zero:start@0"}));
  // A wait of zero still yields until the first frame. The 0.25 s wait is not over at 0.2 s and
  // ends in the third frame, at 0.3 s.
  w.Step(3);
  EXPECT_EQ(r->log,
            (std::vector<std::string>{"a:start@0", "zero:start@0", "zero:end@1", "a:end@3"}));
}

TEST(Routine, ResumesInStartOrder) {
  TestWorld w(0.1f);
  auto* r = w->CreateObject("o")->AddComponent<Runner>();
  r->StartRoutine(r->WaitThen(0.1f, "first"));
  r->StartRoutine(r->WaitThen(0.1f, "second"));
  w.Step();
  EXPECT_EQ(r->log[2], "first:end@1");
  EXPECT_EQ(r->log[3], "second:end@1");
}

TEST(Routine, EveryKindOfWait) {
  TestWorld w(0.1f);
  auto* r = w->CreateObject("o")->AddComponent<Runner>();
  bool flag = false;
  w->SetTimeScale(0.0f);  // real-time and frame waits ignore the time scale
  r->StartRoutine(r->Frames(3));
  r->StartRoutine(r->RealTime(0.2f));
  r->StartRoutine(r->EndOfFrame());
  r->StartRoutine(r->Until(&flag));
  w.Step(3);
  flag = true;
  w.Step();
  // The two end-of-frame waits end in frames 1 and 2, and in frame 2 the real-time wait of 0.2 s
  // is logged before the second of them. The flag is raised after step 3, so the wait on it ends
  // in frame 4.
  EXPECT_EQ(r->log, (std::vector<std::string>{"eof@1", "real@2", "eof2@2", "frames@3", "until@4"}));
}

TEST(Routine, StopsByHandleAndWithItsObjectButNotWithTheComponent) {
  TestWorld w;
  SceneObject* o = w->CreateObject("o");
  auto* r = o->AddComponent<Runner>();
  const RoutineHandle h = r->StartRoutine(r->Forever());
  w.Step(2);
  EXPECT_EQ(r->frames, 3);
  r->SetEnabled(false);
  w.Step();
  EXPECT_EQ(r->frames, 4);
  r->StopRoutine(h);
  EXPECT_FALSE(IsRoutineRunning(h));
  w.Step();
  EXPECT_EQ(r->frames, 4);

  r->SetEnabled(true);
  r->StartRoutine(r->Forever());
  o->SetActive(false);
  o->SetActive(true);
  w.Step(2);
  // The restart adds one count at once, then switching the object off ends the routine; switching
  // it on does not bring it back.
  EXPECT_EQ(r->frames, 5);
  EXPECT_EQ(w->RoutineCount(), 0u);
}

// Counts the frames of probed routines that have gone.
struct FrameGone {
  int* gone;
  ~FrameGone() { ++*gone; }
};

struct ProbedRunner : ScriptComponent {
  int gone = 0;
  TimedRoutine Waits(std::function<bool()> until) {
    // Lives in the coroutine's frame, so its destructor reports when the frame itself is
    // destroyed, not merely when the routine stops resuming.
    const FrameGone probe{&gone};
    co_await WaitUntil{std::move(until)};
  }
};

TEST(Routine, EveryWayARoutineIsStoppedLetsItsFrameGoWithinTheFrame) {
  // A sweep with nothing marked for it walks nothing: each way of stopping must mark it.
  struct Case {
    const char* what;
    std::function<void(ProbedRunner&, RoutineHandle)> stop;
    bool failingWait;
  };
  const std::vector<Case> cases = {
      {"stopped by its handle", [](ProbedRunner& r, RoutineHandle h) { r.StopRoutine(h); }, false},
      {"all of its component's stopped",
       [](ProbedRunner& r, RoutineHandle) { r.StopAllRoutines(); }, false},
      {"its object switched off",
       [](ProbedRunner& r, RoutineHandle) { r.Owner().SetActive(false); }, false},
      {"its wait failing", [](ProbedRunner&, RoutineHandle) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    auto* r = w->CreateObject("o")->AddComponent<ProbedRunner>();
    // Another routine keeps running throughout, and a first one was swept already.
    auto* other = w->CreateObject("other")->AddComponent<ProbedRunner>();
    other->StartRoutine(other->Waits([] { return false; }));
    const RoutineHandle first = r->StartRoutine(r->Waits([] { return false; }));
    w.Step();
    r->StopRoutine(first);
    w.Step();
    ASSERT_EQ(r->gone, 1);
    bool fail = false;
    const RoutineHandle h = r->StartRoutine(r->Waits([&fail] {
      if (fail) throw std::runtime_error("wait failed");
      return false;
    }));
    w.Step(2);
    ASSERT_EQ(r->gone, 1);
    // Only the failing case makes the wait throw, at the next step; the others stop through their
    // callback with the wait still answering false.
    fail = c.failingWait;
    c.stop(*r, h);
    w.Step();
    EXPECT_EQ(r->gone, 2);
    EXPECT_EQ(other->gone, 0);
  }
}

TEST(Routine, ErrorsEndOnlyThatRoutineAndInactiveStartIsRefused) {
  TestWorld w;
  SceneObject* o = w->CreateObject("o");
  auto* r = o->AddComponent<Runner>();
  r->StartRoutine(r->Throws());
  r->StartRoutine(r->Forever());
  w.Step(2);
  EXPECT_TRUE(w.log().Contains("bad step"));
  // The thrown error ended its own routine in the first step, and the other still counted at its
  // start and in both steps.
  EXPECT_EQ(r->frames, 3);

  o->SetActive(false);
  EXPECT_FALSE(r->StartRoutine(r->Forever()));
  EXPECT_TRUE(w.log().Contains("cannot start a routine"));
}

TEST(Routine, WaitsForAnotherRoutine) {
  TestWorld w(0.1f);
  auto* r = w->CreateObject("o")->AddComponent<Runner>();
  RoutineHandle inner;
  r->StartRoutine(r->Outer(&inner));
  w.Step(2);
  EXPECT_EQ(r->log.back(), "inner:end@2");
  w.Step();
  // Inner ends in frame 2, and the routine waiting for it goes on in the frame after.
  EXPECT_EQ(r->log.back(), "outer@3");
}

TEST(Routine, DestroyedOwnerEndsRoutineAndDelayedCallback) {
  TestWorld w(0.1f);
  SceneObject* o = w->CreateObject("o");
  auto* r = o->AddComponent<Runner>();
  r->StartRoutine(r->Forever());
  int called = 0;
  int unowned = 0;
  w->CallDelayed(r, 0.2f, [&] { ++called; });
  w->CallDelayed(nullptr, 0.2f, [&] { ++unowned; });
  w->Destroy(o);
  w.Step(3);
  EXPECT_EQ(called, 0);
  // The callback tied to the destroyed component is dropped, while the one with no owner still
  // runs.
  EXPECT_EQ(unowned, 1);
  EXPECT_EQ(w->RoutineCount(), 0u);
}

TEST(Routine, DelayedCallbackRunsInRealTime) {
  TestWorld w(0.1f);
  auto* r = w->CreateObject("o")->AddComponent<Runner>();
  int called = 0;
  w->SetTimeScale(0.0f);
  const int id = w->CallDelayed(r, 0.3f, [&] { ++called; });
  w->CallDelayed(r, 0.1f, [&] { called += 10; });
  w->CancelDelayed(id);
  w.Step(5);
  // Ten alone shows that the cancelled call, which would have added one, did not run, and that the
  // other ran once though game time stood still.
  EXPECT_EQ(called, 10);
}
