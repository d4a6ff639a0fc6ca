#pragma once

// The score server's executable as a child process, for checks that kill it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

// Listens on a free loopback port over `db`, signing with kSecret, with no user's settings.
class ScoreServerProcess {
 public:
  static constexpr const char* kSecret = "bench";

  explicit ScoreServerProcess(std::filesystem::path binary) : binary_(std::move(binary)) {}
  bool Start(const std::filesystem::path& db) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string binary = binary_.string();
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
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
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
  ~ScoreServerProcess() { Stop(SIGTERM); }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::filesystem::path binary_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Runs `sql` on the server's database through a connection of its own, as its operator would
// (inserting missions, say); false when it fails.
inline bool ExecOnDatabase(const std::filesystem::path& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  bool ok = sqlite3_open(db.c_str(), &handle) == SQLITE_OK;
  if (ok) sqlite3_busy_timeout(handle, 2000);
  ok = ok && sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(handle);
  return ok;
}
