#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace scoreserver {

struct RankingRow {
  std::string name;
  int score = 0;
  std::string device;
  int levelnum = 0;
};

struct MissionRow {
  int id = 0;
  std::string missionTxt;
  std::string missionDetail;
  std::string enddate;
  int finished = 0;
  int amount = 0;
  int numoftickets = 0;
  std::string missionType;
  bool ownedByRequester = false;
};

// The server's storage: one SQLite connection in WAL mode, every access serialised, every
// statement prepared once with bound values. Missions themselves are written by the operator
// (table "mission"); the server only reads them.
class ScoreStore {
 public:
  // Creates the file and its tables when needed. Nothing (and `error` set) when it cannot.
  static std::unique_ptr<ScoreStore> Open(const std::filesystem::path& file, std::string* error);
  ~ScoreStore();
  ScoreStore(const ScoreStore&) = delete;
  ScoreStore& operator=(const ScoreStore&) = delete;

  enum class Outcome { Ok, UnknownMission, Failed };

  // One row per device, keeping its best score (a tie keeps the earlier row).
  Outcome SaveHighScore(std::string_view device, std::string_view name, int score);
  // The last score each device asked about, with the number of checks.
  Outcome RecordVoucherCheck(std::string_view device, int score);
  // Recording an owner twice keeps one row.
  Outcome SaveMissionOwner(std::string_view device, int missionId);

  // Best first, earlier first on equal scores.
  std::optional<std::vector<RankingRow>> Ranking(int limit);
  // By id; `ownedByRequester` tells whether `device` owns each.
  std::optional<std::vector<MissionRow>> Missions(std::string_view device, int limit);

 private:
  enum Statement {
    kSaveHighScore,
    kVoucherCheck,
    kMissionExists,
    kSaveOwner,
    kRanking,
    kMissions,
    kStatementCount
  };

  explicit ScoreStore(sqlite3* db) : db_(db) {}
  bool Prepare(std::string* error);
  sqlite3_stmt* Use(Statement s);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statements_[kStatementCount] = {};
  std::int64_t lastReached_ = 0;  // order in which best scores were reached, for ties
};

}  // namespace scoreserver
