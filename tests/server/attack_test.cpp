// The server as an attacker meets it, over raw sockets: bodies it never asked for, headers
// without end, clients that send a byte now and then, pipelined requests.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "online/score_client.h"
#include "server/score_server.h"
#include "server/score_service.h"
#include "server/sqlite_score_store.h"
#include "server_db.h"
#include "support/temp_settings.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kSecret = "abcde";
constexpr const char* kDevice = "aaaaaaaa-1111-4222-8333-000000000001";
constexpr int kPerAddress = 4;

// A memory figure of this process (the server runs in it) from /proc, in bytes: "VmHWM" the
// peak resident size, "VmRSS" the current one.
long long MemoryBytes(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0 && line.size() > key.size() && line[key.size()] == ':') {
      return std::stoll(line.substr(key.size() + 1)) * 1024;
    }
  }
  return -1;
}

// One TCP connection to the server, non-blocking, from a chosen loopback address.
class Raw {
 public:
  Raw(int port, const char* from = "127.0.0.1") {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to);
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, 2000);
  }
  ~Raw() { close(fd_); }
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;

  // Sends what the peer takes within `wait`; the bytes taken.
  std::size_t Send(std::string_view data, std::chrono::milliseconds wait = 2000ms) {
    std::size_t sent = 0;
    const auto giveUp = Clock::now() + wait;
    while (sent < data.size() && Clock::now() < giveUp) {
      const ssize_t n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 50);
    }
    return sent;
  }
  // Reads until `done` holds for what came, the peer closes, or `wait` passes.
  template <class Done>
  std::string ReadUntil(Done done, std::chrono::milliseconds wait = 3000ms) {
    const auto giveUp = Clock::now() + wait;
    while (!done(in_) && !closed_ && Clock::now() < giveUp) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buffer[16384];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n > 0) {
        in_.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        closed_ = true;
      }
    }
    return in_;
  }
  std::string ReadReplyHead() {
    return ReadUntil(
        [](const std::string& in) { return in.find("\r\n\r\n") != std::string::npos; });
  }
  // Whether the server has closed the connection, waiting up to `wait`.
  bool ClosedWithin(std::chrono::milliseconds wait) {
    ReadUntil([](const std::string&) { return false; }, wait);
    return closed_;
  }

 private:
  int fd_ = -1;
  std::string in_;
  bool closed_ = false;
};

// The replies in `in`, in order: status and body, by their lengths.
struct Parsed {
  int status;
  std::string body;
};
std::vector<Parsed> SplitReplies(const std::string& in) {
  std::vector<Parsed> out;
  std::size_t at = 0;
  while (at < in.size()) {
    const auto headEnd = in.find("\r\n\r\n", at);
    if (headEnd == std::string::npos) break;
    const std::string head = in.substr(at, headEnd - at);
    const auto lengthAt = head.find("Content-Length: ");
    const std::size_t length =
        lengthAt == std::string::npos ? 0 : std::stoul(head.substr(lengthAt + 16));
    out.push_back({std::stoi(head.substr(9, 3)), in.substr(headEnd + 4, length)});
    at = headEnd + 4 + length;
  }
  return out;
}

class ServerAttackTest : public ::testing::Test {
 protected:
  ServerAttackTest() {
    std::string error;
    store_ = scoreserver::SqliteScoreStore::Open(dir_.path() / "scores.db", &error);
    EXPECT_NE(store_, nullptr) << error;
    db_ = std::make_unique<ServerDb>(dir_.path() / "scores.db");
    service_ = std::make_unique<scoreserver::ScoreService>(*store_, kSecret);
    scoreserver::ServerOptions options;
    options.port = 0;
    options.threads = 2;
    options.maxConnectionsPerAddress = kPerAddress;
    options.headerTimeoutSeconds = 1;
    options.idleTimeoutSeconds = 1;
    options.stopWaitSeconds = 1;
    options.requestLog = [](std::string_view) {};
    server_ = std::make_unique<scoreserver::ScoreServer>(*service_, options);
    port_ = server_->Start();
    EXPECT_GT(port_, 0);
  }

