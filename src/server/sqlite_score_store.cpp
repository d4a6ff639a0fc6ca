/*
 * Stores scores, voucher checks and mission owners in SQLite through a queue with one consumer.
 * The save methods only queue a write; the writer thread applies a batch in one transaction and
 * then runs the callbacks. Reads bypass the queue: they borrow a read-only connection, step a
 * prepared query and hand the connection back. Once the threads run, the writer connection and
 * lastReached_ belong to the writer thread and need no lock, while the queue, the checkpoint flags
 * and the idle readers each have a mutex. Shutdown joins the writer first, because its last
 * commits may still signal the checkpoint thread.
 */
#include "server/sqlite_score_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <iterator>

#include "platform/log.h"

namespace scoreserver {
namespace {

// Schema and connection set-up, run once at open. FULL synchronisation: a write is
// acknowledged only after its commit is on disk, so a crash or power loss never takes one.
constexpr const char* kSetUp[] = {
    "PRAGMA journal_mode = WAL",
    "PRAGMA synchronous = FULL",
    "PRAGMA foreign_keys = ON",
    "CREATE TABLE IF NOT EXISTS highscore ("
    " device TEXT PRIMARY KEY, name TEXT NOT NULL, score INTEGER NOT NULL,"
    " levelnum INTEGER NOT NULL DEFAULT 0, reached INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS highscore_rank ON highscore (score DESC, reached ASC)",
    // The game reads the end date as a date and time: a mission without a readable one would
    // make its whole list unreadable, so the operator cannot insert it.
    "CREATE TABLE IF NOT EXISTS mission ("
    " id INTEGER PRIMARY KEY, mission_txt TEXT NOT NULL DEFAULT '',"
    " mission_detail TEXT NOT NULL DEFAULT '',"
    " enddate TEXT NOT NULL CHECK (enddate IS datetime(enddate)"
    " AND date(enddate, '+0 days') IS substr(enddate, 1, 10)),"
    " finished INTEGER NOT NULL DEFAULT 0, amount INTEGER NOT NULL DEFAULT 0,"
    " numoftickets INTEGER NOT NULL DEFAULT 0, mission_type TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS mission_owner ("
    " mission_id INTEGER NOT NULL REFERENCES mission (id) ON DELETE CASCADE,"
    " device TEXT NOT NULL, PRIMARY KEY (mission_id, device))",
    "CREATE TABLE IF NOT EXISTS voucher_check ("
    " device TEXT PRIMARY KEY, score INTEGER NOT NULL, checks INTEGER NOT NULL,"
    " last_check INTEGER NOT NULL)",
};

// These values index both kStatements and Connection::statements_, so the SQL must stay in this
// order; the static_assert catches a wrong count but not two swapped entries. Statements before
// kRanking are prepared on writing connections and the rest on read-only ones, so a new write
// statement belongs before kRanking.
enum Statement {
  kSaveHighScore,
  kVoucherCheck,
  kMissionExists,
  kSaveOwner,
  kBegin,
  kCommit,
  kRollback,
  kSavepoint,
  kRelease,
  kRollbackTo,
  kRanking,
  kMissions,
  kStatementCount
};
constexpr int kFirstRead = kRanking;

// The WHERE of kSaveHighScore keeps a device's best: with 500 stored, a new 500 or 400 leaves
// name, score and reached as they were, and the statement still succeeds. An equal score therefore
// never costs a player the earlier place in a tie.
constexpr const char* kStatements[] = {
    // kSaveHighScore
    "INSERT INTO highscore (device, name, score, levelnum, reached) VALUES (?1, ?2, ?3, 0, ?4)"
    " ON CONFLICT (device) DO UPDATE SET name = excluded.name, score = excluded.score,"
    " reached = excluded.reached WHERE excluded.score > highscore.score",
    // kVoucherCheck
    "INSERT INTO voucher_check (device, score, checks, last_check) VALUES (?1, ?2, 1, ?3)"
    " ON CONFLICT (device) DO UPDATE SET score = excluded.score, checks = checks + 1,"
    " last_check = excluded.last_check",
    // kMissionExists
    "SELECT 1 FROM mission WHERE id = ?1",
    // kSaveOwner
    "INSERT OR IGNORE INTO mission_owner (mission_id, device) VALUES (?1, ?2)",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT one_write",
    "RELEASE one_write",
    "ROLLBACK TO one_write",
    // kRanking
    "SELECT name, score, device, levelnum FROM highscore ORDER BY score DESC, reached ASC"
    " LIMIT ?1",
    // kMissions: rows from before the end-date check are filtered here too.
    "SELECT m.id, m.mission_txt, m.mission_detail, m.enddate, m.finished, m.amount,"
    " m.numoftickets, m.mission_type,"
    " EXISTS (SELECT 1 FROM mission_owner o WHERE o.mission_id = m.id AND o.device = ?1)"
    " FROM mission m WHERE m.finished = 0 AND m.enddate IS datetime(m.enddate)"
    " AND m.enddate > datetime('now', 'localtime') ORDER BY m.id DESC LIMIT ?2",
};
static_assert(std::size(kStatements) == kStatementCount);

// Resets the statement and clears its values when the scope ends, whatever happened.
class StatementScope {
 public:
  explicit StatementScope(sqlite3_stmt* s) : s_(s) {}
  // A query left unreset keeps its read snapshot open, which stops checkpoints from finishing the
  // log, and a statement that has been stepped refuses new values until it is reset.
  ~StatementScope() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StatementScope(const StatementScope&) = delete;
  StatementScope& operator=(const StatementScope&) = delete;
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_;
};

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before the statement runs and
// needs no terminator. Parameter indexes start at 1, while the column indexes in ColumnText start
// at 0.
bool BindText(sqlite3_stmt* s, int index, std::string_view text) {
  return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT) == SQLITE_OK;
}

std::string ColumnText(sqlite3_stmt* s, int column) {
  // The text is fetched before its length, because the fetch may convert the value and the byte
  // count has to be that of the converted text. NULL becomes an empty string.
  const auto* text = sqlite3_column_text(s, column);
  return text == nullptr ? std::string()
                         : std::string(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
}

// Runs a statement that returns no rows we need.
bool RunOnce(sqlite3* db, const char* sql, std::string* error) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    if (error) *error = sqlite3_errmsg(db);
    return false;
  }
  int rc = SQLITE_ROW;
  while (rc == SQLITE_ROW)
    rc = sqlite3_step(s);
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) {
    if (error) *error = sqlite3_errmsg(db);
    return false;
  }
  return true;
}

