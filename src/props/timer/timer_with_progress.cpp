/*
 * Runs a section's clock as a coroutine that advances once a frame. SectionStart clears the stop
 * flag and starts a routine counting down or up. SectionCompleted and GameOver only set StopMe;
 * the routine reads it each frame and ends itself. One that runs out unstopped raises
 * SectionCompleted through the callback it was given.
 */
#include "props/timer/timer_with_progress.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/format.h"
#include "platform/world.h"

namespace names = GameEventNames;

TimerWithProgress::TimerWithProgress() {
  ListenTo<MMGameEvent>(this);
}

void TimerWithProgress::OnFirstFrame() {
  InitializeFeedbacks();
}

void TimerWithProgress::InitializeFeedbacks() {
  engine::PrepareIfSet(StartFeedBack, &Owner());
  engine::PrepareIfSet(FinishFeedBack, &Owner());
}

void TimerWithProgress::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) {
    StopMe = false;
    partSec = 0;
    auto finish = [] { MMGameEvent::Trigger(names::SectionCompleted); };
    if (OptionTimer == TimerOption::FROM)
      StartRoutine(StartTimerFrom(StartTime, finish, 0.0f));
    else
      StartRoutine(StartTimerTo(StartTime, finish, 0.0f));
  } else if (e.EventName == names::SectionCompleted || e.EventName == names::GameOver) {
    StopMe = true;
  }
}

void TimerWithProgress::ShowBar(float t) {
  engine::Image* bar = ProgressImg.Get();
  if (bar == nullptr) return;
  // A StartTime of zero or less gives 0 instead of a division by zero, and the clamp covers the
  // last step, where t can fall below zero. With StartTime 20 and t 5 the ratio is 0.25, or a fill
  // of 0.75 when inverted.
  const float ratio = StartTime > 0.0f ? std::clamp(t / StartTime, 0.0f, 1.0f) : 0.0f;
  const float fill = InvertLoading ? 1.0f - ratio : ratio;
  bar->SetFillAmount(fill);
  bar->SetColor(engine::LerpColor(LowColor, FullColor, fill));
}

void TimerWithProgress::SetText(float t) {
  if (engine::TextLabel* text = TimeTxtUI.Get()) text->SetText(engine::FormatMinutesSeconds(t));
}

void TimerWithProgress::Finish(const std::function<void()>& onFinishEvent) {
  // The callback may lead to StopMe being set, but nothing below reads it, so the text and the
  // feedback still follow.
  if (onFinishEvent) onFinishEvent();
  SetText(0.0f);
  engine::PlayIfSet(FinishFeedBack);
}

engine::TimedRoutine TimerWithProgress::StartTimerFrom(float time,
                                                       std::function<void()> onFinishEvent,
                                                       float delay) {
  if (delay > 0.0f) co_await engine::WaitSeconds{delay};
  engine::PlayIfSet(StartFeedBack);
  float t = time;
  int last = 0;
  while (t > 0.0f) {
    t -= engine::World::Get().DeltaTime();
    curSecond = static_cast<int>(std::fmod(t, 60.0f));
    // Second 0 is never counted, nor a second seen twice.
    if (curSecond >= 1 && curSecond != last) {
      if (partTile >= 1) {
        ++partSec;
        // With StartTime 60 and partTile 4 the quotient is 15: seconds 59 to 45 make 15 counts, so
        // the event fires at 45, then at 30 and 15, carrying "15" each time.
        if (StartTime / static_cast<float>(partTile) == static_cast<float>(partSec)) {
          MMGameEvent::Trigger(names::TRIGGERTIMER, std::to_string(partSec));
          partSec = 0;
        }
      }
      last = curSecond;
      SetText(t);
    }
    ShowBar(t);
    if (StopMe) co_return;
    co_await engine::NextFrame{};
  }
  // A stop can arrive during the wait after the last step, so the flag is read again before
  // finishing.
  if (StopMe) co_return;
  Finish(onFinishEvent);
}

engine::TimedRoutine TimerWithProgress::StartTimerTo(float time,
                                                     std::function<void()> onFinishEvent,
                                                     float delay) {
  if (delay > 0.0f) co_await engine::WaitSeconds{delay};
  engine::PlayIfSet(StartFeedBack);
  float t = 0.0f;
  while (t < time) {
    t += engine::World::Get().DeltaTime();
    curSecond = static_cast<int>(std::fmod(t, 60.0f));
    ShowBar(t);
    SetText(t);
    if (StopMe) co_return;
    co_await engine::NextFrame{};
  }
  if (StopMe) co_return;
  Finish(onFinishEvent);
}
