#pragma once

#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace engine {
class Image;
class Slider;
class TextLabel;
}  // namespace engine

// The post-processing volume of a scene and its three effect overrides.
class PostProcessVolume : public engine::ScriptComponent {
 public:
  struct Effect {
    bool active = true;
  };
  Effect bloom;
  Effect dof;
  Effect vignette;
};

// Fixes frame pacing and quality as the game scene starts; can lower the resolution and
// letterbox the main camera.
class KorvaniFpsUnlock : public engine::ScriptComponent {
 public:
  int TargetFrameRate = 9999;
  int DeviceMinMem = 1024;
  int VSyncCount = 1;
  int MaxQFrames = 1;
  int CaptureFrameR = 60;
  bool SetCustomResolution = false;
  float scaleDownFactor = 1.5f;
  int width = 828;
  int height = 1792;
  engine::Ref<PostProcessVolume> volume;

  void EnableBloom(bool on);
  void EnableDof(bool on);
  void EnableVignette(bool on);
  void SetFrameRateSettings();
  void InitProfiles();

  // The lowered resolution for a screen: the size divided by the factor, rounded up. A factor
  // too small to lower anything keeps the screen size.
  static void ScaledResolution(int screenW, int screenH, float factor, int& w, int& h);
  // The main camera's viewport after a change of aspect ratio from a to b.
  static engine::Vec4 LetterboxViewport(float a, float b);

  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  engine::TimedRoutine SetCamera();
};

// Holds a fixed number of frames per second by sleeping to just before each frame's end and
// waiting for the rest.
class ForceRenderRate : public engine::ScriptComponent {
 public:
  float Rate = 50.0f;
  double currentFrameTime = 0.0;

  // One limiter step at a frame's end: sleeps and waits until the frame's end time.
  void EndOfFrame();

  void OnFirstFrame() override;

 private:
  engine::TimedRoutine Limiter();
};

// Loads a scene in the background behind a loading panel with a progress slider.
class ChangeSceneAsync : public engine::ScriptComponent {
 public:
  std::shared_ptr<engine::AsyncLoad> sceneAO;
  engine::Ref<engine::SceneObject> loadingUI;
  engine::Ref<engine::Slider> loadingProgbar;
  engine::Ref<engine::TextLabel> loadingText;

  void ChangeScene(const std::string& name);

 protected:
  engine::TimedRoutine LoadScene(std::string name, bool autoLoad);
  virtual void ShowProgress(float progress);
  virtual void ShowFull();
  // Without auto-load, once the bar is full: whether the scene may activate this frame.
  virtual bool MayActivate();
  virtual void OnHeld();
};

// The same with a fill image and a percentage, loading its own scene on start.
class ChangeSceneAsyncImg : public ChangeSceneAsync {
 public:
  engine::Ref<engine::Image> loadingFillImage;
  std::string sceneName = "SampleScene";
  float delayBeforeChange = 1.0f;
  bool mAutoLoad = true;

  void ChangeScene(const std::string& name);
  void AutoLoadTrigger();
  void OnFirstFrame() override;

 protected:
  void ShowProgress(float progress) override;
  void ShowFull() override;
  bool MayActivate() override;
  void OnHeld() override;

 private:
  double heldSince_ = -1.0;
};

// Leaves the app when the back key goes down.
class Quit : public engine::ScriptComponent {
 public:
  void OnUpdate() override;
};
