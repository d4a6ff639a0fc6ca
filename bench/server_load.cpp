// Load and crash check of the score server, run as a child process on loopback:
//  - ServerLoad/<server>/<mix>: 50 keep-alive clients for 10 s posting "savehighscores.php"
//    (a new device each time), reading "gethighscores.php" (over 200 rows), or alternating
//    the two; requests per second and latency percentiles; no request may fail and every
//    acknowledged save must be a row afterwards.
//  - KillAndRestart/<server>: 25 times, writers post while the server is killed (SIGKILL)
//    and started again on the same database; every write acknowledged before a kill must be
//    there at the end.
// <server> is "current" (KORVANI_SCORE_SERVER, default ../bin/score-server next to this
// program) and, when KORVANI_SCORE_SERVER_BASELINE names another build, "baseline", run
// side by side in the same process. The clients are driven by a few threads
// (KORVANI_LOAD_THREADS, default 4), each with many connections; KORVANI_LOAD_SECONDS,
// KORVANI_LOAD_CLIENTS and KORVANI_KILLS change the load.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/crypto/crypto.h"
#include "tests/support/server_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSecret = ScoreServerProcess::kSecret;

// Unset, non-numeric, zero and negative values give the fallback, so callers can divide by the
// result. With a fallback of 50, "abc" gives 50 and "8" gives 8.
int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// The default is found from this program's own path: /build/bench/server_load gives
// /build/bin/score-server. If the link cannot be read, the empty path leaves the relative
// bin/score-server.
fs::path CurrentServer() {
  if (const char* v = std::getenv("KORVANI_SCORE_SERVER")) return v;
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin" /
         "score-server";
}

// Claims the whole body as written: curl aborts a transfer whose callback returns another count,
// and without a callback it would print the body to stdout.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

// Device and score are kept beside the URL because Missing later looks the row up by device and
// compares its score.
struct Save {
  std::string device;
  int score = 0;
  std::string url;
};

// A fresh GUID per call gives each save a device of its own, which lets rows be counted against
// acknowledgements. The hash covers name, score and secret joined without separators, so name and
// score must be the same text here as in the query.
Save NewSave(const std::string& base, int score) {
  Save s{engine::crypto::NewGuid(), score, {}};
  const std::string name = "Bench";
  s.url = base + "/highscore/savehighscores.php?table=NOVIK_HIGHSCORE&hash=" +
          engine::crypto::Md5Hex(name + std::to_string(score) + kSecret) + "&name=" + name +
          "&score=" + std::to_string(score) + "&device=" + s.device;
  return s;
}

enum class Mix { Saves, Reads, Both };

// Each finished request, failed or not, adds one time to allMs and one to either saveMs or readMs.
// Only saves answered with status 200 reach acknowledged.
struct LoadResult {
  std::vector<double> saveMs, readMs, allMs;
  long long failed = 0;
  std::vector<Save> acknowledged;
};

