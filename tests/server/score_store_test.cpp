#include "server/sqlite_score_store.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "server_db.h"
#include "support/log_capture.h"
#include "support/temp_settings.h"

namespace {

using scoreserver::SqliteScoreStore;
using Outcome = scoreserver::ScoreStore::Outcome;

constexpr const char* kA = "aaaaaaaa-1111-4222-8333-000000000001";
constexpr const char* kB = "bbbbbbbb-1111-4222-8333-000000000002";
constexpr const char* kC = "cccccccc-1111-4222-8333-000000000003";

class ScoreStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<SqliteScoreStore> Open() {
    std::string error;
    auto store = SqliteScoreStore::Open(File(), &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }
  std::filesystem::path File() const { return dir_.path() / "scores.db"; }
  // The database refuses the new high-score rows that `when` picks, saying `why`.
  static bool RefuseRows(ServerDb& db, const std::string& when, const std::string& why) {
    return db.Exec("CREATE TRIGGER refuse BEFORE INSERT ON highscore WHEN " + when +
                   " BEGIN SELECT RAISE(ABORT, '" + why + "'); END");
  }
  static Outcome Save(SqliteScoreStore& store, const char* device, const char* name, int score) {
    return Acknowledged([&](auto done) { store.SaveHighScore(device, name, score, done); });
  }

  TempDirectory dir_;
};

TEST_F(ScoreStoreTest, KeepsEachDevicesBestScoreInRankingOrder) {
  auto store = Open();
  const auto firstVersion = store->RankingVersion();
  EXPECT_EQ(Save(*store, kA, "Ann", 100), Outcome::Ok);
  EXPECT_EQ(Save(*store, kB, "Bo", 300), Outcome::Ok);
  EXPECT_EQ(Save(*store, kC, "Cy", 100), Outcome::Ok);   // ties Ann, later
  EXPECT_EQ(Save(*store, kA, "Ann2", 50), Outcome::Ok);  // worse: kept as it was
  EXPECT_EQ(Save(*store, kC, "Cy", 100), Outcome::Ok);   // equal: still the later one
  EXPECT_GT(store->RankingVersion(), firstVersion);
  auto rows = store->Ranking(10);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].name, "Bo");
  EXPECT_EQ((*rows)[1].name, "Ann");
  EXPECT_EQ((*rows)[1].device, kA);
  EXPECT_EQ((*rows)[2].name, "Cy");

  EXPECT_EQ(Save(*store, kC, "Cy", 400), Outcome::Ok);
  rows = store->Ranking(2);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].name, "Cy");
  EXPECT_EQ((*rows)[0].score, 400);
}

TEST_F(ScoreStoreTest, TieOrderSurvivesReopening) {
  {
    auto store = Open();
    Save(*store, kA, "Ann", 10);
    Save(*store, kB, "Bo", 10);
  }
  auto store = Open();
  Save(*store, kC, "Cy", 10);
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
      db.Exec("INSERT INTO mission (id, mission_txt, enddate, amount, mission_type) VALUES"
              " (17, 'Reach level 5', '2999-01-31 18:00:00', 5, 'Level'),"
              " (18, 'Coins', '2999-02-28 18:00:00', 100, 'Coins')"));
  auto owner = [&](const char* device, int id) {
    return Acknowledged([&](auto done) { store->SaveMissionOwner(device, id, done); });
  };
  EXPECT_EQ(owner(kA, 17), Outcome::Ok);
  EXPECT_EQ(owner(kA, 17), Outcome::Ok);
  EXPECT_EQ(owner(kB, 18), Outcome::Ok);
  EXPECT_EQ(owner(kA, 99), Outcome::UnknownMission);
  EXPECT_EQ(db.Number("SELECT COUNT(*) FROM mission_owner"), 2);

  const auto missions = store->Missions(kA, 10);
  ASSERT_TRUE(missions);
  ASSERT_EQ(missions->size(), 2u);
  EXPECT_EQ((*missions)[0].id, 18);  // newest first
  EXPECT_FALSE((*missions)[0].ownedByRequester);
  EXPECT_EQ((*missions)[1].missionTxt, "Reach level 5");
  EXPECT_TRUE((*missions)[1].ownedByRequester);

  auto check = [&](const char* device, int score) {
    return Acknowledged([&](auto done) { store->RecordVoucherCheck(device, score, done); });
  };
  EXPECT_EQ(check(kA, 5), Outcome::Ok);
  EXPECT_EQ(check(kA, 7), Outcome::Ok);
  EXPECT_EQ(db.Number("SELECT checks * 100 + score FROM voucher_check"), 207);
}

TEST_F(ScoreStoreTest, OnlyCurrentMissionsWithReadableEndDatesNewestFirst) {
  auto store = Open();
  ServerDb db(File());
  // The game cannot read these as a date and time: the schema refuses them.
  for (const char* bad : {"", "2030-01-31", "2030-02-31 00:00:00", "soon", "2030-1-5 10:00:00"}) {
    EXPECT_FALSE(
        db.Exec(std::string("INSERT INTO mission (id, enddate) VALUES (1, '") + bad + "')"))
        << bad;
  }
  EXPECT_FALSE(db.Exec("INSERT INTO mission (id) VALUES (1)"));
  for (int id = 1; id <= 150; ++id) {
    const char* end = id % 3 == 0 ? "2001-01-01 00:00:00" : "2999-01-01 00:00:00";
    ASSERT_TRUE(db.Exec("INSERT INTO mission (id, enddate, finished) VALUES (" +
                        std::to_string(id) + ", '" + end + "', " + (id % 5 == 0 ? "1" : "0") +
                        ")"));
  }
  const auto missions = store->Missions(kA, 100);
  ASSERT_TRUE(missions);
  ASSERT_EQ(missions->size(), 80u);  // 150 less the 50 ended and the 20 other finished ones
  int previous = 1000;
  for (const auto& m : *missions) {
    EXPECT_LT(m.id, previous);
    EXPECT_NE(m.id % 3, 0);
    EXPECT_NE(m.id % 5, 0);
    EXPECT_EQ(m.finished, 0);
    previous = m.id;
  }
  EXPECT_EQ(missions->front().id, 149);
  EXPECT_EQ(store->Missions(kA, 10)->size(), 10u);
}

