#include "platform/settings_store.h"

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/format.h"
#include "platform/log.h"

namespace engine {
namespace {

using Value = std::variant<int, std::string>;

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }

  bool Bind(int index, std::string_view text) {
    // An empty view may have no data pointer, and a null pointer would bind SQL NULL.
    const char* data = text.empty() ? "" : text.data();
    return Ok() && sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT,
                                       SQLITE_UTF8) == SQLITE_OK;
  }
  bool Bind(int index, int value) {
    return Ok() && sqlite3_bind_int(stmt_, index, value) == SQLITE_OK;
  }

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return Ok() ? sqlite3_step(stmt_) : sqlite3_errcode(db_); }

  // Runs a statement that returns no rows and makes it ready to run again.
  bool Run() {
    const bool done = Step() == SQLITE_DONE;
    if (Ok()) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
    return done;
  }

  int ColumnType(int column) const { return sqlite3_column_type(stmt_, column); }
  std::int64_t ColumnInt(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string ColumnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

std::string ErrorText(sqlite3* db) {
  return sqlite3_errmsg(db);
}

// Read-only checks, so that a file belonging to something else is never changed.
// Returns what is wrong, or nothing; `fresh` tells whether the file has no settings table yet.
std::string CheckSchema(sqlite3* db, bool& fresh) {
  Statement foreign(db, "SELECT count(*) FROM sqlite_master WHERE tbl_name <> 'settings'");
  if (foreign.Step() != SQLITE_ROW) return "is not a settings database (" + ErrorText(db) + ")";
  if (foreign.ColumnInt(0) != 0) return "is not a settings database (it holds other tables)";

  Statement columns(db, "SELECT name, pk FROM pragma_table_info('settings')");
  std::vector<std::string> names;
  bool keyIsPrimary = false;
  int rc = SQLITE_ROW;
  while ((rc = columns.Step()) == SQLITE_ROW) {
    names.push_back(columns.ColumnText(0));
    if (names.back() == "key") keyIsPrimary = columns.ColumnInt(1) == 1;
  }
  if (rc != SQLITE_DONE) return "is not a settings database (" + ErrorText(db) + ")";
  fresh = names.empty();
  if (fresh) return {};  // an empty database: the table gets created
  if (names != std::vector<std::string>{"key", "value"} || !keyIsPrimary) {
    return "has a settings table of another layout";
  }
  return {};
}

// Switches the file to WAL and makes the table. On a new file this is a write that syncs to the
// disk several times, so there it is left to the writer thread.
std::string PrepareFile(sqlite3* db) {
  Statement wal(db, "PRAGMA journal_mode=WAL");
  if (wal.Step() != SQLITE_ROW) return "cannot be used (" + ErrorText(db) + ")";
  if (wal.ColumnText(0) != "wal") Log::Warning("SettingsStore: no WAL journal available");
  // With WAL, a commit that is not synced to disk still survives a crash of the game (only a
  // crash of the machine can lose the last saves): a save never stalls a frame on the disk.
  if (!Statement(db, "PRAGMA synchronous=NORMAL").Run()) {
    return "cannot be used (" + ErrorText(db) + ")";
  }
  Statement create(db,
                   "CREATE TABLE IF NOT EXISTS settings (key TEXT NOT NULL PRIMARY KEY, "
                   "value NOT NULL)");
  if (!create.Run()) return "cannot be used (" + ErrorText(db) + ")";
  return {};
}

// What one save writes: the keys with their new values (none for a deleted key), after
// clearing the table when `wipe` is set.
struct Batch {
  bool wipe = false;
  std::map<std::string, std::optional<Value>, std::less<>> entries;

  bool Empty() const { return !wipe && entries.empty(); }

  // Makes this batch the effect of itself followed by `later`.
  void Append(Batch&& later) {
    if (later.wipe) {
      *this = std::move(later);
      return;
    }
    for (auto& [key, value] : later.entries)
      entries.insert_or_assign(key, std::move(value));
  }
};

// Writes one batch in one transaction; returns the error, or nothing.
std::string WriteBatch(sqlite3* db, const Batch& batch) {
  bool ok = Statement(db, "BEGIN IMMEDIATE").Run();
  Statement upsert(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
  Statement remove(db, "DELETE FROM settings WHERE key = ?1");
  if (ok && batch.wipe) ok = Statement(db, "DELETE FROM settings").Run();
  for (auto entry = batch.entries.begin(); ok && entry != batch.entries.end(); ++entry) {
    const auto& [key, value] = *entry;
    if (!value) {
      ok = remove.Bind(1, key) && remove.Run();
    } else {
      ok = upsert.Bind(1, key) &&
           std::visit([&upsert](const auto& v) { return upsert.Bind(2, v); }, *value) &&
           upsert.Run();
    }
  }
  if (ok) ok = Statement(db, "COMMIT").Run();
  if (ok) return {};
  std::string error = ErrorText(db);
  Statement(db, "ROLLBACK").Run();
  return error;
}

// Commits saves on a thread of its own, so that a save never holds up a frame on the disk
// (the first commit after opening restarts the WAL, which syncs). Saves not yet written are
// folded into one batch, so the queue never grows beyond one value per key. A batch that fails
// is kept and tried again with the next save; its error is reported on the caller's thread.
class Writer {
 public:
  // `prepared`: the file is already in WAL mode with its table.
  Writer(sqlite3* db, bool prepared) : db_(db), prepared_(prepared), thread_([this] { Run(); }) {}
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Queues `batch` (which may be empty: a retry of what failed before).
  void Submit(Batch&& batch) {
    {
      std::lock_guard lock(mutex_);
      pending_.Append(std::move(batch));
      if (pending_.Empty()) return;
      due_ = true;
    }
    wake_.notify_one();
  }

  // Waits until every submitted batch was tried; returns the errors met since the last call.
  std::vector<std::string> Wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !due_ && !writing_; });
    return std::exchange(errors_, {});
  }

  std::vector<std::string> TakeErrors() {
    std::lock_guard lock(mutex_);
    return std::exchange(errors_, {});
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return due_ || stop_; });
      if (!due_) return;
      Batch batch = std::exchange(pending_, Batch());
      due_ = false;
      writing_ = true;
      lock.unlock();
      std::string error = prepared_ ? std::string() : PrepareFile(db_);
      prepared_ = error.empty();
      if (prepared_) error = WriteBatch(db_, batch);
      lock.lock();
      writing_ = false;
      if (!error.empty()) {
        // What was saved meanwhile comes after the failed batch.
        batch.Append(std::exchange(pending_, Batch()));
        pending_ = std::move(batch);
        errors_.push_back(std::move(error));
      }
      idle_.notify_all();
    }
  }

  sqlite3* db_;
  bool prepared_;  // used by the writer thread alone
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  Batch pending_;
  bool due_ = false;
  bool writing_ = false;
  bool stop_ = false;
  std::vector<std::string> errors_;
  std::thread thread_;
};