// `clients` keep-alive connections driven by `threads` threads, each with curl's multi
// interface, until `keepGoing` turns false; then what is in flight is finished.
LoadResult Drive(const std::string& base, int clients, int threads, Mix mix,
                 const std::function<bool()>& keepGoing) {
  struct Client {
    CURL* easy = nullptr;
    Clock::time_point start;
    bool save = false;
    Save current;
    int sent = 0;
  };
  // One result per thread, written by that thread alone, so no lock is needed; they are merged
  // after the joins.
  std::vector<LoadResult> perThread(static_cast<std::size_t>(threads));
  std::vector<std::thread> pool;
  const std::string list = base + "/highscore/gethighscores.php?table=NOVIK_HIGHSCORE";
  for (int t = 0; t < threads; ++t) {
    // t is captured by value because the loop changes it while threads run. The rest is by
    // reference, which holds because all threads are joined before Drive returns. keepGoing is
    // called from several threads at once, so it must tolerate that.
    pool.emplace_back([&, t] {
      LoadResult& r = perThread[static_cast<std::size_t>(t)];
      CURLM* multi = curl_multi_init();
      // The remainder goes to the first threads: 50 clients on 4 threads give 13, 13, 12 and 12.
      const int mine = clients / threads + (t < clients % threads ? 1 : 0);
      // Sized once and never grown, since curl keeps a pointer to each element.
      std::vector<Client> own(static_cast<std::size_t>(mine));
      auto next = [&](Client& c, int index) {
        // In Both, a client's even-numbered requests save and its odd ones read, starting with a
        // save.
        c.save = mix == Mix::Saves || (mix == Mix::Both && c.sent % 2 == 0);
        if (c.save) {
          // Thread, client and request number each take their own digits: thread 2, client 3,
          // fifth request (sent is 4) gives 200300004.
          c.current = NewSave(base, (t * 1000 + index) * 100000 + c.sent);
          curl_easy_setopt(c.easy, CURLOPT_URL, c.current.url.c_str());
          // The empty body makes this a POST, with the parameters in the URL. A handle keeps its
          // options between requests, so the method is set anew in both branches.
          curl_easy_setopt(c.easy, CURLOPT_POSTFIELDS, "");
          curl_easy_setopt(c.easy, CURLOPT_POSTFIELDSIZE, 0L);
        } else {
          curl_easy_setopt(c.easy, CURLOPT_URL, list.c_str());
          curl_easy_setopt(c.easy, CURLOPT_HTTPGET, 1L);
        }
        ++c.sent;
        c.start = Clock::now();
        curl_multi_add_handle(multi, c.easy);
      };
      for (int i = 0; i < mine; ++i) {
        Client& c = own[static_cast<std::size_t>(i)];
        c.easy = curl_easy_init();
        // Keeps curl from using signals for timeouts, which is required when several threads run
        // transfers.
        curl_easy_setopt(c.easy, CURLOPT_NOSIGNAL, 1L);
        // Bounds the final drain: a request that gets no answer ends as failed after 10 s instead
        // of holding the loop.
        curl_easy_setopt(c.easy, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(c.easy, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_setopt(c.easy, CURLOPT_PRIVATE, &c);
        // The first request goes out without asking keepGoing, so every client sends at least one
        // even when it returns false from the start.
        next(c, i);
      }
      int running = mine;
      while (running > 0) {
        // Overwrites running with the transfers still active. Each request started below adds one
        // back; otherwise a lone client whose transfer had just finished would leave the loop with
        // its next request pending.
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
          if (m->msg != CURLMSG_DONE) continue;
          Client* c = nullptr;
          curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &c);
          long status = 0;
          curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &status);
          const bool ok = m->data.result == CURLE_OK && status == 200;
          const double ms =
              std::chrono::duration<double, std::milli>(Clock::now() - c->start).count();
          (c->save ? r.saveMs : r.readMs).push_back(ms);
          r.allMs.push_back(ms);
          if (!ok) ++r.failed;
          // The save is moved out before next overwrites current for the following request.
          if (ok && c->save) r.acknowledged.push_back(std::move(c->current));
          // A handle must leave the multi before it can be added again, and m is no longer valid
          // after this call, so its fields are read above. The connection stays in the multi's
          // cache for reuse.
          curl_multi_remove_handle(multi, c->easy);
          if (keepGoing()) {
            // The element's offset restores the index it was first given, which keeps its scores
            // in the same range.
            next(*c, static_cast<int>(c - own.data()));
            ++running;
          }
        }
        // Sleeps until a socket is ready or 20 ms pass, instead of spinning.
        if (running > 0) curl_multi_poll(multi, nullptr, 0, 20, nullptr);
      }
      for (Client& c : own)
        curl_easy_cleanup(c.easy);
      curl_multi_cleanup(multi);
    });
  }
  for (auto& t : pool)
    t.join();
  LoadResult all;
  for (LoadResult& r : perThread) {
    all.saveMs.insert(all.saveMs.end(), r.saveMs.begin(), r.saveMs.end());
    all.readMs.insert(all.readMs.end(), r.readMs.begin(), r.readMs.end());
    all.allMs.insert(all.allMs.end(), r.allMs.begin(), r.allMs.end());
    all.failed += r.failed;
    for (Save& s : r.acknowledged)
      all.acknowledged.push_back(std::move(s));
  }
  return all;
}

// Any failure gives -1, which can never equal a number of acknowledged saves. Finalize and close
// accept the null handles left by an early failure.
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
  // A database that cannot be queried counts every save as missing.
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(h, "SELECT score FROM highscore WHERE device = ?1", -1, &s, nullptr) !=
          SQLITE_OK) {
    sqlite3_close(h);
    return static_cast<long long>(saves.size());
  }
  for (const Save& save : saves) {
    // SQLite does not copy the text; save outlives the step that reads it. The statement must be
    // reset before the next bind.
    sqlite3_bind_text(s, 1, save.device.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int(s, 0) != save.score) ++missing;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(h);
  return missing;
}

// Sorts the caller's vector in place and takes the nearest rank. For 100 values, p = 0.99 gives
// index 98 (98.01 + 0.5, cut off) and p = 1.0 gives 99, the maximum.
double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(index, v.size() - 1)];
}

// mkdtemp fills in the X's within the string itself. If it fails, path stays empty and the
// destructor removes nothing. Declared before a server, it is destroyed after it.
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

