#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "platform/routine.h"

namespace engine {

class World;

enum class HttpMethod { Get, Post };

// One web request and, once it is done, its outcome. The sender holds it; the transport fills
// it in. Dropping every hold on a pending request cancels it.
class HttpRequest {
 public:
  HttpRequest(HttpMethod method, std::string url) : method_(method), url_(std::move(url)) {}

  HttpMethod Method() const { return method_; }
  const std::string& Url() const { return url_; }
  bool Done() const { return done_; }
  bool Succeeded() const { return done_ && error_.empty(); }
  // The HTTP status of the reply; 0 when none came.
  long Status() const { return status_; }
  // The reply body (also kept for an HTTP error status).
  const std::string& Text() const { return text_; }
  // Empty on success (a 2xx status); "HTTP <code>" for any other status, with
  // " (redirect not followed)" for a 3xx; "reply too large" for a body or headers beyond the
  // limit; else what went wrong.
  const std::string& Error() const { return error_; }

  // For transports. The first completion counts; later ones are ignored.
  void Complete(long status, std::string text);
  void Fail(std::string error);

 private:
  HttpMethod method_;
  std::string url_;
  bool done_ = false;
  long status_ = 0;
  std::string text_;
  std::string error_;
};

// Sends requests: GET, or POST with an empty form (every value travels in the address).
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual std::shared_ptr<HttpRequest> Send(HttpMethod method, std::string url) = 0;
};

struct HttpLimits {
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds totalTimeout{15000};
  std::size_t maxReplyBytes = 1024 * 1024;  // the body, and the headers apart
};

// HTTP and HTTPS over libcurl's multi interface. No threads of its own: transfers advance and
// complete only inside Poll, on the caller's thread (the main loop, once per frame).
class HttpClient final : public HttpTransport {
 public:
  explicit HttpClient(HttpLimits limits = {});
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The process-wide client the game's requests use.
  static HttpClient& Shared();

  // An address other than http:// or https:// gives a request that has already failed.
  std::shared_ptr<HttpRequest> Send(HttpMethod method, std::string url) override;
  // Never blocks.
  void Poll();
  std::size_t PendingCount() const { return transfers_.size(); }
  // Polls this client in the world's routine phase, once per frame; attaching again to the
  // same world does nothing.
  void AttachTo(World& world);

 private:
  struct Transfer;
  static std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t CountHeader(char* data, std::size_t size, std::size_t count, void* user);
  void Finish(Transfer& transfer, int curlCode);
  void Remove(void* easy);
  void Detach();

  HttpLimits limits_;
  void* multi_ = nullptr;
  std::map<void*, std::unique_ptr<Transfer>> transfers_;
  World* attachedWorld_ = nullptr;
  int hookId_ = 0;
  std::weak_ptr<int> hookAlive_;  // expires with the hook, that is with its world
};

// The transport the game's requests go through: the shared client (polled by the current
// world) unless a test put another in its place. nullptr restores the shared client.
HttpTransport& WebTransport();
void SetWebTransport(HttpTransport* transport);

// For a routine: co_await WaitForRequest(request) resumes once the request is done.
inline WaitUntil WaitForRequest(std::shared_ptr<const HttpRequest> request) {
  return WaitUntil{
      [request = std::move(request)] { return request == nullptr || request->Done(); }};
}

}  // namespace engine