// Suits only statements without bound values or result rows, since a returned row counts as
// failure. The result is taken before the scope resets the statement for its next use.
bool Step(sqlite3_stmt* s) {
  StatementScope scope(s);
  return sqlite3_step(s) == SQLITE_DONE;
}

}  // namespace

// One SQLite connection with its prepared statements: the writer's, or a read-only one.
class SqliteScoreStore::Connection {
 public:
  static std::unique_ptr<Connection> Open(const std::filesystem::path& file, bool writer,
                                          std::string* error) {
    sqlite3* db = nullptr;
    // NOMUTEX switches off SQLite's own locking of the connection, so it may be used by one thread
    // at a time. Readers keep to this because TakeReader hands each one out exclusively.
    const int flags = (writer ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.string().c_str(), &db, flags, nullptr) != SQLITE_OK) {
      if (error) *error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
      // A failed open usually still yields a handle that has to be closed; closing null does
      // nothing.
      sqlite3_close(db);
      return nullptr;
    }
    // From here the object owns the handle, so each early return below also finalizes what was
    // prepared and closes the database.
    std::unique_ptr<Connection> c(new Connection(db));
    // Waits up to two seconds for another connection's lock before reporting busy. It is set
    // before the set-up statements because they may need locks too.
    sqlite3_busy_timeout(db, 2000);
    if (writer) {
      for (const char* sql : kSetUp) {
        if (!RunOnce(db, sql, error)) return nullptr;
      }
    }
    const int first = writer ? 0 : kFirstRead;
    const int last = writer ? kFirstRead : kStatementCount;
    for (int i = first; i < last; ++i) {
      if (sqlite3_prepare_v3(db, kStatements[i], -1, SQLITE_PREPARE_PERSISTENT, &c->statements_[i],
                             nullptr) != SQLITE_OK) {
        if (error) *error = sqlite3_errmsg(db);
        return nullptr;
      }
    }
    return c;
  }
  ~Connection() {
    // Statements go first, because sqlite3_close refuses while one is still open. Finalizing a
    // null slot does nothing, which covers a half-prepared connection.
    for (sqlite3_stmt* s : statements_)
      sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* db() const { return db_; }
  sqlite3_stmt* Use(Statement s) const { return statements_[s]; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}

  sqlite3* db_;
  // Slots this connection did not prepare stay null, so a reader must not ask Use for a write
  // statement, nor a writer for a query.
  sqlite3_stmt* statements_[kStatementCount] = {};
};

