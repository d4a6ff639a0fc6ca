/*
 * Checks the small HUD widgets one at a time: icon counters, the boss health bar, the bomb
 * counter, label colours, the slider text and the tournament cups. A test wires a widget's parts
 * by hand, calls it or raises a game event, and then reads the parts back. Events that the widgets
 * raise themselves are caught on a tape as name and value joined by a colon, which is how the
 * tests count them.
 */
#include "hud/widgets/hud_widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "support/event_tape.h"
#include "support/test_world.h"

namespace {

using engine::Color;
using engine::SceneObject;

class Widgets : public ::testing::Test {
 protected:
  // The tape is made once the world exists, and as the later member it is destroyed before the
  // world.
  void SetUp() override { recorder = std::make_unique<GameEventTape>(); }

  // A panel of `count` icon images.
  SceneObject* Panel(const char* name, int count) {
    SceneObject* panel = tw->CreateObject(name);
    for (int i = 0; i < count; ++i)
      tw->CreateObject("Icon" + std::to_string(i), panel)->AddComponent<engine::Image>();
    return panel;
  }
  static Color IconColour(const SceneObject& panel, std::size_t i) {
    return panel.Child(i)->GetComponent<engine::Image>()->GetColor();
  }

  TestWorld tw;
  std::unique_ptr<GameEventTape> recorder;
};

// Six calls meet five icons. The third call raises the event and the later ones must not repeat
// it; the sixth finds no icon left, so the index stays at 5. A reset paints the icons white and
// starts again at 0.
TEST_F(Widgets, BossIconsTurnGreenOneByOneAndTheThirdStartsTheBossFight) {
  SceneObject* panel = Panel("Counts", 5);
  auto* gui = tw->CreateObject("GuiHelper")->AddComponent<GuiHelper>();
  gui->panelCounts = panel;
  for (int call = 1; call <= 6; ++call) {
    gui->DecrementDisplayedBossCount();
    EXPECT_EQ(recorder->Count("BOSSFIGHT:"), call >= 3 ? 1 : 0) << "after call " << call;
  }
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(IconColour(*panel, i), Color(0, 1, 0, 1)) << i;
  EXPECT_EQ(gui->bossIconIndexToChange, 5);
  // The punch ends on the icon's own scale.
  tw.StepSeconds(0.5f);
  EXPECT_EQ(panel->Child(0)->LocalScale(), engine::Vec3(1.0f));

  gui->ResetBossCnt();
  EXPECT_EQ(gui->bossIconIndexToChange, 0);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(IconColour(*panel, i), Color(1, 1, 1, 1)) << i;
}

// Five calls on four icons raise the loss once, at the third miss going by the test's name. A
// reset turns these icons black, where the boss icons turn white.
TEST_F(Widgets, TheThirdMissedThrowLosesWithThePlayersValue) {
  SceneObject* panel = Panel("Missed", 4);
  auto* gui = tw->CreateObject("GuiHelper")->AddComponent<GuiHelper>();
  gui->panelMissed = panel;
  // A value left by an earlier raise must not ride along with the loss.
  MMGameEvent::Trigger("SomethingElse", "Enemy");
  for (int call = 1; call <= 5; ++call)
    gui->DecrementDisplayedMissedCount();
  // This counts the event under whatever value, the next check only with Player; both being 1
  // rules out a loss raised with another value.
  EXPECT_EQ(recorder->CountName("GameOver"), 1);
  EXPECT_EQ(recorder->Count("GameOver:Player"), 1);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(IconColour(*panel, i), Color(1, 0, 0, 1)) << i;
  gui->ResetMissed();
  EXPECT_EQ(gui->missedIconIndexToChange, 0);
  EXPECT_EQ(IconColour(*panel, 3), Color(0, 0, 0, 1));
}

// Index 2 is past the last of two icons, so the call is logged and the index stays, and the event
// that the third icon would bring is not raised. Without a panel the other counter stands still as
// well.
TEST_F(Widgets, APanelShortOfIconsColoursAndRaisesNothing) {
  SceneObject* panel = Panel("Counts", 2);
  auto* gui = tw->CreateObject("GuiHelper")->AddComponent<GuiHelper>();
  gui->panelCounts = panel;
  gui->bossIconIndexToChange = 2;
  gui->DecrementDisplayedBossCount();
  EXPECT_EQ(gui->bossIconIndexToChange, 2);
  EXPECT_TRUE(tw.log().Contains("no icon 2"));
  gui->panelMissed = nullptr;
  gui->DecrementDisplayedMissedCount();
  EXPECT_EQ(gui->missedIconIndexToChange, 0);
  EXPECT_EQ(recorder->events.size(), 0u);
}

// Hits of 30 take 100 to 70, 40, 10, -20 and -50. The fill stops at 0 while the text goes on below
// it, and each hit that ends at or below zero reports again, hence one report and then two.
TEST_F(Widgets, TheBossBarFallsByEachHitAndReportsZeroOnEveryHitBelow) {
  SceneObject* o = tw->CreateObject("Bar");
  auto* bar = o->AddComponent<ZINTProgressBar>();
  auto* fill = tw->CreateObject("Fill", o)->AddComponent<engine::Image>();
  auto* text = tw->CreateObject("Text", o)->AddComponent<engine::TextLabel>();
  bar->FillImage = fill;
  bar->HealthTxt = text;
  // The first frame keeps the starting health, which ResetProgress later restores, and writes it
  // to the label.
  tw.Step();
  EXPECT_EQ(bar->StartHealth, 100.0f);
  EXPECT_EQ(text->GetText(), "100");
  struct Hit {
    float fill;
    const char* text;
    int zeroReports;
  };
  const std::vector<Hit> hits = {
      {0.7f, "70", 0}, {0.4f, "40", 0}, {0.1f, "10", 0}, {0.0f, "-20", 1}, {0.0f, "-50", 2}};
  for (const Hit& h : hits) {
    bar->Damange(30.0f);
    EXPECT_NEAR(fill->FillAmount(), h.fill, 1e-5f) << h.text;
    EXPECT_EQ(text->GetText(), h.text);
    EXPECT_EQ(recorder->Count("HEALTIS0:GIANT"), h.zeroReports) << h.text;
  }
  EXPECT_TRUE(tw.log().Contains("HEALTH: 70"));
  // A reset restores the health; the fill shows it from the next hit on.
  bar->ResetProgress();
  EXPECT_EQ(bar->GetCurHealth(), 100.0f);
  EXPECT_EQ(fill->FillAmount(), 0.0f);
  bar->Damange(50.0f);
  EXPECT_NEAR(fill->FillAmount(), 0.5f, 1e-5f);
}

TEST_F(Widgets, ABarWithoutPartsStillReportsZero) {
  auto* bar = tw->CreateObject("Bar")->AddComponent<ZINTProgressBar>();
  tw.Step();
  EXPECT_TRUE(tw.log().Contains("Please set the Progressbar Fill Image.."));
  // Exactly 0 already counts as empty, and the report does not depend on a fill image or a label.
  bar->Damange(100.0f);
  EXPECT_EQ(recorder->Count("HEALTIS0:GIANT"), 1);
  // Without a first frame nothing was kept to restore.
  auto* fresh = tw->CreateObject("Fresh")->AddComponent<ZINTProgressBar>();
  fresh->CurHealth = 5.0f;
  fresh->ResetProgress();
  EXPECT_EQ(fresh->CurHealth, 5.0f);
}

// The label gets 0.6 s after each event to reach its value: the count carried by the event, or 1
// when a section starts.
TEST_F(Widgets, BombCounterWritesTheCollectedCount) {
  auto* counter = tw->CreateObject("Bombs")->AddComponent<CountBombsCtr>();
  auto* label = tw->CreateObject("Text")->AddComponent<engine::TextLabel>();
  counter->TxtNumOfbombs = label;
  MMGameEvent::Trigger("BOMBCOLLECTED", "4");
  tw.StepSeconds(0.6f);
  EXPECT_EQ(label->GetText(), "4");
  MMGameEvent::Trigger("SectionStart");
  tw.StepSeconds(0.6f);
  EXPECT_EQ(label->GetText(), "1");
}

TEST_F(Widgets, LabelColourSwitches) {
  auto* setter = tw->CreateObject("Setter")->AddComponent<SetUiColor>();
  auto* label = tw->CreateObject("Text")->AddComponent<engine::TextLabel>();
  setter->txtUi = label;
  setter->uiColorActive = Color(1, 0, 0, 1);
  setter->uiColorInactive = Color(0, 0, 1, 1);
  setter->SetActiveColor();
  EXPECT_EQ(label->GetColor(), Color(1, 0, 0, 1));
  setter->SetInactiveColor();
  EXPECT_EQ(label->GetColor(), Color(0, 0, 1, 1));
}

// Sliders with whole numbers show none of the two decimals that others get. The boat slider shows
// 10 after its first frame although it stands at 4, and follows its slider from the next change
// on.
TEST_F(Widgets, SliderShowsItsValueWholeOrWithTwoDecimals) {
  struct Case {
    bool whole;
    bool boat;
    float value;
    const char* shown;
  };
  for (const Case& c : std::vector<Case>{
           {false, false, 2.5f, "2.50"}, {true, false, 3.0f, "3"}, {true, true, 4.0f, "10"}}) {
    SceneObject* o = tw->CreateObject("Slider");
    auto* slider = o->AddComponent<engine::Slider>();
    slider->SetMaxValue(20.0f);
    slider->SetWholeNumbers(c.whole);
    slider->SetValue(c.value);
    auto* label = tw->CreateObject("Value", o)->AddComponent<engine::TextLabel>();
    auto* script = o->AddComponent<SliderScript>();
    script->m_Slider = slider;
    script->m_SliderValue = label;
    script->isBoatEngineSlider = c.boat;
    tw.Step();
    EXPECT_EQ(label->GetText(), c.shown) << c.shown;
    slider->SetValue(7.25f);
    // No frame is stepped after SetValue, so the label has to be rewritten within that call. A
    // whole-number slider turns 7.25 into 7.
    EXPECT_EQ(label->GetText(), c.whole ? "7" : "7.25");
  }
  // The boat's engine hears the slider's value.
  SceneObject* o = tw->CreateObject("BoatSlider");
  auto* slider = o->AddComponent<engine::Slider>();
  slider->SetMaxValue(20.0f);
  slider->SetValue(12.5f);
  auto* script = o->AddComponent<SliderScript>();
  script->m_Slider = slider;
  // Works without a label and before any frame has run.
  script->SetBoatEngineSpeed();
  EXPECT_EQ(recorder->Count("ChangeSpeed:12.5"), 1);
}

// Stored numbers wrap around the three cups: 4 shows cup 1 and -1 shows cup 2. A bare remainder
// would not do, since -1 % 3 is -1 in C++ and no valid index.
TEST_F(Widgets, CupShowsTheTournamentsCupEvenForOddStoredValues) {
  struct Case {
    int tournament;
    std::size_t shown;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {4, 1}, {-1, 2}}) {
    engine::SettingsStore::SetInt("Tournament", c.tournament);
    SceneObject* o = tw->CreateObject("Cups");
    // Inactive until the list is filled, because the cup is chosen on activation; no frame is
    // stepped before the check.
    o->SetActive(false);
    auto* cup = o->AddComponent<Cup>();
    std::vector<SceneObject*> cups;
    for (int i = 0; i < 3; ++i) {
      cups.push_back(tw->CreateObject("Cup" + std::to_string(i), o));
      cup->cups.emplace_back(cups.back());
    }
    o->SetActive(true);
    for (std::size_t i = 0; i < cups.size(); ++i)
      EXPECT_EQ(cups[i]->ActiveSelf(), i == c.shown) << c.tournament << " cup " << i;
  }
  // No cups: an error and nothing else.
  tw->CreateObject("NoCups")->AddComponent<Cup>();
  EXPECT_TRUE(tw.log().Contains("no cups to show"));
}

}  // namespace
