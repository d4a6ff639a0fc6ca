/*
 * Shows and hides the interface screens and writes health, score and point values into their
 * labels. A screen setter finds the screen object, its canvas group and, where needed, its canvas,
 * then hands them to Fade or FadeOrSwitchObject; these start the FadeIn or FadeOut routine when
 * there is a group and switch at once when there is none. OnCreate records authored alphas and
 * health bar labels before OnFirstFrame puts the screens into their opening state. Fades outlive
 * the call that starts them, so work that must wait for a finished fade is passed as a callback.
 * Navigation events are one switch shared by the screens, and the latest call decides it.
 */
#include "hud/gui_manager.h"

#include <cstdio>
#include <string>
#include <utility>

#include "camera/camera_mgr.h"
#include "flow/game_manager.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/tween/tween.h"
#include "platform/world.h"

namespace Korvani::Tools {
namespace {

using engine::Canvas;
using engine::CanvasGroup;
using engine::SceneObject;

// Null stands for both an empty screen reference and a screen without a group; callers take it as
// the sign to switch instead of fade.
CanvasGroup* GroupOf(const engine::Ref<SceneObject>& screen) {
  SceneObject* o = screen.Get();
  return o != nullptr ? o->GetComponent<CanvasGroup>() : nullptr;
}

// Takes the screen's canvas into `field` when it is not set yet.
Canvas* CanvasOf(engine::Ref<Canvas>& field, const engine::Ref<SceneObject>& screen) {
  if (!field) {
    if (SceneObject* o = screen.Get()) field = o->GetComponent<Canvas>();
  }
  return field.Get();
}

void SetLevelNumber(const engine::Ref<engine::TextLabel>& label) {
  if (engine::TextLabel* l = label.Get()) l->SetText(engine::ToText(MyGameManager::CurLevelNum));
}

// A screen hidden by its alpha alone keeps its canvas on: its group must stop taking presses
// (and stop catching them from what lies under it) until it is shown again.
void SetTakesPresses(CanvasGroup* group, bool on) {
  // The fades call this after waiting, when the group may no longer be there.
  if (group == nullptr) return;
  group->SetInteractable(on);
  group->SetBlocksRaycasts(on);
}

// Pads with zeros to six characters and cuts nothing: 42 gives "000042" and 1234567 keeps its
// seven digits. The buffer holds the longest 32-bit value, eleven characters with its sign, and
// the terminator.
std::string SixDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", value);
  return text;
}

}  // namespace

void GUIManager::OnCreate() {
  // Read here, before SetMobileControlsActive overwrites the alphas with 0 for hidden controls; it
  // later restores these values.
  if (CanvasGroup* g = Joystick.Get()) _initialJoystickAlpha = g->Alpha();
  if (CanvasGroup* g = Buttons.Get()) _initialButtonsAlpha = g->Alpha();
  for (const auto& ref : HealthBars) {
    FillBarWidget* bar = ref.Get();
    if (bar == nullptr) continue;
    engine::TextLabel* label = bar->Owner().GetComponentInChildren<engine::TextLabel>(true);
    // A bar without a label is left out of the map only; UpdateHealthBar still moves its fill.
    if (label == nullptr) continue;
    // A second labelled bar of one id is skipped so that the bars after it still register.
    if (!TxtProgrValues.emplace(bar->PlayerID, label).second) {
      // The first label stays in the map, so a value for this id is written there while the fills
      // of both bars still move.
      engine::Log::Error("GUIManager: a second progress bar with the label id \"" + bar->PlayerID +
                         "\" is skipped");
    }
  }
}

