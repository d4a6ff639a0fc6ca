/*
 * Keeps high scores, missions, their owners and voucher checks in one SQLite database. Open
 * creates the schema, prepares the statements once and restores the counter that orders equal
 * scores. After that each operation takes mutex_, borrows its prepared statement through a
 * StatementScope, binds, steps and reports the result. The connection, the statements and the
 * counter are shared by all callers, and the mutex is what keeps them apart. No explicit
 * transactions are used: each write commits by itself when its step finishes.
 */
#include "server/score_store.h"

#include <sqlite3.h>

#include <ctime>
#include <iterator>

namespace scoreserver {
namespace {

// Schema and connection set-up, run once at open. FULL synchronisation: a reply is sent only
// after its row is on disk, so a crash or power loss never takes an acknowledged write.
constexpr const char* kSetUp[] = {
    "PRAGMA journal_mode = WAL",
    "PRAGMA synchronous = FULL",
    "PRAGMA foreign_keys = ON",
    "CREATE TABLE IF NOT EXISTS highscore ("
    " device TEXT PRIMARY KEY, name TEXT NOT NULL, score INTEGER NOT NULL,"
    " levelnum INTEGER NOT NULL DEFAULT 0, reached INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS highscore_rank ON highscore (score DESC, reached ASC)",
    "CREATE TABLE IF NOT EXISTS mission ("
    " id INTEGER PRIMARY KEY, mission_txt TEXT NOT NULL DEFAULT '',"
    " mission_detail TEXT NOT NULL DEFAULT '', enddate TEXT NOT NULL DEFAULT '',"
    " finished INTEGER NOT NULL DEFAULT 0, amount INTEGER NOT NULL DEFAULT 0,"
    " numoftickets INTEGER NOT NULL DEFAULT 0, mission_type TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS mission_owner ("
    " mission_id INTEGER NOT NULL REFERENCES mission (id) ON DELETE CASCADE,"
    " device TEXT NOT NULL, PRIMARY KEY (mission_id, device))",
    "CREATE TABLE IF NOT EXISTS voucher_check ("
    " device TEXT PRIMARY KEY, score INTEGER NOT NULL, checks INTEGER NOT NULL,"
    " last_check INTEGER NOT NULL)",
};

// Indexed by the Statement enum, so the order here must match it; the assertion below checks the
// count, not the order. The high score update applies only when the new score is strictly greater:
// against a stored 500, another 500 changes nothing and 501 replaces name, score and reached. The
// voucher update always takes the latest score: a row with score 100 and 3 checks, asked again
// with 40, becomes 40 with 4 checks.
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
    // kRanking
    "SELECT name, score, device, levelnum FROM highscore ORDER BY score DESC, reached ASC"
    " LIMIT ?1",
    // kMissions
    "SELECT m.id, m.mission_txt, m.mission_detail, m.enddate, m.finished, m.amount,"
    " m.numoftickets, m.mission_type,"
    " EXISTS (SELECT 1 FROM mission_owner o WHERE o.mission_id = m.id AND o.device = ?1)"
    " FROM mission m ORDER BY m.id LIMIT ?2",
};
static_assert(std::size(kStatements) == 6);

// Resets the statement and clears its values when the scope ends, whatever happened.
class StatementScope {
 public:
  // Declare it after the lock, so that it is destroyed first and the reset still happens under the
  // mutex. Without the reset, the next bind on the same statement would fail.
  explicit StatementScope(sqlite3_stmt* s) : s_(s) {}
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

// SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
bool BindText(sqlite3_stmt* s, int index, std::string_view text) {
  return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT) == SQLITE_OK;
}

// A NULL column becomes an empty string. The byte count is asked for after the text, so it matches
// the UTF-8 form just fetched and text with embedded zero bytes is kept whole.
std::string ColumnText(sqlite3_stmt* s, int column) {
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

}  // namespace

// Returns null on failure, with the reason in error when the caller gave one.
std::unique_ptr<ScoreStore> ScoreStore::Open(const std::filesystem::path& file,
                                             std::string* error) {
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own locking of the connection, so each use of it by several threads
  // must go through mutex_.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.string().c_str(), &db, flags, nullptr) != SQLITE_OK) {
    if (error) *error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    // SQLite usually hands out a handle even when opening fails, and it must be closed; closing
    // null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // The store owns the connection from here on, so the early returns below close it through the
  // destructor.
  std::unique_ptr<ScoreStore> store(new ScoreStore(db));
  // Waits up to two seconds for another connection's lock before a statement fails as busy. Set
  // first, so it covers the set-up as well.
  sqlite3_busy_timeout(db, 2000);
  for (const char* sql : kSetUp) {
    if (!RunOnce(db, sql, error)) return nullptr;
  }
  // Must follow the set-up, because preparing a statement fails when its tables do not exist.
  if (!store->Prepare(error)) return nullptr;
  sqlite3_stmt* s = nullptr;
  // Continues the counter from the highest value stored, so that scores saved after a restart
  // still rank behind earlier equal ones. An empty table gives 0, and the first save then gets 1.
  if (sqlite3_prepare_v2(db, "SELECT COALESCE(MAX(reached), 0) FROM highscore", -1, &s, nullptr) !=
      SQLITE_OK) {
    if (error) *error = sqlite3_errmsg(db);
    return nullptr;
  }
  if (sqlite3_step(s) == SQLITE_ROW) store->lastReached_ = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return store;
}

ScoreStore::~ScoreStore() {
  // Statements go first, because sqlite3_close refuses to close a connection that still has any.
  // Finalizing a null entry does nothing.
  for (sqlite3_stmt* s : statements_)
    sqlite3_finalize(s);
  sqlite3_close(db_);
}

bool ScoreStore::Prepare(std::string* error) {
  for (int i = 0; i < kStatementCount; ++i) {
    if (sqlite3_prepare_v3(db_, kStatements[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i],
                           nullptr) != SQLITE_OK) {
      if (error) *error = sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

// Call with mutex_ held and wrap the result in a StatementScope; the statement is shared by all
// threads.
sqlite3_stmt* ScoreStore::Use(Statement s) {
  return statements_[s];
}

// The position in time is a counter, not a clock, so two equal scores within one second still have
// a definite order. With lastReached_ at 7, the next save carries 8.
ScoreStore::Outcome ScoreStore::SaveHighScore(std::string_view device, std::string_view name,
                                              int score) {
  std::lock_guard lock(mutex_);
  StatementScope s(Use(kSaveHighScore));
  const std::int64_t reached = lastReached_ + 1;
  if (!BindText(s.get(), 1, device) || !BindText(s.get(), 2, name) ||
      sqlite3_bind_int(s.get(), 3, score) != SQLITE_OK ||
      sqlite3_bind_int64(s.get(), 4, reached) != SQLITE_OK ||
      sqlite3_step(s.get()) != SQLITE_DONE) {
    return Outcome::Failed;
  }
  // Moves on after a successful step even if the old row was kept, since that step also ends in
  // SQLITE_DONE. The gap is harmless because only the order of the values counts. A failed save
  // leaves the counter alone.
  lastReached_ = reached;
  return Outcome::Ok;
}

ScoreStore::Outcome ScoreStore::RecordVoucherCheck(std::string_view device, int score) {
  std::lock_guard lock(mutex_);
  StatementScope s(Use(kVoucherCheck));
  if (!BindText(s.get(), 1, device) || sqlite3_bind_int(s.get(), 2, score) != SQLITE_OK ||
      sqlite3_bind_int64(s.get(), 3, static_cast<std::int64_t>(std::time(nullptr))) != SQLITE_OK ||
      sqlite3_step(s.get()) != SQLITE_DONE) {
    return Outcome::Failed;
  }
  return Outcome::Ok;
}

// The mission is looked up first so that an unknown id can be told from a storage error; the
// insert alone would break the foreign key, which OR IGNORE does not suppress, and come back as
// Failed. The mutex is held across both steps. An owner already recorded is ignored by the insert
// and reported as Ok.
ScoreStore::Outcome ScoreStore::SaveMissionOwner(std::string_view device, int missionId) {
  std::lock_guard lock(mutex_);
  {
    // The inner scope resets the lookup before the insert starts, so no read is left open during
    // the write.
    StatementScope exists(Use(kMissionExists));
    if (sqlite3_bind_int(exists.get(), 1, missionId) != SQLITE_OK) return Outcome::Failed;
    const int rc = sqlite3_step(exists.get());
    if (rc == SQLITE_DONE) return Outcome::UnknownMission;
    if (rc != SQLITE_ROW) return Outcome::Failed;
  }
  StatementScope s(Use(kSaveOwner));
  if (sqlite3_bind_int(s.get(), 1, missionId) != SQLITE_OK || !BindText(s.get(), 2, device) ||
      sqlite3_step(s.get()) != SQLITE_DONE) {
    return Outcome::Failed;
  }
  return Outcome::Ok;
}

// An empty table gives an empty vector, while nullopt means an error. SQLite treats a negative
// limit as no limit.
std::optional<std::vector<RankingRow>> ScoreStore::Ranking(int limit) {
  std::lock_guard lock(mutex_);
  StatementScope s(Use(kRanking));
  if (sqlite3_bind_int(s.get(), 1, limit) != SQLITE_OK) return std::nullopt;
  std::vector<RankingRow> rows;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    rows.push_back(RankingRow{ColumnText(s.get(), 0), sqlite3_column_int(s.get(), 1),
                              ColumnText(s.get(), 2), sqlite3_column_int(s.get(), 3)});
  }
  // The loop also ends on an error part way through, and the rows read so far are then dropped
  // rather than returned as a full ranking.
  if (rc != SQLITE_DONE) return std::nullopt;
  return rows;
}

std::optional<std::vector<MissionRow>> ScoreStore::Missions(std::string_view device, int limit) {
  std::lock_guard lock(mutex_);
  StatementScope s(Use(kMissions));
  if (!BindText(s.get(), 1, device) || sqlite3_bind_int(s.get(), 2, limit) != SQLITE_OK) {
    return std::nullopt;
  }
  std::vector<MissionRow> rows;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    MissionRow row;
    // The column numbers follow the order of the SELECT list in kMissions, so the two must change
    // together.
    row.id = sqlite3_column_int(s.get(), 0);
    row.missionTxt = ColumnText(s.get(), 1);
    row.missionDetail = ColumnText(s.get(), 2);
    row.enddate = ColumnText(s.get(), 3);
    row.finished = sqlite3_column_int(s.get(), 4);
    row.amount = sqlite3_column_int(s.get(), 5);
    row.numoftickets = sqlite3_column_int(s.get(), 6);
    row.missionType = ColumnText(s.get(), 7);
    // The EXISTS subquery yields 1 or 0 for the bound device, so a mission with several owners
    // still gives one row.
    row.ownedByRequester = sqlite3_column_int(s.get(), 8) != 0;
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return std::nullopt;
  return rows;
}

}  // namespace scoreserver