// The threads start last. An earlier failure destroys a store whose threads never ran, which the
// destructor handles with its joinable() tests.
std::unique_ptr<SqliteScoreStore> SqliteScoreStore::Open(const std::filesystem::path& file,
                                                         std::string* error,
                                                         SqliteStoreOptions options) {
  std::unique_ptr<SqliteScoreStore> store(new SqliteScoreStore(file, options));
  store->writer_ = Connection::Open(file, true, error);
  if (!store->writer_) return nullptr;
  sqlite3_stmt* s = nullptr;
  sqlite3* db = store->writer_->db();
  if (sqlite3_prepare_v2(db, "SELECT COALESCE(MAX(reached), 0) FROM highscore", -1, &s, nullptr) !=
      SQLITE_OK) {
    if (error) *error = sqlite3_errmsg(db);
    return nullptr;
  }
  // Numbering resumes after the highest stored value, so ties still resolve by age after a
  // restart: a stored maximum of 41 gives the next score 42, and an empty table starts at 1.
  if (sqlite3_step(s) == SQLITE_ROW) store->lastReached_ = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  // A first reader now, so that a file readers cannot open fails here rather than per request.
  auto reader = Connection::Open(file, false, error);
  if (!reader) return nullptr;
  store->readers_.push_back(std::move(reader));
  // Checkpoints run on a connection of their own: a commit never waits for one.
  store->checkpointer_ = Connection::Open(file, true, error);
  if (!store->checkpointer_ || !RunOnce(db, "PRAGMA wal_autocheckpoint = 0", error)) return nullptr;
  sqlite3_wal_hook(db, &SqliteScoreStore::OnWalCommit, store.get());
  store->checkpointThread_ = std::thread([raw = store.get()] { raw->CheckpointLoop(); });
  store->writerThread_ = std::thread([raw = store.get()] { raw->WriterLoop(); });
  return store;
}

SqliteScoreStore::SqliteScoreStore(std::filesystem::path file, SqliteStoreOptions options)
    : file_(std::move(file)), options_(options) {
  // With a limit of 0 the writer would take nothing from a filled queue and loop forever on empty
  // batches.
  if (options_.maxBatch < 1) options_.maxBatch = 1;
}

SqliteScoreStore::~SqliteScoreStore() {
  {
    std::lock_guard lock(queueMutex_);
    // Set under the mutex so that the writer cannot miss it between testing its condition and
    // going to sleep. Pending callbacks still run during this destructor, so whatever they use
    // must outlive the store.
    stopping_ = true;
  }
  queueReady_.notify_all();
  if (writerThread_.joinable()) writerThread_.join();
  {
    std::lock_guard lock(checkpointMutex_);
    checkpointStop_ = true;
  }
  checkpointWanted_.notify_all();
  if (checkpointThread_.joinable()) checkpointThread_.join();
}

