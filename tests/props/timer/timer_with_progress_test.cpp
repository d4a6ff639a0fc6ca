/*
 * Runs a TimerWithProgress in steps of 0.1 s and checks its text, its bar and the events it
 * raises, which a GameEventLog collects. SectionStart begins a run and already counts one tick
 * inside its delivery, so values read right after Start are 0.1 s on. A run ends with one
 * SectionCompleted, unless GameOver stops it.
 */
#include "props/timer/timer_with_progress.h"

#include <gtest/gtest.h>

#include "platform/scene_object.h"
#include "platform/world.h"
#include "support/game_event_log.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;

class Timer : public ::testing::Test {
 protected:
  Timer() : tw(0.1f) {
    // The log is created before the timer, and the order of events expected in the zero-time test
    // depends on that.
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
    SceneObject* o = tw->CreateObject("Timer");
    timer = o->AddComponent<TimerWithProgress>();
    text = tw->CreateObject("Text", o)->AddComponent<engine::TextLabel>();
    bar = tw->CreateObject("Bar", o)->AddComponent<engine::Image>();
    timer->TimeTxtUI = text;
    timer->ProgressImg = bar;
    timer->FullColor = {0.0f, 1.0f, 0.0f, 1.0f};
    timer->LowColor = {1.0f, 0.0f, 0.0f, 1.0f};
    tw.Step();
  }
  void Start() { MMGameEvent::Trigger(GameEventNames::SectionStart); }

  TestWorld tw;
  GameEventLog* log = nullptr;
  TimerWithProgress* timer = nullptr;
  engine::TextLabel* text = nullptr;
  engine::Image* bar = nullptr;
};

// The first frame already counts (30 becomes 29.9: second 29), second 0 never counts: with 30 s
// in 3 parts the boundaries come at the displayed 20 and 10, each "TRIGGERTIMER" "10"; 4 parts of
// 7.5 s never divide evenly into whole seconds, so none is raised. Kept as designed.
TEST_F(Timer, CountDownPartsRaiseTriggerTimerOnlyWhenThePartLengthIsWhole) {
  struct Case {
    int parts;
    int raised;
  };
  for (const Case c : {Case{3, 2}, Case{4, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.parts);
    // The same timer is started again for each case, so the log is emptied to keep the counts
    // apart.
    log->events.clear();
    timer->StartTime = 30.0f;
    timer->partTile = c.parts;
    Start();
    std::vector<std::string> shownAtTrigger;
    // 320 steps are 32 s, a little more than the 30 s run, so a timer that never finishes fails
    // the checks instead of hanging the test.
    for (int i = 0; i < 320 && log->CountName("SectionCompleted") == 0; ++i) {
      const int before = log->CountName("TRIGGERTIMER");
      tw.Step();
      if (log->CountName("TRIGGERTIMER") > before) shownAtTrigger.push_back(text->GetText());
    }
    EXPECT_EQ(log->CountName("TRIGGERTIMER"), c.raised);
    EXPECT_EQ(log->Count("TRIGGERTIMER:10"), c.raised);
    if (c.raised == 2) {
      EXPECT_EQ(shownAtTrigger, (std::vector<std::string>{"00:20", "00:10"}));
    }
    EXPECT_EQ(log->CountName("SectionCompleted"), 1);
    EXPECT_EQ(text->GetText(), "00:00");
  }
}

TEST_F(Timer, CountDownBarStartsFullInTheFullColourAndEmptiesTowardsLow) {
  timer->StartTime = 2.0f;
  Start();
  // One tick of 0.1 s has gone: 1.9 of 2 s is 0.95, and the text drops the fraction to show second
  // 1. Ten more steps leave 0.9 s, or 0.45.
  EXPECT_NEAR(bar->FillAmount(), 0.95f, 1e-4f);
  EXPECT_NEAR(bar->GetColor().g, 0.95f, 1e-4f);
  EXPECT_EQ(text->GetText(), "00:01");
  tw.Step(10);
  EXPECT_NEAR(bar->FillAmount(), 0.45f, 1e-4f);
  tw.Step(12);
  EXPECT_NEAR(bar->FillAmount(), 0.0f, 1e-4f);
  EXPECT_NEAR(bar->GetColor().r, 1.0f, 1e-4f);
  EXPECT_EQ(log->CountName("SectionCompleted"), 1);
}

TEST_F(Timer, GameOverStopsWithoutFinishingAndTheTextKeepsItsValue) {
  timer->StartTime = 5.0f;
  Start();
  tw.Step(15);
  const std::string shown = text->GetText();
  MMGameEvent::Trigger(GameEventNames::GameOver);
  // About 3.4 s were left at the game over; 6 s more would be enough to finish if the timer still
  // ran.
  tw.Step(60);
  EXPECT_EQ(log->CountName("SectionCompleted"), 0);
  EXPECT_EQ(text->GetText(), shown);
}

TEST_F(Timer, ZeroTimeFinishesInsideTheStartDelivery) {
  timer->StartTime = 0.0f;
  Start();
  // The log listens longer than the timer, so it hears the nested win first.
  EXPECT_EQ(log->events, (std::vector<std::string>{"SectionCompleted:", "SectionStart:"}));
}

TEST_F(Timer, CountUpShowsTheElapsedTimeEveryFrameAndRaisesNoParts) {
  timer->StartTime = 1.0f;
  timer->OptionTimer = TimerOption::TO;
  // A single part of one whole second is set to show that counting up ignores parts.
  timer->partTile = 1;
  timer->InvertLoading = true;
  Start();
  EXPECT_EQ(text->GetText(), "00:00");
  // Inverted, the bar shows what is left: 0.1 s of 1 s has elapsed, which gives 0.9.
  EXPECT_NEAR(bar->FillAmount(), 0.9f, 1e-4f);
  tw.Step(10);
  EXPECT_EQ(log->CountName("TRIGGERTIMER"), 0);
  EXPECT_EQ(log->CountName("SectionCompleted"), 1);
}

}  // namespace
