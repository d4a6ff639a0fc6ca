#pragma once

#include <functional>

#include "flow/game_events.h"
#include "platform/component.h"
#include "platform/feedback.h"
#include "platform/routine.h"
#include "platform/ui/graphics.h"

enum class TimerOption { TO = 0, FROM = 1 };

// The timed section: counts its time down (or up) from "SectionStart", shows it as "mm:ss" and
// as a bar, and raises "SectionCompleted" when it runs out. Counting down it can cut the time
// into equal parts, raising "TRIGGERTIMER" at each boundary.
class TimerWithProgress : public engine::ScriptComponent, public MMGameEventListener {
 public:
  TimerWithProgress();

  float StartTime = 1.0f;
  TimerOption OptionTimer = TimerOption::FROM;
  int partTile = 0;
  bool InvertLoading = false;
  engine::Ref<engine::Image> ProgressImg;
  engine::Ref<engine::TextLabel> TimeTxtUI;
  engine::Color FullColor{0.0f, 0.0f, 0.0f, 0.0f};
  engine::Color LowColor{0.0f, 0.0f, 0.0f, 0.0f};
  engine::Ref<engine::FeedbackPlayer> StartFeedBack;
  engine::Ref<engine::FeedbackPlayer> FinishFeedBack;

  virtual void InitializeFeedbacks();
  engine::TimedRoutine StartTimerFrom(float time, std::function<void()> onFinishEvent, float delay);
  engine::TimedRoutine StartTimerTo(float time, std::function<void()> onFinishEvent, float delay);

  int CurSecond() const { return curSecond; }

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  void ShowBar(float t);
  void SetText(float t);
  void Finish(const std::function<void()>& onFinishEvent);

  int curSecond = 0;
  int partSec = 0;
  bool StopMe = false;
};
