#include "server/score_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/log.h"

namespace scoreserver {
namespace {

using Clock = std::chrono::steady_clock;

// Request paths are outside text: keep the log line to printable characters, and short.
std::string Printable(std::string_view text, std::size_t max) {
  std::string out;
  for (char c : text.substr(0, max))
    out.push_back(c > 0x20 && c < 0x7F ? c : '?');
  return out;
}

// Whether the request announces a body: a length other than 0, chunks, or an encoding.
bool AnnouncesBody(MHD_Connection* connection) {
  const char* length =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
  return (length != nullptr && std::strcmp(length, "0") != 0) ||
         MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                     MHD_HTTP_HEADER_TRANSFER_ENCODING) != nullptr ||
         MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                     MHD_HTTP_HEADER_CONTENT_ENCODING) != nullptr;
}

}  // namespace

// One request from its request line to its reply. Shared with the service's answer, which
// may come on another thread after the connection was suspended.
struct ScoreServer::Exchange {
  explicit Exchange(std::string t) : target(std::move(t)) {}
  const std::string target;  // raw path and query, as received
  bool screened = false;     // these two only touched on the connection's thread
  bool dispatched = false;
  MHD_Connection* connection = nullptr;  // set before the service sees the request
  std::mutex mutex;                      // guards the three below
  bool suspended = false;
  bool abandoned = false;  // answered by Stop: the service's answer, if it comes, goes nowhere
  std::optional<Reply> reply;
};

struct ScoreServer::Pending {
  std::mutex mutex;
  std::unordered_set<std::shared_ptr<Exchange>> waiting;
  std::size_t Count() {
    std::lock_guard lock(mutex);
    return waiting.size();
  }
};

// Connections that have not yet sent a whole request head since they opened or since their
// last reply, with the time that started; a thread cuts off those past the head time-out.
struct ScoreServer::Watch {
  struct Connection {
    int fd = -1;
    std::optional<Clock::time_point> headSince;
    bool cut = false;
  };
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::unordered_set<Connection*> open;
  std::thread thread;
};

// The C callbacks, with the signatures the library wants.
struct ServerCallbacks {
  static void* RequestLine(void*, const char* uri, MHD_Connection*) {
    // The library keeps the request line within its memory limit, so this copy is bounded.
    return new std::shared_ptr<ScoreServer::Exchange>(
        std::make_shared<ScoreServer::Exchange>(uri != nullptr ? uri : ""));
  }

  static MHD_Result Request(void* self, MHD_Connection* connection, const char* url,
                            const char* method, const char*, const char*, std::size_t* uploadSize,
                            void** context) {
    auto& server = *static_cast<ScoreServer*>(self);
    auto*& holder = reinterpret_cast<std::shared_ptr<ScoreServer::Exchange>*&>(*context);
    if (holder == nullptr)
      holder =
          new std::shared_ptr<ScoreServer::Exchange>(std::make_shared<ScoreServer::Exchange>(url));
    ScoreServer::Exchange& exchange = **holder;
    if (!exchange.screened) {
      // Headers in, body (if any) not read: the one moment to refuse a body unread.
      exchange.screened = true;
      return server.Screen(connection, method, url) ? MHD_YES : MHD_NO;
    }
    if (*uploadSize != 0) {  // never with a body refused above; dropped if it ever came
      *uploadSize = 0;
      return MHD_YES;
    }
    if (!exchange.dispatched) {
      // The whole request is in: answering now keeps the connection open for the next one.
      exchange.dispatched = true;
      return server.Dispatch(connection, method, url, *holder) ? MHD_YES : MHD_NO;
    }
    std::unique_lock lock(exchange.mutex);
    if (!exchange.reply) return MHD_YES;
    const Reply reply = std::move(*exchange.reply);
    exchange.reply.reset();
    lock.unlock();
    return server.Answer(connection, method, url, reply, false) ? MHD_YES : MHD_NO;
  }

