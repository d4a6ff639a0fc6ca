/*
 * Drives the menu panels through one private helper, Fade, which starts a FadeIn or FadeOut
 * routine for a panel and its canvas group. A callback passed along runs when the fade is over,
 * and that is how one panel hands over to the next, for example from the start menu to the HUD.
 * The active flags of the panel objects serve as the state: several methods test them to decide
 * whether a change applies. The fever part counts lit steps in numOfActive and notifies a
 * process-wide callback list guarded by a mutex. References are resolved at the moment of use, so
 * an unset panel or label is skipped.
 */
#include "hud/menus/menu_controller.h"

#include <string>

#include "platform/animation/animation.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"

using engine::SceneObject;

namespace {
// The list is never edited in place, which lets a reader keep its snapshot after releasing the
// lock. It starts with one callback that does nothing, and ClearFeverReached returns it to that
// state.
struct FeverCallbacks {
  std::mutex lock;
  // Swapped whole under the lock; an invocation runs the list it took.
  std::shared_ptr<const std::vector<std::function<void()>>> list =
      std::make_shared<const std::vector<std::function<void()>>>(
          std::vector<std::function<void()>>{[] {}});
};
FeverCallbacks& Fever() {
  // Built on first use, so callbacks can be added during static initialisation of other code; the
  // language makes this construction thread-safe.
  static FeverCallbacks f;
  return f;
}
// Tests the object's own flag, not its parents'. The flag turns true when a fade in begins and
// false only when a fade out has ended, so a panel that is fading out still counts as active.
bool Active(const MenuController::Ref& r) {
  const SceneObject* o = r.Get();
  return o != nullptr && o->ActiveSelf();
}
void Show(const MenuController::Label& l, const std::string& text) {
  if (engine::TextLabel* t = l.Get()) t->SetText(text);
}
}  // namespace

// Copies the current list, appends to the copy and swaps it in. A notification already running
// keeps its old list, so the new callback first runs at the next one. The callback must not be
// empty, since calling an empty std::function throws.
void MenuController::AddFeverReached(std::function<void()> callback) {
  FeverCallbacks& f = Fever();
  std::lock_guard guard(f.lock);
  auto next = std::make_shared<std::vector<std::function<void()>>>(*f.list);
  next->push_back(std::move(callback));
  f.list = std::move(next);
}

void MenuController::ClearFeverReached() {
  FeverCallbacks& f = Fever();
  std::lock_guard guard(f.lock);
  f.list = std::make_shared<const std::vector<std::function<void()>>>(
      std::vector<std::function<void()>>{[] {}});
}

void MenuController::OnFeverReached() {
  std::shared_ptr<const std::vector<std::function<void()>>> list;
  {
    FeverCallbacks& f = Fever();
    std::lock_guard guard(f.lock);
    // Only the pointer is copied under the lock. The callbacks run after its release, because one
    // that calls AddFeverReached or ClearFeverReached would otherwise lock the same non-recursive
    // mutex again.
    list = f.list;
  }
  for (const auto& cb : *list)
    cb();
}

// All arguments are taken by value because the routine outlives the call that started it. The
// references are resolved anew on each step, since panel or group may vanish during a wait.
engine::TimedRoutine MenuController::FadeIn(float time, Ref go, Group canvasGrp,
                                            std::function<void()> onFinishEvent, float delay) {
  if (delay > 0.0f) co_await engine::WaitSeconds{delay};
  if (SceneObject* o = go.Get()) o->SetActive(true);
  float t = 0.0f;
  while (t < time) {
    // Time is added before the first wait, so the alpha is already set in the step that switches
    // the panel on. With a time of 1 and frames of 0.4, the alpha goes 0.4, 0.8, then 1.2 clamped
    // to 1. A time of 0 skips the loop, and with it the division.
    t += engine::World::Get().DeltaTime();
    if (engine::CanvasGroup* g = canvasGrp.Get()) g->SetAlpha(engine::Clamp(t / time, 0.0f, 1.0f));
    // No wait follows the last step, so the callback runs right after the final alpha is set.
    if (t < time) co_await engine::WaitSeconds{0.0f};
  }
  if (onFinishEvent) onFinishEvent();
}

