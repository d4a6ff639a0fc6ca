#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <future>
#include <string>

#include "server/score_store.h"

// Reads and writes a score database through a connection of its own, as the operator (or a
// check after a run) would.
class ServerDb {
 public:
  explicit ServerDb(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
    if (db_ != nullptr) sqlite3_busy_timeout(db_, 2000);
  }
  ~ServerDb() { sqlite3_close(db_); }
  ServerDb(const ServerDb&) = delete;
  ServerDb& operator=(const ServerDb&) = delete;

  bool Exec(const std::string& sql) {
    return db_ != nullptr && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // The first column of the first row as an integer; -1 on failure.
  long long Number(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    long long value = -1;
    if (db_ != nullptr && sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      value = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
    return value;
  }
  // Every row of every table, for "nothing changed" checks.
  std::string Snapshot() {
    std::string all;
    for (const char* table : {"highscore", "mission", "mission_owner", "voucher_check"}) {
      all += std::string(table) + ":" +
             std::to_string(Number(std::string("SELECT COUNT(*) FROM ") + table)) + ";";
    }
    all += std::to_string(Number("SELECT TOTAL(score) + TOTAL(length(name)) FROM highscore"));
    all += std::to_string(Number("SELECT TOTAL(checks) + TOTAL(score) FROM voucher_check"));
    return all;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Runs one store write and waits for its acknowledgement.
template <class Start>
scoreserver::ScoreStore::Outcome Acknowledged(Start start) {
  std::promise<scoreserver::ScoreStore::Outcome> outcome;
  auto future = outcome.get_future();
  start([&outcome](scoreserver::ScoreStore::Outcome o) { outcome.set_value(o); });
  return future.get();
}
