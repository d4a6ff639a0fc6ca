/*
 * Tests the components that send scores and mission updates to the server, along with the device
 * id and the text cipher they use. The fixture sets the base address and signing string and
 * installs a transport that only records requests, so no network is involved. An upload waits
 * about a second before its request appears, so tests step the world past that delay, complete the
 * request by hand and step again before reading the log. The address, hash and device id are also
 * left in public fields, which the tests read back.
 */
#include "online/score_client.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/score_settings.h"
#include "platform/net/http.h"
#include "platform/settings_store.h"
#include "support/recording_transport.h"
#include "support/test_world.h"

namespace {

using engine::HttpMethod;
using engine::HttpRequest;
using engine::LogLevel;
using engine::SettingsStore;

constexpr const char* kDevice = "0f3c2d1e-1111-4222-8333-0123456789ff";
constexpr const char* kBase = "http://scores.test";

class ScoreClientTest : public ::testing::Test {
 protected:
  ScoreClientTest() {
    // Must come before `Make`, because a component already has its full address in `mURLToSet`
    // when `Make` returns.
    ScoreServerSettings::Set({kBase, "abcde"});
    engine::SetWebTransport(&transport_);
  }
  ~ScoreClientTest() override { engine::SetWebTransport(nullptr); }

  template <class T>
  T* Make() {
    return world_->CreateObject("uploader")->AddComponent<T>();
  }

  // Counts lines equal to the text, not lines that contain it, so a longer message that includes
  // the same words doesn't count.
  int LinesWith(const std::string& text) {
    int n = 0;
    for (const auto& line : world_.log().lines())
      n += line.text == text ? 1 : 0;
    return n;
  }

  // True when no log line carries the signing string or a text that is hashed with it.
  bool LogKeepsSecrets() {
    for (const auto& line : world_.log().lines()) {
      if (line.text.find("abcde") != std::string::npos) return false;
    }
    return true;
  }