engine::TimedRoutine MenuController::FadeOut(float time, Ref go, Group canvasGrp,
                                             std::function<void()> onFinishEvent, float delay) {
  if (delay > 0.0f) co_await engine::WaitSeconds{delay};
  float t = 0.0f;
  while (t < time) {
    t += engine::World::Get().DeltaTime();
    if (engine::CanvasGroup* g = canvasGrp.Get()) {
      g->SetAlpha(engine::Clamp(1.0f - t / time, 0.0f, 1.0f));
    }
    if (t < time) co_await engine::WaitSeconds{0.0f};
  }
  // The panel must be off before the callback runs: HUDMenuShow, chained after the start menu's
  // fade, refuses to act while that menu is still active.
  if (SceneObject* o = go.Get()) o->SetActive(false);
  if (onFinishEvent) onFinishEvent();
}

void MenuController::Fade(bool in, const Ref& go, const Group& group, float time,
                          std::function<void()> then, float delay) {
  StartRoutine(in ? FadeIn(time, go, group, std::move(then), delay)
                  : FadeOut(time, go, group, std::move(then), delay));
}

void MenuController::ShowStartMenu() {
  Fade(true, startMenu, startCanvasGrp, 1.3f);
}

// If the start menu is already off, nothing happens at all, and the HUD is not brought up either.
void MenuController::HideStartMenu() {
  if (Active(startMenu)) Fade(false, startMenu, startCanvasGrp, 0.3f, [this] { HUDMenuShow(); });
}

// The start menu has priority. Level pass and boss panels also end here, and their request is
// dropped while the start menu is active.
void MenuController::HUDMenuShow() {
  if (hudMenu && startMenu && !Active(startMenu)) Fade(true, hudMenu, hudMenuCanvasGrp, 0.5f);
}

void MenuController::HUDMenuHide(float _time, bool showStartMenu) {
  if (!hudMenu) return;
  Fade(false, hudMenu, hudMenuCanvasGrp, _time, [this, showStartMenu] {
    if (showStartMenu) ShowStartMenu();
  });
}

// The HUD fades out while the panel fades in. With autoHide the panel takes 0.2 seconds to appear,
// stays for 1 second and fades for another, so it is gone after about 2.2 seconds. The text comes
// from the format in sb: level 3 gives "LEVEL 3" by default.
void MenuController::ShowLevelPassMenu(int levelNum, bool autoHide) {
  HUDMenuHide(0.2f, false);
  Show(levelPassedInfo, engine::Format(sb, levelNum));
  Fade(true, levelPassedMenu, levelPassedCanvasGrp, 0.2f, [this, autoHide] {
    if (autoHide) HideLevelPassMenu(1.0f, 1.0f);
  });
}

void MenuController::HideLevelPassMenu(float time, float delay) {
  // The flag is tested when the method is called, not when the delay has passed.
  if (Active(levelPassedMenu)) {
    Fade(
        false, levelPassedMenu, levelPassedCanvasGrp, time, [this] { HUDMenuShow(); }, delay);
  }
}

void MenuController::HideLevelPass() {
  HideLevelPassMenu(0.5f, 0.5f);
}

void MenuController::BossCanvasShow(bool show) {
  if (!show) {
    Fade(false, BossCanvas, BossCanvasGrp, 0.3f, [this] { HUDMenuShow(); });
    return;
  }
  // The HUD starts to leave only once the boss canvas is fully visible. The pulse of the progress
  // bar is delayed by the same 0.2 seconds, so it plays on a visible bar.
  Fade(true, BossCanvas, BossCanvasGrp, 0.2f, [this] { HUDMenuHide(0.5f, false); });
  if (engine::Slider* bar = BossProgressBar.Get()) {
    engine::ValueTween::PunchScale(bar->Owner(), engine::Vec3(0.5f), 0.5f, 6, 0.8f).SetDelay(0.2f);
  }
}

void MenuController::ShowLoadingScr() {
  // The test keeps repeated requests from starting another fade in while the loading screen is up.
  if (!Active(LoadingCanvas)) Fade(true, LoadingCanvas, LoadingCanvGrp, 0.2f);
}

void MenuController::HideLoadingScr() {
  if (Active(LoadingCanvas)) Fade(false, LoadingCanvas, LoadingCanvGrp, 0.5f);
}

void MenuController::SetGotToNextLevel(bool gotonext) {
  engine::Log::Info(std::string("PRessed next Level: ") + (gotonext ? "True" : "False"));
  goToNextLevel = gotonext;
  // Only true brings up the loading screen; false just clears the flag.
  if (gotonext) ShowLoadingScr();
}

void MenuController::HideReward() {
  Fade(false, RewardPanel, RewardPanelCanvasGrp, 0.3f);
}

