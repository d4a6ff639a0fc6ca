#include "server/score_server.h"

#include <httplib.h>

#include <chrono>

#include "platform/log.h"

namespace scoreserver {
namespace {

// Request paths are outside text: keep the log line to printable characters, and short.
std::string Printable(std::string_view text, std::size_t max) {
  std::string out;
  for (char c : text.substr(0, max))
    out.push_back(c > 0x20 && c < 0x7F ? c : '?');
  return out;
}

}  // namespace

ScoreServer::ScoreServer(ScoreService& service, ServerOptions options)
    : service_(service), options_(std::move(options)), http_(std::make_unique<httplib::Server>()) {
  const std::size_t threads = options_.threads > 0 ? static_cast<std::size_t>(options_.threads) : 1;
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http_->set_payload_max_length(options_.maxBodyBytes);
  // Headers and body go out in separate writes; without this, delayed ACKs add 40 ms a reply.
  http_->set_tcp_nodelay(true);
  http_->set_read_timeout(std::chrono::seconds(5));
  http_->set_write_timeout(std::chrono::seconds(5));
  // An idle connection holds a worker, and a stop waits for it.
  http_->set_keep_alive_timeout(2);

  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    const Reply reply = service_.Handle(req.method, req.path, req.target);
    res.status = reply.status;
    if (reply.status == 405) res.set_header("Allow", req.method == "POST" ? "GET" : "POST");
    res.set_content(reply.body, reply.contentType.c_str());
  };
  http_->Get(".*", handler);
  http_->Post(".*", handler);
  http_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("internal error\n", "text/plain");
      });
  http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    const std::string_view script = ScoreService::ScriptOf(req.path);
    LogRequest(Printable(req.method, 16) + " " +
               (script.empty() ? std::string("-") : std::string(script)) + " " +
               std::to_string(res.status));
  });
}

ScoreServer::~ScoreServer() {
  Stop();
}

int ScoreServer::Bind() {
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.bind);
  } else {
    port_ = http_->bind_to_port(options_.bind, options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) port_ = -1;
  return port_;
}

bool ScoreServer::Serve() {
  return port_ > 0 && http_->listen_after_bind();
}

int ScoreServer::Start() {
  if (Bind() < 0) return -1;
  finished_ = false;
  thread_ = std::thread([this] {
    Serve();
    finished_ = true;
  });
  // stop() only takes effect once the listening loop runs.
  for (int i = 0; i < 2000 && !http_->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return port_;
}

void ScoreServer::Stop() {
  if (!thread_.joinable()) {
    http_->stop();
    return;
  }
  // stop() does nothing until the listening loop runs, so repeat it until the thread is out.
  while (!finished_) {
    http_->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  thread_.join();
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
