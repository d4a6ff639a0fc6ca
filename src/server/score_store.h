#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What the scripts need from storage, and nothing of how it is kept. Writes are acknowledged
// through `done`, only once they are durable; `done` may run on another thread, and runs
// exactly once. Reads may run from any thread at the same time as writes.
class ScoreStore {
 public:
  enum class Outcome { Ok, UnknownMission, Failed };
  using Done = std::function<void(Outcome)>;

  virtual ~ScoreStore() = default;

  // One row per device, keeping its best score (a tie keeps the earlier row).
  virtual void SaveHighScore(std::string device, std::string name, int score, Done done) = 0;
  // The last score each device asked about, with the number of checks.
  virtual void RecordVoucherCheck(std::string device, int score, Done done) = 0;
  // Recording an owner twice keeps one row; a mission that does not exist is UnknownMission.
  virtual void SaveMissionOwner(std::string device, int missionId, Done done) = 0;

  // Best first, earlier first on equal scores.
  virtual std::optional<std::vector<RankingRow>> Ranking(int limit) = 0;
  // Rises after every acknowledged change to the ranking, before its acknowledgement: a
  // ranking read after a higher version than a copy was built from may differ from it.
  virtual std::uint64_t RankingVersion() const = 0;
  // The missions still open (not finished, end date ahead), newest first; `ownedByRequester`
  // tells whether `device` owns each.
  virtual std::optional<std::vector<MissionRow>> Missions(std::string_view device, int limit) = 0;
};

}  // namespace scoreserver
