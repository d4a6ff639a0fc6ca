#include <gtest/gtest.h>

#include "hud/menus/screen_fader.h"
#include "platform/ui/canvas.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

struct Fader {
  explicit Fader(TestWorld& w) {
    SceneObject* o = w->CreateObject("ScreenFader");
    group = o->AddComponent<CanvasGroup>(0.0f);
    group->SetBlocksRaycasts(false);
    fader = o->AddComponent<ScreenFader>();
  }
  CanvasGroup* group;
  ScreenFader* fader;
};

}  // namespace

// A cover in real time runs while the game's clock stands still, takes presses while it covers,
// and a reveal started half-way goes back down from where the cover got to.
TEST(ScreenFader, CoversInRealTimeAndRevealsFromWhereItIs) {
  TestWorld w(0.1f);
  Fader f(w);
  w.Step();
  w->SetTimeScale(0.0f);
  ScreenFadeEvent::Trigger(0, true, 1.0f, true);
  EXPECT_FLOAT_EQ(f.group->Alpha(), 0.0f);  // it starts from the next frame
  EXPECT_TRUE(f.group->BlocksRaycasts());
  w.Step(5);
  EXPECT_NEAR(f.group->Alpha(), 0.5f, 1e-4f);
  ScreenFadeEvent::Trigger(0, false, 1.0f, true);
  w.Step(5);
  EXPECT_NEAR(f.group->Alpha(), 0.25f, 1e-4f);
  w.Step(6);
  EXPECT_FLOAT_EQ(f.group->Alpha(), 0.0f);
  EXPECT_FALSE(f.group->BlocksRaycasts());
}

// Fades of another id are not its own; a fade in game time waits while the clock stands still,
// and one of no length jumps at once.
TEST(ScreenFader, AnswersItsOwnIdInTheTimeTheFadeAsksFor) {
  TestWorld w(0.1f);
  Fader f(w);
  w.Step();
  ScreenFadeEvent::Trigger(1, true, 1.0f, true);
  w.Step(3);
  EXPECT_FLOAT_EQ(f.group->Alpha(), 0.0f);
  w->SetTimeScale(0.0f);
  ScreenFadeEvent::Trigger(0, true, 1.0f, false);
  w.Step(3);
  EXPECT_FLOAT_EQ(f.group->Alpha(), 0.0f);
  ScreenFadeEvent::Trigger(0, true, 0.0f, false);
  EXPECT_FLOAT_EQ(f.group->Alpha(), 1.0f);
  EXPECT_TRUE(f.group->BlocksRaycasts());
}
