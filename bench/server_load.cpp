// Load and crash check of the score server, run as a child process on loopback:
//  - ServerLoad: 50 clients for 10 s, each alternating "savehighscores.php" (a new device each
//    time) and "gethighscores.php"; requests per second and latency percentiles per script; no
//    request may fail and every acknowledged save must be a row afterwards.
//  - KillAndRestart: writers post while the server is killed (SIGKILL) and started again on the
//    same database; every write acknowledged before the kill must be there.
// KORVANI_SCORE_SERVER names the server binary (default: ../bin/score-server next to this
// program); KORVANI_LOAD_SECONDS and KORVANI_LOAD_CLIENTS change the load.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/crypto/crypto.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSecret = "bench";

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

fs::path ServerBinary() {
  if (const char* v = std::getenv("KORVANI_SCORE_SERVER")) return v;
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin" /
         "score-server";
}

// The server as a child process on a free loopback port.
class ServerProcess {
 public:
  bool Start(const fs::path& db) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string binary = ServerBinary().string();
    const std::string dbPath = db.string();
    // An empty settings file of its own, so that no user's settings reach the bench.
    const std::string config = (db.parent_path() / "bench.conf").string();
    std::fclose(std::fopen(config.c_str(), "w"));
    std::vector<char*> argv = {const_cast<char*>(binary.c_str()),
                               const_cast<char*>("--port"),
                               const_cast<char*>("0"),
                               const_cast<char*>("--db"),
                               const_cast<char*>(dbPath.c_str()),
                               const_cast<char*>("--config"),
                               const_cast<char*>(config.c_str()),
                               nullptr};
    setenv("KORVANI_SCORE_SECRET", kSecret, 1);
    const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
      close(out[0]);
      std::fprintf(stderr, "cannot start %s\n", binary.c_str());
      return false;
    }
    std::string line;
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    while (line.find('\n') == std::string::npos && Clock::now() < giveUp) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(out[0], buffer, sizeof(buffer));
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    const auto colon = line.rfind(':');
    port_ = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    return port_ > 0;
  }
  void Stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  ~ServerProcess() { Stop(SIGTERM); }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

// One keep-alive connection; true when the reply was 200.
bool Request(CURL* curl, const std::string& url, bool post) {
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  if (post) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  long status = 0;
  return curl_easy_perform(curl) == CURLE_OK &&
         curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
}

CURL* NewHandle() {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
  return curl;
}

struct Save {
  std::string device;
  int score;
  std::string url;
};

Save NewSave(const std::string& base, int score) {
  Save s{engine::crypto::NewGuid(), score, {}};
  const std::string name = "Bench";
  s.url = base + "/highscore/savehighscores.php?table=NOVIK_HIGHSCORE&hash=" +
          engine::crypto::Md5Hex(name + std::to_string(score) + kSecret) + "&name=" + name +
          "&score=" + std::to_string(score) + "&device=" + s.device;
  return s;
}

long long CountRows(const fs::path& db) {
  sqlite3* h = nullptr;
  long long rows = -1;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM highscore", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    rows = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  sqlite3_close(h);
  return rows;
}

// How many of `saves` have no row with their score.
long long Missing(const fs::path& db, const std::vector<Save>& saves) {
  sqlite3* h = nullptr;
  sqlite3_stmt* s = nullptr;
  long long missing = 0;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(h, "SELECT score FROM highscore WHERE device = ?1", -1, &s, nullptr) !=
          SQLITE_OK) {
    sqlite3_close(h);
    return static_cast<long long>(saves.size());
  }
  for (const Save& save : saves) {
    sqlite3_bind_text(s, 1, save.device.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int(s, 0) != save.score) ++missing;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(h);
  return missing;
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(index, v.size() - 1)];
}

struct TempDir {
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "korvani-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  fs::path path;
};

