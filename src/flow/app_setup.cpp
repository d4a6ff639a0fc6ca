/*
 * Sets up frame pacing, quality and resolution when a scene starts, and loads further scenes
 * behind a progress display. The resolution change is a routine spread over several frames,
 * because the aspect ratio has to be compared before and after the new size is set. The frame
 * limiter works on absolute deadlines taken from the real clock. Scene loading is one shared
 * routine that calls virtual hooks for showing progress and for deciding when the new scene may
 * activate; the image variant replaces those hooks and keeps the routine.
 */
#include "flow/app_setup.h"

#include <cmath>
#include <string>

#include "platform/app_settings.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"

using engine::AppSettings;

void KorvaniFpsUnlock::OnCreate() {
  // RELOADLEVEL is a one-shot flag: a non-zero value skips the resolution change for this creation
  // only, since it is reset to 0 right after the test.
  if (engine::SettingsStore::GetInt("RELOADLEVEL", 0) == 0 && SetCustomResolution) {
    StartRoutine(SetCamera());
  }
  engine::SettingsStore::SetInt("RELOADLEVEL", 0);
  InitProfiles();
}

void KorvaniFpsUnlock::InitProfiles() {
  // A volume that is already assigned is kept. If the search finds none, the effect switches do
  // nothing.
  if (!volume) volume = engine::FindObjectOfType<PostProcessVolume>();
}

void KorvaniFpsUnlock::OnFirstFrame() {
  engine::Log::SetEnabled(false);
  SetFrameRateSettings();
}

void KorvaniFpsUnlock::EnableBloom(bool on) {
  if (PostProcessVolume* v = volume.Get()) v->bloom.active = on;
}
void KorvaniFpsUnlock::EnableDof(bool on) {
  if (PostProcessVolume* v = volume.Get()) v->dof.active = on;
}
void KorvaniFpsUnlock::EnableVignette(bool on) {
  if (PostProcessVolume* v = volume.Get()) v->vignette.active = on;
}

void KorvaniFpsUnlock::SetFrameRateSettings() {
  AppSettings& s = AppSettings::Get();
  // Only devices below the limit lose shadows and effects; one with exactly DeviceMinMem passes.
  // The pacing values further down apply to both.
  if (s.graphicsMemoryMB < DeviceMinMem) {
    s.qualityLevel = 0;
    s.shadowDistance = 0.0f;
    EnableBloom(false);
    EnableDof(false);
    EnableVignette(false);
    engine::Log::Info("QualitySettings CHANGED TO:" + s.renderPipelineName);
  }
  s.captureFrameRate = CaptureFrameR;
  s.vSyncCount = VSyncCount;
  s.maxQueuedFrames = MaxQFrames;
  s.targetFrameRate = TargetFrameRate;
}

void KorvaniFpsUnlock::ScaledResolution(int screenW, int screenH, float factor, int& w, int& h) {
  // Below 1 the factor would raise the resolution (a tiny one past any screen): keep the screen.
  if (factor < 1.0f) {
    w = screenW;
    h = screenH;
    return;
  }
  // A 1000 pixel side with factor 1.5 gives 666.67 and becomes 667.
  w = static_cast<int>(std::ceil(static_cast<float>(screenW) / factor));
  h = static_cast<int>(std::ceil(static_cast<float>(screenH) / factor));
}

engine::Vec4 KorvaniFpsUnlock::LetterboxViewport(float a, float b) {
  // Ratios are compared in whole hundredths, so 0.562 and 0.569 both count as 56 and the full
  // viewport is kept. This absorbs the small shift that rounding the size up can cause.
  if (static_cast<int>(a * 100.0f) == static_cast<int>(b * 100.0f)) return {0, 0, 1, 1};
  if (a > b) {
    const float inset = 1.0f - b / a;
    return {inset / 2.0f, 0.0f, 1.0f - inset, 1.0f};
  }
  const float inset = 1.0f - a / b;
  return {0.0f, inset / 2.0f, 1.0f, 1.0f - inset};
}

engine::TimedRoutine KorvaniFpsUnlock::SetCamera() {
  AppSettings& s = AppSettings::Get();
  // Taken before the first wait and before the size is overwritten, as it is the ratio the new one
  // is compared with.
  const float a = static_cast<float>(s.screenWidth) / static_cast<float>(s.screenHeight);
  co_await engine::WaitEndOfFrame{};
  // A positive factor replaces the width and height fields with the scaled screen size; with a
  // factor of 0 or less their configured values are used as they are.
  if (scaleDownFactor > 0.0f) {
    ScaledResolution(s.screenWidth, s.screenHeight, scaleDownFactor, width, height);
  }
  if (width > 0 && height > 0) {
    s.screenWidth = width;
    s.screenHeight = height;
  }
  s.fullScreen = true;
  co_await engine::WaitEndOfFrame{};
  const float b = static_cast<float>(s.screenWidth) / static_cast<float>(s.screenHeight);
  const engine::Vec4 viewport = LetterboxViewport(a, b);
  const bool same = static_cast<int>(a * 100.0f) == static_cast<int>(b * 100.0f);
  if (same) {
    if (engine::Camera* cam = engine::Camera::Main()) cam->rect = viewport;
    engine::Log::Info("SetCamera - Skip Other aspect ratio");
  }
  co_await engine::WaitFrames{1};
  if (same) co_return;
  if (engine::Camera* cam = engine::Camera::Main()) cam->rect = viewport;
  engine::Log::Info("New Resolutio: W: " + std::to_string(s.screenWidth) +
                    " H: " + std::to_string(s.screenHeight));
}

