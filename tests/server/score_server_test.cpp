/*
 * Runs the score server inside the test process and talks to it over HTTP, with the game's own
 * upload classes and with single hand-written requests. The fixture builds a chain in which the
 * server uses the service and the service uses the store, then gives the chosen address to the
 * game's settings. Results are checked from several sides: the answer, the database read through a
 * second connection, and the lines logged by server and game. One test follows valid uploads
 * through to the lists, the other sends requests that must be refused and leave the data alone.
 */
#include "server/score_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "online/score_client.h"
#include "online/score_settings.h"
#include "platform/net/http.h"
#include "platform/settings_store.h"
#include "server/score_service.h"
#include "server/sqlite_score_store.h"
#include "server_db.h"
#include "support/test_world.h"

namespace {

using engine::HttpMethod;
using nlohmann::json;

// Server, game settings and the test's own hashes must agree on this value. Two of the refused
// requests have it written out inside their literals, so a change here has to be made there as
// well.
constexpr const char* kSecret = "abcde";
constexpr const char* kOther = "bbbbbbbb-1111-4222-8333-000000000002";

// The real server on a free loopback port, over a fresh database with two missions.
class ScoreServerTest : public ::testing::Test {
 protected:
  ScoreServerTest() {
    std::string error;
    // Opening the store creates the tables in the new file, so it has to come before the second
    // connection inserts its missions.
    store_ = scoreserver::SqliteScoreStore::Open(dir_.path() / "scores.db", &error);
    EXPECT_NE(store_, nullptr) << error;
    db_ = std::make_unique<ServerDb>(dir_.path() / "scores.db");
    // Missions 17 and 18 are open. 19 is marked as finished and 20 has an end date in the past, so
    // neither may show up in a mission list.
    EXPECT_TRUE(
        db_->Exec("INSERT INTO mission (id, mission_txt, mission_detail, enddate, finished, amount,"
                  " numoftickets, mission_type) VALUES"
                  " (17, 'Reach level 5', 'Level 5', '2999-01-31 18:00:00', 0, 5, 3, 'Level'),"
                  " (18, 'Collect coins', '100 coins', '2999-02-28 18:00:00', 0, 100, 1, 'Coins'),"
                  " (19, 'Finished', '', '2999-02-28 18:00:00', 1, 1, 1, 'Coins'),"
                  " (20, 'Over', '', '2001-02-28 18:00:00', 0, 1, 1, 'Coins')"));
    service_ = std::make_unique<scoreserver::ScoreService>(*store_, kSecret);
    scoreserver::ServerOptions options;
    // Port 0 lets the system choose a free port, which Start returns. The base address can
    // therefore be put together only after the start.
    options.port = 0;
    options.threads = 4;
    options.requestLog = [this](std::string_view line) {
      // The lock keeps a line that arrives from the server apart from a test that is reading the
      // list. The line is copied, since a string_view does not own its text.
      std::lock_guard lock(logMutex_);
      requestLog_.emplace_back(line);
    };
    server_ = std::make_unique<scoreserver::ScoreServer>(*service_, options);
    const int port = server_->Start();
    EXPECT_GT(port, 0);
    base_ = "http://127.0.0.1:" + std::to_string(port);
    ScoreServerSettings::Set({base_, kSecret});
  }
  // The server has to stop before any member goes. Members are destroyed in reverse order, so the
  // log list and its mutex would vanish while the request log callback could still use them.
  ~ScoreServerTest() override { server_->Stop(); }

