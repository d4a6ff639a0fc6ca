/*
 * Checks how layout rectangles nest, how window points map onto the reference screen and how a
 * pointer press finds its control. The layout and mapping tests compare rectangles and points on a
 * 1080 by 1920 screen whose y axis grows upward. The pointer tests build on TwoScreensUi: they
 * feed positions into the global Input, and a world step then lets the event system pick the
 * topmost control and hand it the press, drag or release. A step therefore has to follow a pointer
 * change before its effect can be read.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "support/test_world.h"

namespace {

using engine::Button;
using engine::CanvasGroup;
using engine::Input;
using engine::RectLayout;
using engine::SceneObject;
using engine::Vec2;

TEST(RectLayoutTest, AnchorsPivotSizeAndScaleNest) {
  TestWorld tw;
  SceneObject* panel = tw->CreateObject("Panel");
  // 600x400 pinned at the screen's top centre, 100 below the edge, pivot at its top.
  auto* p =
      panel->AddComponent<RectLayout>(Vec2(0.5f, 1.0f), Vec2(0.0f, -100.0f), Vec2(600.0f, 400.0f));
  p->pivot = Vec2(0.5f, 1.0f);
  SceneObject* child = tw->CreateObject("Child", panel);
  child->AddComponent<RectLayout>()->Stretch(50.0f);
  SceneObject* plain = tw->CreateObject("Plain", child);

  // The anchor (0.5, 1) is the point (540, 1920), and the offset puts the pivot at (540, 1820).
  // Half the width to the left gives x 240; with the pivot on the top edge, the bottom lies at
  // 1820 - 400 = 1420.
  const engine::Rect r = RectLayout::Of(*panel);
  EXPECT_FLOAT_EQ(r.x, 240.0f);
  EXPECT_FLOAT_EQ(r.y, 1920.0f - 100.0f - 400.0f);
  EXPECT_FLOAT_EQ(r.width, 600.0f);
  // The child keeps a margin of 50 inside the panel: x 240 + 50 = 290, width 600 - 100 = 500,
  // height 400 - 100 = 300.
  const engine::Rect c = RectLayout::Of(*plain);  // no layout: its parent's rectangle
  EXPECT_FLOAT_EQ(c.x, 290.0f);
  EXPECT_FLOAT_EQ(c.width, 500.0f);
  EXPECT_FLOAT_EQ(c.height, 300.0f);

  panel->SetLocalScale(engine::Vec3(0.5f));  // about the pivot: the top edge stays
  const engine::Rect s = RectLayout::Of(*panel);
  EXPECT_FLOAT_EQ(s.y + s.height, 1820.0f);
  EXPECT_FLOAT_EQ(s.width, 300.0f);
}

TEST(ListLayoutTest, ActiveRowsStackFromTheTopWithoutGaps) {
  TestWorld tw;
  SceneObject* list = tw->CreateObject("List");
  auto* frame = list->AddComponent<RectLayout>(Vec2(0.5f, 0.5f), Vec2(0.0f), Vec2(500.0f, 1000.0f));
  frame->pivot = Vec2(0.5f, 1.0f);  // its top edge at the screen's middle
  auto* stack = list->AddComponent<engine::ListLayout>();
  stack->rowHeight = 40.0f;
  stack->spacing = 10.0f;
  SceneObject* first = tw->CreateObject("First", list);
  tw->CreateObject("Hidden", list)->SetActive(false);
  SceneObject* third = tw->CreateObject("Third", list);
  // Rows are placed as the world steps, so a step comes between a change of the children and
  // reading their rectangles.
  tw.Step();
  // The first row spans y 920 to 960. With a spacing of 10, the top of the next visible row is at
  // 910.
  const engine::Rect a = RectLayout::Of(*first);
  EXPECT_FLOAT_EQ(a.y + a.height, 960.0f);
  EXPECT_FLOAT_EQ(a.height, 40.0f);
  EXPECT_FLOAT_EQ(a.width, 500.0f);
  // The hidden row takes no place: the third row comes right under the first.
  EXPECT_FLOAT_EQ(RectLayout::Of(*third).y + 40.0f, a.y - 10.0f);
  first->SetActive(false);
  tw.Step();
  EXPECT_FLOAT_EQ(RectLayout::Of(*third).y + 40.0f, 960.0f);
}

TEST(WindowMappingTest, WindowPointsLandOnTheReferenceScreenWhateverTheWindow) {
  // The point is in window units with y growing down from the top left, while the expected value
  // has y growing up. That is why the window's (0, 0) becomes (0, 1920).
  struct Case {
    const char* name;
    Vec2 window, drawable, point, expected;
  };
  const Case cases[] = {
      {"exact 9:16, top-left corner", {540, 960}, {540, 960}, {0, 0}, {0, 1920}},
      {"exact 9:16, centre", {540, 960}, {540, 960}, {270, 480}, {540, 960}},
      // A wide window: bars left and right of a 540-wide picture starting at 230.
      {"wide, picture's left edge", {1000, 960}, {1000, 960}, {230, 960}, {0, 0}},
      {"wide, in the left bar", {1000, 960}, {1000, 960}, {10, 480}, {0, 960}},
      // A tall window: bars above and below a 960-high picture starting 120 from the top.
      {"tall, picture's top", {540, 1200}, {540, 1200}, {540, 120}, {1080, 1920}},
      // High density: twice the pixels of the window's units, same place on the screen.
      {"high density, centre", {540, 960}, {1080, 1920}, {270, 480}, {540, 960}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A point in a bar is clamped to the picture's edge: (10, 480) lies 220 left of the picture
    // and still gives x 0.
    const Vec2 p = engine::WindowToReference(c.point, c.window, c.drawable);
    EXPECT_NEAR(p.x, c.expected.x, 1.0f);
    EXPECT_NEAR(p.y, c.expected.y, 1.0f);
  }
  // A 9:16 picture 960 high is 540 wide; the remaining 460 is split into two bars of 230.
  const engine::Rect wide = engine::Letterbox(1000, 960);
  EXPECT_FLOAT_EQ(wide.x, 230.0f);
  EXPECT_FLOAT_EQ(wide.width, 540.0f);
  EXPECT_FLOAT_EQ(wide.height, 960.0f);
}

// Two canvases: a back screen with a wide button, a front screen whose button overlaps it.
struct TwoScreensUi {
  // The back screen is created first because, of two canvases with equal order, the later one is
  // on top. The back button spans x 140 to 940 and the front one 200 to 400, both y 860 to 1060.
  // So (300, 960) lies on both buttons and (900, 960) on the back one alone. The listeners capture
  // this, so the struct must stay where it was built.
  TwoScreensUi() {
    back = Screen("Back");
    front = Screen("Front");
    backButton = ButtonIn(*back, "BackButton", Vec2(540.0f, 960.0f), Vec2(800.0f, 200.0f));
    frontButton = ButtonIn(*front, "FrontButton", Vec2(300.0f, 960.0f), Vec2(200.0f, 200.0f));
    tw->CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    backButton->OnClick().AddListener([this] { ++backClicks; });
    frontButton->OnClick().AddListener([this] { ++frontClicks; });
  }
  // Input is global and outlives the struct; a pointer left down by one test would otherwise carry
  // over into the next.
  ~TwoScreensUi() { Input::Reset(); }

  SceneObject* Screen(const char* name) {
    SceneObject* s = tw->CreateObject(name);
    s->AddComponent<engine::Canvas>();
    return s;
  }
  // Anchoring at the bottom left corner lets centre be given in plain screen coordinates.
  Button* ButtonIn(SceneObject& screen, const char* name, Vec2 centre, Vec2 size) {
    SceneObject* o = tw->CreateObject(name, &screen);
    o->AddComponent<RectLayout>(Vec2(0.0f), centre, size);
    o->AddComponent<engine::Image>();
    return o->AddComponent<Button>();
  }
  // Press and release get a frame each, so the event system meets them as two separate changes.
  void Tap(Vec2 at) {
    Input::PointerDown(at);
    tw.Step();
    Input::PointerUp(at);
    tw.Step();
  }

  TestWorld tw;
  SceneObject* back = nullptr;
  SceneObject* front = nullptr;
  Button* backButton = nullptr;
  Button* frontButton = nullptr;
  int backClicks = 0;
  int frontClicks = 0;
};

// Serves the TEST_F cases. The table test builds the plain struct instead, because a class derived
// from ::testing::Test stays abstract until a test body is defined.
class TwoScreens : public ::testing::Test, public TwoScreensUi {};

TEST(PointerTest, PressGoesToTheTopmostControlThatTakesIt) {
  using TwoScreens = TwoScreensUi;
  // The set function changes a fresh pair of screens before the tap; front and back are the clicks
  // expected afterwards. A row of 0, 0 means the front button swallowed the press without
  // clicking.
  struct Case {
    const char* name;
    std::function<void(TwoScreens&)> set;
    int front, back;
  };
  const Case cases[] = {
      {"front on top", [](TwoScreens&) {}, 1, 0},
      {"front group lets presses through",
       [](TwoScreens& t) { t.front->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, 0, 1},
      // A control that cannot be used still covers what lies below it.
      {"front group not interactable",
       [](TwoScreens& t) { t.front->AddComponent<CanvasGroup>()->SetInteractable(false); }, 0, 0},
      {"front button not interactable",
       [](TwoScreens& t) { t.frontButton->SetInteractable(false); }, 0, 0},
      {"front canvas off",
       [](TwoScreens& t) { t.front->GetComponent<engine::Canvas>()->SetEnabled(false); }, 0, 1},
      {"front screen inactive", [](TwoScreens& t) { t.front->SetActive(false); }, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoScreens t;
    c.set(t);
    t.Tap(Vec2(300.0f, 960.0f));
    EXPECT_EQ(t.frontClicks, c.front);
    EXPECT_EQ(t.backClicks, c.back);
  }
}

TEST_F(TwoScreens, ClickNeedsTheReleaseOverThePressedButton) {
  Input::PointerDown(Vec2(300.0f, 960.0f));
  tw.Step();
  EXPECT_EQ(tw->FindObjectOfType<engine::EventSystem>()->Pressed(), frontButton);
  Input::PointerMove(Vec2(900.0f, 960.0f));  // off onto the back button
  tw.Step();
  Input::PointerUp(Vec2(900.0f, 960.0f));
  tw.Step();
  // The pressed button is not under the release, and the button under the release was never
  // pressed, so neither one clicks.
  EXPECT_EQ(frontClicks, 0);
  EXPECT_EQ(backClicks, 0);
  Tap(Vec2(900.0f, 960.0f));
  EXPECT_EQ(backClicks, 1);
  Tap(Vec2(540.0f, 100.0f));  // nothing there
  EXPECT_EQ(backClicks + frontClicks, 1);
}

TEST_F(TwoScreens, SliderFieldAndJoystickFollowThePointer) {
  SceneObject* s = tw->CreateObject("Slider", front);
  s->AddComponent<RectLayout>(Vec2(0.0f), Vec2(540.0f, 400.0f), Vec2(400.0f, 50.0f));
  auto* slider = s->AddComponent<engine::Slider>();
  slider->SetMaxValue(10.0f);
  // The slider spans x 340 to 740, so 440 is a quarter of the way along: 0.25 * 10 = 2.5.
  Input::PointerDown(Vec2(440.0f, 400.0f));
  tw.Step();
  EXPECT_NEAR(slider->Value(), 2.5f, 1e-4f);
  // The drag stays with the slider far past its right end, and the value stops at the maximum.
  Input::PointerMove(Vec2(2000.0f, 400.0f));
  tw.Step();
  EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
  Input::PointerUp(Vec2(2000.0f, 400.0f));
  tw.Step();

  SceneObject* f = tw->CreateObject("Name", front);
  f->AddComponent<RectLayout>(Vec2(0.0f), Vec2(540.0f, 1500.0f), Vec2(600.0f, 100.0f));
  auto* field = f->AddComponent<engine::InputField>();
  std::string ended;
  field->AddEndEditListener([&](const std::string& t) { ended = t; });
  Tap(Vec2(540.0f, 1500.0f));
  engine::EventSystem::TypeText("Ana");
  // The first flag erases the last letter, turning "Ana" into "An"; the second ends the edit and
  // hands the text to the listener. True means a focused field took the key.
  EXPECT_TRUE(engine::EventSystem::HandleEditingKey(true, false));
  EXPECT_TRUE(engine::EventSystem::HandleEditingKey(false, true));
  EXPECT_EQ(ended, "An");
  EXPECT_FALSE(engine::EventSystem::HandleEditingKey(true, false));  // no field in focus now

  SceneObject* j = tw->CreateObject("Stick", front);
  j->AddComponent<RectLayout>(Vec2(0.0f), Vec2(540.0f, 300.0f), Vec2(200.0f, 200.0f));
  auto* stick = j->AddComponent<engine::OnScreenJoystick>();
  Input::PointerDown(Vec2(540.0f, 300.0f));
  tw.Step();
  // The stick is 200 wide, so it reaches 100 from its centre: 50 to the right reads 0.5, 600
  // upward is cut to 1, and the release brings it back to 0.
  Input::PointerMove(Vec2(590.0f, 300.0f));
  tw.Step();
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
  Input::PointerMove(Vec2(540.0f, 900.0f));
  tw.Step();
  EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-4f);
  Input::PointerUp(Vec2(540.0f, 900.0f));
  tw.Step();
  EXPECT_FLOAT_EQ(stick->Vertical(), 0.0f);
}

TEST_F(TwoScreens, APressThatEndsAnEditReachesWhatTheEndOfTheEditShowed) {
  SceneObject* f = tw->CreateObject("Name", front);
  f->AddComponent<RectLayout>(Vec2(0.0f), Vec2(540.0f, 1500.0f), Vec2(600.0f, 100.0f));
  auto* field = f->AddComponent<engine::InputField>();
  SceneObject* j = tw->CreateObject("Stick", front);
  j->AddComponent<RectLayout>(Vec2(0.0f), Vec2(540.0f, 300.0f), Vec2(200.0f, 200.0f));
  auto* stick = j->AddComponent<engine::OnScreenJoystick>();
  // While inactive the stick cannot be hit. It appears in the middle of handling the press, so the
  // edit has to end before the control under the pointer is looked up.
  j->SetActive(false);
  field->AddEndEditListener([&](const std::string&) { j->SetActive(true); });
  Tap(Vec2(540.0f, 1500.0f));
  // The press away from the field ends its edit, which shows the stick under the pointer.
  Input::PointerDown(Vec2(540.0f, 300.0f));
  tw.Step();
  ASSERT_TRUE(j->ActiveSelf());
  // The move reads as 0.5 only because the press already took hold of the stick in the frame that
  // showed it.
  Input::PointerMove(Vec2(590.0f, 300.0f));
  tw.Step();
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
  Input::PointerUp(Vec2(590.0f, 300.0f));
  tw.Step();
}

}  // namespace
