/*
 * Runs the HTTP client against a real server on a second thread and checks how replies, limits,
 * refusals, connection errors and dropped requests show up in the request object. Send returns a
 * shared request, and one that is really sent moves on only when the client is polled, by a test's
 * own loop or by a world's frames, so each wait is a loop with a deadline. The server thread
 * shares its list of request heads with the test under a mutex. Some requests are completed by
 * hand, without a client, to test the outcome rules alone.
 */
#include "platform/net/http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/world.h"

namespace {

using engine::HttpClient;
using engine::HttpMethod;
using engine::HttpRequest;

// A loopback HTTP server on a free port that answers by path: "/ok" 200 "hello", "/missing"
// 404, "/big" a 4000-byte body, "/bigheader" and "/manyheaders" oversized headers, "/stall"
// never. Keeps the head of every request it reads.
class CannedServer {
 public:
  CannedServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port is still zero here, which lets the system pick a free one; getsockname below reads
    // back which.
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener_, 16);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because Run uses the listener from the other thread as soon as it begins.
    thread_ = std::thread([this] { Run(); });
  }
  ~CannedServer() {
    // The flag has to come before the join, since Run leaves its loops only on seeing it. The
    // listener is closed after the join, so the thread never polls a closed descriptor.
    stop_ = true;
    thread_.join();
    close(listener_);
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Returns a copy, so the caller can read it while the server thread goes on adding heads.
  std::vector<std::string> Heads() const {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  // Waits 10 ms at most, so the loops in Run get back to the stop flag instead of blocking in
  // accept or read.
  bool Readable(int fd) const {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 10) > 0;
  }

  void Run() {
    std::vector<int> stalled;
    while (!stop_) {
      if (!Readable(listener_)) continue;
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      std::string head;
      char buffer[1024];
      // A head may arrive in pieces, so reading goes on until the blank line that ends it, or
      // until the client closes or an error comes up. No body is read.
      while (!stop_ && head.find("\r\n\r\n") == std::string::npos) {
        if (!Readable(fd)) continue;
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
      }
      {
        // Stored before the reply goes out, so a test that has its reply is sure to find the head
        // in Heads.
        std::lock_guard lock(mutex_);
        heads_.push_back(head);
      }
      // Takes what lies between the first space and " HTTP/": in "GET /ok HTTP/1.1" these are at 3
      // and 7, so 7 - 3 - 1 = 3 characters from index 4 give "/ok".
      const std::string path =
          head.substr(head.find(' ') + 1, head.find(" HTTP/") - head.find(' ') - 1);
      std::string reply;
      // Matches by prefix, so that "/ok" with a query gets the same answer.
      if (path.rfind("/ok", 0) == 0) {
        reply = Response("200 OK", "hello");
      } else if (path == "/missing") {
        reply = Response("404 Not Found", "no");
      } else if (path == "/big") {
        reply = Response("200 OK", std::string(4000, 'x'));
      } else if (path == "/bigheader") {  // one header line beyond what libcurl takes
        reply = "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(300 * 1024, 'h') +
                "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      } else if (path == "/manyheaders") {  // each line short, all together too many
        reply = "HTTP/1.1 200 OK\r\n";
        // Each line is 7 + 100 + 2 = 109 bytes, so twenty make 2180. That passes the 1000-byte
        // limit of ShortLimits with a body of only 2, so headers must count towards it.
        for (int i = 0; i < 20; ++i)
          reply += "X-Pad: " + std::string(100, 'h') + "\r\n";
        reply += "Content-Length: 2\r\nConnection: close\r\n\r\nok";
      } else {
        // The connection stays open without an answer, since closing it would look like an error
        // instead of a silent server. The loop goes on serving others meanwhile.
        stalled.push_back(fd);
        continue;
      }
      // The client may give up mid-reply: no SIGPIPE for that.
      (void)!send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      close(fd);
    }
    for (int fd : stalled)
      close(fd);
  }

  // Announces the close because Run shuts the socket after one reply; the client must not reuse
  // the connection.
  static std::string Response(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

// Polls until the request is done; the bound only guards against a hung test.
void PollUntilDone(HttpClient& client, const HttpRequest& request) {
  // Also returns when the deadline passes, so callers still have to check Done.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!request.Done() && std::chrono::steady_clock::now() < giveUp) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The 300 ms total keeps the "/stall" case quick, and 1000 bytes lies between the short replies
// and the 4000 of "/big".
engine::HttpLimits ShortLimits() {
  engine::HttpLimits limits;
  limits.connectTimeout = std::chrono::milliseconds(1000);
  limits.totalTimeout = std::chrono::milliseconds(300);
  limits.maxReplyBytes = 1000;
  return limits;
}

TEST(HttpClientTest, OutcomesByReply) {
  CannedServer server;
  HttpClient client(ShortLimits());
  struct Case {
    const char* path;
    bool succeeded;
    long status;        // 0: not checked
    const char* error;  // nullptr: any non-empty text
    const char* text;
  };
  const Case cases[] = {
      {"/ok", true, 200, "", "hello"},
      {"/missing", false, 404, "HTTP 404", "no"},
      {"/big", false, 0, "reply too large", nullptr},
      {"/bigheader", false, 0, "reply too large", nullptr},
      {"/manyheaders", false, 0, "reply too large", nullptr},
      {"/stall", false, 0, nullptr, nullptr},  // the total time-out ends it
  };
  for (const Case& c : cases) {
    auto request = client.Send(HttpMethod::Get, server.Url(c.path));
    EXPECT_FALSE(request->Done()) << "completes only in Poll";
    PollUntilDone(client, *request);
    ASSERT_TRUE(request->Done()) << c.path;
    EXPECT_EQ(request->Succeeded(), c.succeeded) << c.path;
    if (c.status != 0) {
      EXPECT_EQ(request->Status(), c.status) << c.path;
    }
    if (c.error != nullptr) {
      EXPECT_EQ(request->Error(), c.error) << c.path;
    } else {
      EXPECT_FALSE(request->Error().empty()) << c.path;
    }
    if (c.text != nullptr) {
      EXPECT_EQ(request->Text(), c.text) << c.path;
    }
  }
  // Failed and timed-out requests must leave the client's list just like successful ones.
  EXPECT_EQ(client.PendingCount(), 0u);
}

TEST(HttpClientTest, PostSendsAnEmptyFormAndKeepsTheQuery) {
  CannedServer server;
  HttpClient client(ShortLimits());
  auto request = client.Send(HttpMethod::Post, server.Url("/ok?name=Ann%20%26%20Bo&score=120"));
  PollUntilDone(client, *request);
  EXPECT_TRUE(request->Succeeded()) << request->Error();
  const auto heads = server.Heads();
  ASSERT_EQ(heads.size(), 1u);
  // The query must go out exactly as encoded: a decoded %26 would be a bare "&" and cut the name
  // in two.
  EXPECT_EQ(heads[0].rfind("POST /ok?name=Ann%20%26%20Bo&score=120 HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(heads[0].find("Content-Length: 0\r\n"), std::string::npos);
}

TEST(HttpClientTest, RefusesOtherSchemesAndReportsConnectionErrors) {
  HttpClient client(ShortLimits());
  // Send itself refuses these, so they are done before any Poll and never become pending.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "/highscore/x.php", ""}) {
    auto request = client.Send(HttpMethod::Get, url);
    EXPECT_TRUE(request->Done()) << url;
    EXPECT_FALSE(request->Succeeded()) << url;
  }
  EXPECT_EQ(client.PendingCount(), 0u);

  // A port nobody listens on.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // The system has just given out this port as free and nothing ever listened on it, so a
  // connection is refused. The address keeps the number after the close.
  close(fd);
  auto refused = client.Send(HttpMethod::Get,
                             "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
  PollUntilDone(client, *refused);
  EXPECT_TRUE(refused->Done());
  EXPECT_FALSE(refused->Succeeded());
  EXPECT_EQ(refused->Status(), 0);
  EXPECT_FALSE(refused->Error().empty());
}

TEST(HttpClientTest, DroppingARequestCancelsIt) {
  CannedServer server;
  HttpClient client(ShortLimits());
  auto request = client.Send(HttpMethod::Get, server.Url("/stall"));
  // This first Poll leaves the request in flight; the test then drops its only reference, and the
  // next Poll has to let it go.
  client.Poll();
  EXPECT_EQ(client.PendingCount(), 1u);
  request.reset();
  client.Poll();
  EXPECT_EQ(client.PendingCount(), 0u);
}

TEST(HttpRequestTest, FirstCompletionCountsAndErrorStatusesFail) {
  HttpRequest request(HttpMethod::Get, "http://x/");
  request.Complete(500, "oops");
  // The first result stands: neither the later success nor the failure text may replace 500 and
  // "oops".
  request.Complete(200, "late");
  request.Fail("later");
  EXPECT_TRUE(request.Done());
  EXPECT_FALSE(request.Succeeded());
  EXPECT_EQ(request.Status(), 500);
  EXPECT_EQ(request.Error(), "HTTP 500");
  EXPECT_EQ(request.Text(), "oops");

  // Only 2xx succeeds: a redirect stored nothing, and says so.
  struct Case {
    long status;
    const char* error;
  };
  for (const Case& c : {Case{200, ""}, Case{204, ""}, Case{299, ""}, Case{101, "HTTP 101"},
                        Case{301, "HTTP 301 (redirect not followed)"},
                        Case{308, "HTTP 308 (redirect not followed)"},
                        Case{399, "HTTP 399 (redirect not followed)"}}) {
    HttpRequest r(HttpMethod::Post, "http://x/");
    r.Complete(c.status, "");
    // Success is expected exactly where the table's error text is empty.
    EXPECT_EQ(r.Succeeded(), c.error[0] == '\0') << c.status;
    EXPECT_EQ(r.Error(), c.error) << c.status;
  }
}

class WaitingComponent : public engine::ScriptComponent {
 public:
  // Takes the pointer by value: the coroutine keeps its own copy, so the request stays alive while
  // the routine is suspended.
  engine::TimedRoutine Wait(std::shared_ptr<const HttpRequest> request) {
    co_await engine::WaitForRequest(request);
    finishedAtFrame = engine::World::Get().FrameCount();
    text = request->Text();
  }
  // Stays at -1 until the wait is over, which is what the test's loop watches.
  int finishedAtFrame = -1;
  std::string text;
};

TEST(HttpClientTest, AWorldPollsAnAttachedClientAndRoutinesWaitForRequests) {
  CannedServer server;
  HttpClient client(ShortLimits());
  // Declared after the client and therefore destroyed first, while the client it polls still
  // exists.
  engine::World world;
  client.AttachTo(world);
  client.AttachTo(world);  // once is enough; a second hook would poll twice
  auto* waiter = world.CreateObject("waiter")->AddComponent<WaitingComponent>();
  auto request = client.Send(HttpMethod::Get, server.Url("/ok"));
  world.StartRoutine(*waiter, waiter->Wait(request));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waiter->finishedAtFrame < 0 && std::chrono::steady_clock::now() < giveUp) {
    world.Frame(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(waiter->text, "hello");
  EXPECT_GT(waiter->finishedAtFrame, 0);
}

TEST(WebTransportTest, SharedClientIsPolledByTheCurrentWorld) {
  CannedServer server;
  for (int run = 0; run < 2; ++run) {  // a new world picks the shared client up again
    engine::World world;
    // Nothing here calls Poll or AttachTo: the frames of this run's world alone must finish the
    // request.
    auto request = engine::WebTransport().Send(HttpMethod::Get, server.Url("/ok"));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->Done() && std::chrono::steady_clock::now() < giveUp) {
      world.Frame(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(request->Succeeded()) << request->Error();
  }
}

}  // namespace