// SQLite calls this on the writer thread after a commit, with the number of pages now in the log.
// With checkpointPages at 1000, 999 pages do nothing, 1000 to 3999 wake the checkpoint thread, and
// 4000 or more are copied right here.
int SqliteScoreStore::OnWalCommit(void* self, sqlite3* db, const char*, int pages) {
  auto* store = static_cast<SqliteScoreStore*>(self);
  if (pages >= 4 * store->options_.checkpointPages) {
    // Commits kept coming while the background checkpoints ran, so the log never came to its
    // end and cannot start afresh: copy the little that is left here, between two commits.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  } else if (pages >= store->options_.checkpointPages) {
    {
      std::lock_guard lock(store->checkpointMutex_);
      store->checkpointDue_ = true;
    }
    store->checkpointWanted_.notify_one();
  }
  // Any other value would come back as an error from a COMMIT that has already taken effect.
  return SQLITE_OK;
}

void SqliteScoreStore::CheckpointLoop() {
  std::unique_lock lock(checkpointMutex_);
  for (;;) {
    checkpointWanted_.wait(lock, [this] { return checkpointStop_ || checkpointDue_; });
    if (checkpointStop_) return;
    // Cleared before the copy, so a commit that asks again while it runs leads to another pass
    // instead of being lost.
    checkpointDue_ = false;
    // The copy runs unlocked; otherwise OnWalCommit would block the writer on this mutex for as
    // long as it takes.
    lock.unlock();
    // Passive: copies what no reader still needs, and never holds up the writer or readers.
    sqlite3_wal_checkpoint_v2(checkpointer_->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                              nullptr);
    lock.lock();
  }
}

// Returns before anything is stored; the outcome reaches `done` on the writer thread. Ok also
// covers a score too low to replace the stored one.
void SqliteScoreStore::SaveHighScore(std::string device, std::string name, int score, Done done) {
  Enqueue(Write{Write::HighScore, std::move(device), std::move(name), score, std::move(done)});
}

void SqliteScoreStore::RecordVoucherCheck(std::string device, int score, Done done) {
  Enqueue(Write{Write::VoucherCheck, std::move(device), {}, score, std::move(done)});
}

void SqliteScoreStore::SaveMissionOwner(std::string device, int missionId, Done done) {
  Enqueue(Write{Write::MissionOwner, std::move(device), {}, missionId, std::move(done)});
}

// The queue has no upper limit, so this never refuses a write or waits for the disk. Notifying
// after the unlock spares the woken writer from blocking on the mutex at once.
void SqliteScoreStore::Enqueue(Write write) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(write));
  }
  queueReady_.notify_one();
}

