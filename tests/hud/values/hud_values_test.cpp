/*
 * Checks the numbers and texts a GUIManager writes: health bars, saw counts, scores, combo texts,
 * the voucher dialog and the end-of-level bonuses. Values arrive by direct calls or by game
 * events, and many reach their label only after some frames, so the tests step the world before
 * reading. As the manager picks up its parts when it starts, a test assigns labels and bars first
 * and calls Start() after that.
 */
#include <gtest/gtest.h>

#include "flow/coins.h"
#include "flow/game_manager.h"
#include "hud/gui_manager.h"
#include "platform/animation/animation.h"
#include "platform/settings_store.h"
#include "support/test_world.h"

using namespace engine;
using Korvani::Tools::FillBarWidget;
using Korvani::Tools::GUIManager;
using Korvani::Tools::MyGameManager;

namespace {

class HudValueOps : public ::testing::Test {
 protected:
  // The root is inactive when the manager is added, so nothing starts before Start().
  HudValueOps() : tw(0.05f) {
    MyGameManager::CurLevelNum = 0;
    root = tw->CreateObject("UI");
    root->SetActive(false);
    gui = root->AddComponent<GUIManager>();
  }
  // The static level number outlives the fixture, and one test sets it to 4, which later tests
  // must not see.
  ~HudValueOps() override { MyGameManager::CurLevelNum = 0; }

  TextLabel* Label(const char* name, const char* text = "") {
    auto* l = tw->CreateObject(name, root)->AddComponent<TextLabel>();
    l->SetText(text);
    return l;
  }

  // The object's name differs from the id on purpose of the lookup, which goes by PlayerID. The
  // test itself has to put the bar into HealthBars. The label begins as "-", so an untouched text
  // can be told from a written one.
  FillBarWidget* Bar(const char* id) {
    SceneObject* o = tw->CreateObject(std::string("Bar ") + id, root);
    auto* bar = o->AddComponent<FillBarWidget>();
    bar->PlayerID = id;
    tw->CreateObject("Value", o)->AddComponent<TextLabel>()->SetText("-");
    return bar;
  }

  void Start() {
    root->SetActive(true);
    tw.Step();
  }

  TestWorld tw;
  SceneObject* root;
  GUIManager* gui;
};

}  // namespace

TEST_F(HudValueOps, HealthBarsByIdSkipInactiveAndOverfullValues) {
  FillBarWidget* player = Bar("Player1");
  FillBarWidget* hidden = Bar("LEVELPROGRESS");
  gui->HealthBars = {player, hidden};
  Start();
  hidden->Owner().SetActive(false);

  gui->UpdateHealthBar(3, 0, 10, "Player1");
  EXPECT_FLOAT_EQ(player->BarProgress(), 0.3f);
  EXPECT_EQ(gui->TxtProgrValues["Player1"]->GetText(), "3 / 10");
  gui->UpdateHealthBar(11, 0, 10, "Player1");
  EXPECT_FLOAT_EQ(player->BarProgress(), 0.3f);
  gui->UpdateHealthBar(5, 0, 10, "LEVELPROGRESS");
  EXPECT_EQ(gui->TxtProgrValues["LEVELPROGRESS"]->GetText(), "-");
}

// UpdateSawCount(-3) ends at 0, while ResetSawCount(-3) takes the negative number as it is. Level
// scores of 0 and -5 both show 0 at once, whereas 12 gets time to arrive, and text that is no
// number is logged and leaves the 12 in place.
TEST_F(HudValueOps, CountsAndScoresClampAsStated) {
  TextLabel* saws = Label("Saws");
  gui->sawsCollected = saws;
  auto* levelScore = tw->CreateObject("LevelScore", root)->AddComponent<WorldTextLabel>();
  gui->LevelScore = levelScore;
  Start();

  gui->UpdateSawCount(-3);
  tw.StepSeconds(0.3f);
  EXPECT_EQ(gui->sawsCollectedInt, 0);
  EXPECT_EQ(saws->GetText(), "0");
  gui->ResetSawCount(-3);
  tw.StepSeconds(0.6f);
  EXPECT_EQ(gui->sawsCollectedInt, -3);
  EXPECT_EQ(saws->GetText(), "-3");

  for (const char* score : {"0", "-5"}) {
    gui->SetLevelScore(score);
    EXPECT_EQ(levelScore->GetText(), "0");
    EXPECT_EQ(gui->LevelScoreInt, 0);
  }
  gui->SetLevelScore("12");
  tw.StepSeconds(0.8f);
  EXPECT_EQ(gui->GetLevelScore(), "12");
  gui->SetLevelScore("twelve");
  EXPECT_EQ(gui->LevelScoreInt, 12);
  EXPECT_TRUE(tw.log().Contains("is not a whole number"));
}