void GUIManager::OnFirstFrame() {
  // SetHUDActive and SetAvatarActive share this group.
  if (Canvas* c = HUDMainCanvas.Get()) HUDCVGrp = c->Owner().GetComponent<CanvasGroup>();
  SetLevelNumber(LevelTxt);
  SetLevelNumber(LevelTxtReady);
  if (engine::TextLabel* points = pointsWonScreen.Get()) {
    const MyGameManager* manager = MyGameManager::TryInstance();
    points->SetText(SixDigits(manager != nullptr ? manager->Points : 0));
  }
  bonusMultiplInt = 1;
  const MyGameManager* manager = MyGameManager::TryInstance();
  if (manager != nullptr && manager->TESTINGMODE) {
    if (SceneObject* o = LevelSelecctBtnInvisible.Get()) o->SetActive(true);
    if (SceneObject* o = LevelSelection.Get()) o->SetActive(true);
    DebugModeWindoOpen();
  } else if (SceneObject* o = LevelSelecctBtnInvisible.Get()) {
    o->SetActive(false);
  }
  if (SceneObject* o = CanvasWonScreen.Get()) CanvasWonScr = o->GetComponent<Canvas>();
  if (SceneObject* o = CanvasStartScreen.Get()) CanvasStartScr = o->GetComponent<Canvas>();
  RefreshPoints();
  // The order matters for navigation: the three hiding calls turn it off where their screens
  // exist, and SetIncrementScreen(true) comes last to turn it on again. Without an incremental
  // group that call returns early and navigation stays as the earlier calls left it.
  SetPauseScreen(false);
  SetDeathScreen(false, 0.0f);
  SetWonScreen(false);
  SetIncrementScreen(true);
}

void GUIManager::SetNavigation(bool state) {
  if (engine::EventSystem* events = engine::EventSystem::Current()) {
    events->SetSendNavigationEvents(state);
  }
}

// The delay and the callbacks belong to the fades: without a group the fallback canvas is switched
// immediately and neither callback runs. With a group the canvas is taken from the screen object
// itself, not from the fallback. Navigation changes at once in either case, before a delayed fade
// begins.
void GUIManager::Fade(bool state, SceneObject& screen, CanvasGroup* group, Canvas* fallback,
                      float delay, std::function<void()> onShown, std::function<void()> onHidden) {
  if (group == nullptr) {
    if (fallback != nullptr) fallback->SetEnabled(state);
  } else if (state) {
    StartRoutine(FadeIn(fadeInTime, &screen, group, std::move(onShown), delay));
  } else {
    StartRoutine(FadeOut(fadeOutTime, &screen, group, std::move(onHidden), delay));
  }
  SetNavigation(state);
}

// Leaves navigation alone, so a caller that wants it changed must do it itself, as SetBossScreen
// does and SetAvatarActive does not.
void GUIManager::FadeOrSwitchObject(bool state, SceneObject& screen, CanvasGroup* group) {
  if (group == nullptr) {
    screen.SetActive(state);
  } else if (state) {
    StartRoutine(FadeIn(fadeInTime, &screen, group, {}, 0.0f));
  } else {
    StartRoutine(FadeOut(fadeOutTime, &screen, group, {}, 0.0f));
  }
}

void GUIManager::SetIncrementScreen(bool state) {
  CanvasGroup* group = IncrementalCanvasGrp.Get();
  if (group == nullptr) return;
  if (state) {
    // The group's own object is passed as the screen, so it must carry the canvas as well;
    // otherwise FadeIn logs an error and stops before changing the alpha.
    StartRoutine(FadeIn(0.3f, &group->Owner(), group, {}, 0.0f));
  } else {
    StartRoutine(FadeOut(0.2f, &group->Owner(), group, {}, 0.0f));
  }
  SetNavigation(state);
}

void GUIManager::SetHUDActive(bool state) {
  Canvas* canvas = HUDMainCanvas.Get();
  if (canvas == nullptr) return;
  // Looked up here too, because this can be called before OnFirstFrame has filled the field.
  if (!HUDCVGrp) HUDCVGrp = canvas->Owner().GetComponent<CanvasGroup>();
  canvas->SetEnabled(state);
  // The alpha is set along with the canvas, because a fade-out from SetAvatarActive leaves it at 0
  // and enabling the canvas alone would show nothing.
  if (CanvasGroup* g = HUDCVGrp.Get()) g->SetAlpha(state ? 1.0f : 0.0f);
  if (engine::TextLabel* l = PointsText.Get()) l->SetEnabled(state);
  if (engine::TextLabel* l = LevelText.Get()) l->SetEnabled(state);
}