  struct Result {
    long status;
    std::string text;
  };
  // One request through the game's HTTP client, polled until done.
  Result Fetch(HttpMethod method, const std::string& target) {
    engine::HttpClient client;
    auto request = client.Send(method, base_ + target);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The request moves forward through Poll on this thread. After ten seconds the loop gives up,
    // so a stuck request cannot hang the test, and the caller gets whatever status the request
    // holds by then.
    while (!request->Done() && std::chrono::steady_clock::now() < giveUp) {
      client.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {request->Status(), request->Text()};
  }
  // Hands out a copy made under the lock, so callers can sort it or walk through it freely.
  std::vector<std::string> RequestLog() {
    std::lock_guard lock(logMutex_);
    return requestLog_;
  }

  // The order of these members matters: the directory is declared first and so removed last, after
  // the store and the second connection have closed the file in it. Server, service and store
  // likewise go in that order, users before what they use.
  TempDirectory dir_;
  std::unique_ptr<scoreserver::SqliteScoreStore> store_;
  std::unique_ptr<ServerDb> db_;
  std::unique_ptr<scoreserver::ScoreService> service_;
  std::unique_ptr<scoreserver::ScoreServer> server_;
  std::string base_;
  std::mutex logMutex_;
  std::vector<std::string> requestLog_;
};

TEST_F(ScoreServerTest, GameClientPostsAndReadsBack) {
  TestWorld game;
  // A client of the test's own, so that its open connections close before the server stops.
  engine::HttpClient client;
  client.AttachTo(game.world());
  // The transport is a plain pointer to a local object, so it is reset at the end of the test,
  // before the client is destroyed.
  engine::SetWebTransport(&client);
  auto* high = ZINT_HighScoreSet::Instance();
  auto* check = ZINT_CheckMissionSolved::Instance();
  auto* mission = ZINT_MissionUpdate::Instance();
  // The device id is read from the settings only after a first frame. The expected 36 characters
  // are the length of a GUID with its hyphens.
  game.Step();
  const std::string device = engine::SettingsStore::GetString(kDeviceIdKey);
  ASSERT_EQ(device.size(), 36u);

  high->PostHighScore("Ann & Bo", "120");
  check->CheckMissionSolved("250");
  mission->UpdateMission(17);
  // The three calls return before their answers are in, so these log lines are the sign that each
  // upload has completed.
  const char* done[] = {"Highscore Posted!", "ZINT_CheckMissionSolved posted NOVIK_MISSION",
                        "Mission updated!"};
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto allDone = [&] {
    for (const char* line : done) {
      if (!game.log().Contains(line)) return false;
    }
    return true;
  };
  while (!allDone() && std::chrono::steady_clock::now() < giveUp) {
    // Stepping the game also drives the attached client; nothing else in this loop moves the
    // requests forward.
    game.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(allDone());
  EXPECT_EQ(game.log().Count(engine::LogLevel::Warning), 0);

  const Result ranking =
      Fetch(HttpMethod::Get, "/highscore/gethighscores.php?table=NOVIK_HIGHSCORE");
  ASSERT_EQ(ranking.status, 200);
  // With exceptions turned off, text that is not JSON gives a discarded value, which fails the
  // array check below instead of throwing.
  const json rows = json::parse(ranking.text, nullptr, false);
  ASSERT_TRUE(rows.is_array());
  ASSERT_EQ(rows.size(), 1u);
  // The name comes back with its plain ampersand after the trip through the URL, and the score as
  // a number though it was posted as text.
  EXPECT_EQ(rows[0],
            (json{{"name", "Ann & Bo"}, {"score", 120}, {"device", device}, {"levelnum", 0}}));

  const Result mine =
      Fetch(HttpMethod::Get,
            "/highscore/getMission.php?table=NOVIK_MISSION&device=" + device + "&versionnum=1");
  ASSERT_EQ(mine.status, 200);
  const json missions = json::parse(mine.text, nullptr, false);
  ASSERT_TRUE(missions.is_array());
  ASSERT_EQ(missions.size(), 2u);  // the open ones, newest first
  // Mission 18 was never claimed, so its device is null. Mission 17 was claimed by the update
  // above and shows the caller its own id.
  EXPECT_TRUE(missions[0]["device"].is_null());
  EXPECT_EQ(missions[0]["id"], 18);
  EXPECT_EQ(missions[1], (json{{"id", 17},
                               {"mission_txt", "Reach level 5"},
                               {"mission_detail", "Level 5"},
                               {"device", device},
                               {"enddate", "2999-01-31 18:00:00"},
                               {"finished", 0},
                               {"amount", 5},
                               {"numoftickets", 3},
                               {"mission_type", "Level"}}));

  // Another device never sees this one's id.
  const Result theirs =
      Fetch(HttpMethod::Get, std::string("/highscore/getMission.php?table=") +
                                 "NOVIK_MISSION&device=" + kOther + "&versionnum=1");
  EXPECT_EQ(theirs.text.find(device), std::string::npos);
  // An empty device is accepted and gets the list without an owner's id, whereas a malformed one
  // is refused with 400 in the other test.
  const Result noId =
      Fetch(HttpMethod::Get, "/highscore/getMission.php?table=NOVIK_MISSION&device=&versionnum=1");
  EXPECT_EQ(noId.status, 200);
  EXPECT_EQ(noId.text.find(device), std::string::npos);

  EXPECT_EQ(db_->Number("SELECT score FROM voucher_check"), 250);
  EXPECT_EQ(db_->Number("SELECT COUNT(*) FROM mission_owner WHERE mission_id = 17"), 1);

  // The three uploads go out in the same frame, so their lines may come in any order.
  std::vector<std::string> log = RequestLog();
  // Three uploads and four list requests. A line holds method, script and status, and nothing from
  // the query.
  std::vector<std::string> expected = {
      "POST savehighscores.php 200", "POST checkMissionVoucher.php 200", "POST saveMission.php 200",
      "GET gethighscores.php 200",   "GET getMission.php 200",           "GET getMission.php 200",
      "GET getMission.php 200"};
  std::sort(log.begin(), log.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(log, expected);
  for (const auto& line : game.log().lines()) {
    EXPECT_EQ(line.text.find(kSecret), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("Ann"), std::string::npos) << line.text;
  }
  engine::SetWebTransport(nullptr);
}

TEST_F(ScoreServerTest, RefusedRequestsChangeNothing) {
  const std::string dev = "aaaaaaaa-1111-4222-8333-000000000001";
  // Mission claims are signed over the device id. With this valid signature, the unknown mission
  // and the malformed id are refused for the id itself.
  const std::string devHash = MakeMd5(dev + kSecret);
  // Builds an upload with a correct signature, so that a case fails only for the one thing it
  // changes. The name is given twice because the hash covers the plain text while the URL needs
  // the escaped form, such as "A%0AB" for a name with a line break.
  auto save = [&](const std::string& table, const std::string& name, const std::string& nameQuery,
                  const std::string& score, const std::string& device) {
    return "/highscore/savehighscores.php?table=" + table +
           "&hash=" + MakeMd5(name + score + kSecret) + "&name=" + nameQuery + "&score=" + score +
           "&device=" + device;
  };
  const std::string longName(33, 'x');
  struct Case {
    const char* what;
    HttpMethod method;
    std::string target;
    long status;
  };
  // Some cases also pin the order of the checks. The upload without a device has a wrong hash too,
  // yet gets 400 and not 403, so the keys are looked at before the signature. The overlong one
  // carries an unexpected key, yet gets 414, so the length comes first. In the bad hash case the
  // hash is made for score 6 while 5 is sent.
  const Case cases[] = {
      {"wrong table", HttpMethod::Post, save("NOVIK_MISSION", "Ann", "Ann", "5", dev), 400},
      {"made-up table", HttpMethod::Post,
       save("users%3BDROP%20TABLE%20highscore", "Ann", "Ann", "5", dev), 400},
      {"bad hash", HttpMethod::Post,
       "/highscore/savehighscores.php?table=NOVIK_HIGHSCORE&hash=" + MakeMd5("Ann6abcde") +
           "&name=Ann&score=5&device=" + dev,
       403},
      {"lower-case hash", HttpMethod::Post,
       "/highscore/savehighscores.php?table=NOVIK_HIGHSCORE&hash=9b3e1b6b0b0e2a7a4e5c2d4f2a1b0c9d"
       "&name=Ann&score=5&device=" +
           dev,
       403},
      {"repeated key", HttpMethod::Post,
       save("NOVIK_HIGHSCORE", "Ann", "Ann", "5", dev) + "&score=9", 400},
      {"bad device id", HttpMethod::Post, save("NOVIK_HIGHSCORE", "Ann", "Ann", "5", "1234"), 400},
      {"oversized name", HttpMethod::Post, save("NOVIK_HIGHSCORE", longName, longName, "5", dev),
       400},
      {"control character in name", HttpMethod::Post,
       save("NOVIK_HIGHSCORE", "A\nB", "A%0AB", "5", dev), 400},
      {"non-numeric score", HttpMethod::Post, save("NOVIK_HIGHSCORE", "Ann", "Ann", "5x", dev),
       400},
      {"score beyond 32 bits", HttpMethod::Post,
       save("NOVIK_HIGHSCORE", "Ann", "Ann", "2147483648", dev), 400},
      {"missing key", HttpMethod::Post,
       "/highscore/savehighscores.php?table=NOVIK_HIGHSCORE&hash=X&name=Ann&score=5", 400},
      {"unexpected key", HttpMethod::Post,
       save("NOVIK_HIGHSCORE", "Ann", "Ann", "5", dev) + "&levelnum=3", 400},
      {"GET on an upload", HttpMethod::Get, save("NOVIK_HIGHSCORE", "Ann", "Ann", "5", dev), 405},
      {"POST on a list", HttpMethod::Post, "/highscore/gethighscores.php?table=NOVIK_HIGHSCORE",
       405},
      {"list of another table", HttpMethod::Get, "/highscore/gethighscores.php?table=NOVIK_MISSION",
       400},
      {"unknown script", HttpMethod::Post, "/highscore/saveprogress.php?table=NOVIK_PROGRESS", 404},
      {"unknown mission", HttpMethod::Post,
       "/highscore/saveMission.php?table=NOVIK_MISSION_OWNER&hash=" + devHash + "&device=" + dev +
           "&id=99",
       404},
      {"mission id not a number", HttpMethod::Post,
       "/highscore/saveMission.php?table=NOVIK_MISSION_OWNER&hash=" + devHash + "&device=" + dev +
           "&id=1.5",
       400},
      {"voucher check signed over the score", HttpMethod::Post,
       "/highscore/checkMissionVoucher.php?table=NOVIK_MISSION&hash=" + MakeMd5("_UserName5abcde") +
           "&name=_UserName&score=5&device=" + dev,
       403},
      {"request too long", HttpMethod::Post,
       save("NOVIK_HIGHSCORE", "Ann", "Ann", "5", dev) + "&pad=" + std::string(3000, 'p'), 414},
      {"missions for a malformed device", HttpMethod::Get,
       "/highscore/getMission.php?table=NOVIK_MISSION&device=x&versionnum=1", 400},
  };
  // Taken once around the whole loop: a single refused request that added a row would make the two
  // snapshots differ.
  const std::string before = db_->Snapshot();
  for (const Case& c : cases) {
    const Result r = Fetch(c.method, c.target);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.text;
    EXPECT_FALSE(r.text.empty()) << c.what << " gets a reason";
    // The upper bound keeps the reason to a short phrase, with no room for a long request to be
    // echoed back.
    EXPECT_LT(r.text.size(), 40u) << c.what;
  }
  EXPECT_EQ(db_->Snapshot(), before);
  // Refusals are logged too, one line for each request, including those for an unknown script or a
  // wrong method.
  EXPECT_EQ(RequestLog().size(), std::size(cases));
  for (const std::string& line : RequestLog()) {
    EXPECT_EQ(line.find("Ann"), std::string::npos) << line;
    EXPECT_EQ(line.find(dev), std::string::npos) << line;
    EXPECT_EQ(line.find("NOVIK"), std::string::npos) << line;
  }

  // The same request, signed and valid, is stored: the refusals above were for their reason.
  EXPECT_EQ(Fetch(HttpMethod::Post, save("NOVIK_HIGHSCORE", "Ann", "Ann", "5", dev)).status, 200);
  // Exactly one row: the valid upload is the first to get through.
  EXPECT_EQ(db_->Number("SELECT COUNT(*) FROM highscore"), 1);
}

}  // namespace
