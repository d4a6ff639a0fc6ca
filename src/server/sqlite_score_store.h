#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/score_store.h"

struct sqlite3;

namespace scoreserver {

struct SqliteStoreOptions {
  // Writes taken into one transaction at most; each is acknowledged after its commit.
  int maxBatch = 128;
  // Log pages after which a thread of its own copies the log back into the file, off the
  // writer's path.
  int checkpointPages = 1000;
};

// The score store in one SQLite file in WAL mode with full sync. One writer thread takes the
// pending writes into one transaction (group commit, a savepoint per write so that a failing
// one fails alone) and acknowledges them once the commit is on disk; reads run on read-only
// connections of their own beside it, and the log is copied back into the file by a thread of
// its own (the writer catches up itself only when commits outran it for long). Every
// statement is prepared once with bound values.
// Missions themselves are written by the operator (table "mission"); the server only reads
// them.
class SqliteScoreStore final : public ScoreStore {
 public:
  // Creates the file and its tables when needed. Nothing (and `error` set) when it cannot.
  static std::unique_ptr<SqliteScoreStore> Open(const std::filesystem::path& file,
                                                std::string* error,
                                                SqliteStoreOptions options = {});
  // Acknowledges every write still pending before it returns.
  ~SqliteScoreStore() override;
  SqliteScoreStore(const SqliteScoreStore&) = delete;
  SqliteScoreStore& operator=(const SqliteScoreStore&) = delete;

  void SaveHighScore(std::string device, std::string name, int score, Done done) override;
  void RecordVoucherCheck(std::string device, int score, Done done) override;
  void SaveMissionOwner(std::string device, int missionId, Done done) override;

  std::optional<std::vector<RankingRow>> Ranking(int limit) override;
  std::uint64_t RankingVersion() const override { return rankingVersion_.load(); }
  std::optional<std::vector<MissionRow>> Missions(std::string_view device, int limit) override;

  // Transactions committed so far (for tests of the grouping).
  std::uint64_t Commits() const { return commits_.load(); }

 private:
  class Connection;
  struct Write {
    enum Kind { HighScore, VoucherCheck, MissionOwner } kind;
    std::string device;
    std::string name;
    int number = 0;  // the score, or the mission id
    Done done;
  };

  SqliteScoreStore(std::filesystem::path file, SqliteStoreOptions options);
  void Enqueue(Write write);
  void WriterLoop();
  void CheckpointLoop();
  static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);
  void CommitBatch(std::vector<Write>& batch);
  Outcome Apply(const Write& write, std::int64_t reached);
  std::unique_ptr<Connection> TakeReader();
  void GiveBack(std::unique_ptr<Connection> reader);

  std::filesystem::path file_;
  SqliteStoreOptions options_;
  std::unique_ptr<Connection> writer_;
  std::int64_t lastReached_ = 0;  // order in which best scores were reached, for ties

  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<Write> queue_;
  bool stopping_ = false;
  std::thread writerThread_;

  std::unique_ptr<Connection> checkpointer_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWanted_;
  bool checkpointDue_ = false;  // guarded by checkpointMutex_, as stopping_ is by queueMutex_
  bool checkpointStop_ = false;
  std::thread checkpointThread_;

  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Connection>> readers_;  // idle read-only connections

  std::atomic<std::uint64_t> rankingVersion_{1};
  std::atomic<std::uint64_t> commits_{0};
};

}  // namespace scoreserver