void ForceRenderRate::OnFirstFrame() {
  // Vertical sync is off and the target rate is far above Rate, which leaves the pacing to the
  // limiter.
  AppSettings::Get().vSyncCount = 0;
  AppSettings::Get().targetFrameRate = 9999;
  // The first deadline counts from now. Left at 0 it would lie in the past and frames would not be
  // held.
  currentFrameTime = engine::RealClock::Now();
  StartRoutine(Limiter());
}

void ForceRenderRate::EndOfFrame() {
  // A rate of 0 or less holds nothing.
  if (!(Rate > 0.0f)) return;
  // The deadline moves on from the previous deadline, not from the current time, so small delays
  // don't add up. At 50 frames per second it advances by 20 ms. If 15.5 ms remain, the sleep is
  // 5.5 ms cut to 5 ms, and the loop spins for the rest, because a sleep may wake late.
  currentFrameTime += 1.0 / Rate;
  const double t = engine::RealClock::Now();
  const double sleep = currentFrameTime - t - 0.01;
  if (sleep > 0.0) engine::RealClock::Sleep(std::floor(sleep * 1000.0) / 1000.0);
  while (engine::RealClock::Now() < currentFrameTime) {
  }
}

engine::TimedRoutine ForceRenderRate::Limiter() {
  for (;;) {
    co_await engine::WaitEndOfFrame{};
    EndOfFrame();
  }
}

void ChangeSceneAsync::ChangeScene(const std::string& name) {
  if (engine::SceneObject* ui = loadingUI.Get()) ui->SetActive(true);
  if (engine::TextLabel* t = loadingText.Get()) t->SetText("LOADING...");
  StartRoutine(LoadScene(name, false));
}

void ChangeSceneAsync::ShowProgress(float progress) {
  if (engine::Slider* s = loadingProgbar.Get()) s->SetValue(progress);
}

void ChangeSceneAsync::ShowFull() {
  ShowProgress(1.0f);
}

void ChangeSceneAsync::OnHeld() {
  if (engine::TextLabel* t = loadingText.Get()) t->SetText("PRESS SPACE TO CONTINUE");
}

bool ChangeSceneAsync::MayActivate() {
  // A phone has no space key: a tap continues too.
  return engine::Input::GetKeyDown("Space") || engine::Input::GetMouseButtonDown(0);
}

// The name is taken by value because the routine still needs it after the wait, when the caller's
// string may be gone.
engine::TimedRoutine ChangeSceneAsync::LoadScene(std::string name, bool autoLoad) {
  co_await engine::WaitSeconds{1.0f};
  sceneAO = engine::SceneLoader::LoadAsync(name, engine::LoadMode::Single);
  std::shared_ptr<engine::AsyncLoad> load = sceneAO;
  if (!load) co_return;
  load->allowSceneActivation = autoLoad;
  while (!load->IsDone() && !load->Failed()) {
    ShowProgress(load->Progress());
    // From 0.9 on the bar is shown as full. OnHeld runs before MayActivate in the same pass, and
    // the image variant depends on that order for its start time.
    if (load->Progress() >= 0.9f) {
      ShowFull();
      if (!autoLoad) {
        OnHeld();
        if (MayActivate()) load->allowSceneActivation = true;
      }
    }
    co_await engine::WaitSeconds{0.0f};
  }
}

void ChangeSceneAsyncImg::OnFirstFrame() {
  StartRoutine(LoadScene(sceneName, mAutoLoad));
}

void ChangeSceneAsyncImg::AutoLoadTrigger() {
  StartRoutine(LoadScene(sceneName, mAutoLoad));
}

// Hides the base method, which isn't virtual, so a call through a ChangeSceneAsync pointer runs
// the base version. It passes false, so mAutoLoad has no effect on this path.
void ChangeSceneAsyncImg::ChangeScene(const std::string& name) {
  if (engine::SceneObject* ui = loadingUI.Get()) ui->SetActive(true);
  StartRoutine(LoadScene(name, false));
}

void ChangeSceneAsyncImg::ShowProgress(float progress) {
  if (engine::Image* fill = loadingFillImage.Get()) fill->SetFillAmount(progress);
  if (engine::TextLabel* t = loadingText.Get()) {
    // Rounded up to a whole percent: 0.455 shows as 46%.
    t->SetText(std::to_string(static_cast<int>(std::ceil(progress * 100.0f))) + "%");
  }
}

void ChangeSceneAsyncImg::ShowFull() {
  if (engine::Image* fill = loadingFillImage.Get()) fill->SetFillAmount(1.0f);
  if (engine::TextLabel* t = loadingText.Get()) t->SetText("100%");
}

void ChangeSceneAsyncImg::OnHeld() {
  if (delayBeforeChange <= 0.0f) ChangeSceneAsync::OnHeld();
  // Only the first held pass records the time; later passes must not move it or the delay would
  // not run out. Held at 12.0 with a delay of 1.0, the scene may activate from 13.0.
  if (heldSince_ < 0.0) heldSince_ = engine::World::Get().Time();
}

bool ChangeSceneAsyncImg::MayActivate() {
  if (delayBeforeChange <= 0.0f) return ChangeSceneAsync::MayActivate();
  return engine::World::Get().Time() - heldSince_ >= delayBeforeChange;
}

void Quit::OnUpdate() {
  if (engine::Input::GetKeyDown("Escape")) AppSettings::Get().quitRequested = true;
}