struct StoreState {
  sqlite3* db = nullptr;
  std::filesystem::path file;
  std::map<std::string, Value, std::less<>> values;
  // Keys to write (or delete, when no longer in `values`) at the next Save.
  std::set<std::string, std::less<>> changed;
  bool wipe = false;
  // Whether the file still lacks WAL mode and its table (a new file).
  bool fresh = false;
  // Started by the first save; owns `db` from then on.
  std::unique_ptr<Writer> writer;
};

StoreState& Store() {
  static StoreState state;
  return state;
}

void ReportErrors(const std::vector<std::string>& errors) {
  for (const std::string& error : errors) {
    Log::Error("SettingsStore: saving " + Store().file.string() + " failed (" + error +
               "); the changes stay in memory and are written with the next save");
  }
}

std::string LoadValues(sqlite3* db, const std::string& name, StoreState& state) {
  Statement select(db, "SELECT key, value FROM settings");
  int skipped = 0;
  int rc = SQLITE_ROW;
  while ((rc = select.Step()) == SQLITE_ROW) {
    // Types first: reading a column converts it and makes its type meaningless.
    const bool textKey = select.ColumnType(0) == SQLITE_TEXT;
    const int type = select.ColumnType(1);
    if (textKey && type == SQLITE_TEXT) {
      state.values[select.ColumnText(0)] = select.ColumnText(1);
      continue;
    }
    const std::int64_t number = type == SQLITE_INTEGER ? select.ColumnInt(1) : 0;
    if (textKey && type == SQLITE_INTEGER && number >= std::numeric_limits<int>::min() &&
        number <= std::numeric_limits<int>::max()) {
      state.values[select.ColumnText(0)] = static_cast<int>(number);
    } else {
      ++skipped;
    }
  }
  if (rc != SQLITE_DONE) return "is damaged (" + ErrorText(db) + ")";
  if (skipped > 0) {
    Log::Warning("SettingsStore: ignored " + ToText(skipped) + " entries of " + name +
                 " that are neither 32-bit integers nor texts");
  }
  return {};
}

}  // namespace

