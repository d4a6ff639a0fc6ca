/*
 * Answers the requests for the scripts under "/highscore/". A path is looked up in a constant
 * table that gives the script's method, its one table name and its query keys, and the request is
 * checked against that row before the store is touched. Writes pass the caller's responder on to
 * the store, wrapped so that the store's outcome becomes a reply, while reads and refusals are
 * answered before Handle returns. The ranking reply is kept as finished JSON, shared between
 * threads and rebuilt when the store's ranking version has moved past it.
 */
#include "server/score_service.h"

#include <array>
#include <future>
#include <nlohmann/json.hpp>

#include "platform/crypto/crypto.h"
#include "server/request_check.h"

namespace scoreserver {
namespace {

constexpr std::string_view kPrefix = "/highscore/";

enum class ScriptId { SaveHighScores, CheckVoucher, SaveMission, GetHighScores, GetMission };

struct Script {
  ScriptId id;
  std::string_view name;
  std::string_view method;
  std::string_view table;
  std::array<std::string_view, 5> keys;  // the query keys, all required; empty slots unused
};

// A new script needs a row here and a case in Handle's switch. Unfilled key slots are empty views,
// which Handle skips: saveMission.php fills four of the five, so four keys are expected of it.
constexpr Script kScripts[] = {
    {ScriptId::SaveHighScores,
     "savehighscores.php",
     "POST",
     "NOVIK_HIGHSCORE",
     {"table", "hash", "name", "score", "device"}},
    {ScriptId::CheckVoucher,
     "checkMissionVoucher.php",
     "POST",
     "NOVIK_MISSION",
     {"table", "hash", "name", "score", "device"}},
    {ScriptId::SaveMission,
     "saveMission.php",
     "POST",
     "NOVIK_MISSION_OWNER",
     {"table", "hash", "device", "id"}},
    {ScriptId::GetHighScores, "gethighscores.php", "GET", "NOVIK_HIGHSCORE", {"table"}},
    {ScriptId::GetMission,
     "getMission.php",
     "GET",
     "NOVIK_MISSION",
     {"table", "device", "versionnum"}},
};

// The match is exact and case-sensitive. The prefix test also guards the second substr, which
// would throw on a path shorter than the prefix. The result points into the constant table, so it
// stays valid for the whole run.
const Script* FindScript(std::string_view path) {
  if (path.substr(0, kPrefix.size()) != kPrefix) return nullptr;
  const std::string_view name = path.substr(kPrefix.size());
  for (const Script& s : kScripts) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

Reply Refuse(int status, std::string reason) {
  return Reply{status, std::move(reason) + "\n"};
}

// Ok covers a write that left the stored row as it was, such as a score below the device's best,
// so that also gets 200.
Reply Stored(ScoreStore::Outcome outcome) {
  switch (outcome) {
    case ScoreStore::Outcome::Ok:
      return Reply{200, "OK\n"};
    case ScoreStore::Outcome::UnknownMission:
      return Refuse(404, "unknown mission");
    case ScoreStore::Outcome::Failed:
      break;
  }
  return Refuse(500, "storage error");
}

// Compact, on one line, with non-ASCII characters kept as UTF-8 instead of being escaped.
std::string JsonText(const nlohmann::json& value) {
  // Replace rather than throw on text the operator stored that is not valid UTF-8.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply Json(std::string text) {
  return Reply{200, std::move(text), "application/json"};
}

// Hands the store's outcome on as the script's reply.
ScoreStore::Done AnswerWith(ScoreService::Respond respond) {
  // Captures the responder alone and nothing of the service, since the outcome may arrive after
  // Handle has returned.
  return [respond = std::move(respond)](ScoreStore::Outcome outcome) { respond(Stored(outcome)); };
}

}  // namespace

// The store is held by reference and must outlive the service.
ScoreService::ScoreService(ScoreStore& store, std::string secret, ServiceLimits limits)
    : store_(store), secret_(std::move(secret)), limits_(limits) {}

std::string_view ScoreService::ScriptOf(std::string_view path) {
  const Script* s = FindScript(path);
  return s != nullptr ? s->name : std::string_view{};
}

std::string_view ScoreService::MethodsOf(std::string_view path) {
  const Script* s = FindScript(path);
  if (s == nullptr) return {};
  return s->method == "GET" ? std::string_view("GET, HEAD") : s->method;
}

// The expected hash is the MD5 hex of the signed text followed directly by the secret, so the
// order of the two matters.
bool ScoreService::Signed(std::string_view hash, std::string_view signedText) const {
  std::string text(signedText);
  text += secret_;
  return engine::crypto::ConstantTimeEquals(engine::crypto::Md5Hex(text), hash);
}

// With a cached version of 5 and a store version of 7, the first thread in rebuilds; the others
// wait on rebuildMutex_, then find the new copy in their second look. cacheMutex_ is only taken
// briefly, alone or inside rebuildMutex_, never the other way round, so the two cannot deadlock.
// Callers share ownership of the text, so replacing the cache does not disturb a reply still being
// copied.
std::shared_ptr<const std::string> ScoreService::RankingReply() const {
  const std::uint64_t wanted = store_.RankingVersion();
  auto fresh = [this, wanted]() -> std::shared_ptr<const std::string> {
    std::lock_guard lock(cacheMutex_);
    return cache_.body && cache_.version >= wanted ? cache_.body : nullptr;
  };
  if (auto body = fresh()) return body;
  std::lock_guard rebuild(rebuildMutex_);
  if (auto body = fresh()) return body;  // built by another thread while this one waited
  // The version read before the rows: the copy is never newer than its version says.
  const std::uint64_t version = store_.RankingVersion();
  // A save landing between the two reads leaves rows newer than their version, which costs one
  // extra rebuild. In the opposite order, old rows could be stored under the new version and
  // served until the next change.
  const auto rows = store_.Ranking(limits_.rankingRows);
  // A failed read leaves the cache untouched, so the next request tries again.
  if (!rows) return nullptr;
  nlohmann::json out = nlohmann::json::array();
  for (const RankingRow& r : *rows) {
    out.push_back(
        {{"name", r.name}, {"score", r.score}, {"device", r.device}, {"levelnum", r.levelnum}});
  }
  auto body = std::make_shared<const std::string>(JsonText(out));
  std::lock_guard lock(cacheMutex_);
  cache_ = CachedRanking{version, body};
  return body;
}

// The callback refers to a local promise, which works because get() blocks until the answer is
// set. A second answer would make set_value throw.
Reply ScoreService::HandleNow(std::string_view method, std::string_view path,
                              std::string_view target) const {
  std::promise<Reply> answer;
  auto future = answer.get_future();
  Handle(method, path, target, [&answer](Reply reply) { answer.set_value(std::move(reply)); });
  return future.get();
}

void ScoreService::Handle(std::string_view method, std::string_view path, std::string_view target,
                          Respond respond) const {
  // Holds respond by reference, so it must not be called once respond has been moved into
  // AnswerWith. Each such move below is therefore part of a return.
  auto refuse = [&respond](int status, std::string reason) {
    respond(Refuse(status, std::move(reason)));
  };
  const Script* script = FindScript(path);
  if (script == nullptr) return refuse(404, "unknown script");
  // Checked before parsing, so an overlong query is never parsed. With the default limit, 2048
  // bytes pass and 2049 are refused.
  if (target.size() > limits_.maxTargetBytes) return refuse(414, "request too long");
  // HEAD runs as GET and yields the same reply, body included.
  const std::string_view effective = method == "HEAD" ? std::string_view("GET") : method;
  if (effective != script->method) return refuse(405, "method not allowed");

  const ParsedQuery query = ParseQuery(target);
  if (!query.error.empty()) return refuse(400, query.error);
  std::size_t expected = 0;
  for (std::string_view key : script->keys) {
    if (key.empty()) continue;
    ++expected;
    if (!query.values.contains(key)) return refuse(400, "missing " + std::string(key));
  }
  // All required keys are present by now, so a different count means an extra one: getMission.php
  // expects 3, and a fourth key is refused.
  if (query.values.size() != expected) return refuse(400, "unexpected key");
  // Dereferences without a check, so it may only be asked for keys the loop above has found.
  auto value = [&query](std::string_view key) -> const std::string& {
    return query.values.find(key)->second;
  };
  if (value("table") != script->table) return refuse(400, "unknown table");

  switch (script->id) {
    case ScriptId::SaveHighScores:
    case ScriptId::CheckVoucher: {
      const std::string& name = value("name");
      const std::string& device = value("device");
      const auto score = ParseInt32(value("score"));
      if (!IsValidName(name)) return refuse(400, "bad name");
      // Tests whether a number was parsed, not its value: a score of 0 is accepted.
      if (!score) return refuse(400, "bad score");
      if (!IsDeviceId(device)) return refuse(400, "bad device");
      if (script->id == ScriptId::SaveHighScores) {
        // Signs the score's text as it came in the query, not the parsed number: name "ace" with
        // score "120" gives "ace120" before the secret.
        if (!Signed(value("hash"), name + value("score"))) return refuse(403, "bad hash");
        return store_.SaveHighScore(device, name, *score, AnswerWith(std::move(respond)));
      }
      if (!Signed(value("hash"), device)) return refuse(403, "bad hash");
      return store_.RecordVoucherCheck(device, *score, AnswerWith(std::move(respond)));
    }
    case ScriptId::SaveMission: {
      const std::string& device = value("device");
      const auto id = ParseInt32(value("id"));
      if (!IsDeviceId(device)) return refuse(400, "bad device");
      if (!id) return refuse(400, "bad id");
      if (!Signed(value("hash"), device)) return refuse(403, "bad hash");
      return store_.SaveMissionOwner(device, *id, AnswerWith(std::move(respond)));
    }
    case ScriptId::GetHighScores: {
      const auto body = RankingReply();
      if (!body) return refuse(500, "storage error");
      return respond(Json(*body));
    }
    case ScriptId::GetMission: {
      // A device that has no id yet asks with an empty one; it owns nothing.
      const std::string& device = value("device");
      if (!device.empty() && !IsDeviceId(device)) return refuse(400, "bad device");
      // Must parse as an integer, but its value does not affect the reply.
      if (!ParseInt32(value("versionnum"))) return refuse(400, "bad versionnum");
      const auto rows = store_.Missions(device, limits_.missionRows);
      if (!rows) return refuse(500, "storage error");
      nlohmann::json out = nlohmann::json::array();
      for (const MissionRow& m : *rows) {
        // The reply's device field is the requester's own id or null, so it never shows that
        // another device owns the mission.
        const bool owned = m.ownedByRequester && !device.empty();
        out.push_back({{"id", m.id},
                       {"mission_txt", m.missionTxt},
                       {"mission_detail", m.missionDetail},
                       {"device", owned ? nlohmann::json(device) : nlohmann::json(nullptr)},
                       {"enddate", m.enddate},
                       {"finished", m.finished},
                       {"amount", m.amount},
                       {"numoftickets", m.numoftickets},
                       {"mission_type", m.missionType}});
      }
      return respond(Json(JsonText(out)));
    }
  }
  // Reached only if a ScriptId has no case above; it keeps the promise that every request is
  // answered.
  refuse(500, "unhandled script");
}

}  // namespace scoreserver