// A batch is whatever is waiting, with no delay to fill it; writes that arrive during a commit
// form the next one. With maxBatch at 128, 300 waiting writes become transactions of 128, 128 and
// 44.
void SqliteScoreStore::WriterLoop() {
  std::vector<Write> batch;
  for (;;) {
    {
      std::unique_lock lock(queueMutex_);
      queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to acknowledge
      while (!queue_.empty() && batch.size() < static_cast<std::size_t>(options_.maxBatch)) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    CommitBatch(batch);
    batch.clear();
  }
}

void SqliteScoreStore::CommitBatch(std::vector<Write>& batch) {
  // Starting from Failed means that a BEGIN that fails, or a write whose savepoint fails, is
  // reported correctly without further code.
  std::vector<Outcome> outcomes(batch.size(), Outcome::Failed);
  const std::int64_t reachedBefore = lastReached_;
  bool rankingChanged = false;
  // The first failure's reason in the database's own words (they name no bound value), for
  // the operator: the client only hears "storage error".
  std::string why;
  auto noteWhy = [this, &why](const char* step) {
    if (why.empty()) why = std::string(step) + ": " + sqlite3_errmsg(writer_->db());
  };
  // BEGIN IMMEDIATE takes the write lock now, so a conflict with another writing connection shows
  // here and not halfway through the batch.
  if (!Step(writer_->Use(kBegin))) noteWhy("begin");
  if (why.empty()) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (!Step(writer_->Use(kSavepoint))) {
        noteWhy("savepoint");
        continue;
      }
      outcomes[i] = Apply(batch[i], lastReached_ + 1);
      // The message has to be read before the rollback below, since the next successful call on
      // the connection replaces it.
      if (outcomes[i] == Outcome::Failed) noteWhy("write");
      // ROLLBACK TO undoes the write but leaves the savepoint open, so the RELEASE after it is
      // needed in both cases.
      if (outcomes[i] != Outcome::Ok) Step(writer_->Use(kRollbackTo));
      Step(writer_->Use(kRelease));
      if (outcomes[i] == Outcome::Ok && batch[i].kind == Write::HighScore) {
        // A score that did not beat the stored one uses up a number as well. The gaps do no harm,
        // because only the order of the numbers is compared.
        ++lastReached_;
        rankingChanged = true;
      }
    }
    if (Step(writer_->Use(kCommit))) {
      ++commits_;
    } else {
      noteWhy("commit");
      // A failed COMMIT can leave the transaction open, and then the next batch could not begin.
      // Nothing was stored, so all outcomes turn to Failed and the numbers given out are taken
      // back.
      Step(writer_->Use(kRollback));
      for (Outcome& o : outcomes)
        o = Outcome::Failed;
      lastReached_ = reachedBefore;
      rankingChanged = false;
    }
  }
  // Visible to readers now: a ranking read after an acknowledgement must not be older.
  if (rankingChanged) ++rankingVersion_;
  if (!why.empty()) {
    const auto failed = std::count(outcomes.begin(), outcomes.end(), Outcome::Failed);
    engine::Log::Error("score store: " + std::to_string(failed) + " of " +
                       std::to_string(batch.size()) + " writes failed (" + why + ")");
  }
  // Callbacks come last, after the commit and the new ranking version, and run on this thread: a
  // slow one holds up the next batch.
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (batch[i].done) batch[i].done(outcomes[i]);
  }
}

// Runs inside the transaction and savepoint that CommitBatch opened, and leaves undoing a partial
// write to it.
ScoreStore::Outcome SqliteScoreStore::Apply(const Write& w, std::int64_t reached) {
  switch (w.kind) {
    case Write::HighScore: {
      StatementScope s(writer_->Use(kSaveHighScore));
      if (!BindText(s.get(), 1, w.device) || !BindText(s.get(), 2, w.name) ||
          sqlite3_bind_int(s.get(), 3, w.number) != SQLITE_OK ||
          sqlite3_bind_int64(s.get(), 4, reached) != SQLITE_OK ||
          sqlite3_step(s.get()) != SQLITE_DONE) {
        return Outcome::Failed;
      }
      return Outcome::Ok;
    }
    case Write::VoucherCheck: {
      StatementScope s(writer_->Use(kVoucherCheck));
      if (!BindText(s.get(), 1, w.device) || sqlite3_bind_int(s.get(), 2, w.number) != SQLITE_OK ||
          sqlite3_bind_int64(s.get(), 3, static_cast<std::int64_t>(std::time(nullptr))) !=
              SQLITE_OK ||
          sqlite3_step(s.get()) != SQLITE_DONE) {
        return Outcome::Failed;
      }
      return Outcome::Ok;
    }
    case Write::MissionOwner: {
      {
        // Looking the mission up first tells an unknown id apart from a storage error; the insert
        // alone would only report a broken foreign key. The inner block resets the lookup before
        // the insert runs. An owner already recorded is ignored by the insert and gives Ok.
        StatementScope exists(writer_->Use(kMissionExists));
        if (sqlite3_bind_int(exists.get(), 1, w.number) != SQLITE_OK) return Outcome::Failed;
        const int rc = sqlite3_step(exists.get());
        if (rc == SQLITE_DONE) return Outcome::UnknownMission;
        if (rc != SQLITE_ROW) return Outcome::Failed;
      }
      StatementScope s(writer_->Use(kSaveOwner));
      if (sqlite3_bind_int(s.get(), 1, w.number) != SQLITE_OK || !BindText(s.get(), 2, w.device) ||
          sqlite3_step(s.get()) != SQLITE_DONE) {
        return Outcome::Failed;
      }
      return Outcome::Ok;
    }
  }
  return Outcome::Failed;
}