  TestWorld world_;
  RecordingTransport transport_;
};

TEST_F(ScoreClientTest, EachUploadPostsItsSignedAddressOneSecondLater) {
  SettingsStore::SetString(kDeviceIdKey, kDevice);
  const std::string device = kDevice;
  struct Case {
    std::function<void()> start;
    std::string url;
    std::string hash;
    std::string success;
  };
  auto* high = Make<ZINT_HighScoreSet>();
  auto* check = Make<ZINT_CheckMissionSolved>();
  auto* mission = Make<ZINT_MissionUpdate>();
  // Mission calls are signed over the device id followed by the signing string, with no separator.
  // The mission id and the voucher number are not part of this hash. High scores are signed
  // differently: over name, score and signing string, as "Bo7abcde" in a later test shows.
  const std::string deviceHash = MakeMd5(device + "abcde");
  const Case cases[] = {
      {[high] { high->PostHighScore("Ann", "120"); },
       "http://scores.test/highscore/savehighscores.php?table=NOVIK_HIGHSCORE"
       "&hash=621365BA865988753CB967A721056200&name=Ann&score=120&device=" +
           device,
       "621365BA865988753CB967A721056200", "Highscore Posted!"},
      {[high] { high->PostHighScore("Ann & Bo", "120"); },
       "http://scores.test/highscore/savehighscores.php?table=NOVIK_HIGHSCORE"
       "&hash=392BE8A84FADEB09788852E9ADD96C0A&name=Ann%20%26%20Bo&score=120&device=" +
           device,
       "392BE8A84FADEB09788852E9ADD96C0A", "Highscore Posted!"},
      {[check] { check->CheckMissionSolved("55"); },
       "http://scores.test/highscore/checkMissionVoucher.php?table=NOVIK_MISSION&hash=" +
           deviceHash + "&name=_UserName&score=55&device=" + device,
       deviceHash, "ZINT_CheckMissionSolved posted NOVIK_MISSION"},
      {[mission] { mission->UpdateMission(17); },
       "http://scores.test/highscore/saveMission.php?table=NOVIK_MISSION_OWNER&hash=" + deviceHash +
           "&device=" + device + "&id=17",
       deviceHash, "Mission updated!"},
  };
  for (const Case& c : cases) {
    // The component objects are shared by all cases, so the recorded requests are cleared to make
    // the one at index 0 belong to this case.
    transport_.sent.clear();
    c.start();
    // 0.9 seconds stay below the delay and the next 0.15 bring the total to 1.05, so the request
    // must fall between the two checks.
    world_.StepSeconds(0.9f);
    EXPECT_TRUE(transport_.sent.empty()) << c.url;
    world_.StepSeconds(0.15f);
    ASSERT_EQ(transport_.sent.size(), 1u) << c.url;
    EXPECT_EQ(transport_.sent[0]->Method(), HttpMethod::Post);
    EXPECT_EQ(transport_.sent[0]->Url(), c.url);
    // Two cases log the same success line, so the check is that the count grows by one. Looking
    // for the line alone would pass the second case on the first one's message.
    const int before = LinesWith(c.success);
    transport_.sent[0]->Complete(200, "ignored");
    world_.Step(2);
    EXPECT_EQ(LinesWith(c.success), before + 1) << c.success;
  }
  // The field keeps the hash of the latest upload by this component, here the one for "Ann & Bo".
  EXPECT_EQ(high->myHash, "392BE8A84FADEB09788852E9ADD96C0A");
  EXPECT_EQ(mission->urlToCall, cases[3].url);
  EXPECT_TRUE(LogKeepsSecrets());
}

TEST_F(ScoreClientTest, FailuresLogTheErrorTextOnly) {
  SettingsStore::SetString(kDeviceIdKey, kDevice);
  auto* high = Make<ZINT_HighScoreSet>();
  // One component runs three uploads side by side. Each keeps its own request, and they go out in
  // the order of the calls, so the indexes below match Ann, Cy and Bo.
  high->PostHighScore("Ann", "120");
  high->PostHighScore("Cy", "9");
  high->PostHighScore("Bo", "7");
  world_.StepSeconds(1.1f);
  ASSERT_EQ(transport_.sent.size(), 3u);
  // The hash field is shared by the uploads and each one overwrites it. After overlapping calls it
  // can't be used to look up the hash of an earlier request.
  EXPECT_EQ(high->myHash, MakeMd5("Bo7abcde"));  // the request started last
  transport_.sent[0]->Complete(500, "");
  // A redirect in front of the server (to https, say) stored nothing: an error, not success.
  transport_.sent[1]->Complete(301, "");
  transport_.sent[2]->Fail("Operation timed out");
  world_.Step(2);
  EXPECT_TRUE(world_.log().Contains("HTTP 500"));
  EXPECT_TRUE(world_.log().Contains("HTTP 301 (redirect not followed)"));
  EXPECT_TRUE(world_.log().Contains("Operation timed out"));
  EXPECT_FALSE(world_.log().Contains("Highscore Posted!"));
  EXPECT_EQ(transport_.sent.size(), 3u) << "nothing is retried";
}

TEST_F(ScoreClientTest, BaseAddressAndPathMeetAtOneSlash) {
  // No slash, one slash and two slashes at the end of the base must all give the same address.
  for (const char* base : {"http://scores.test", "http://scores.test/", "http://scores.test//"}) {
    ScoreServerSettings::Set({base, "abcde"});
    EXPECT_EQ(Make<ZINT_HighScoreSet>()->mURLToSet,
              "http://scores.test/highscore/savehighscores.php")
        << base;
    EXPECT_EQ(Make<ZINT_MissionUpdate>()->mURLToSet, "http://scores.test/highscore/saveMission.php")
        << base;
  }
  // A base may carry a path of its own. Only the slash at the joint is adjusted, so "/games" stays
  // in the result.
  ScoreServerSettings::Set({"https://example.org/games/", "abcde"});
  EXPECT_EQ(Make<ZINT_CheckMissionSolved>()->mURLToSet,
            "https://example.org/games/highscore/checkMissionVoucher.php");
}

TEST_F(ScoreClientTest, DestroyingTheUploaderDropsItsRequest) {
  auto* high = Make<ZINT_HighScoreSet>();
  high->PostHighScore("Ann", "120");
  world_.StepSeconds(1.1f);
  ASSERT_EQ(transport_.sent.size(), 1u);
  // The recorder's list holds one reference and the waiting upload at least one more. The drop to
  // exactly 1 below shows that destroying the object ended the upload and freed its share.
  EXPECT_GT(transport_.sent[0].use_count(), 1);
  world_->Destroy(&high->Owner());
  world_.Step();
  EXPECT_EQ(transport_.sent[0].use_count(), 1) << "the routine let go of it";
}

TEST_F(ScoreClientTest, WithoutSigningStringOneWarningAndNothingSent) {
  ScoreServerSettings::Set({kBase, ""});
  auto* high = Make<ZINT_HighScoreSet>();
  auto* check = Make<ZINT_CheckMissionSolved>();
  auto* mission = Make<ZINT_MissionUpdate>();
  high->PostHighScore("Ann", "120");
  check->CheckMissionSolved("5");
  mission->UpdateMission(3);
  // Building an address without sending also needs the signing string, so this returns an empty
  // text. It adds no warning of its own: the total below stays at one for all four calls.
  EXPECT_EQ(mission->GetUpdateUrl("3"), "");
  // Two seconds are well past the one-second delay, so a request that was merely waiting would
  // have shown up.
  world_.StepSeconds(2.0f);
  EXPECT_TRUE(transport_.sent.empty());
  EXPECT_EQ(world_.log().Count(LogLevel::Warning), 1);
  EXPECT_TRUE(world_.log().Contains("no signing string"));
}

TEST_F(ScoreClientTest, GetUpdateUrlBuildsWithoutSending) {
  SettingsStore::SetString(kDeviceIdKey, kDevice);
  auto* mission = Make<ZINT_MissionUpdate>();
  const std::string url = mission->GetUpdateUrl("17");
  EXPECT_EQ(url, "http://scores.test/highscore/saveMission.php?table=NOVIK_MISSION_OWNER&hash=" +
                     MakeMd5(std::string(kDevice) + "abcde") + "&device=" + kDevice + "&id=17");
  // The call leaves its result in the same fields that a real upload fills, so a caller may read
  // either the fields or the returned text.
  EXPECT_EQ(mission->urlToCall, url);
  EXPECT_EQ(mission->myHash, MakeMd5(std::string(kDevice) + "abcde"));
  world_.StepSeconds(1.5f);
  EXPECT_TRUE(transport_.sent.empty());
}

TEST_F(ScoreClientTest, PostProgressSendsNothing) {
  // The instance is available although this test adds no such component itself.
  auto* progress = ZINT_PostProgress::Instance();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->mURLToSet, "http://scores.test/highscore/saveprogress.php");
  EXPECT_EQ(progress->mTableName, "NOVIK_PROGRESS");
  progress->PostProgress("Level", "3");
  world_.StepSeconds(2.0f);
  EXPECT_TRUE(transport_.sent.empty());
}