  static void RequestDone(void* self, MHD_Connection* connection, void** context,
                          MHD_RequestTerminationCode) {
    delete static_cast<std::shared_ptr<ScoreServer::Exchange>*>(*context);
    *context = nullptr;
    // The next request's head is owed from now on.
    auto& server = *static_cast<ScoreServer*>(self);
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info != nullptr && info->socket_context != nullptr && server.watch_) {
      std::lock_guard lock(server.watch_->mutex);
      static_cast<ScoreServer::Watch::Connection*>(info->socket_context)->headSince = Clock::now();
    }
  }

  static void Connection(void* self, MHD_Connection* connection, void** socketContext,
                         MHD_ConnectionNotificationCode what) {
    auto& server = *static_cast<ScoreServer*>(self);
    ScoreServer::Watch& watch = *server.watch_;
    std::lock_guard lock(watch.mutex);
    if (what == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info =
          MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      auto* c = new ScoreServer::Watch::Connection{info != nullptr ? info->connect_fd : -1,
                                                   Clock::now(), false};
      watch.open.insert(c);
      *socketContext = c;
    } else {
      auto* c = static_cast<ScoreServer::Watch::Connection*>(*socketContext);
      watch.open.erase(c);
      delete c;
      *socketContext = nullptr;
    }
  }
};

ScoreServer::ScoreServer(ScoreService& service, ServerOptions options)
    : service_(service), options_(std::move(options)), pending_(std::make_shared<Pending>()) {}

ScoreServer::~ScoreServer() {
  Stop();
}

