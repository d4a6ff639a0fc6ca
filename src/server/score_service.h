#pragma once

#include <cstddef>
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

  // `path` is the decoded path, `target` the raw path and query as received.
  Reply Handle(std::string_view method, std::string_view path, std::string_view target) const;

  // "savehighscores.php" and the like for the five scripts; empty for anything else.
  static std::string_view ScriptOf(std::string_view path);

 private:
  bool Signed(std::string_view hash, std::string_view signedText) const;

  ScoreStore& store_;
  std::string secret_;
  ServiceLimits limits_;
};

}  // namespace scoreserver
