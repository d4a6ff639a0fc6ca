/*
 * Turns matching fade events into a single running routine: the previous one is stopped before the
 * next starts, so two never write the alpha at once.
 */
#include "hud/menus/screen_fader.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/world.h"

ScreenFader::ScreenFader() {
  ListenTo<ScreenFadeEvent>(this);
}

void ScreenFader::OnCreate() {
  if (!Group) Group = GetComponent<engine::CanvasGroup>();
}

void ScreenFader::OnMMEvent(ScreenFadeEvent e) {
  if (e.FaderID != FaderID || !Group) return;
  if (fade_) StopRoutine(fade_);
  fade_ = StartRoutine(Fade(e.Cover ? 1.0f : 0.0f, e.Duration, e.IgnoreTimeScale));
}

engine::TimedRoutine ScreenFader::Fade(float to, float duration, bool unscaled) {
  engine::CanvasGroup* group = Group.Get();
  if (group == nullptr) co_return;
  const float from = group->Alpha();
  // Presses are blocked during a reveal too, until it ends.
  group->SetBlocksRaycasts(true);
  for (float t = 0.0f; t < duration;) {
    co_await engine::WaitFrames{1};
    const engine::World& w = engine::World::Get();
    t += unscaled ? w.UnscaledDeltaTime() : w.DeltaTime();
    group->SetAlpha(from + (to - from) * std::clamp(t / duration, 0.0f, 1.0f));
  }
  // Sets the exact target; with a duration of 0 this is the whole fade.
  group->SetAlpha(to);
  group->SetBlocksRaycasts(to > 0.0f);
}