int ScoreServer::Start() {
  if (daemon_ != nullptr) return port_;
  sockaddr_storage address{};
  unsigned int flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (inet_pton(AF_INET, options_.bind.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<std::uint16_t>(options_.port));
  } else if (inet_pton(AF_INET6, options_.bind.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(options_.port));
    flags |= MHD_USE_IPv6;
  } else {
    return -1;
  }
  stopping_ = false;
  watch_ = std::make_unique<Watch>();
  daemon_ = MHD_start_daemon(
      flags, static_cast<std::uint16_t>(options_.port), nullptr, nullptr, &ServerCallbacks::Request,
      this, MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
      MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned int>(std::max(1, options_.threads)),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, options_.maxRequestBytes, MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned int>(std::max(1, options_.idleTimeoutSeconds)),
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned int>(std::max(1, options_.maxConnections)),
      MHD_OPTION_PER_IP_CONNECTION_LIMIT,
      static_cast<unsigned int>(std::max(1, options_.maxConnectionsPerAddress)),
      MHD_OPTION_LISTEN_BACKLOG_SIZE,
      static_cast<unsigned int>(std::max(1, options_.listenBacklog)), MHD_OPTION_STRICT_FOR_CLIENT,
      1, MHD_OPTION_URI_LOG_CALLBACK, &ServerCallbacks::RequestLine, this,
      MHD_OPTION_NOTIFY_COMPLETED, &ServerCallbacks::RequestDone, this,
      MHD_OPTION_NOTIFY_CONNECTION, &ServerCallbacks::Connection, this, MHD_OPTION_END);
  if (daemon_ == nullptr) {
    watch_.reset();
    return -1;
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info != nullptr && info->port != 0 ? info->port : options_.port;
  watch_->thread = std::thread([this] { WatchLoop(); });
  return port_;
}

void ScoreServer::Stop() {
  if (daemon_ == nullptr) return;
  // New requests are refused from now on; the writes under way are answered first, since a
  // suspended connection must be resumed before the library lets it go.
  stopping_ = true;
  const auto giveUp = Clock::now() + std::chrono::seconds(std::max(0, options_.stopWaitSeconds));
  while (pending_->Count() > 0 && Clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Past the wait, those still waiting (behind a database that stays locked, say) are told the
  // server is stopping: the library cannot stop with a connection still suspended.
  std::vector<std::shared_ptr<Exchange>> late;
  {
    std::lock_guard lock(pending_->mutex);
    late.assign(pending_->waiting.begin(), pending_->waiting.end());
  }
  for (const auto& exchange : late) {
    std::lock_guard lock(exchange->mutex);
    if (exchange->reply) continue;
    exchange->abandoned = true;
    exchange->reply = Reply{503, "stopping\n"};
    if (exchange->suspended) {
      exchange->suspended = false;
      MHD_resume_connection(exchange->connection);
    }
  }
  {
    std::lock_guard lock(watch_->mutex);
    watch_->stop = true;
  }
  watch_->wake.notify_all();
  watch_->thread.join();
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
  watch_.reset();
}

bool ScoreServer::Screen(MHD_Connection* connection, std::string_view method,
                         std::string_view path) {
  if (const MHD_ConnectionInfo* info =
          MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
      info != nullptr && info->socket_context != nullptr) {
    std::lock_guard lock(watch_->mutex);
    static_cast<Watch::Connection*>(info->socket_context)->headSince.reset();
  }
  if (AnnouncesBody(connection)) {
    return Answer(connection, method, path, Reply{413, "no body accepted\n"}, true);
  }
  return true;
}

bool ScoreServer::Dispatch(MHD_Connection* connection, std::string_view method,
                           std::string_view path, const std::shared_ptr<Exchange>& exchange) {
  exchange->connection = connection;
  {
    // Checked and counted at once, so that Stop never misses a request it let through.
    std::unique_lock lock(pending_->mutex);
    if (stopping_) {
      lock.unlock();
      return Answer(connection, method, path, Reply{503, "stopping\n"}, true);
    }
    pending_->waiting.insert(exchange);
  }
  service_.Handle(method, path, exchange->target, [exchange, pending = pending_](Reply reply) {
    {
      std::lock_guard lock(exchange->mutex);
      if (!exchange->abandoned) {
        exchange->reply = std::move(reply);
        if (exchange->suspended) {
          exchange->suspended = false;
          MHD_resume_connection(exchange->connection);
        }
      }
    }
    std::lock_guard lock(pending->mutex);
    pending->waiting.erase(exchange);
  });
  std::unique_lock lock(exchange->mutex);
  if (!exchange->reply) {
    // A write: the connection waits for its commit without holding this thread.
    exchange->suspended = true;
    MHD_suspend_connection(connection);
    return true;
  }
  const Reply reply = std::move(*exchange->reply);
  exchange->reply.reset();
  lock.unlock();
  return Answer(connection, method, path, reply, false);
}

bool ScoreServer::Answer(MHD_Connection* connection, std::string_view method, std::string_view path,
                         const Reply& reply, bool close) {
  MHD_Response* response = MHD_create_response_from_buffer(
      reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return false;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
  if (reply.status == 405) {
    const std::string allow(ScoreService::MethodsOf(path));
    MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, allow.c_str());
  }
  if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const bool queued =
      MHD_queue_response(connection, static_cast<unsigned int>(reply.status), response) == MHD_YES;
  MHD_destroy_response(response);
  const std::string_view script = ScoreService::ScriptOf(path);
  LogRequest(Printable(method, 16) + " " +
             (script.empty() ? std::string("-") : std::string(script)) + " " +
             std::to_string(reply.status));
  return queued;
}

void ScoreServer::WatchLoop() {
  const auto limit = std::chrono::seconds(std::max(1, options_.headerTimeoutSeconds));
  std::unique_lock lock(watch_->mutex);
  while (!watch_->stop) {
    watch_->wake.wait_for(lock, std::chrono::milliseconds(200));
    const auto now = Clock::now();
    for (Watch::Connection* c : watch_->open) {
      if (c->cut || !c->headSince || now - *c->headSince < limit || c->fd < 0) continue;
      // The library sees the connection end and closes it (and tells us) on its own thread.
      shutdown(c->fd, SHUT_RDWR);
      c->cut = true;
    }
  }
}

void ScoreServer::LogRequest(std::string_view line) {
  std::lock_guard lock(logMutex_);
  if (options_.requestLog) {
    options_.requestLog(line);
  } else {
    engine::Log::Info(line);
  }
}

}  // namespace scoreserver