// Reads a setting straight from the database file over its own read-only connection, so it sees
// only what has been committed and not what the store holds in memory. A file that can't be
// opened, a failed query and a missing key all give an empty text.
std::string StoredInFile(const std::filesystem::path& file, const char* key) {
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &s, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
      if (sqlite3_step(s) == SQLITE_ROW) {
        // The text belongs to the statement and is gone once that is finalized, so it is copied
        // into `value` first.
        value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      }
    }
    // Runs even when preparing failed: `s` is then null, which sqlite3_finalize accepts and
    // ignores.
    sqlite3_finalize(s);
  }
  // Closing is needed after a failed open as well, since SQLite usually hands back a connection
  // object even then.
  sqlite3_close(db);
  return value;
}

TEST_F(ScoreClientTest, DeviceIdIsCreatedOnceAndSavedAtOnce) {
  ASSERT_FALSE(SettingsStore::HasKey(kDeviceIdKey));
  // The mission-owner poster alone, on a first start, still gets an id.
  auto* mission = Make<ZINT_MissionUpdate>();
  // The id is read only after a frame has run, not straight after the component is added.
  world_.Step();
  const std::string id = mission->deviceIdGenerated;
  // 36 characters is the length of a UUID in text form: 32 hex digits and 4 hyphens.
  ASSERT_EQ(id.size(), 36u);
  EXPECT_EQ(SettingsStore::GetString(kDeviceIdKey), id);
  SettingsStore::Flush();  // the writer thread's commit
  EXPECT_EQ(StoredInFile(world_.settings().File(), kDeviceIdKey), id) << "saved before any crash";

  auto* high = Make<ZINT_HighScoreSet>();
  world_.Step();
  // A different component finds the stored id and takes it over, so all requests from one
  // installation name the same device.
  EXPECT_EQ(high->deviceIdGenerated, id);
  EXPECT_EQ(GetOrCreateDeviceId(), id);

  // With the key deleted and the world restarted nothing of the old id remains, so a component of
  // yet another type has to create a fresh one.
  SettingsStore::DeleteKey(kDeviceIdKey);
  world_.Restart();
  auto* next = Make<ZINT_PostProgress>();
  world_.Step();
  EXPECT_EQ(next->deviceIdGenerated.size(), 36u);
  EXPECT_NE(next->deviceIdGenerated, id);
}

TEST_F(ScoreClientTest, CipherKnownVectorAndRefusal) {
  auto* high = Make<ZINT_HighScoreSet>();
  EXPECT_EQ(high->MD5Encryption("hello"), "WdGGVTwOvXc=");
  EXPECT_EQ(high->MD5Decryption("WdGGVTwOvXc="), "hello");
  // The text holds UTF-8 bytes outside ASCII, to show that the round trip keeps bytes and not just
  // plain letters. The literal is split before the "e" because a hex escape takes in every hex
  // digit that follows it, so "\x9Fe" would be read as one escape.
  EXPECT_EQ(high->MD5Decryption(high->MD5Encryption("Gr\xC3\xBC\xC3\x9F"
                                                    "e")),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
  for (const char* bad : {"not base64!", "aGVsbG8=", ""}) {
    EXPECT_EQ(high->MD5Decryption(bad), "") << bad;
  }
  // One warning for each refused text. The successful calls above add none, or the count would be
  // higher than 3.
  EXPECT_EQ(world_.log().Count(LogLevel::Warning), 3);
}

}  // namespace