void ServerLoad(benchmark::State& state) {
  const int clients = EnvInt("KORVANI_LOAD_CLIENTS", 50);
  const int seconds = EnvInt("KORVANI_LOAD_SECONDS", 10);
  for (auto _ : state) {
    TempDir dir;
    const fs::path db = dir.path / "scores.db";
    ServerProcess server;
    if (!server.Start(db)) {
      state.SkipWithError("the server did not start");
      return;
    }
    struct PerClient {
      std::vector<double> saveMs, getMs;
      long long failedSaves = 0;
      long long failedGets = 0;
    };
    std::vector<PerClient> results(static_cast<std::size_t>(clients));
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        PerClient& r = results[static_cast<std::size_t>(c)];
        CURL* curl = NewHandle();
        const std::string list =
            server.Base() + "/highscore/gethighscores.php?table=NOVIK_HIGHSCORE";
        for (int i = 0; Clock::now() < end; ++i) {
          const Save save = NewSave(server.Base(), c * 100000 + i);
          auto t0 = Clock::now();
          if (!Request(curl, save.url, true)) ++r.failedSaves;
          auto t1 = Clock::now();
          r.saveMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
          if (!Request(curl, list, false)) ++r.failedGets;
          r.getMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t1).count());
        }
        curl_easy_cleanup(curl);
      });
    }
    for (auto& t : threads)
      t.join();
    server.Stop(SIGTERM);

    std::vector<double> saves, gets;
    long long failedSaves = 0;
    long long failed = 0;
    for (auto& r : results) {
      saves.insert(saves.end(), r.saveMs.begin(), r.saveMs.end());
      gets.insert(gets.end(), r.getMs.begin(), r.getMs.end());
      failedSaves += r.failedSaves;
      failed += r.failedSaves + r.failedGets;
    }
    const long long acknowledged = static_cast<long long>(saves.size()) - failedSaves;
    const long long rows = CountRows(db);
    state.counters["save_per_s"] = static_cast<double>(saves.size()) / seconds;
    state.counters["save_p50_ms"] = Percentile(saves, 0.50);
    state.counters["save_p99_ms"] = Percentile(saves, 0.99);
    state.counters["get_per_s"] = static_cast<double>(gets.size()) / seconds;
    state.counters["get_p50_ms"] = Percentile(gets, 0.50);
    state.counters["get_p99_ms"] = Percentile(gets, 0.99);
    state.counters["failed"] = static_cast<double>(failed);
    state.counters["rows"] = static_cast<double>(rows);
    if (failed != 0) state.SkipWithError("some requests failed");
    if (rows != acknowledged) state.SkipWithError("rows lost");
  }
}

void KillAndRestart(benchmark::State& state) {
  const int clients = EnvInt("KORVANI_LOAD_CLIENTS", 50);
  for (auto _ : state) {
    TempDir dir;
    const fs::path db = dir.path / "scores.db";
    ServerProcess server;
    if (!server.Start(db)) {
      state.SkipWithError("the server did not start");
      return;
    }
    std::atomic<bool> stop{false};
    std::vector<std::vector<Save>> acknowledged(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        CURL* curl = NewHandle();
        for (int i = 0; !stop; ++i) {
          Save save = NewSave(server.Base(), c * 100000 + i);
          if (Request(curl, save.url, true)) {
            acknowledged[static_cast<std::size_t>(c)].push_back(std::move(save));
          }
        }
        curl_easy_cleanup(curl);
      });
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    server.Stop(SIGKILL);  // mid-load: requests in flight get no answer
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    for (auto& t : threads)
      t.join();

    ServerProcess restarted;
    const bool up = restarted.Start(db);
    CURL* curl = NewHandle();
    const bool serving =
        up && Request(curl, restarted.Base() + "/highscore/gethighscores.php?table=NOVIK_HIGHSCORE",
                      false);
    curl_easy_cleanup(curl);
    restarted.Stop(SIGTERM);

    std::vector<Save> all;
    for (auto& a : acknowledged)
      all.insert(all.end(), a.begin(), a.end());
    const long long missing = Missing(db, all);
    state.counters["acknowledged"] = static_cast<double>(all.size());
    state.counters["missing"] = static_cast<double>(missing);
    if (!serving) state.SkipWithError("the restarted server does not answer");
    if (missing != 0) state.SkipWithError("acknowledged writes lost");
  }
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::RegisterBenchmark("ServerLoad", ServerLoad)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("KillAndRestart", KillAndRestart)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