void MenuController::ShowCharacterMenu() {
  Fade(true, CharacterPanel, CharacterCanvasGrp, 0.5f);
}

// The character panel follows the start menu's fade, so without an active start menu it is not
// opened. The way back, HideCharacterShowStart, makes no such test.
void MenuController::ShowCharacterHideStart() {
  if (Active(startMenu)) {
    Fade(false, startMenu, startCanvasGrp, 0.3f, [this] { ShowCharacterMenu(); });
  }
}

void MenuController::HideCharacterShowStart() {
  Fade(false, CharacterPanel, CharacterCanvasGrp, 0.3f, [this] { ShowStartMenu(); });
}

void MenuController::ShowSettingsMenu() {
  Fade(true, SettingsPanel, SettingsCanvasGrp, 0.5f);
}

void MenuController::HideSettingsMenu() {
  Fade(false, SettingsPanel, SettingsCanvasGrp, 0.3f, [this] { ShowStartMenu(); });
}

void MenuController::SetTotalScoreStart(int val) {
  Show(totalScore, "TOTAL\n " + std::to_string(val));
}

void MenuController::SetStartLevel(int val) {
  Show(curLevel, "LEVEL " + std::to_string(val));
}

// Level 4 is written as "Level 4" on the HUD and the floor, and as "4" and "5" at the two ends of
// the progress display.
void MenuController::HUDSetLevel(int levelNum) {
  const std::string text = "Level " + std::to_string(levelNum);
  Show(hudLevel, text);
  if (engine::WorldTextLabel* w = floorLevelTxt.Get()) w->SetText(text);
  Show(hudFromLevel, std::to_string(levelNum));
  Show(hudToLevel, std::to_string(levelNum + 1));
}

// Also puts the progress back to 0, so it belongs at the start of a level, before any
// HUDUpdateLevelProgress.
void MenuController::HUDSetLevelProgressMax(float val) {
  if (engine::Slider* s = hudLevelProgress.Get()) {
    s->SetMaxValue(val);
    s->SetValue(0.0f);
  }
}

void MenuController::HUDUpdateLevelProgress(float val, bool setDirect) {
  engine::Slider* s = hudLevelProgress.Get();
  if (s == nullptr) return;
  // By default val is a step, not a position: at 3, a val of 2 leads to 5, or to 2 with setDirect.
  s->SetValue(setDirect ? val : s->Value() + val);
}

void MenuController::UpdateHudScore(int score) {
  engine::TextLabel* t = hudScore.Get();
  if (t == nullptr) return;
  t->SetText(std::to_string(score));
  engine::Ref<SceneObject> o = &t->Owner();
  // The scale is set to 1 at the end because a punch begun during another may start from a
  // distorted size. The label's resting scale is therefore taken to be 1. The owner is held by
  // reference, as it may be destroyed before the tween ends.
  engine::ValueTween::PunchScale(t->Owner(), engine::Vec3(0.3f), 0.1f, 10, 1.0f).OnComplete([o] {
    if (SceneObject* obj = o.Get()) obj->SetLocalScale(engine::Vec3(1.0f));
  });
}

void MenuController::BossInitLives(int lives) {
  if (engine::Slider* s = BossProgressBar.Get()) {
    s->SetMaxValue(static_cast<float>(lives));
    s->SetValue(static_cast<float>(lives));
  }
}

// The fill image is punched first, and the bar drops only after those 0.5 seconds; without the
// image the callback is the first step. The value is subtracted from what the bar shows at that
// time, so two quick hits of 1 on 5 lives add up to 3.
void MenuController::BossDecreaseCurLive(float value) {
  engine::TweenSequence seq = engine::TweenSequence::Create();
  if (engine::Image* fill = BossFillimg.Get()) {
    seq.Append(engine::ValueTween::PunchScale(fill->Owner(), engine::Vec3(0.2f), 0.5f, 10, 0.5f));
  }
  engine::Ref<engine::Slider> bar = BossProgressBar;
  seq.AppendCallback([bar, value] {
    if (engine::Slider* s = bar.Get()) s->SetValue(s->Value() - value);
  });
}

void MenuController::BossSetName(const std::string& _BossName) {
  Show(BossNameTxt, _BossName);
}