bool SettingsStore::Open(const std::filesystem::path& file) {
  Close();
  const std::string name = file.string();
  if (name.empty()) {
    Log::Error("SettingsStore: no settings file given; settings stay in memory");
    return false;
  }
  sqlite3* db = nullptr;
  std::string problem;
  const int rc =
      sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    problem = "cannot be opened (" + (db ? ErrorText(db) : std::string(sqlite3_errstr(rc))) + ")";
  }
  StoreState& state = Store();
  bool fresh = false;
  if (problem.empty()) problem = CheckSchema(db, fresh);
  if (problem.empty() && sqlite3_db_readonly(db, "main") == 1) problem = "cannot be written";
  if (problem.empty() && !fresh) problem = PrepareFile(db);
  if (problem.empty() && !fresh) problem = LoadValues(db, name, state);
  if (!problem.empty()) {
    Log::Error("SettingsStore: " + name + " " + problem +
               "; settings stay in memory and the file is left as it is");
    state.values.clear();
    sqlite3_close(db);
    return false;
  }
  // Closing leaves the saves in the write-ahead log (the next open reads them there) instead of
  // copying them into the file with two syncs while the game quits.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  state.db = db;
  state.file = file;
  state.fresh = fresh;
  return true;
}

void SettingsStore::Close() {
  Save();
  Flush();
  StoreState& state = Store();
  state.writer.reset();
  sqlite3_close(state.db);
  state = StoreState();
}

int SettingsStore::GetInt(std::string_view key, int def) {
  const auto& values = Store().values;
  const auto it = values.find(key);
  if (it == values.end()) return def;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : def;
}

void SettingsStore::SetInt(std::string_view key, int value) {
  StoreState& state = Store();
  state.values.insert_or_assign(std::string(key), value);
  state.changed.emplace(key);
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) {
  const auto& values = Store().values;
  const auto it = values.find(key);
  if (it == values.end()) return std::string(def);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(def);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  StoreState& state = Store();
  state.values.insert_or_assign(std::string(key), std::string(value));
  state.changed.emplace(key);
}

bool SettingsStore::HasKey(std::string_view key) {
  return Store().values.contains(key);
}

void SettingsStore::DeleteKey(std::string_view key) {
  StoreState& state = Store();
  const auto it = state.values.find(key);
  if (it == state.values.end()) return;
  state.values.erase(it);
  state.changed.emplace(key);
}

void SettingsStore::DeleteAll() {
  StoreState& state = Store();
  state.values.clear();
  state.changed.clear();
  state.wipe = true;
}

void SettingsStore::Save() {
  StoreState& state = Store();
  if (state.db == nullptr) return;
  Batch batch;
  batch.wipe = std::exchange(state.wipe, false);
  for (const std::string& key : state.changed) {
    const auto it = state.values.find(key);
    batch.entries.emplace(
        key, it == state.values.end() ? std::nullopt : std::optional<Value>(it->second));
  }
  state.changed.clear();
  if (state.writer == nullptr) {
    if (batch.Empty()) return;
    state.writer = std::make_unique<Writer>(state.db, !state.fresh);
  }
  ReportErrors(state.writer->TakeErrors());
  state.writer->Submit(std::move(batch));
}

void SettingsStore::Flush() {
  StoreState& state = Store();
  if (state.writer) ReportErrors(state.writer->Wait());
}

bool SettingsStore::IsPersistent() {
  return Store().db != nullptr;
}

std::filesystem::path SettingsStore::File() {
  return Store().file;
}

}  // namespace engine