void ServerLoad(benchmark::State& state, fs::path binary, Mix mix) {
  const int clients = EnvInt("KORVANI_LOAD_CLIENTS", 50);
  const int threads = EnvInt("KORVANI_LOAD_THREADS", 4);
  const int seconds = EnvInt("KORVANI_LOAD_SECONDS", 10);
  for (auto _ : state) {
    TempDir dir;
    const fs::path db = dir.path / "scores.db";
    ScoreServerProcess server(binary);
    if (!server.Start(db)) {
      state.SkipWithError("the server did not start");
      return;
    }
    // A ranking of more rows than it shows, so that a read does its full work.
    const auto fillUntil = Clock::now() + std::chrono::seconds(30);
    // Asked once per finished request, this says yes 240 times; with the 10 unasked first requests
    // the fill makes 250 saves, unless 30 s run out.
    std::atomic<int> filled{0};
    const LoadResult fill = Drive(server.Base(), 10, 1, Mix::Saves,
                                  [&] { return ++filled <= 240 && Clock::now() < fillUntil; });
    // Set only after the fill, so that the fill takes none of the measured time.
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    LoadResult r = Drive(server.Base(), clients, threads, mix, [&] { return Clock::now() < end; });
    server.Stop(SIGTERM);

    const long long rows = CountRows(db);
    // The fill's saves are rows too, so they belong in the comparison though not in the latency
    // figures.
    const auto acknowledged =
        static_cast<long long>(r.acknowledged.size() + fill.acknowledged.size());
    state.counters["req_per_s"] = static_cast<double>(r.allMs.size()) / seconds;
    state.counters["p50_ms"] = Percentile(r.allMs, 0.50);
    state.counters["p99_ms"] = Percentile(r.allMs, 0.99);
    state.counters["max_ms"] = Percentile(r.allMs, 1.0);
    if (mix == Mix::Both) {
      state.counters["save_p99_ms"] = Percentile(r.saveMs, 0.99);
      state.counters["read_p99_ms"] = Percentile(r.readMs, 0.99);
    }
    state.counters["failed"] = static_cast<double>(r.failed + fill.failed);
    state.counters["lost"] = static_cast<double>(acknowledged - rows);
    if (r.failed + fill.failed != 0) state.SkipWithError("some requests failed");
    if (rows != acknowledged) state.SkipWithError("rows lost");
  }
}

void KillAndRestart(benchmark::State& state, fs::path binary) {
  const int clients = EnvInt("KORVANI_LOAD_CLIENTS", 50);
  const int threads = EnvInt("KORVANI_LOAD_THREADS", 4);
  const int kills = EnvInt("KORVANI_KILLS", 25);
  for (auto _ : state) {
    TempDir dir;
    const fs::path db = dir.path / "scores.db";
    std::vector<Save> acknowledged;
    bool started = true;
    for (int k = 0; k < kills && started; ++k) {
      // A new process each round on the same database, so each start after the first opens what a
      // kill left behind.
      ScoreServerProcess server(binary);
      started = server.Start(db);
      if (!started) break;
      // Kill in the middle of the load: requests in flight get no answer, and only those
      // answered count as acknowledged.
      std::atomic<bool> killed{false};
      std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The flag is set after the stop, so clients are still posting when the signal arrives.
        // Failed requests are expected here and are not reported.
        server.Stop(SIGKILL);
        killed = true;
      });
      LoadResult r = Drive(server.Base(), clients, threads, Mix::Saves, [&] { return !killed; });
      // The killer uses server and killed by reference, so it must end before this round's scope
      // does.
      killer.join();
      for (Save& s : r.acknowledged)
        acknowledged.push_back(std::move(s));
    }
    ScoreServerProcess restarted(binary);
    const bool up = started && restarted.Start(db);
    bool serving = false;
    if (up) {
      // With a predicate that is false at once, one client sends exactly one read.
      const LoadResult check = Drive(restarted.Base(), 1, 1, Mix::Reads, [] { return false; });
      serving = check.failed == 0 && !check.allMs.empty();
    }
    restarted.Stop(SIGTERM);

    // Checked save by save rather than by row count, since a kill can leave a row whose answer
    // never arrived.
    const long long missing = Missing(db, acknowledged);
    state.counters["kills"] = kills;
    state.counters["acknowledged"] = static_cast<double>(acknowledged.size());
    state.counters["missing"] = static_cast<double>(missing);
    if (!serving) state.SkipWithError("the restarted server does not answer");
    if (missing != 0) state.SkipWithError("acknowledged writes lost");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must run before the load threads exist, as must the matching cleanup after they have ended.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::vector<std::pair<std::string, fs::path>> servers;
  if (const char* baseline = std::getenv("KORVANI_SCORE_SERVER_BASELINE")) {
    servers.emplace_back("baseline", baseline);
  }
  servers.emplace_back("current", CurrentServer());
  const std::pair<const char*, Mix> mixes[] = {
      {"saves", Mix::Saves}, {"reads", Mix::Reads}, {"mix", Mix::Both}};
  // Each load with every server in turn, so that the figures compared stand next to each other.
  for (const auto& [mixName, mix] : mixes) {
    for (const auto& [name, binary] : servers) {
      // One iteration is a whole timed run. Real time is used because the work happens in other
      // threads and in the server process, which this thread's CPU time would not show.
      benchmark::RegisterBenchmark(("ServerLoad/" + name + "/" + mixName).c_str(), ServerLoad,
                                   binary, mix)
          ->Iterations(1)
          ->UseRealTime()
          ->Unit(benchmark::kSecond);
    }
  }
  for (const auto& [name, binary] : servers) {
    benchmark::RegisterBenchmark(("KillAndRestart/" + name).c_str(), KillAndRestart, binary)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
