/*
 * Checks the interface components mostly through direct calls, then reads back their values, what
 * the listeners recorded and what the static lookups return. UiScreen stacks a canvas and group, a
 * panel and a button; whether the button can be clicked depends on that whole chain, and the tests
 * switch off one link at a time. Lookups such as Button::FindByName and EventSystem::Current
 * answer for the current world, so a test's own world has to be current when it calls them. The
 * last two tests cover the stacking of list rows and the order of canvases.
 */
#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "support/test_world.h"

namespace {

using engine::Button;
using engine::Canvas;
using engine::CanvasGroup;

// Screen (canvas, group) / Panel / "PlayButton" (button).
struct UiScreen {
  // The canvas and the group sit two levels above the button, so a test that changes them shows
  // that the button looks beyond its direct parent. The click listener captures this, so the
  // struct must not be copied or moved.
  UiScreen() {
    screen = world->CreateObject("Screen");
    canvas = screen->AddComponent<Canvas>();
    group = screen->AddComponent<CanvasGroup>();
    panel = world->CreateObject("Panel", screen);
    buttonObject = world->CreateObject("PlayButton", panel);
    button = buttonObject->AddComponent<Button>();
    button->OnClick().AddListener([this] { ++clicks; });
  }

  TestWorld world;
  engine::SceneObject* screen = nullptr;
  engine::SceneObject* panel = nullptr;
  engine::SceneObject* buttonObject = nullptr;
  Canvas* canvas = nullptr;
  CanvasGroup* group = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

// Joins the screen to a fixture for the TEST_F cases; the table test below makes a plain UiScreen
// per row instead.
class UiTest : public ::testing::Test, public UiScreen {};

TEST(ButtonTest, ClickRespectsEveryBlockingState) {
  // The block function puts a fresh screen into one state. A plain function pointer is enough
  // because the lambdas capture nothing.
  struct Case {
    const char* name;
    void (*block)(UiScreen&);
  };
  const Case cases[] = {
      {"usable", [](UiScreen&) {}},
      {"not interactable", [](UiScreen& t) { t.button->SetInteractable(false); }},
      {"button disabled", [](UiScreen& t) { t.button->SetEnabled(false); }},
      {"object inactive", [](UiScreen& t) { t.buttonObject->SetActive(false); }},
      {"parent inactive", [](UiScreen& t) { t.panel->SetActive(false); }},
      {"canvas disabled", [](UiScreen& t) { t.canvas->SetEnabled(false); }},
      {"group not interactable", [](UiScreen& t) { t.group->SetInteractable(false); }},
      {"group takes no presses", [](UiScreen& t) { t.group->SetBlocksRaycasts(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiScreen ui;
    c.block(ui);
    // The first row is the control case. It shows that the presses work at all, so the refusals in
    // the other rows mean something.
    const bool usable = std::string_view(c.name) == "usable";
    EXPECT_EQ(ui.button->Click(), usable);
    EXPECT_EQ(Button::PressByName("PlayButton"), usable);
    // Click and PressByName each press once, so a usable button counts 2 and a blocked one 0.
    EXPECT_EQ(ui.clicks, usable ? 2 : 0);
  }
}

TEST_F(UiTest, GroupIgnoringParentsAndZeroAlphaStillClickable) {
  group->SetInteractable(false);
  // The screen's group is not interactable, but the inner group cuts the chain at the panel, so
  // that state no longer reaches the button.
  auto* inner = panel->AddComponent<CanvasGroup>();
  inner->SetIgnoreParentGroups(true);
  EXPECT_TRUE(button->Click());
  group->SetInteractable(true);
  group->SetAlpha(0.0f);
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, FindByNamePrefersUsableButton) {
  auto* other = world->CreateObject("PlayButton");
  auto* second = other->AddComponent<Button>();
  // The blocked button is the older of the two with this name; it would win if the lookup simply
  // took the first match.
  button->SetInteractable(false);
  EXPECT_EQ(Button::FindByName("PlayButton"), second);
  EXPECT_EQ(Button::FindByName("Missing"), nullptr);
  EXPECT_FALSE(Button::PressByName("Missing"));
}

// Lookups answer from the list of instances: only the current world's, only the loaded ones,
// an inactive button still found by name, an inactive event system not current.
TEST_F(UiTest, LookupsSeeOnlyTheCurrentWorldsLoadedInstances) {
  auto* system = world->CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
  EXPECT_EQ(engine::EventSystem::Current(), system);
  // No other button has this name here, so the inactive one is returned rather than null.
  buttonObject->SetActive(false);
  EXPECT_EQ(Button::FindByName("PlayButton"), button);
  {
    engine::World other;  // current while it lives
    other.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    auto* far = other.CreateObject("FarButton")->AddComponent<Button>();
    EXPECT_EQ(Button::FindByName("PlayButton"), nullptr);
    EXPECT_EQ(Button::FindByName("FarButton"), far);
    EXPECT_NE(engine::EventSystem::Current(), system);
  }
  // The inner world became current when it was built and is gone by now, so the fixture's world is
  // made current by hand before the lookups are used again.
  world->MakeCurrent();
  EXPECT_EQ(Button::FindByName("FarButton"), nullptr);
  EXPECT_EQ(engine::EventSystem::Current(), system);
  system->Owner().SetActive(false);
  EXPECT_EQ(engine::EventSystem::Current(), nullptr);
}

TEST_F(UiTest, EffectiveAlphaAndClamping) {
  // Alpha is held to at most 1, so 1.5 is stored as 1.
  group->SetAlpha(1.5f);
  EXPECT_FLOAT_EQ(group->Alpha(), 1.0f);
  group->SetAlpha(0.5f);
  panel->AddComponent<CanvasGroup>(0.5f);
  // Alphas multiply up the hierarchy: 0.5 on the panel times 0.5 on the screen gives 0.25.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*buttonObject), 0.25f);
}

TEST(SliderTest, ClampsRoundsAndNotifiesOnChangeOnly) {
  TestWorld world;
  auto* s = world->CreateObject("Slider")->AddComponent<engine::Slider>();
  std::vector<float> seen;
  s->AddValueChangedListener([&](float v) { seen.push_back(v); });
  // The expected list follows from these calls. 12 is cut to 10 and reported; 10 again is no
  // change; 3.4 rounds to 3 and is reported; 5 is set silently; raising the minimum to 6 lifts the
  // value from 5 to 6, which is reported.
  s->SetMaxValue(10.0f);
  s->SetValue(12.0f);
  s->SetValue(10.0f);
  s->SetWholeNumbers(true);
  s->SetValue(3.4f);
  s->SetValueWithoutNotify(5.0f);
  s->SetMinValue(6.0f);
  EXPECT_EQ(seen, (std::vector<float>{10.0f, 3.0f, 6.0f}));
  EXPECT_FLOAT_EQ(s->Value(), 6.0f);
  // With the value at the minimum, the normalized value is (6 - 6) / (10 - 6) = 0.
  EXPECT_FLOAT_EQ(s->NormalizedValue(), 0.0f);
}

TEST(InputFieldTest, EndEditPassesTextWhenUsable) {
  TestWorld world;
  auto* f = world->CreateObject("Name")->AddComponent<engine::InputField>();
  std::string got;
  f->AddEndEditListener([&](const std::string& t) { got = t; });
  f->SetText("Ann");
  EXPECT_TRUE(f->EndEdit());
  EXPECT_EQ(got, "Ann");
  // A field that is not interactable still accepts SetText, but EndEdit returns false and the
  // listener keeps the earlier "Ann".
  f->SetInteractable(false);
  f->SetText("Bob");
  EXPECT_FALSE(f->EndEdit());
  EXPECT_EQ(got, "Ann");
}

TEST(JoystickTest, HiddenStickReadsZeroAndAxesClamp) {
  TestWorld world;
  auto* j = world->CreateObject("Stick")->AddComponent<engine::OnScreenJoystick>();
  // The axes are clamped one by one: x falls from 2 to 1 while y stays -0.5. Scaling the whole
  // vector down would have changed y as well.
  j->SetDirection({2.0f, -0.5f});
  EXPECT_FLOAT_EQ(j->Horizontal(), 1.0f);
  EXPECT_FLOAT_EQ(j->Vertical(), -0.5f);
  j->SetShown(false);
  EXPECT_FLOAT_EQ(j->Horizontal(), 0.0f);
  // A direction set while the stick is hidden does not show through either.
  j->SetDirection({0.3f, 0.3f});
  EXPECT_FLOAT_EQ(j->Vertical(), 0.0f);
}

TEST(GraphicsTest, ImageFillClampsAndEventSystemIsFound) {
  TestWorld world;
  auto* image = world->CreateObject("Bar")->AddComponent<engine::Image>();
  image->SetFillAmount(-1.0f);
  EXPECT_FLOAT_EQ(image->FillAmount(), 0.0f);
  // With no event system in the world, Current returns null, so a caller has to check the result.
  EXPECT_EQ(engine::EventSystem::Current(), nullptr);
  auto* es = world->CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
  EXPECT_EQ(engine::EventSystem::Current(), es);
  es->SetSendNavigationEvents(false);
  EXPECT_FALSE(engine::EventSystem::Current()->SendNavigationEvents());
}

}  // namespace

namespace {

// Rows follow the siblings' order, switched-off children take no row, and a child moved to the
// front takes the top row after the next frame.
TEST(ListLayoutTest, RowsFollowSiblingOrderAndSkipInactiveChildren) {
  TestWorld tw;
  engine::SceneObject* list = tw->CreateObject("List");
  list->AddComponent<engine::RectLayout>(engine::Vec2(0.0f, 1.0f), engine::Vec2(200.0f, -100.0f),
                                         engine::Vec2(300.0f, 400.0f));
  auto* group = list->AddComponent<engine::ListLayout>();
  group->rowHeight = 50.0f;
  group->spacing = 10.0f;
  engine::SceneObject* a = tw->CreateObject("A", list);
  engine::SceneObject* hidden = tw->CreateObject("Hidden", list);
  hidden->SetActive(false);
  engine::SceneObject* b = tw->CreateObject("B", list);
  tw.Step();
  // The expected rows are measured from the list's own rectangle, so its place on the screen does
  // not matter. A row of 50 plus a spacing of 10 puts each following row 60 lower.
  const engine::Rect box = engine::RectLayout::Of(*list);
  const engine::Rect ra = engine::RectLayout::Of(*a);
  const engine::Rect rb = engine::RectLayout::Of(*b);
  EXPECT_FLOAT_EQ(ra.width, box.width);
  EXPECT_FLOAT_EQ(ra.height, 50.0f);
  EXPECT_FLOAT_EQ(ra.y + ra.height, box.y + box.height);
  EXPECT_FLOAT_EQ(rb.y + rb.height, box.y + box.height - 60.0f);
  // B moves ahead of A and the hidden child. A now comes second and drops by one row of 60.
  b->SetSiblingIndex(0);
  tw.Step();
  EXPECT_FLOAT_EQ(engine::RectLayout::Of(*b).y + 50.0f, box.y + box.height);
  EXPECT_FLOAT_EQ(engine::RectLayout::Of(*a).y + 50.0f, box.y + box.height - 60.0f);
}

}  // namespace

// A level's interface is created after the game's screens; its sorting order puts it under them
// for drawing and presses alike, and canvases of one order keep their hierarchy order.
TEST(CanvasTest, SortingOrderPutsALaterCanvasUnderEarlierOnes) {
  TestWorld world;
  // These screens have no RectLayout, yet the presses at (10, 10) below land on them. They all lie
  // under that point, so the canvas order alone decides which one is hit.
  const auto screen = [&](const char* name) {
    engine::SceneObject* o = world->CreateObject(name);
    o->AddComponent<Canvas>();
    o->AddComponent<engine::Image>()->SetRaycastTarget(true);
    return o;
  };
  engine::SceneObject* screens = screen("Screens");
  engine::SceneObject* popup = screen("Popup");
  engine::SceneObject* levelHud = screen("LevelHud");
  // Objects are visited from back to front, so the last name in the string is the one on top.
  const auto order = [] {
    std::string names;
    engine::ForEachInterfaceObject([&](engine::SceneObject& o) { names += o.Name() + " "; });
    return names;
  };
  EXPECT_EQ(order(), "Screens Popup LevelHud ");
  EXPECT_EQ(engine::RaycastInterface(engine::Vec2(10.0f, 10.0f)), levelHud);
  // Popup keeps its default order, which is above -1. With LevelHud at the back, Popup is the
  // later of the two remaining equals and takes the press.
  levelHud->GetComponent<Canvas>()->SetSortingOrder(-1);
  EXPECT_EQ(order(), "LevelHud Screens Popup ");
  EXPECT_EQ(engine::RaycastInterface(engine::Vec2(10.0f, 10.0f)), popup);
  // An order of 2 outranks the default, so Screens moves from behind Popup to the very top.
  screens->GetComponent<Canvas>()->SetSortingOrder(2);
  EXPECT_EQ(order(), "LevelHud Popup Screens ");
}
