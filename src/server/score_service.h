#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/score_store.h"

namespace scoreserver {

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
};

struct ServiceLimits {
  std::size_t maxTargetBytes = 2048;  // path and query of one request
  int rankingRows = 100;
  int missionRows = 100;
};

// The five scripts under "/highscore/". Every request is untrusted: values come from the query
// string only, each script answers for its one table, signed requests must carry the hash the
// game computes, and a refused request gets a short reason and changes nothing.
class ScoreService {
 public:
  // `secret` must not be empty (the server refuses to start without one).
  ScoreService(ScoreStore& store, std::string secret, ServiceLimits limits = {});

  using Respond = std::function<void(Reply)>;

  // `path` is the decoded path, `target` the raw path and query as received. Answers through
  // `respond`, exactly once: at once for reads and refusals; for a write, once it is durable
  // (then possibly on the store's thread).
  void Handle(std::string_view method, std::string_view path, std::string_view target,
              Respond respond) const;
  // The same, waiting for the answer.
  Reply HandleNow(std::string_view method, std::string_view path, std::string_view target) const;

  // "savehighscores.php" and the like for the five scripts; empty for anything else.
  static std::string_view ScriptOf(std::string_view path);
  // The methods a script takes ("GET, HEAD" or "POST"), for a refusal of another one.
  static std::string_view MethodsOf(std::string_view path);

 private:
  bool Signed(std::string_view hash, std::string_view signedText) const;
  // The ranking reply, built again only when the ranking changed since; nothing on a storage
  // error.
  std::shared_ptr<const std::string> RankingReply() const;

  ScoreStore& store_;
  std::string secret_;
  ServiceLimits limits_;

  struct CachedRanking {
    std::uint64_t version = 0;
    std::shared_ptr<const std::string> body;
  };
  mutable std::mutex cacheMutex_;    // guards cache_, held only to copy it
  mutable std::mutex rebuildMutex_;  // one rebuild at a time; the others wait for its result
  mutable CachedRanking cache_;
};

}  // namespace scoreserver
