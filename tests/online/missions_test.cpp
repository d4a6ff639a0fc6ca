/*
 * Tests the mission list from the server's JSON reply through to the rows, stored vouchers and
 * voucher dialog. The fixture sets up the server address, a recording transport, a fixed clock, a
 * device id and the managers that hold level, coins and points, then adds the reader and runs one
 * frame. A test calls the refresh, completes the captured request by hand and steps the world,
 * since rows appear over later frames. The listing rule, the countdown text and the integer
 * converter are also called directly, without a request.
 */
#include "online/missions.h"

#include <gtest/gtest.h>

#include <string>

#include "flow/coins.h"
#include "flow/game_manager.h"
#include "hud/gui_manager.h"
#include "online/score_settings.h"
#include "platform/settings_store.h"
#include "support/recording_transport.h"
#include "support/test_world.h"

namespace {

using engine::DateTime;
using engine::SceneObject;
using engine::SettingsStore;
using engine::TextLabel;
using Korvani::Tools::MyGameManager;

constexpr const char* kMe = "0f3c2d1e-1111-4222-8333-0123456789ff";

engine::Ref<TextLabel> Label(SceneObject& parent, const char* name) {
  return engine::World::Get().CreateObject(name, &parent)->AddComponent<TextLabel>();
}

// A row with both panels, their texts, the slider and the voucher button.
void BuildRow(SceneObject& root) {
  // Builds the object tree that the row template stands for. Texts that belong to one state sit
  // under the open or the solved object, so they show and hide with it, while the ticket count and
  // slider hang from the root and are shared by both states.
  engine::World& w = engine::World::Get();
  auto* row = root.AddComponent<ListItemMission>();
  SceneObject* open = w.CreateObject("Open", &root);
  SceneObject* solvedParent = w.CreateObject("SolvedFrame", &root);
  SceneObject* solved = w.CreateObject("Solved", solvedParent);
  row->mOpenMission = open;
  row->mSolvedMission = solved;
  row->mMissionInfoText = Label(*open, "Info");
  row->mMissionInfoTxtSolved = Label(*solved, "InfoSolved");
  row->mMissionTargetText = Label(*open, "Target");
  row->mMissionEndTimeTxt = Label(*open, "Ends");
  row->mMissionEndTimeTxtSolved = Label(*solved, "EndsSolved");
  row->mMissionNumOfTickets = Label(root, "Tickets");
  row->mSliderTxt = Label(root, "SliderText");
  row->mSlider = w.CreateObject("Slider", &root)->AddComponent<engine::Slider>();
  row->mButtonShow = w.CreateObject("Show", solved)->AddComponent<engine::Button>();
}

// Writes one mission as the server would send it. An empty device becomes a JSON null rather than
// an empty text, and the texts are inserted without escaping, so callers must pass none with
// quotes or backslashes.
std::string Mission(int id, const std::string& type, int amount, int tickets,
                    const std::string& device, int finished = 0,
                    const std::string& end = "2027-01-03 12:00:00") {
  return "{\"id\":" + std::to_string(id) + ",\"mission_txt\":\"M" + std::to_string(id) +
         "\",\"mission_detail\":\"reach " + std::to_string(amount) +
         "\",\"device\":" + (device.empty() ? std::string("null") : "\"" + device + "\"") +
         ",\"enddate\":\"" + end + "\",\"finished\":" + std::to_string(finished) +
         ",\"amount\":" + std::to_string(amount) + ",\"numoftickets\":" + std::to_string(tickets) +
         ",\"mission_type\":\"" + type + "\"}";
}

class MissionsTest : public ::testing::Test {
 protected:
  MissionsTest() {
    ScoreServerSettings::Set({"http://scores.test", "abcde"});
    engine::SetWebTransport(&transport_);
    // The clock reads `now_`, which stays at 10:30:15 on 1 January 2027 however far the world is
    // stepped. Countdown texts therefore have exact expected values.
    engine::SetLocalClock([this] { return now_; });
    SettingsStore::SetString(kDeviceIdKey, kMe);
    world_->CreateObject("GameManager")->AddComponent<MyGameManager>();
    MyGameManager::CurLevelNum = 5;  // after the manager read the stored level
    world_->CreateObject("Coins")->AddComponent<CoinManager>();
    // The template and list parent are assigned before the first step, so the reader has them when
    // its first frame runs.
    rowTemplate_ = engine::MakeTemplate("MissionRow", BuildRow);
    SceneObject* panel = world_->CreateObject("Missions");
    parent_ = world_->CreateObject("List", panel);
    read_ = panel->AddComponent<ZINT_MissionRead>();
    read_->mPrefabListItem = rowTemplate_;
    read_->mParentTransList = parent_;
    world_.Step();
  }
  ~MissionsTest() override {
    // These settings are global and would carry over into the next test. The transport pointer and
    // the clock's captured `this` would also refer to a destroyed fixture.
    engine::SetWebTransport(nullptr);
    engine::SetLocalClock(nullptr);
    // The level number is static, so the value 5 would otherwise remain for whichever test runs
    // next.
    MyGameManager::CurLevelNum = 0;
  }