void GUIManager::SetAvatarActive(bool state) {
  Canvas* canvas = HUDMainCanvas.Get();
  if (canvas == nullptr) return;
  // Without a group the whole HUD object is switched, not only its canvas.
  FadeOrSwitchObject(state, canvas->Owner(), HUDCVGrp.Get());
}

void GUIManager::SetMobileControlsActive(bool state, MovementControls movementControl) {
  // The arrows have no authored alpha of their own: they take the joystick's.
  auto show = [state](CanvasGroup* group, bool chosen, float alpha) {
    if (group == nullptr) return;
    // Being active depends on both state and choice: with state true and Arrows chosen, the
    // joystick ends inactive at alpha 0 and the arrows end active at the joystick's alpha.
    group->Owner().SetActive(state);
    if (state && chosen) {
      group->SetAlpha(alpha);
    } else {
      group->SetAlpha(0.0f);
      group->Owner().SetActive(false);
    }
  };
  show(Joystick.Get(), movementControl == MovementControls::Joystick, _initialJoystickAlpha);
  show(Arrows.Get(), movementControl == MovementControls::Arrows, _initialJoystickAlpha);
  // Passed as chosen regardless of the movement control, because the buttons go with either one.
  show(Buttons.Get(), true, _initialButtonsAlpha);
}

// The canvas enabled or disabled is still the start screen's own, because the fades take it from
// the screen object and only the alpha from the group.
void GUIManager::SetStartScreen(bool state) {
  SceneObject* screen = CanvasStartScreen.Get();
  if (screen == nullptr) return;
  // The start screen fades the won screen's group: after a win this is what hides it.
  Fade(state, *screen, GroupOf(CanvasWonScreen), CanvasOf(CanvasStartScr, CanvasStartScreen), 0.0f,
       {}, {});
}

// Unlike the overload without a delay, this one leaves the HUD as it is.
void GUIManager::SetWonScreen(bool state, float delay) {
  SceneObject* screen = CanvasWonScreen.Get();
  if (screen == nullptr) return;
  Fade(state, *screen, GroupOf(CanvasWonScreen), CanvasOf(CanvasWonScr, CanvasWonScreen), delay, {},
       {});
}

void GUIManager::SetWonScreen(bool state) {
  SceneObject* screen = CanvasWonScreen.Get();
  if (screen == nullptr) return;
  // The HUD goes off only once the won screen has fully faded in, and only when there is a group
  // to fade.
  Fade(state, *screen, GroupOf(CanvasWonScreen), CanvasOf(CanvasWonScr, CanvasWonScreen), 0.0f,
       [this] { SetHUDActive(false); }, {});
}

void GUIManager::SetLevelScreen(bool state, float delay) {
  SceneObject* screen = CanvasLevelScreen.Get();
  if (screen == nullptr) return;
  Fade(
      state, *screen, GroupOf(CanvasLevelScreen), CanvasOf(CanvasLvlScr, CanvasLevelScreen), delay,
      [this] {
        // Both are hidden after the fade-in, so they stay drawn until the level screen is fully
        // opaque.
        SetHUDActive(false);
        SetStartScreen(false);
      },
      [this] { SetHUDActive(true); });
  // Written right away, so the number does not wait for the delay or the fade.
  SetLevelNumber(LevelTxtReady);
}

void GUIManager::SetBossScreen(bool state) {
  SceneObject* screen = CanvasBossFight.Get();
  if (screen == nullptr) return;
  FadeOrSwitchObject(state, *screen, GroupOf(CanvasBossFight));
  SetNavigation(state);
}

void GUIManager::SetPauseScreen(bool state) {
  SceneObject* screen = PauseScreen.Get();
  if (screen == nullptr) return;
  screen->SetActive(state);
  SetNavigation(state);
}