void MenuController::ShowCombo(const std::string& _text, int) {
  SceneObject* panel = ComboBoxPanel.Get();
  if (!prebafComboTxt || panel == nullptr) return;
  const int x = engine::Random::Range(-120, 120);
  const int y = engine::Random::Range(-220, 220);
  engine::InstantiateOptions options;
  options.inactive = true;
  SceneObject* combo = engine::Instantiate(prebafComboTxt, options);
  if (combo == nullptr) return;
  const engine::Vec3 authored = combo->LocalPosition();
  const engine::Quat rotation = combo->LocalRotation();
  combo->SetParent(panel, false);
  combo->SetLocalPosition({static_cast<float>(x), static_cast<float>(y), authored.z});
  // Position and rotation are set after the parent, with the template's depth and rotation carried
  // over.
  combo->SetLocalRotation(rotation);
  combo->SetActive(prebafComboTxt->active);
  if (engine::TextLabel* label = combo->GetComponentInChildren<engine::TextLabel>(true)) {
    label->SetColor(engine::HsvToColor(engine::Random::Range(0.0f, 1.0f), 1.0f,
                                       engine::Random::Range(0.5f, 1.0f)));
    if (!_text.empty()) label->SetText(_text);
  }
  // About half of the texts also shake, as the upper bound 2 is excluded.
  if (engine::Random::Range(0, 2) == 1) {
    engine::ValueTween::ShakeRotation(*combo, 0.5f, engine::Vec3(90.0f), 10, 90.0f, true);
  }
  // Without a playing clip the text still goes, after half a second.
  float lifetime = 0.5f;
  if (auto* anim = combo->GetComponentInChildren<engine::AnimationController>(true)) {
    if (!anim->CurrentClipName().empty() && anim->CurrentClipLength() > 0.0f) {
      lifetime = anim->CurrentClipLength();
    }
  }
  engine::World::Get().Destroy(combo, lifetime);
}

// Each call lights the first dark step and counts it; unset entries are passed over. The third one
// triggers the callbacks.
void MenuController::UpdateFever() {
  for (const Ref& step : feverProgress) {
    SceneObject* o = step.Get();
    if (o == nullptr || o->ActiveSelf()) continue;
    o->SetActive(true);
    ++numOfActive;
    break;
  }
  if (numOfActive == 3) {
    // Moving the count past 3 before the callbacks run makes this fire once per filling. Otherwise
    // a further UpdateFever with no dark step left would fire again, even from within a callback.
    numOfActive = 4;
    OnFeverReached();
  }
}

void MenuController::DisableFever(float time) {
  StartRoutine(DisableFeverAfter(time));
}

// Steps and counter are cleared together after the wait. A step left lit would be skipped by
// UpdateFever and never counted in the next round.
engine::TimedRoutine MenuController::DisableFeverAfter(float time) {
  co_await engine::WaitSeconds{time};
  for (const Ref& step : feverProgress) {
    if (SceneObject* o = step.Get()) o->SetActive(false);
  }
  numOfActive = 0;
}

void MenuController::RegisterOperations() {
  // The static initialiser runs the registrations once, however often the method is called. The
  // strings are what buttons refer to, so a renamed method must keep its string.
  static const bool registered = [] {
    using M = MenuController;
    engine::RegisterOperation<M>("ShowStartMenu", &M::ShowStartMenu);
    engine::RegisterOperation<M>("HideStartMenu", &M::HideStartMenu);
    engine::RegisterOperation<M>("HUDMenuShow", &M::HUDMenuShow);
    engine::RegisterOperation<M>("HideLevelPass", &M::HideLevelPass);
    engine::RegisterOperation<M, bool>("BossCanvasShow", &M::BossCanvasShow);
    engine::RegisterOperation<M>("ShowLoadingScr", &M::ShowLoadingScr);
    engine::RegisterOperation<M>("HideLoadingScr", &M::HideLoadingScr);
    engine::RegisterOperation<M, bool>("SetGotToNextLevel", &M::SetGotToNextLevel);
    engine::RegisterOperation<M>("HideReward", &M::HideReward);
    engine::RegisterOperation<M>("ShowCharacterMenu", &M::ShowCharacterMenu);
    engine::RegisterOperation<M>("ShowCharacterHideStart", &M::ShowCharacterHideStart);
    engine::RegisterOperation<M>("HideCharacterShowStart", &M::HideCharacterShowStart);
    engine::RegisterOperation<M>("ShowSettingsMenu", &M::ShowSettingsMenu);
    engine::RegisterOperation<M>("HideSettingsMenu", &M::HideSettingsMenu);
    engine::RegisterOperation<M>("UpdateFever", &M::UpdateFever);
    engine::RegisterOperation<M, float>("DisableFever", &M::DisableFever);
    return true;
  }();
  (void)registered;
}
