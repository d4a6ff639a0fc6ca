/*
 * Requests go out through libcurl and are driven entirely from Poll. Send checks the address, sets
 * up a curl handle with its limits and callbacks, and files it in the multi set and in transfers_
 * under the same handle; no data moves yet. Poll drops the transfers whose request nobody holds
 * any more, advances the rest, and passes each one curl reports done to Finish, which settles the
 * request, and then to Remove, which frees the handle. AttachTo hooks Poll into a world's frame
 * and Detach undoes it.
 */
#include "platform/net/http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "platform/shared_library.h"
#include "platform/world.h"

namespace engine {

// Curl keeps raw pointers to this object for its callbacks and its error text, so it must not move
// and must outlive the easy handle. A unique_ptr in the map gives it a fixed address.
struct HttpClient::Transfer {
  CURL* easy = nullptr;
  // Weak, so that the sender's hold alone keeps the request going; Poll takes an expired pointer
  // as a cancellation.
  std::weak_ptr<HttpRequest> request;
  std::string body;
  std::size_t maxBytes = 0;
  std::size_t headerBytes = 0;
  // Set by the callbacks before they abort, so that Finish can tell an oversized reply from an
  // ordinary write error.
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

bool HasWebScheme(std::string_view url) {
  auto startsWith = [url](std::string_view prefix) {
    return url.size() > prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), url.begin(), [](char a, char b) {
             // tolower is undefined for negative values, which a plain char holding a non-ASCII
             // byte can have.
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return startsWith("http://") || startsWith("https://");
}

// libcurl and the many libraries it needs are loaded when the first client is made, so a run
// that sends nothing (no score server set up) never loads them.
struct CurlApi {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_cleanup)(CURLM*);
};

// Null when libcurl cannot be loaded (reported once).
const CurlApi* Curl() {
  // The initializer runs once, and a null result is kept too: after a failed load there is no
  // second try in this process.
  static const CurlApi* api = []() -> const CurlApi* {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    // Static because the returned pointer refers to it long after the lambda has ended.
    static CurlApi c;
    const bool ok = library != nullptr && BindSymbol(library, "curl_global_init", c.global_init) &&
                    BindSymbol(library, "curl_easy_init", c.easy_init) &&
                    BindSymbol(library, "curl_easy_setopt", c.easy_setopt) &&
                    BindSymbol(library, "curl_easy_getinfo", c.easy_getinfo) &&
                    BindSymbol(library, "curl_easy_cleanup", c.easy_cleanup) &&
                    BindSymbol(library, "curl_easy_strerror", c.easy_strerror) &&
                    BindSymbol(library, "curl_multi_init", c.multi_init) &&
                    BindSymbol(library, "curl_multi_add_handle", c.multi_add_handle) &&
                    BindSymbol(library, "curl_multi_remove_handle", c.multi_remove_handle) &&
                    BindSymbol(library, "curl_multi_perform", c.multi_perform) &&
                    BindSymbol(library, "curl_multi_info_read", c.multi_info_read) &&
                    BindSymbol(library, "curl_multi_cleanup", c.multi_cleanup);
    if (!ok) {
      Log::Error("http: libcurl.so.4 cannot be loaded; requests will fail");
      return nullptr;
    }
    // Has to come before any other libcurl call; here it is done before the table is handed out.
    c.global_init(CURL_GLOBAL_DEFAULT);
    return &c;
  }();
  return api;
}

// Only called once a client holds a transfer set, that is once libcurl is loaded.
const CurlApi& C() {
  return *Curl();
}

// Not owned. Whoever sets it must keep it alive until another transport or nullptr replaces it.
HttpTransport* g_transport = nullptr;

// Sends through the shared client and makes sure the current world polls it.
class SharedTransport final : public HttpTransport {
 public:
  std::shared_ptr<HttpRequest> Send(HttpMethod method, std::string url) override {
    HttpClient& client = HttpClient::Shared();
    // Done on each send because the current world may have changed since the last one; without a
    // world, someone else has to call Poll.
    if (World* world = World::Current()) client.AttachTo(*world);
    return client.Send(method, std::move(url));
  }
};

}  // namespace

void HttpRequest::Complete(long status, std::string text) {
  if (done_) return;
  done_ = true;
  status_ = status;
  text_ = std::move(text);
  // Only 2xx did what was asked. A redirect is never followed (it could lead an upload
  // elsewhere), so it is a failure that says why.
  if (status < 200 || status >= 300) error_ = "HTTP " + std::to_string(status);
  if (status >= 300 && status < 400) error_ += " (redirect not followed)";
}

void HttpRequest::Fail(std::string error) {
  if (done_) return;
  done_ = true;
  // Succeeded reads an empty error as success, so a failure without a text gets one.
  error_ = error.empty() ? std::string("request failed") : std::move(error);
}

HttpClient::HttpClient(HttpLimits limits) : limits_(limits) {
  // When libcurl is missing multi_ stays null: Send then fails each request and Poll returns at
  // once.
  if (const CurlApi* curl = Curl()) multi_ = curl->multi_init();
  if (multi_ == nullptr) Log::Error("http: could not create the transfer set; requests will fail");
}

HttpClient::~HttpClient() {
  Detach();
  // Remove erases the entry and destroys the Transfer, so the request is failed first and the loop
  // starts again from the new first entry.
  while (!transfers_.empty()) {
    Transfer& t = *transfers_.begin()->second;
    if (auto request = t.request.lock()) request->Fail("cancelled");
    Remove(t.easy);
  }
  // Comes last, since libcurl wants the easy handles taken out before their multi handle is
  // cleaned up.
  if (multi_ != nullptr) C().multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::Shared() {
  static HttpClient client;
  return client;
}

std::shared_ptr<HttpRequest> HttpClient::Send(HttpMethod method, std::string url) {
  auto request = std::make_shared<HttpRequest>(method, url);
  if (!HasWebScheme(url)) {
    request->Fail("unsupported address (only http and https)");
    return request;
  }
  CURL* easy = multi_ != nullptr ? C().easy_init() : nullptr;
  if (easy == nullptr) {
    request->Fail("could not start the request");
    return request;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->easy = easy;
  transfer->request = request;
  transfer->maxBytes = limits_.maxReplyBytes;

  C().easy_setopt(easy, CURLOPT_URL, request->Url().c_str());
  C().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  C().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
  C().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  C().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                  static_cast<long>(limits_.connectTimeout.count()));
  C().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.totalTimeout.count()));
  // Refuses a reply whose announced length is too large before its body arrives; WriteBody catches
  // those that announce none.
  C().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxReplyBytes));
  C().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  C().easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  C().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CountHeader);
  C().easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  C().easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
  if (method == HttpMethod::Post) {
    C().easy_setopt(easy, CURLOPT_POST, 1L);
    // Without a body given here curl would ask its read callback for one. The pointer is not
    // copied, which a string literal allows.
    C().easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    C().easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
  } else {
    C().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }

  if (C().multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    // The transfer is not in transfers_ yet, so Remove cannot clean up after this failure.
    C().easy_cleanup(easy);
    request->Fail("could not start the request");
    return request;
  }
  transfers_.emplace(easy, std::move(transfer));
  return request;
}