  static std::string SaveTarget(int score) {
    const std::string s = std::to_string(score);
    return "/highscore/savehighscores.php?table=NOVIK_HIGHSCORE&hash=" +
           MakeMd5("Ann" + s + kSecret) + "&name=Ann&score=" + s + "&device=" + kDevice;
  }
  static std::string Save(int score, std::string_view extraHeaders = "") {
    return "POST " + SaveTarget(score) + " HTTP/1.1\r\nHost: scores\r\n" +
           std::string(extraHeaders) + "Content-Length: 0\r\n\r\n";
  }
  static std::string Head(std::string_view method, std::string_view target,
                          std::string_view headers) {
    return std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: scores\r\n" +
           std::string(headers) + "\r\n";
  }
  static constexpr const char* kRankingRequest =
      "GET /highscore/gethighscores.php?table=NOVIK_HIGHSCORE HTTP/1.1\r\nHost: scores\r\n\r\n";

  TempDirectory dir_;
  std::unique_ptr<scoreserver::SqliteScoreStore> store_;
  std::unique_ptr<ServerDb> db_;
  std::unique_ptr<scoreserver::ScoreService> service_;
  std::unique_ptr<scoreserver::ScoreServer> server_;
  int port_ = -1;
};

// A body of any kind is refused from its head, before any of it is read: the rest of what the
// client pushes is never taken in, and nothing is stored.
TEST_F(ServerAttackTest, BodiesAreRefusedBeforeTheyAreRead) {
  struct Case {
    const char* what;
    const char* headers;
  };
  const Case cases[] = {
      {"chunked", "Transfer-Encoding: chunked\r\n"},
      {"gzip", "Content-Encoding: gzip\r\nContent-Length: 260000\r\n"},
      {"a length", "Content-Length: 268435456\r\n"},
      {"waiting for a go-ahead", "Expect: 100-continue\r\nContent-Length: 268435456\r\n"},
  };
  const std::string before = db_->Snapshot();
  const long long residentBefore = MemoryBytes("VmRSS");
  const std::string chunk = std::string("10000\r\n") + std::string(0x10000, 'x') + "\r\n";
  std::string pushed;
  for (int i = 0; i < 64; ++i)
    pushed += chunk;  // 4 MB a push
  for (const Case& c : cases) {
    Raw client(port_);
    ASSERT_EQ(client.Send(Head("POST", SaveTarget(5), c.headers)),
              Head("POST", SaveTarget(5), c.headers).size());
    const std::string reply = client.ReadReplyHead();
    EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << c.what << ": " << reply;
    EXPECT_EQ(reply.find("100 Continue"), std::string::npos) << c.what;
    // 256 MB offered; the connection is closed, so at most socket buffers' worth goes out.
    std::size_t taken = 0;
    for (int push = 0; push < 64; ++push) {
      const std::size_t n = client.Send(pushed, 200ms);
      taken += n;
      if (n < pushed.size()) break;
    }
    EXPECT_LT(taken, 64u << 20) << c.what;
    EXPECT_TRUE(client.ClosedWithin(2000ms)) << c.what;
  }
  EXPECT_EQ(db_->Snapshot(), before);
  EXPECT_LT(MemoryBytes("VmHWM") - residentBefore, 48ll << 20);
}

