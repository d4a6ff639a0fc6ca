#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "server/score_service.h"

namespace httplib {
class Server;
}

namespace scoreserver {

struct ServerOptions {
  std::string bind = "127.0.0.1";
  int port = 8080;  // 0: any free port
  int threads = 32;
  std::size_t maxBodyBytes = 4096;  // the game posts empty forms
  // Receives one line per request: method, script, status; never query values. Called from
  // the server's threads, one call at a time. Default: the developer log.
  std::function<void(std::string_view)> requestLog;
};

// The HTTP front of a ScoreService.
class ScoreServer {
 public:
  ScoreServer(ScoreService& service, ServerOptions options);
  ~ScoreServer();
  ScoreServer(const ScoreServer&) = delete;
  ScoreServer& operator=(const ScoreServer&) = delete;

  // The port bound, or -1 when the address cannot be bound.
  int Bind();
  // Serves the bound port until Stop(); blocks.
  bool Serve();
  // Bind and Serve on a thread of its own; returns once requests are being accepted.
  int Start();
  // Safe from any thread; waits for the serving thread started by Start.
  void Stop();
  int Port() const { return port_; }

 private:
  void LogRequest(std::string_view line);

  ScoreService& service_;
  ServerOptions options_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  std::mutex logMutex_;
  int port_ = -1;
  std::atomic<bool> finished_{true};
};

}  // namespace scoreserver
