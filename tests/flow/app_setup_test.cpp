/*
 * Runs the start-up components in small test worlds: resolution and quality set-up, the frame
 * limiter, two loading screens and the quit key. Settings, input, the clock and the scene registry
 * are shared by the whole process, so the tests put back what they change. The loading tests share
 * a fixture whose registered scene raises a flag when it is built, which is how they see the
 * switch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/app_setup.h"
#include "platform/app_settings.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

TEST(KorvaniFpsUnlock, LowersResolutionAndKeepsTheFullViewportForTheSameAspect) {
  int w = 0, h = 0;
  // Both sides are divided by the factor: 1080 / 1.5 = 720 and 2340 / 1.5 = 1560. The aspect stays
  // the same, so the viewport below needs no bars.
  KorvaniFpsUnlock::ScaledResolution(1080, 2340, 1.5f, w, h);
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 1560);
  EXPECT_EQ(KorvaniFpsUnlock::LetterboxViewport(1080.0f / 2340.0f, 720.0f / 1560.0f),
            Vec4(0, 0, 1, 1));
  // A wider picture on a narrower screen gets bars left and right.
  const Vec4 bars = KorvaniFpsUnlock::LetterboxViewport(1.0f, 0.5f);
  // The width is 0.5 / 1.0 = 0.5, and the half left over is split into 0.25 on either side.
  EXPECT_FLOAT_EQ(bars.x, 0.25f);
  EXPECT_FLOAT_EQ(bars.z, 0.5f);
  // A tiny factor would ask for a resolution far past the screen: the screen size stays.
  KorvaniFpsUnlock::ScaledResolution(1080, 2340, 1e-6f, w, h);
  // 2340 / 1e-6 is 2.34 billion, more than an int can hold.
  EXPECT_EQ(w, 1080);
  EXPECT_EQ(h, 2340);
}

TEST(KorvaniFpsUnlock, LittleGraphicsMemoryTradesQualityForSpeed) {
  struct Case {
    int memory;
    int quality;
    bool effects;
  };
  for (const Case c : {Case{512, 0, false}, Case{2048, 2, true}}) {
    TestWorld w;
    AppSettings::Reset();
    // The memory size has to be in place before the component is added and the world steps, since
    // the quality is chosen from it.
    AppSettings::Get().graphicsMemoryMB = c.memory;
    PostProcessVolume* volume = w->CreateObject("Volume")->AddComponent<PostProcessVolume>();
    w->CreateObject("Setup")->AddComponent<KorvaniFpsUnlock>();
    w.Step();
    // Leaves logging on for later tests, whatever the set-up did to it.
    Log::SetEnabled(true);
    const AppSettings& s = AppSettings::Get();
    EXPECT_EQ(s.qualityLevel, c.quality);
    EXPECT_EQ(volume->bloom.active, c.effects);
    EXPECT_EQ(volume->vignette.active, c.effects);
    EXPECT_EQ(s.targetFrameRate, 9999);
    EXPECT_EQ(s.captureFrameRate, 60);
    EXPECT_EQ(s.maxQueuedFrames, 1);
    AppSettings::Reset();
  }
}

TEST(ForceRenderRate, EveryFrameLastsAtLeastItsShare) {
  double now = 0.0;
  double slept = 0.0;
  // Fake time: a read moves the clock on by half a millisecond, so a loop that polls it comes to
  // an end, and a sleep moves it by exactly the time asked for.
  RealClock::Inject([&now] { return now += 0.0005; },
                    [&now, &slept](double s) {
                      now += s;
                      slept += s;
                    });
  TestWorld w;
  ForceRenderRate* limiter = w->CreateObject("Limiter")->AddComponent<ForceRenderRate>();
  w.Step();
  std::vector<double> ends;
  for (int i = 0; i < 5; ++i) {
    w.Step();
    ends.push_back(now);
  }
  // Starts at 1 because a gap needs two frame ends. 0.02 s is the share of one frame at 50 per
  // second, and the small allowance covers rounding.
  for (std::size_t i = 1; i < ends.size(); ++i)
    EXPECT_GE(ends[i] - ends[i - 1], 0.02 - 1e-9);
  EXPECT_GT(slept, 0.0);
  limiter->Rate = 0.0f;
  limiter->EndOfFrame();  // holds nothing, divides by nothing
  // The injected functions hold references to locals of this test, so they must be dropped before
  // it returns.
  RealClock::Inject({}, {});
  AppSettings::Reset();
}

// Registers the scene the loaders ask for and creates the label they write to. The world owns ui
// and text. The registered builder keeps a pointer to this fixture, so the registry has to be
// emptied before the fixture goes.
struct LoaderFixture {
  explicit LoaderFixture(TestWorld& w) {
    SceneRegistry::Register("NextScene", [this](World& world, Scene&) {
      built = true;
      world.CreateObject("NextRoot");
    });
    ui = w->CreateObject("LoadingUI");
    text = ui->AddComponent<TextLabel>();
  }
  ~LoaderFixture() { SceneRegistry::Clear(); }
  bool built = false;
  SceneObject* ui;
  TextLabel* text;
};

TEST(ChangeSceneAsyncImg, ShowsTheRisingPercentageThenSwitches) {
  // With auto-load the scene switches as the load completes; without it the full bar shows
  // "100%" for the delay first.
  for (const bool autoLoad : {true, false}) {
    TestWorld w(0.1f);
    LoaderFixture f(w);
    SceneObject* o = w->CreateObject("Loader");
    // Kept inactive while the fields are filled in, because this loader begins by itself once it
    // is active.
    o->SetActive(false);
    auto* loader = o->AddComponent<ChangeSceneAsyncImg>();
    loader->sceneName = "NextScene";
    loader->mAutoLoad = autoLoad;
    loader->loadingText = f.text;
    loader->loadingFillImage = f.ui->AddComponent<Image>();
    o->SetActive(true);
    std::vector<std::string> shown;
    int heldFrames = 0;
    // The limit of 40 steps, 4 s of world time, keeps a loader that never switches from hanging
    // the test.
    for (int i = 0; i < 40 && !f.built; ++i) {
      w.Step();
      if (f.built) break;
      shown.push_back(f.text->GetText());
      if (shown.back() == "100%") ++heldFrames;
    }
    EXPECT_TRUE(f.built);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "45%"), shown.end());
    if (autoLoad) {
      EXPECT_EQ(heldFrames, 0);
    } else {
      // The full bar is held for about one second: ten frames of 0.1 s, give or take one.
      EXPECT_GE(heldFrames, 9);
      EXPECT_LE(heldFrames, 11);
    }
  }
}

TEST(ChangeSceneAsync, HoldsAtAFullBarUntilSpaceOrATap) {
  for (const bool tap : {false, true}) {
    TestWorld w(0.1f);
    Input::Reset();
    LoaderFixture f(w);
    auto* loader = w->CreateObject("Loader")->AddComponent<ChangeSceneAsync>();
    loader->loadingText = f.text;
    loader->loadingProgbar = f.ui->AddComponent<Slider>();
    w.Step();
    loader->ChangeScene("NextScene");
    // The text changes within the call, before any frame has run.
    EXPECT_EQ(f.text->GetText(), "LOADING...");
    // Three seconds are enough to fill the bar, and the scene must still wait for the player.
    w.StepSeconds(3.0f);
    EXPECT_FALSE(f.built);
    EXPECT_EQ(f.text->GetText(), "PRESS SPACE TO CONTINUE");
    EXPECT_FLOAT_EQ(loader->loadingProgbar->Value(), 1.0f);
    if (tap) {
      Input::PointerDown({100, 100});
    } else {
      Input::SetKey("Space", true);
    }
    w.Step(3);
    EXPECT_TRUE(f.built) << tap;
    Input::Reset();
  }
}

TEST(Quit, TheBackKeyAsksTheAppToQuit) {
  TestWorld w;
  AppSettings::Reset();
  w->CreateObject("Quit")->AddComponent<Quit>();
  w.Step();
  // A frame without the key must not ask to quit, or the check after the key press would prove
  // nothing.
  EXPECT_FALSE(AppSettings::Get().quitRequested);
  Input::SetKey("Escape", true);
  w.Step();
  EXPECT_TRUE(AppSettings::Get().quitRequested);
  Input::Reset();
  AppSettings::Reset();
}

}  // namespace