// A request line or headers beyond the limit are refused with a status, and the server holds
// no more of them than its per-connection memory.
TEST_F(ServerAttackTest, OversizedRequestLinesAndHeadersAreRefused) {
  const long long residentBefore = MemoryBytes("VmRSS");
  {
    Raw client(port_);
    client.Send(
        "GET /highscore/gethighscores.php?table=" + std::string(1 << 20, 'a') + " HTTP/1.1\r\n",
        300ms);
    const std::string reply = client.ReadReplyHead();
    EXPECT_EQ(reply.rfind("HTTP/1.1 414", 0), 0u) << reply.substr(0, 80);
  }
  for (std::size_t line : {100u, 70000u}) {
    Raw client(port_);
    client.Send("GET /highscore/gethighscores.php?table=NOVIK_HIGHSCORE HTTP/1.1\r\nHost: s\r\n");
    const std::string header = "X-Pad: " + std::string(line, 'p') + "\r\n";
    std::string block;
    while (block.size() < (1u << 20))
      block += header;
    std::size_t taken = 0;
    for (int i = 0; i < 64; ++i) {  // up to 64 MB of headers
      const std::size_t n = client.Send(block, 200ms);
      taken += n;
      if (n < block.size()) break;
    }
    const std::string reply = client.ReadReplyHead();
    EXPECT_EQ(reply.rfind("HTTP/1.1 431", 0), 0u) << line << ": " << reply.substr(0, 80);
    EXPECT_LT(taken, 48u << 20) << line;
  }
  EXPECT_LT(MemoryBytes("VmHWM") - residentBefore, 48ll << 20);
  // Still serving.
  Raw client(port_);
  client.Send(kRankingRequest);
  EXPECT_EQ(client.ReadReplyHead().rfind("HTTP/1.1 200", 0), 0u);
}

