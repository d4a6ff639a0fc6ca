#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/score_service.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace scoreserver {

struct ServerOptions {
  std::string bind = "127.0.0.1";  // an IPv4 or IPv6 address
  int port = 8080;                 // 0: any free port
  int threads = 8;                 // event loops, each serving many connections
  // Request line and headers of one request, with the reply's headers; a request beyond it is
  // refused (414 or 431) and its connection closed.
  std::size_t maxRequestBytes = 16 * 1024;
  // A connection that sends or takes nothing for this long is closed.
  int idleTimeoutSeconds = 10;
  // A request whose line and headers have not all arrived this long after its first byte is
  // cut off, however slowly they keep coming.
  int headerTimeoutSeconds = 10;
  int maxConnections = 4096;
  int maxConnectionsPerAddress = 64;
  int listenBacklog = 1024;
  // How long Stop waits for the writes under way; those still waiting then are answered 503.
  int stopWaitSeconds = 30;
  // Receives one line per request: method, script, status; never query values. Called from
  // the server's threads, one call at a time. Default: the developer log.
  std::function<void(std::string_view)> requestLog;
};

// The HTTP front of a ScoreService. The scripts take no body: a request announcing one
// (a length, chunks or an encoding) is refused with 413 before any of it is read. Pipelined
// requests are answered in order; a write holds its connection (not a thread) until it is
// durable.
class ScoreServer {
 public:
  ScoreServer(ScoreService& service, ServerOptions options);
  ~ScoreServer();
  ScoreServer(const ScoreServer&) = delete;
  ScoreServer& operator=(const ScoreServer&) = delete;

  // Starts serving on threads of its own; the port bound, or -1 when it cannot listen.
  int Start();
  // Answers what is under way, then closes every connection. Safe from any thread.
  void Stop();
  int Port() const { return port_; }

 private:
  friend struct ServerCallbacks;
  struct Exchange;
  struct Pending;
  struct Watch;

  // A request's head is in: refuses a body before it is read. False drops the connection.
  bool Screen(MHD_Connection* connection, std::string_view method, std::string_view path);
  // The whole request is in: hands it to the service, and answers or waits for its answer.
  bool Dispatch(MHD_Connection* connection, std::string_view method, std::string_view path,
                const std::shared_ptr<Exchange>& exchange);
  bool Answer(MHD_Connection* connection, std::string_view method, std::string_view path,
              const Reply& reply, bool close);
  void LogRequest(std::string_view line);
  void WatchLoop();

  ScoreService& service_;
  ServerOptions options_;
  MHD_Daemon* daemon_ = nullptr;
  int port_ = -1;
  std::atomic<bool> stopping_{false};
  // Requests handed to the service and not answered yet; shared with the service's answers,
  // which may come after the server is gone.
  std::shared_ptr<Pending> pending_;
  std::mutex logMutex_;
  std::unique_ptr<Watch> watch_;  // connections still owing a complete request head
};

}  // namespace scoreserver