TEST_F(HudValueOps, FlowEventsWriteLevelNamesAndCombos) {
  gui->LevelText = Label("Caption");
  gui->LevelTxtFrom = Label("From");
  gui->LevelTxtTo = Label("To");
  SceneObject* panel = tw->CreateObject("Combos", root);
  gui->ComboBoxPanel = panel;
  gui->prebafComboTxt = MakeTemplate("Combo", [](SceneObject& o) { o.AddComponent<TextLabel>(); });
  gui->ComboMotivationTxt = {"GOOD", "GREAT", "NEVER"};
  Start();

  MyGameManager::CurLevelNum = 4;
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_EQ(gui->LevelText->GetText(), "LEVEL");
  EXPECT_EQ(gui->LevelTxtFrom->GetText(), "4");
  EXPECT_EQ(gui->LevelTxtTo->GetText(), "5");

  for (int i = 0; i < 30; ++i)
    MMGameEvent::Trigger(GameEventNames::GOODFLY);
  // No frame has run since the first trigger, so none of the 30 texts has expired yet.
  ASSERT_EQ(panel->ChildCount(), 30u);
  for (SceneObject* combo : panel->Children()) {
    // The last list entry is never to be picked. With three equally likely entries, 30 draws would
    // miss it only about 5 times in a million.
    EXPECT_NE(combo->GetComponent<TextLabel>()->GetText(), "NEVER");
    const Vec3 p = combo->LocalPosition();
    // Texts land in one of two boxes on opposite sides of the centre. The upper limits, such as
    // -51 and 149, are inclusive.
    const bool lowerLeft = p.x >= -150 && p.x <= -51 && p.y >= -420 && p.y <= -101;
    const bool upperRight = p.x >= 50 && p.x <= 149 && p.y >= 100 && p.y <= 419;
    EXPECT_TRUE(lowerLeft || upperRight);
  }
  MMGameEvent::Trigger(GameEventNames::STARTMISSLE);
  EXPECT_EQ(panel->Children().back()->GetComponent<TextLabel>()->GetColor(), Color(1, 0, 0, 1));
  tw.StepSeconds(1.1f);
  EXPECT_EQ(panel->ChildCount(), 0u);

  // A combo text with a show clip lives as long as the clip.
  gui->prebafComboTxt = MakeTemplate("ClipCombo", [](SceneObject& o) {
    o.AddComponent<TextLabel>();
    // The clip's 2.5 s replace the shorter life of a plain text, which is gone after 1.1 s: still
    // there at 2.0 s, gone at 2.6 s.
    o.AddComponent<AnimationController>()->AddState({"Show", 2.5f, false, "", {}});
  });
  gui->ShowCombo("LONG", 0, false);
  tw.StepSeconds(2.0f);
  EXPECT_EQ(panel->ChildCount(), 1u);
  tw.StepSeconds(0.6f);
  EXPECT_EQ(panel->ChildCount(), 0u);
}

// The authored text with its {0} has to be kept, because the label holds no placeholder after the
// first opening. While the dialog is active a further call changes nothing; deactivating it allows
// the next one.
TEST_F(HudValueOps, VoucherDialogFormatsTheAuthoredFooterEachTime) {
  SceneObject* dialog = tw->CreateObject("Voucher", root);
  gui->VOUCHERDLG = dialog;
  gui->VOUCHER_TXT_INFO = Label("Info");
  gui->VOUCHER_FOOTER_TXT = Label("Footer", "Valid until {0}");
  gui->VOUCHER_NUMBER = Label("Number");
  dialog->SetActive(false);
  Start();

  gui->ShowVoucherDlg("First", "1/2/2027 10:00:00 AM", "A1");
  EXPECT_EQ(gui->VOUCHER_FOOTER_TXT->GetText(), "Valid until 1/2/2027 10:00:00 AM");
  gui->ShowVoucherDlg("Ignored", "x", "y");  // already open
  EXPECT_EQ(gui->VOUCHER_NUMBER->GetText(), "Nr: A1");
  dialog->SetActive(false);
  gui->ShowVoucherDlg("Second", "3/4/2027 11:00:00 PM", "B2");
  EXPECT_EQ(gui->VOUCHER_TXT_INFO->GetText(), "Second");
  EXPECT_EQ(gui->VOUCHER_FOOTER_TXT->GetText(), "Valid until 3/4/2027 11:00:00 PM");
  EXPECT_EQ(gui->VOUCHER_NUMBER->GetText(), "Nr: B2");
}

// Two increments raise the multiplier from 1 to 3, so 100 points pay 300 and 2000 becomes 2300.
// Nothing is paid at 1.9 s. In the end the sum is also stored and the multiplier is back at 1,
// ready for the next bonus.
TEST_F(HudValueOps, ScoreBonusMultipliesAfterTwoSeconds) {
  SettingsStore::SetInt("AllPointsMade", 2000);
  auto* manager = tw->CreateObject("Manager")->AddComponent<MyGameManager>();
  ASSERT_EQ(manager->Points, 2000);
  gui->BonusMultiplier = Label("Bonus");
  gui->pointsWonScreen = Label("WonPoints");
  Start();
  gui->INCREMENTBONUS();
  gui->INCREMENTBONUS();
  gui->DISPLAYSCOREBONUS(100);
  tw.StepSeconds(1.9f);
  EXPECT_EQ(manager->Points, 2000);
  tw.StepSeconds(0.7f);
  EXPECT_EQ(gui->BonusMultiplier->GetText(), "x 3");
  tw.StepSeconds(1.1f);
  EXPECT_EQ(gui->pointsWonScreen->GetText(), "002300");
  EXPECT_EQ(manager->Points, 2300);
  EXPECT_EQ(SettingsStore::GetInt("AllPointsMade"), 2300);
  EXPECT_EQ(gui->bonusMultiplInt, 1);
}

// The event raises the multiplier from 1 to 2, so the level reward of 50 pays 100 coins.
TEST_F(HudValueOps, CoinBonusPaysTheLevelRewardTimesTheMultiplier) {
  SettingsStore::SetInt("MyCoins", 0);
  auto* wallet = tw->CreateObject("Wallet")->AddComponent<CoinManager>();
  wallet->CoinsGotPerLevel = 50;
  gui->BonusMultiplier = Label("Bonus");
  Start();
  MMGameEvent::Trigger(GameEventNames::BONUSINCREM);
  gui->DISPLAYINCREMENTBONUS();
  tw.StepSeconds(0.6f);
  EXPECT_EQ(wallet->CoinsAvailable, 100);
  EXPECT_EQ(gui->bonusMultiplInt, 1);
}