// Clients that send a byte now and then neither hold others up nor keep their connections:
// one address gets a few, and a head that is not complete in time is cut off.
TEST_F(ServerAttackTest, SlowClientsDoNotLockOthersOut) {
  const std::string request = Save(7);
  std::vector<std::unique_ptr<Raw>> slow;
  for (int i = 0; i < 3 * kPerAddress; ++i)
    slow.push_back(std::make_unique<Raw>(port_));
  for (auto& s : slow)
    s->Send(request.substr(0, 1));
  // Those beyond the address's share are closed at once (which ones depends on the order the
  // server's threads took them in).
  std::vector<bool> closed(slow.size(), false);
  std::size_t closedAtOnce = 0;
  for (const auto giveUp = Clock::now() + 600ms;
       closedAtOnce < slow.size() - kPerAddress && Clock::now() < giveUp;) {
    for (std::size_t i = 0; i < slow.size(); ++i) {
      if (!closed[i] && slow[i]->ClosedWithin(1ms)) {
        closed[i] = true;
        ++closedAtOnce;
      }
    }
  }
  EXPECT_EQ(closedAtOnce, slow.size() - kPerAddress);

  // Another client, from another address, is served at once while the slow ones trickle.
  const auto start = Clock::now();
  std::size_t at = 1;
  bool answered = false;
  while (Clock::now() - start < 1800ms) {
    for (auto& s : slow)
      s->Send(request.substr(at, 1), 10ms);
    at = std::min(at + 1, request.size() - 2);  // never the whole head
    if (!answered) {
      Raw other(port_, "127.0.0.2");
      other.Send(kRankingRequest);
      const std::string reply = other.ReadReplyHead();
      EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
      EXPECT_LT(Clock::now() - start, 900ms) << "served before the slow ones were cut off";
      answered = true;
    }
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(answered);
  // Past the head time-out every slow connection is gone, though it kept sending.
  std::size_t gone = 0;
  for (auto& s : slow)
    gone += s->ClosedWithin(500ms) ? 1 : 0;
  EXPECT_EQ(gone, slow.size());
  EXPECT_EQ(db_->Number("SELECT COUNT(*) FROM highscore"), 0);

  // And the address may connect again.
  Raw again(port_);
  again.Send(request);
  EXPECT_EQ(again.ReadReplyHead().rfind("HTTP/1.1 200", 0), 0u);
}

// Stopping while writes wait for a database the operator keeps locked: past the wait, those
// still waiting are told the server is stopping, and the server stops (it used to abort on the
// connections still held); the store's late answers go nowhere.
TEST_F(ServerAttackTest, StoppingPastTheWaitAnswersTheWritesStillWaiting) {
  ASSERT_TRUE(db_->Exec("BEGIN IMMEDIATE"));
  std::vector<std::unique_ptr<Raw>> writers;
  for (int i = 0; i < kPerAddress; ++i) {
    writers.push_back(std::make_unique<Raw>(port_));
    writers.back()->Send(Save(10 + i));
  }
  // Each write waits for the lock now (the first batch gives up on it only after 2 s).
  EXPECT_EQ(writers.front()->ReadUntil([](const std::string&) { return false; }, 300ms), "");
  const auto start = Clock::now();
  server_->Stop();
  EXPECT_LT(Clock::now() - start, 1900ms) << "stopped before the store answered";
  for (auto& w : writers) {
    const std::string reply = w->ReadUntil([](const std::string&) { return false; }, 300ms);
    EXPECT_TRUE(reply.empty() || reply.rfind("HTTP/1.1 503", 0) == 0) << reply;
  }
  // The store answers the writes once the lock goes, to no one.
  ASSERT_TRUE(db_->Exec("ROLLBACK"));
}

// A method a script does not take is refused with the methods it does take, whatever the
// method asked.
TEST_F(ServerAttackTest, WrongMethodsAreToldTheScriptsOwn) {
  struct Case {
    const char* method;
    const char* script;
    const char* allow;
  };
  const Case cases[] = {
      {"POST", "gethighscores.php", "GET, HEAD"}, {"PUT", "gethighscores.php", "GET, HEAD"},
      {"DELETE", "getMission.php", "GET, HEAD"},  {"OPTIONS", "getMission.php", "GET, HEAD"},
      {"GET", "savehighscores.php", "POST"},      {"HEAD", "saveMission.php", "POST"},
      {"PUT", "checkMissionVoucher.php", "POST"},
  };
  for (const Case& c : cases) {
    Raw client(port_);
    client.Send(Head(c.method, std::string("/highscore/") + c.script, ""));
    const std::string reply = client.ReadReplyHead();
    EXPECT_EQ(reply.rfind("HTTP/1.1 405", 0), 0u) << c.method << " " << c.script << ": " << reply;
    EXPECT_NE(reply.find(std::string("\r\nAllow: ") + c.allow + "\r\n"), std::string::npos)
        << c.method << " " << c.script << ": " << reply;
  }
}

// Pipelined requests are each answered, in order, writes included; a connection keeps
// serving request after request.
TEST_F(ServerAttackTest, PipelinedRequestsAreAnsweredInOrder) {
  Raw client(port_);
  const std::string batch = std::string(kRankingRequest) +
                            "GET /highscore/nothing.php HTTP/1.1\r\nHost: scores\r\n\r\n" +
                            Save(42) + kRankingRequest;
  ASSERT_EQ(client.Send(batch), batch.size());
  const std::string in =
      client.ReadUntil([](const std::string& got) { return SplitReplies(got).size() >= 4; });
  const auto replies = SplitReplies(in);
  ASSERT_EQ(replies.size(), 4u) << in;
  EXPECT_EQ(replies[0].status, 200);
  EXPECT_EQ(replies[0].body, "[]");
  EXPECT_EQ(replies[1].status, 404);
  EXPECT_EQ(replies[2].status, 200);
  EXPECT_EQ(replies[3].status, 200);
  EXPECT_NE(replies[3].body.find("\"score\":42"), std::string::npos) << replies[3].body;

  // Many more on the same connection, one after the other.
  std::string more;
  for (int i = 0; i < 30; ++i)
    more += i % 2 == 0 ? Save(100 + i) : std::string(kRankingRequest);
  ASSERT_EQ(client.Send(more), more.size());
  const auto all = SplitReplies(
      client.ReadUntil([](const std::string& got) { return SplitReplies(got).size() >= 34; }));
  ASSERT_EQ(all.size(), 34u);
  for (const auto& r : all)
    EXPECT_LT(r.status, 500);
  EXPECT_NE(all.back().body.find("\"score\":128"), std::string::npos) << all.back().body;
  EXPECT_EQ(db_->Number("SELECT score FROM highscore"), 128);
}

}  // namespace
