// The game against a real score server: the server's executable on a free port over a
// temporary database with two missions, the game scene played with the script that opens the
// ranking and the mission panels and shows a voucher.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "online/missions.h"
#include "online/ranking_list.h"
#include "online/score_client.h"
#include "online/score_settings.h"
#include "platform/net/http.h"
#include "platform/settings_store.h"
#include "platform/ui/graphics.h"
#include "support/demo_run.h"
#include "support/server_process.h"
#include "support/temp_settings.h"

namespace {

constexpr const char* kOtherDevice = "aaaaaaaa-1111-4222-8333-000000000001";

std::string TextOf(const engine::SceneObject& row, const char* child) {
  const engine::SceneObject* o = row.Find(child);
  const auto* label = o != nullptr ? o->GetComponent<engine::TextLabel>() : nullptr;
  return label != nullptr ? label->GetText() : "<none>";
}

class ScoreServerPlay : public DemoRun {
 protected:
  void SetUp() override {
    const std::filesystem::path db = dir_.path() / "scores.db";
    ASSERT_TRUE(server_.Start(db));
    // Mission 7 asks for more than 50 coins (the player has 100), mission 9 for more than
    // 1000 points (the player has none); another player already holds 9000 points.
    ASSERT_TRUE(
        ExecOnDatabase(db,
                       "INSERT INTO mission (id, mission_txt, mission_detail, enddate, finished,"
                       " amount, numoftickets, mission_type) VALUES"
                       " (7, 'Collect coins', 'More than 50 coins', '2999-03-01 12:00:00', 0, 50,"
                       " 3, 'Coins'),"
                       " (9, 'Score big', 'More than 1000 points', '2999-02-01 18:30:00', 0, 1000,"
                       " 2, 'Score');"
                       "INSERT INTO highscore (device, name, score, levelnum, reached) VALUES ('" +
                           std::string(kOtherDevice) + "', 'Zed', 9000, 0, 1);"));
    ScoreServerSettings::Set({server_.Base(), ScoreServerProcess::kSecret});
    // A client of the test's own, so that its connections close before the server stops.
    engine::SetWebTransport(&client_);
    engine::SettingsStore::SetInt("MyCoins", 100);
  }
  void TearDown() override {
    engine::SetWebTransport(nullptr);
    ScoreServerSettings::Set({});
    DemoRun::TearDown();
  }

  // Steps frames until `seconds` of play, giving the server a moment between frames, so that
  // each reply comes within the frames the script allows for it.
  void PlayTo(double seconds) {
    while (tw->UnscaledTime() < seconds - 1e-6) {
      tw.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  // The active rows under a list parent, in list order.
  static std::vector<const engine::SceneObject*> ShownRows(const engine::SceneObject* parent) {
    std::vector<const engine::SceneObject*> rows;
    if (parent == nullptr) return rows;
    for (const engine::SceneObject* row : parent->Children()) {
      if (row->ActiveSelf()) rows.push_back(row);
    }
    return rows;
  }
  template <class T>
  static T* One() {
    const auto all = engine::FindObjectsOfType<T>(true);
    return all.size() == 1 ? all[0] : nullptr;
  }

  TempDirectory dir_;
  ScoreServerProcess server_{KORVANI_SCORE_SERVER_BIN};
  engine::HttpClient client_;
};

TEST_F(ScoreServerPlay, PanelsListTheServersTableAndMissionsAndASolvedMissionGivesItsVoucher) {
  Play("score_panels.txt", 0.0f);
  client_.AttachTo(tw.world());
  ZINT_HighScoreSet::Instance()->PostHighScore("Tester", "4321");
  PlayTo(2.9);
  ASSERT_TRUE(tw.log().Contains("Highscore Posted!"));
  const std::string device = engine::SettingsStore::GetString(kDeviceIdKey);
  ASSERT_EQ(device.size(), 36u);

  // The ranking: the other player first, the posted score second, and the own row.
  PlayTo(5.9);
  const ZINT_HighScoreRead* table = One<ZINT_HighScoreRead>();
  ASSERT_NE(table, nullptr);
  const auto ranking = ShownRows(table->mParentTransList.Get());
  ASSERT_EQ(ranking.size(), 2u);
  EXPECT_EQ(TextOf(*ranking[0], "Name"), "Zed");
  EXPECT_EQ(TextOf(*ranking[0], "Points"), "9,000");
  EXPECT_EQ(TextOf(*ranking[0], "Rank"), "1");
  EXPECT_EQ(TextOf(*ranking[1], "Name"), "Tester");
  EXPECT_EQ(TextOf(*ranking[1], "Points"), "4,321");
  EXPECT_EQ(TextOf(*ranking[1], "Rank"), "2");
  ASSERT_TRUE(table->mMeListItem);
  EXPECT_EQ(TextOf(table->mMeListItem->Owner(), "Name"), "Tester");
  EXPECT_EQ(TextOf(table->mMeListItem->Owner(), "Rank"), "2");

  // The missions, newest first: the points mission open at 0/1000, the coins mission solved
  // with its voucher stored under its id.
  PlayTo(8.9);
  const ZINT_MissionRead* list = One<ZINT_MissionRead>();
  ASSERT_NE(list, nullptr);
  const auto missions = ShownRows(list->mParentTransList.Get());
  ASSERT_EQ(missions.size(), 2u);
  EXPECT_EQ(TextOf(*missions[0], "OpenMission/Info"), "Score big");
  EXPECT_EQ(TextOf(*missions[0], "OpenMission/ProgressText"), "0/1000");
  EXPECT_TRUE(missions[0]->Find("OpenMission")->ActiveSelf());
  EXPECT_FALSE(missions[0]->Find("SolvedMission")->ActiveSelf());
  EXPECT_EQ(TextOf(*missions[1], "SolvedMission/Info"), "Collect coins");
  EXPECT_EQ(TextOf(*missions[1], "Tickets"), "3x");
  EXPECT_TRUE(missions[1]->Find("SolvedMission")->ActiveSelf());
  EXPECT_EQ(TextOf(*missions[1], "SolvedMission/EndTime").rfind("Ended in <color=green>", 0), 0u);
  EXPECT_EQ(engine::SettingsStore::GetString("7"), "7_0003");
  EXPECT_EQ(engine::SettingsStore::GetString("9", "none"), "none");

  // The solved row's button shows the voucher.
  PlayTo(9.2);
  const VoucherDlg* dialog = One<VoucherDlg>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->Owner().ActiveSelf());
  EXPECT_EQ(TextOf(dialog->Owner(), "Info"), "Collect coins");
  EXPECT_EQ(TextOf(dialog->Owner(), "Number"), "Nr: 7_0003");
  EXPECT_EQ(TextOf(dialog->Owner(), "Footer"), "Valid until 2999-03-01 12:00:00");
}

}  // namespace