std::size_t HttpClient::WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // A body that fills the limit exactly is kept. With 1048576 allowed and 1048000 stored, another
  // 576 bytes pass and 577 abort.
  if (transfer->body.size() + bytes > transfer->maxBytes) {
    transfer->tooLarge = true;
    return 0;  // makes curl abort the transfer
  }
  transfer->body.append(data, bytes);
  return bytes;
}

std::size_t HttpClient::CountHeader(char*, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  // Headers have their own count against the same limit, so a long header block does not reduce
  // the room for the body.
  transfer->headerBytes += size * count;
  if (transfer->headerBytes > transfer->maxBytes) {
    transfer->tooLarge = true;
    return 0;
  }
  return size * count;
}

void HttpClient::Poll() {
  if (multi_ == nullptr) return;
  // Collected first, because Remove erases from the map this loop walks.
  std::vector<void*> abandoned;
  for (const auto& [easy, transfer] : transfers_) {
    if (transfer->request.expired()) abandoned.push_back(easy);
  }
  for (void* easy : abandoned)
    Remove(easy);
  if (transfers_.empty()) return;

  int running = 0;
  C().multi_perform(static_cast<CURLM*>(multi_), &running);
  int left = 0;
  while (CURLMsg* message = C().multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto it = transfers_.find(message->easy_handle);
    if (it == transfers_.end()) continue;
    // The result is read before Remove, since a message does not outlive the removal of its
    // handle.
    Finish(*it->second, static_cast<int>(message->data.result));
    Remove(message->easy_handle);
  }
}

void HttpClient::Finish(Transfer& transfer, int curlCode) {
  auto request = transfer.request.lock();
  if (!request) return;
  // Curl's OK means that a reply arrived, whatever its status; Complete decides whether that
  // status is a success.
  if (curlCode == CURLE_OK) {
    long status = 0;
    C().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    request->Complete(status, std::move(transfer.body));
  } else if (transfer.tooLarge || curlCode == CURLE_FILESIZE_EXCEEDED ||
             curlCode == CURLE_OUT_OF_MEMORY) {
    // libcurl gives up on one header line beyond its own bound as out of memory.
    request->Fail("reply too large");
  } else if (transfer.errorBuffer[0] != '\0') {
    // The buffer holds curl's detailed text for this transfer; the general text for the code is
    // the fallback.
    request->Fail(transfer.errorBuffer);
  } else {
    request->Fail(C().easy_strerror(static_cast<CURLcode>(curlCode)));
  }
}

void HttpClient::Remove(void* easy) {
  // The handle leaves the set before it is cleaned up, and the Transfer goes last because the
  // handle still points into it.
  C().multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy));
  C().easy_cleanup(static_cast<CURL*>(easy));
  transfers_.erase(easy);
}

void HttpClient::AttachTo(World& world) {
  // The address alone is not enough: a new world may sit where a destroyed one was. The expired
  // token shows that the hook is gone and a new one is needed.
  if (attachedWorld_ == &world && !hookAlive_.expired()) return;
  // The hook's lambda holds this token and the client keeps only a weak pointer to it, so the
  // client can tell whether the hook still exists.
  auto alive = std::make_shared<int>(0);
  hookAlive_ = alive;
  attachedWorld_ = &world;
  hookId_ = world.AddHook(FramePhase::Routines, [this, alive] { Poll(); });
}

void HttpClient::Detach() {
  // An expired token means that the world may be gone as well, so its pointer is not touched then.
  if (!hookAlive_.expired() && attachedWorld_ != nullptr) attachedWorld_->RemoveHook(hookId_);
  attachedWorld_ = nullptr;
  hookAlive_.reset();
}

HttpTransport& WebTransport() {
  static SharedTransport shared;
  return g_transport != nullptr ? *g_transport : shared;
}

void SetWebTransport(HttpTransport* transport) {
  g_transport = transport;
}

}  // namespace engine