void GUIManager::SetDeathScreen(bool state, float delay) {
  SceneObject* screen = DeathScreen.Get();
  if (screen == nullptr) return;
  // The fallback is the canvas field as assigned; it is not looked up from the screen as CanvasOf
  // does for other screens.
  Fade(state, *screen, GroupOf(DeathScreen), DeathScrCvs.Get(), delay, {}, {});
}

void GUIManager::SHOWHIGHSCOREMISSION(bool state) {
  SceneObject* screen = HIGHSCOREMISSIONCanvas.Get();
  if (screen == nullptr) return;
  FadeOrSwitchObject(state, *screen, GroupOf(HIGHSCOREMISSIONCanvas));
  SetNavigation(state);
}

void GUIManager::DebugModeWindoOpen() {
  if (MyCameraMgr* cameras = MyCameraMgr::TryInstance()) cameras->FollowCamSetPrio(15);
}

void GUIManager::DebugModeWindoClose() {
  if (MyCameraMgr* cameras = MyCameraMgr::TryInstance()) cameras->FollowCamResetPrio();
}

void GUIManager::UpdateHealthBar(float currentHealth, float minHealth, float maxHealth,
                                 const std::string& playerID) {
  // A value above the maximum is ignored whole, so bar and text keep their last state; a value
  // below the minimum is passed on to the bar.
  if (currentHealth > maxHealth) return;
  for (const auto& ref : HealthBars) {
    FillBarWidget* bar = ref.Get();
    // The search goes on after a match, so several active bars with one id are all updated.
    if (bar == nullptr || !bar->Owner().ActiveInHierarchy() || bar->PlayerID != playerID) continue;
    if (auto it = TxtProgrValues.find(bar->PlayerID); it != TxtProgrValues.end() && it->second) {
      it->second->SetText(engine::Format("{0} / {1}", currentHealth, maxHealth));
    }
    bar->UpdateBar(currentHealth, minHealth, maxHealth);
  }
}

void GUIManager::SetEnemyScore(const std::string& _score) {
  using engine::ScrambleMode;
  // The world label and the interface label are independent: whichever is set receives the score,
  // each with its own duration.
  if (engine::WorldTextLabel* l = EnemyScore.Get()) {
    engine::ValueTween::Text(*l, _score, 0.5f, false, ScrambleMode::Custom, "1245");
  }
  if (engine::TextLabel* l = EnemyScoreUGUI.Get()) {
    engine::ValueTween::Text(*l, _score, 1.0f, false, ScrambleMode::Custom, "123456");
  }
}

void GUIManager::SetPlayerScore(const std::string& _score) {
  using engine::ScrambleMode;
  if (engine::WorldTextLabel* l = PlayerScore.Get()) {
    engine::ValueTween::Text(*l, _score, 0.5f, false, ScrambleMode::Custom, "1234");
  }
  if (engine::TextLabel* l = PlayerScoreUGUI.Get()) {
    engine::ValueTween::Text(*l, _score, 1.0f, false, ScrambleMode::Custom, "123456");
  }
}

void GUIManager::RefreshPoints() {
  engine::TextLabel* label = PointsText.Get();
  if (label == nullptr) return;
  const MyGameManager* manager = MyGameManager::TryInstance();
  // Without a game manager the label shows "000000" instead of keeping old text.
  label->SetText(SixDigits(manager != nullptr ? manager->Points : 0));
}