  // The index counts listed rows, not missions in the reply: a mission that is filtered out takes
  // no row. Here mission 18 is dropped, so row 1 shows mission 19. An index past the end throws
  // instead of reading outside the list.
  ListItemMission& RowAt(std::size_t i) { return *read_->missionListItems.at(i).Get(); }
  bool Solved(std::size_t i) { return RowAt(i).mSolvedMission->ActiveSelf(); }

  TestWorld world_;
  RecordingTransport transport_;
  DateTime now_ = DateTime::FromCivil(2027, 1, 1, 10, 30, 15);
  engine::TemplatePtr rowTemplate_;
  SceneObject* parent_ = nullptr;
  ZINT_MissionRead* read_ = nullptr;
};

TEST_F(MissionsTest, ListsOpensAndSolvesByTypeAndStoresEachVoucherOnce) {
  // The values sit right at the limits of the missions below. 101 coins pass a target of 100,
  // while 1000 points against a target of 1000 do not, so coins and score must exceed their
  // target. A level mission is already solved when the level equals it, as 5/5 shows.
  CoinManager::Instance()->CoinsAvailable = 101;
  MyGameManager::Instance()->Points = 1000;
  read_->RefreshMission();
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(transport_.sent[0]->Url(),
            std::string("http://scores.test/highscore/getMission.php?table=NOVIK_MISSION&device=") +
                kMe + "&versionnum=1");
  // Mission 17 has the same target as mission 18, which is dropped. It is listed only because its
  // device text contains this device's id after "x,", so ownership overrides the level rule.
  transport_.sent[0]->Complete(
      200, "[" + Mission(17, "Level", 5, 3, std::string("x,") + kMe) + "," +
               Mission(18, "Level", 5, 3, "") + "," +     // level 5 is not below 5: unlisted
               Mission(19, "Coins", 100, 1, "") + "," +   // 101 coins: solved
               Mission(20, "Score", 1000, 2, "") + "," +  // exactly 1000 points: open
               Mission(21, "Other", 9, 1, "", 1) + "," +  // finished
               Mission(22, "Level", 9, 1, "", 1) + "]");  // finished, level still open
  world_.Step();
  // One frame after the reply only the first row exists. The rest follow over the next second, so
  // the full count can't be checked at once.
  ASSERT_EQ(read_->missionListItems.size(), 1u);
  world_.StepSeconds(1.0f);
  ASSERT_EQ(read_->missionListItems.size(), 5u);
  EXPECT_EQ(RowAt(0).IDRow, 17);
  EXPECT_TRUE(Solved(0));
  EXPECT_EQ(RowAt(0).mSliderTxt->GetText(), "5/5");
  EXPECT_EQ(RowAt(1).IDRow, 19);
  EXPECT_TRUE(Solved(1));
  EXPECT_EQ(RowAt(2).IDRow, 20);
  EXPECT_FALSE(Solved(2));
  EXPECT_TRUE(RowAt(2).mOpenMission->ActiveSelf());
  // Rows 3 and 4 are missions 21 and 22, both with `finished` set to 1. That flag alone makes them
  // solved: one has a type with no counter here, and the other wants level 9 while the player is
  // at 5.
  EXPECT_TRUE(Solved(3));
  EXPECT_TRUE(Solved(4));
  // The voucher is the mission id, an underscore and the ticket number padded to four digits: id
  // 17 with 3 tickets gives "17_0003". The mission id itself is the settings key.
  EXPECT_EQ(SettingsStore::GetString("17"), "17_0003");
  EXPECT_EQ(SettingsStore::GetString("19"), "19_0001");
  EXPECT_FALSE(SettingsStore::HasKey("20"));

  // A later listing never rewrites a stored voucher.
  SettingsStore::SetString("17", "kept");
  // Fills the same row again as solved, now with ticket number 9. The stored text must survive,
  // because a voucher that changed between listings would no longer match the one the player was
  // shown before.
  RowAt(0).SetValues("M17", "reach 5", 5, true, "Level", now_, 17, 9);
  EXPECT_EQ(SettingsStore::GetString("17"), "kept");
}

TEST_F(MissionsTest, ListingRuleComparesTheLevelForEveryType) {
  struct Case {
    const char* type;
    int amount;
    int tickets;
    std::optional<std::string> device;
    bool listed;
  };
  // An unowned mission needs both a target above the current level and at least one ticket. Amount
  // 6 at level 5 with 3 tickets passes, while amount 5 fails on the level and 0 tickets fails on
  // the count. The last case has tickets but names another device and a target of 1, so neither
  // way into the list is open.
  const Case cases[] = {
      {"Coins", 5, 3, std::nullopt, false},  // level 5 is not below 5, whatever the type
      {"Coins", 6, 3, std::nullopt, true},
      {"Score", 6, 0, std::nullopt, false},                 // no vouchers and not owned
      {"Score", 1, 0, std::string("a") + kMe + "b", true},  // owned: a substring of the text
      {"Level", 1, 2, std::string("other"), false},
  };
  for (const Case& c : cases) {
    const MissionItem m(1, "t", "d", c.device, DateTime{}, 0, c.amount, c.tickets, c.type);
    EXPECT_EQ(ZINT_MissionRead::IsListed(m, kMe, 5), c.listed) << c.type << " " << c.amount;
  }
  // With no device id stored yet, every present device text counts as owned.
  const MissionItem any(1, "t", "d", std::string("zz"), DateTime{}, 0, 0, 0, "Level");
  EXPECT_TRUE(ZINT_MissionRead::IsListed(any, "", 5));
}

TEST_F(MissionsTest, CountdownTruncatesTowardZero) {
  const DateTime end = DateTime::FromCivil(2027, 1, 3, 12, 0, 0);
  // From 1 January 10:30:15, two days lead to 3 January 10:30:15, and 1 hour, 29 minutes and 45
  // seconds remain to 12:00:00.
  EXPECT_EQ(ListItemMission::CountdownText(end, now_),
            "Ended in <color=green>2</color> Tage <color=green>1</color> Std "
            "<color=green>29</color> Min <color=green>45</color> Sec");
  // With the times swapped every part is the same size with a minus sign. Rounding down would give
  // -3 days instead of -2 and different smaller parts.
  EXPECT_EQ(ListItemMission::CountdownText(now_, end),
            "Ended in <color=green>-2</color> Tage <color=green>-1</color> Std "
            "<color=green>-29</color> Min <color=green>-45</color> Sec");
}

TEST_F(MissionsTest, RowsCountDownEverySecondAndTheButtonOpensTheVoucher) {
  SceneObject* dialog = world_->CreateObject("VoucherDlg");
  auto* gui = world_->CreateObject("GUIManager")->AddComponent<Korvani::Tools::GUIManager>();
  gui->VOUCHERDLG = dialog;
  gui->VOUCHER_TXT_INFO = Label(*dialog, "VoucherInfo");
  gui->VOUCHER_NUMBER = Label(*dialog, "VoucherNumber");
  gui->VOUCHER_FOOTER_TXT = Label(*dialog, "VoucherFooter");
  // Only the first placeholder gets a value, the end date. The second has no argument and must
  // come through unchanged, as the text expected after the click shows.
  gui->VOUCHER_FOOTER_TXT->SetText("valid until {0} {1:N0}");
  dialog->SetActive(false);

  read_->RefreshMission();
  transport_.sent[0]->Complete(200, "[" + Mission(17, "Level", 5, 3, kMe) + "]");
  world_.Step();
  ListItemMission& row = RowAt(0);
  // The end-time label stays empty until the row has counted its first second. The step of 1.05
  // seconds below goes just past that point.
  EXPECT_EQ(row.mMissionEndTimeTxtSolved->GetText(), "");
  world_.StepSeconds(1.05f);
  EXPECT_NE(row.mMissionEndTimeTxtSolved->GetText().find("<color=green>2</color> Tage"),
            std::string::npos);
  // The countdown needs rich text for its color tags. The mission text comes from the server, so
  // rich text is off there and any tags in it show as plain characters.
  EXPECT_TRUE(row.mMissionEndTimeTxtSolved->RichText());
  EXPECT_FALSE(row.mMissionInfoText->RichText());

  ASSERT_TRUE(row.mButtonShow->Click());
  EXPECT_TRUE(dialog->ActiveSelf());
  EXPECT_EQ(gui->VOUCHER_TXT_INFO->GetText(), "M17");
  EXPECT_EQ(gui->VOUCHER_NUMBER->GetText(), "Nr: 17_0003");
  EXPECT_EQ(gui->VOUCHER_FOOTER_TXT->GetText(), "valid until 2027-01-03 12:00:00 {1:N0}");

  // Hidden by the next refresh, the row lets go of its button's listeners.
  read_->RefreshMission();
  // Rows are reused between refreshes. A listener left on a hidden row's button would add up with
  // the next one, and one click would then run several handlers.
  EXPECT_EQ(row.mButtonShow->OnClick().Count(), 0u);
}

TEST(MissionItemConverter, ReadsIntegersWrittenAsTexts) {
  const auto& c = MissionItem::ParseStringConverter::Singleton;
  std::optional<long long> v;
  std::string error;
  EXPECT_TRUE(c.Read("\"9007199254740993\"", v, error));
  // This value is 2^53 + 1, the first whole number a double can't hold. Reading it by way of a
  // double would give 9007199254740992.
  EXPECT_EQ(v, 9007199254740993LL);
  EXPECT_TRUE(c.Read("null", v, error));
  EXPECT_FALSE(v.has_value());
  // In order: a bare number without quotes, a text that is not a number, broken JSON, and a number
  // too large for 64 bits. All four give the same error text, so a caller can't tell them apart by
  // it.
  for (const char* bad : {"12", "\"x1\"", "{", "\"99999999999999999999\""}) {
    EXPECT_FALSE(c.Read(bad, v, error)) << bad;
    EXPECT_EQ(error, "Cannot unmarshal type long");
  }
  EXPECT_EQ(c.Write(42), "\"42\"");
  EXPECT_EQ(c.Write(std::nullopt), "null");
}

}  // namespace