// Returns null when a new connection cannot be opened, which both queries pass on as an empty
// optional. Opening happens outside the lock, so other threads can still take or return readers.
std::unique_ptr<SqliteScoreStore::Connection> SqliteScoreStore::TakeReader() {
  {
    std::lock_guard lock(readersMutex_);
    if (!readers_.empty()) {
      auto reader = std::move(readers_.back());
      readers_.pop_back();
      return reader;
    }
  }
  // Every reader is busy: one more, kept afterwards (at most one per serving thread).
  return Connection::Open(file_, false, nullptr);
}

void SqliteScoreStore::GiveBack(std::unique_ptr<Connection> reader) {
  std::lock_guard lock(readersMutex_);
  readers_.push_back(std::move(reader));
}

// An empty optional means the read failed; an empty list means there are no scores. SQLite treats
// a negative limit as no limit.
std::optional<std::vector<RankingRow>> SqliteScoreStore::Ranking(int limit) {
  auto reader = TakeReader();
  if (!reader) return std::nullopt;
  std::optional<std::vector<RankingRow>> result;
  {
    // The block ends this scope before GiveBack: once the connection is back in the list, another
    // thread may use the same statement.
    StatementScope s(reader->Use(kRanking));
    if (sqlite3_bind_int(s.get(), 1, limit) == SQLITE_OK) {
      std::vector<RankingRow> rows;
      int rc = SQLITE_ROW;
      while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        rows.push_back(RankingRow{ColumnText(s.get(), 0), sqlite3_column_int(s.get(), 1),
                                  ColumnText(s.get(), 2), sqlite3_column_int(s.get(), 3)});
      }
      // Rows count only when the query ran to its end, so an error midway gives nothing instead of
      // a shortened list.
      if (rc == SQLITE_DONE) result = std::move(rows);
    }
  }
  GiveBack(std::move(reader));
  return result;
}

// The device does not filter the list; it only decides ownedByRequester for each mission.
std::optional<std::vector<MissionRow>> SqliteScoreStore::Missions(std::string_view device,
                                                                  int limit) {
  auto reader = TakeReader();
  if (!reader) return std::nullopt;
  std::optional<std::vector<MissionRow>> result;
  {
    StatementScope s(reader->Use(kMissions));
    if (BindText(s.get(), 1, device) && sqlite3_bind_int(s.get(), 2, limit) == SQLITE_OK) {
      std::vector<MissionRow> rows;
      int rc = SQLITE_ROW;
      while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        MissionRow row;
        // Columns are read by position, so these numbers must follow the SELECT list of kMissions;
        // 8 is the EXISTS result.
        row.id = sqlite3_column_int(s.get(), 0);
        row.missionTxt = ColumnText(s.get(), 1);
        row.missionDetail = ColumnText(s.get(), 2);
        row.enddate = ColumnText(s.get(), 3);
        row.finished = sqlite3_column_int(s.get(), 4);
        row.amount = sqlite3_column_int(s.get(), 5);
        row.numoftickets = sqlite3_column_int(s.get(), 6);
        row.missionType = ColumnText(s.get(), 7);
        row.ownedByRequester = sqlite3_column_int(s.get(), 8) != 0;
        rows.push_back(std::move(row));
      }
      if (rc == SQLITE_DONE) result = std::move(rows);
    }
  }
  GiveBack(std::move(reader));
  return result;
}

}  // namespace scoreserver
