// The server executable killed (SIGKILL) under load and started again on the same file:
// every save it acknowledged before a kill is there afterwards.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/crypto/crypto.h"
#include "server_db.h"
#include "support/server_process.h"
#include "support/temp_settings.h"

namespace {

// Reports the whole chunk as consumed. Any other count makes curl end the transfer with a write
// error, and a save that was answered would then not be recorded as acknowledged.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

struct Save {
  std::string device;
  int score;
};

TEST(ServerKillTest, AcknowledgedSavesSurviveKills) {
  TempDirectory dir;
  const auto db = dir.path() / "scores.db";
  constexpr int kKills = 5;
  constexpr int kClients = 6;
  // Grows over all the rounds and is checked only at the end, so a save from the first round has
  // to outlive the later kills too.
  std::vector<Save> acknowledged;
  for (int kill = 0; kill < kKills; ++kill) {
    ScoreServerProcess server(KORVANI_SCORE_SERVER_BIN);
    ASSERT_TRUE(server.Start(db));
    std::atomic<int> answered{0};
    std::atomic<bool> stop{false};
    // One list per client, so the threads append without a lock. The lists are read only after the
    // joins.
    std::vector<std::vector<Save>> mine(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        for (int i = 0; !stop; ++i) {
          // A new device id for each save gives it a row of its own, which no later save can
          // replace. The score tells round, client and request apart: round 2, client 3, request 7
          // gives (200 + 3) * 10000 + 7 = 2030007.
          const Save save{engine::crypto::NewGuid(), (kill * 100 + c) * 10000 + i};
          const std::string score = std::to_string(save.score);
          const std::string url =
              server.Base() + "/highscore/savehighscores.php?table=NOVIK_HIGHSCORE&hash=" +
              engine::crypto::Md5Hex("Ann" + score + ScoreServerProcess::kSecret) +
              "&name=Ann&score=" + score + "&device=" + save.device;
          curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
          long status = 0;
          // A request cut off by the kill may or may not have been stored, so only a complete
          // answer with status 200 counts as a promise.
          if (curl_easy_perform(curl) == CURLE_OK &&
              curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
              status == 200) {
            mine[c].push_back(save);
            ++answered;
          }
        }
        curl_easy_cleanup(curl);
      });
    }
    // Killed while requests are in flight, once some have been answered.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answered < 200 && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::yield();
    // The kill comes before the stop flag, so the clients are still sending when the server dies.
    // The other order could let them run dry first.
    server.Stop(SIGKILL);
    stop = true;
    for (auto& t : clients)
      t.join();
    for (auto& m : mine)
      acknowledged.insert(acknowledged.end(), m.begin(), m.end());
    EXPECT_GE(answered, 200);
  }

  ScoreServerProcess restarted(KORVANI_SCORE_SERVER_BIN);
  ASSERT_TRUE(restarted.Start(db));
  // The last killed file must open once more, and this server is ended in the orderly way before
  // the check reads the file.
  restarted.Stop(SIGTERM);
  ServerDb check(db);
  int missing = 0;
  for (const Save& s : acknowledged) {
    // A lost row reads as -1, which no saved score equals, so lost rows and wrong scores are both
    // counted.
    if (check.Number("SELECT score FROM highscore WHERE device = '" + s.device + "'") != s.score) {
      ++missing;
    }
  }
  EXPECT_EQ(missing, 0) << "of " << acknowledged.size();
}

}  // namespace
