// The score server's request checking, fed arbitrary requests: the query parser, the
// percent-decoding, the name, number and device checks and the signature, through the
// service as the HTTP layer calls it. A store of its own records what would be written.
// Input: the first byte picks the method, the rest is the request target ("/path?query").
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/crypto/crypto.h"
#include "platform/net/url.h"
#include "server/request_check.h"
#include "server/score_service.h"

namespace {

using scoreserver::ScoreStore;

constexpr const char* kSecret = "abcde";

void Check(bool holds) {
  if (!holds) std::abort();
}

// Accepts every write at once and keeps the last one.
class RecordingStore final : public ScoreStore {
 public:
  void SaveHighScore(std::string device, std::string name, int score, Done done) override {
    Record(std::move(device), std::move(name), score, std::move(done));
  }
  void RecordVoucherCheck(std::string device, int score, Done done) override {
    Record(std::move(device), "_voucher", score, std::move(done));
  }
  void SaveMissionOwner(std::string device, int missionId, Done done) override {
    Record(std::move(device), "_owner", missionId, std::move(done));
  }
  std::optional<std::vector<scoreserver::RankingRow>> Ranking(int) override {
    return std::vector<scoreserver::RankingRow>{{"Ann", 5, "d", 0}};
  }
  std::uint64_t RankingVersion() const override { return 1; }
  std::optional<std::vector<scoreserver::MissionRow>> Missions(std::string_view, int) override {
    return std::vector<scoreserver::MissionRow>{};
  }

  int writes = 0;
  std::string device, name;
  int number = 0;

 private:
  void Record(std::string d, std::string n, int value, Done done) {
    ++writes;
    device = std::move(d);
    name = std::move(n);
    number = value;
    done(Outcome::Ok);
  }
};

// The same query with each value re-encoded and `hash` replaced by the signature the game
// would send, so that inputs reach the store as well as the signature check.
std::string Signed(std::string_view path, const scoreserver::ParsedQuery& query) {
  auto get = [&query](const char* key) {
    const auto it = query.values.find(key);
    return it == query.values.end() ? std::string() : it->second;
  };
  const std::string signedText =
      path.ends_with("savehighscores.php") ? get("name") + get("score") : get("device");
  std::string target = std::string(path) + "?";
  for (const auto& [key, value] : query.values) {
    const std::string v = key == "hash" ? engine::crypto::Md5Hex(signedText + kSecret) : value;
    target += engine::PercentEncode(key) + "=" + engine::PercentEncode(v) + "&";
  }
  target.pop_back();
  return target;
}

void Run(const scoreserver::ScoreService& service, RecordingStore& store, std::string_view method,
         std::string_view target) {
  const std::string_view rawPath = target.substr(0, target.find('?'));
  const auto path = engine::PercentDecode(rawPath);
  const int writesBefore = store.writes;
  const scoreserver::Reply reply = service.HandleNow(method, path ? *path : rawPath, target);
  switch (reply.status) {
    case 200:
    case 400:
    case 403:
    case 404:
    case 405:
    case 414:
      break;
    default:
      std::abort();
  }
  Check(!reply.body.empty());
  if (reply.status != 200) Check(reply.body.size() < 40);
  if (store.writes == writesBefore) return;
  // Whatever reached the store passed every check, and was signed.
  Check(reply.status == 200 && method == "POST");
  Check(scoreserver::IsDeviceId(store.device));
  if (store.name != "_voucher" && store.name != "_owner") {
    Check(scoreserver::IsValidName(store.name));
  }
  const auto query = scoreserver::ParseQuery(target);
  Check(query.error.empty());
  const std::string signedText = store.name == "_voucher" || store.name == "_owner"
                                     ? store.device
                                     : store.name + std::to_string(store.number);
  Check(engine::crypto::Md5Hex(signedText + kSecret) == query.values.at("hash"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static RecordingStore store;
  static const scoreserver::ScoreService service(store, kSecret);
  static constexpr std::string_view kMethods[] = {"GET", "POST", "HEAD", "PUT"};
  const std::string_view method = kMethods[data[0] % 4];
  const std::string_view target(reinterpret_cast<const char*>(data + 1), size - 1);

  // The checks alone: one spelling per number, decoding undoes encoding.
  const std::string_view word = target.substr(0, 16);
  if (const auto n = scoreserver::ParseInt32(word)) Check(std::to_string(*n) == word);
  if (const auto decoded = engine::PercentDecode(target)) {
    Check(engine::PercentDecode(engine::PercentEncode(*decoded)) == *decoded);
  }
  scoreserver::IsValidName(target);
  scoreserver::IsDeviceId(target);

  Run(service, store, method, target);
  const std::string_view rawPath = target.substr(0, target.find('?'));
  const auto query = scoreserver::ParseQuery(target);
  if (query.error.empty() && query.values.contains("hash") && rawPath.size() < 64) {
    Run(service, store, method, Signed(rawPath, query));
  }
  return 0;
}