// Writes from many threads at once share commits; a write that fails its checks fails alone,
// never the writes committed with it.
TEST_F(ScoreStoreTest, GroupCommitAcknowledgesEachWriteOnItsOwn) {
  auto store = Open();
  ServerDb db(File());
  ASSERT_TRUE(RefuseRows(db, "NEW.name = 'Bad'", "refused"));
  // Hold the file's write lock while the writes queue up, so that they meet in few commits.
  ASSERT_TRUE(db.Exec("BEGIN IMMEDIATE"));
  constexpr int kWrites = 200;
  std::vector<std::promise<Outcome>> outcomes(kWrites);
  std::vector<std::string> devices;
  for (int i = 0; i < kWrites; ++i) {
    char device[40];
    std::snprintf(device, sizeof device, "aaaaaaaa-1111-4222-8333-%012d", i);
    devices.emplace_back(device);
  }
  const std::uint64_t commitsBefore = store->Commits();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = t; i < kWrites; i += 4) {
        store->SaveHighScore(devices[i], i % 10 == 7 ? "Bad" : "Good", i,
                             [&outcomes, i](Outcome o) { outcomes[i].set_value(o); });
      }
    });
  }
  for (auto& t : threads)
    t.join();
  ASSERT_TRUE(db.Exec("COMMIT"));
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_EQ(outcomes[i].get_future().get(), i % 10 == 7 ? Outcome::Failed : Outcome::Ok) << i;
  }
  EXPECT_EQ(db.Number("SELECT COUNT(*) FROM highscore"), kWrites - kWrites / 10);
  EXPECT_EQ(db.Number("SELECT COUNT(*) FROM highscore WHERE name = 'Bad'"), 0);
  // At most one commit for what the writer took before the lock let go, the rest in batches
  // of at most 128.
  EXPECT_LE(store->Commits() - commitsBefore, 3u);
}

// A write the database refuses fails with its reason in the log as an error, and without the
// values it carried.
TEST_F(ScoreStoreTest, AFailedWriteLogsWhyAsAnError) {
  auto store = Open();
  ServerDb db(File());
  ASSERT_TRUE(RefuseRows(db, "1", "no more rows here"));
  LogCapture log;
  EXPECT_EQ(Save(*store, kA, "Zelda", 77), Outcome::Failed);
  EXPECT_EQ(Save(*store, kB, "Ann", 5), Outcome::Failed);
  int errors = 0;
  for (const LogCapture::Line& line : log.lines()) {
    if (line.level != engine::LogLevel::Error) continue;
    ++errors;
    EXPECT_NE(line.text.find("no more rows here"), std::string::npos) << line.text;
    for (const char* value : {kA, "Zelda", "77"})
      EXPECT_EQ(line.text.find(value), std::string::npos) << line.text;
  }
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(db.Number("SELECT COUNT(*) FROM highscore"), 0);
}

TEST_F(ScoreStoreTest, PendingWritesAreAcknowledgedBeforeTheStoreCloses) {
  std::vector<std::future<Outcome>> futures;
  {
    auto store = Open();
    for (int i = 0; i < 50; ++i) {
      auto promise = std::make_shared<std::promise<Outcome>>();
      futures.push_back(promise->get_future());
      char device[40];
      std::snprintf(device, sizeof device, "aaaaaaaa-1111-4222-8333-%012d", i);
      store->SaveHighScore(device, "Ann", i, [promise](Outcome o) { promise->set_value(o); });
    }
  }
  for (auto& f : futures)
    EXPECT_EQ(f.get(), Outcome::Ok);
  EXPECT_EQ(ServerDb(File()).Number("SELECT COUNT(*) FROM highscore"), 50);
}

// Checkpoints run beside the writer: the log is copied back and reused, never left to grow.
TEST_F(ScoreStoreTest, TheLogIsCheckpointedOffTheWritersPath) {
  std::string error;
  scoreserver::SqliteStoreOptions options;
  options.checkpointPages = 16;
  auto store = SqliteScoreStore::Open(File(), &error, options);
  ASSERT_NE(store, nullptr) << error;
  std::uintmax_t largest = 0;
  for (int i = 0; i < 150; ++i) {
    char device[40];
    std::snprintf(device, sizeof device, "aaaaaaaa-1111-4222-8333-%012d", i);
    ASSERT_EQ(Save(*store, device, "Ann", i), Outcome::Ok);
    std::error_code ec;
    largest = std::max(largest, std::filesystem::file_size(File().string() + "-wal", ec));
  }
  // 150 commits of a few pages each would make a log of some 450 pages without checkpoints;
  // the writer catches up itself at four times the checkpoint size.
  EXPECT_LT(largest, 200u * 4096u);
  EXPECT_EQ(ServerDb(File()).Number("SELECT COUNT(*) FROM highscore"), 150);
}

TEST_F(ScoreStoreTest, OpeningAnUnusableFileFails) {
  std::string error;
  EXPECT_EQ(SqliteScoreStore::Open(dir_.path() / "missing" / "scores.db", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