// Raises the alpha by elapsed time over the full time. With time 0.5 and frames of 0.2 the alpha
// is 0.4, 0.8, then 1 after clamping, and one frame later presses are taken and the callback runs.
// A time of 0 finishes on the first pass, before the division, and leaves the alpha as it was.
engine::TimedRoutine GUIManager::FadeIn(float time, engine::Ref<SceneObject> go,
                                        engine::Ref<CanvasGroup> canvasGrp,
                                        std::function<void()> onFinishEvent, float delay) {
  engine::Ref<Canvas> canvas = go ? go->GetComponent<Canvas>() : nullptr;
  if (delay > 0.0f) co_await engine::WaitSeconds{delay};
  // Tested after the delay, so a canvas lost during the wait is caught here too; the callback is
  // then not run.
  if (!canvas) {
    engine::Log::Error("FadeIn: " + (go ? go->Name() : std::string("a screen")) + " has no canvas");
    co_return;
  }
  // Enabled just before the first alpha step of the same frame, so the screen starts from a low
  // alpha.
  canvas->SetEnabled(true);
  for (float t = 0.0f;;) {
    if (t >= time) {
      SetTakesPresses(canvasGrp.Get(), true);
      if (onFinishEvent) onFinishEvent();
      co_return;
    }
    t += engine::Time::deltaTime();
    if (CanvasGroup* g = canvasGrp.Get()) g->SetAlpha(engine::Clamp01(t / time));
    co_await engine::NextFrame{};
  }
}

// Mirrors FadeIn but looks at the canvas only at the end: a screen without one still fades and
// stops taking presses, then logs the error and skips the callback.
engine::TimedRoutine GUIManager::FadeOut(float time, engine::Ref<SceneObject> go,
                                         engine::Ref<CanvasGroup> canvasGrp,
                                         std::function<void()> onFinishEvent, float delay) {
  engine::Ref<Canvas> canvas = go ? go->GetComponent<Canvas>() : nullptr;
  if (delay > 0.0f) co_await engine::WaitSeconds{delay};
  for (float t = 0.0f; t < time;) {
    t += engine::Time::deltaTime();
    if (CanvasGroup* g = canvasGrp.Get()) {
      g->SetAlpha(1.0f - engine::Clamp01(t / time));
      // A fading screen takes no press, even while a fade-in of the same group also runs.
      SetTakesPresses(g, false);
    }
    co_await engine::NextFrame{};
  }
  // Repeated after the loop, for a time of 0, where the loop body does not run, and for a fade-in
  // that ended during the last wait and turned presses on again.
  SetTakesPresses(canvasGrp.Get(), false);
  if (!canvas) {
    engine::Log::Error("FadeOut: " + (go ? go->Name() : std::string("a screen")) +
                       " has no canvas");
    co_return;
  }
  // Switched off only after the frame at alpha 0; doing it earlier would cut the fade short.
  canvas->SetEnabled(false);
  if (onFinishEvent) onFinishEvent();
}

void GUIManager::RegisterOperations() {
  // The static initialiser runs the lambda on the first call only, so calling this again does not
  // register the names twice.
  static const bool registered = [] {
    engine::RegisterOperation<GUIManager, bool>("SetIncrementScreen",
                                                &GUIManager::SetIncrementScreen);
    engine::RegisterOperation<GUIManager, bool>("SetHUDActive", &GUIManager::SetHUDActive);
    engine::RegisterOperation<GUIManager, bool>("SetAvatarActive", &GUIManager::SetAvatarActive);
    engine::RegisterOperation<GUIManager, bool>("SetStartScreen", &GUIManager::SetStartScreen);
    // The bool type argument selects the overload without a delay, the one that also hides the
    // HUD.
    engine::RegisterOperation<GUIManager, bool>("SetWonScreen", &GUIManager::SetWonScreen);
    engine::RegisterOperation<GUIManager, bool>("SetBossScreen", &GUIManager::SetBossScreen);
    engine::RegisterOperation<GUIManager, bool>("SetPauseScreen", &GUIManager::SetPauseScreen);
    engine::RegisterOperation<GUIManager, bool>("SHOWHIGHSCOREMISSION",
                                                &GUIManager::SHOWHIGHSCOREMISSION);
    engine::RegisterOperation("DebugModeWindoOpen", &GUIManager::DebugModeWindoOpen);
    engine::RegisterOperation("DebugModeWindoClose", &GUIManager::DebugModeWindoClose);
    engine::RegisterOperation("SetRewardTxt", &GUIManager::SetRewardTxt);
    return true;
  }();
  (void)registered;
}

}  // namespace Korvani::Tools
