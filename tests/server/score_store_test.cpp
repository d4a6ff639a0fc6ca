#include "server/score_store.h"

#include <gtest/gtest.h>

#include "server_db.h"
#include "support/temp_settings.h"

namespace {

using scoreserver::ScoreStore;
using Outcome = ScoreStore::Outcome;

constexpr const char* kA = "aaaaaaaa-1111-4222-8333-000000000001";
constexpr const char* kB = "bbbbbbbb-1111-4222-8333-000000000002";
constexpr const char* kC = "cccccccc-1111-4222-8333-000000000003";

class ScoreStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<ScoreStore> Open() {
    std::string error;
    auto store = ScoreStore::Open(File(), &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }
  std::filesystem::path File() const { return dir_.path() / "scores.db"; }

  TempDirectory dir_;
};

TEST_F(ScoreStoreTest, KeepsEachDevicesBestScoreInRankingOrder) {
  auto store = Open();
  EXPECT_EQ(store->SaveHighScore(kA, "Ann", 100), Outcome::Ok);
  EXPECT_EQ(store->SaveHighScore(kB, "Bo", 300), Outcome::Ok);
  EXPECT_EQ(store->SaveHighScore(kC, "Cy", 100), Outcome::Ok);   // ties Ann, later
  EXPECT_EQ(store->SaveHighScore(kA, "Ann2", 50), Outcome::Ok);  // worse: kept as it was
  EXPECT_EQ(store->SaveHighScore(kC, "Cy", 100), Outcome::Ok);   // equal: still the later one
  auto rows = store->Ranking(10);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].name, "Bo");
  EXPECT_EQ((*rows)[1].name, "Ann");
  EXPECT_EQ((*rows)[1].device, kA);
  EXPECT_EQ((*rows)[2].name, "Cy");

  EXPECT_EQ(store->SaveHighScore(kC, "Cy", 400), Outcome::Ok);
  rows = store->Ranking(2);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].name, "Cy");
  EXPECT_EQ((*rows)[0].score, 400);
}

TEST_F(ScoreStoreTest, TieOrderSurvivesReopening) {
  {
    auto store = Open();
    store->SaveHighScore(kA, "Ann", 10);
    store->SaveHighScore(kB, "Bo", 10);
  }
  auto store = Open();
  store->SaveHighScore(kC, "Cy", 10);
  const auto rows = store->Ranking(10);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].name, "Ann");
  EXPECT_EQ((*rows)[1].name, "Bo");
  EXPECT_EQ((*rows)[2].name, "Cy");
}

TEST_F(ScoreStoreTest, MissionOwnersAndVoucherChecks) {
  auto store = Open();
  ServerDb db(File());
  ASSERT_TRUE(
      db.Exec("INSERT INTO mission (id, mission_txt, amount, mission_type)"
              " VALUES (17, 'Reach level 5', 5, 'Level'), (18, 'Coins', 100, 'Coins')"));
  EXPECT_EQ(store->SaveMissionOwner(kA, 17), Outcome::Ok);
  EXPECT_EQ(store->SaveMissionOwner(kA, 17), Outcome::Ok);
  EXPECT_EQ(store->SaveMissionOwner(kB, 18), Outcome::Ok);
  EXPECT_EQ(store->SaveMissionOwner(kA, 99), Outcome::UnknownMission);
  EXPECT_EQ(db.Number("SELECT COUNT(*) FROM mission_owner"), 2);

  const auto missions = store->Missions(kA, 10);
  ASSERT_TRUE(missions);
  ASSERT_EQ(missions->size(), 2u);
  EXPECT_EQ((*missions)[0].id, 17);
  EXPECT_EQ((*missions)[0].missionTxt, "Reach level 5");
  EXPECT_TRUE((*missions)[0].ownedByRequester);
  EXPECT_FALSE((*missions)[1].ownedByRequester);

  EXPECT_EQ(store->RecordVoucherCheck(kA, 5), Outcome::Ok);
  EXPECT_EQ(store->RecordVoucherCheck(kA, 7), Outcome::Ok);
  EXPECT_EQ(db.Number("SELECT checks * 100 + score FROM voucher_check"), 207);
}

TEST_F(ScoreStoreTest, OpeningAnUnusableFileFails) {
  std::string error;
  EXPECT_EQ(ScoreStore::Open(dir_.path() / "missing" / "scores.db", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
