/*
 * Runs the score server until it is told to stop: the arguments become a configuration, the SQLite
 * store is opened, the service works on the store and the server on the service. They are declared
 * in that order, so destruction runs from the server back to the store. A bad configuration exits
 * with 2, a store or port that fails with 1.
 */
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "server/score_server.h"
#include "server/score_service.h"
#include "server/server_config.h"
#include "server/sqlite_score_store.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto config = scoreserver::LoadServerConfig(args, &error);
  if (!config) {
    std::fprintf(stderr, "score-server: %s\n", error.c_str());
    return 2;
  }
  if (config->help) {
    std::fputs(scoreserver::kUsage, stdout);
    return 0;
  }

  auto store = scoreserver::SqliteScoreStore::Open(config->db, &error);
  if (!store) {
    std::fprintf(stderr, "score-server: cannot open %s: %s\n", config->db.string().c_str(),
                 error.c_str());
    return 1;
  }
  scoreserver::ScoreService service(*store, config->secret);
  scoreserver::ScoreServer server(service, config->options);

  // Block the stop signals before any thread exists, so that only the wait below sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  const int port = server.Start();
  if (port < 0) {
    std::fprintf(stderr, "score-server: cannot listen on %s:%d\n", config->options.bind.c_str(),
                 config->options.port);
    return 1;
  }
  std::printf("score-server listening on %s:%d\n", config->options.bind.c_str(), port);
  // Output to a pipe or file is buffered, and the wait below would hold this line back.
  std::fflush(stdout);

  int received = 0;
  // Takes the signal as a plain return value, so Stop runs as ordinary code on this thread, not
  // inside a signal handler.
  sigwait(&stopSignals, &received);
  server.Stop();
  return 0;
}
