/*
 * Checks a key-value settings store against the SQLite file behind it. Values are set and read
 * through static calls on one shared store, while the helpers look at the file through separate
 * connections to see what was really written. Save is followed by Flush before the file is
 * inspected, and Reopen shows what survives closing. The later tests cover a locked file, odd
 * entries, running without a file, and files the store must refuse and leave unchanged.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>

#include "support/log_capture.h"
#include "support/temp_settings.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::SettingsStore;

// Runs SQL on a file through a connection of its own, as another process would see it.
void Exec(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // A fatal assertion returns from this helper alone, not from the calling test. The next check is
  // non-fatal, so the connection is still closed when the SQL fails.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The first column of the first row of `sql` as a number; -1 when it cannot be run.
int QueryNumber(sqlite3* db, const char* sql) {
  // Stays -1 when the statement fails before giving a row, so a failed query cannot pass for a
  // count of zero.
  int number = -1;
  // SQLite calls the lambda once per row. The queries used here are plain counts, which give
  // exactly one row with a non-null number.
  sqlite3_exec(
      db, sql,
      [](void* out, int, char** values, char**) {
        *static_cast<int*>(out) = std::stoi(values[0]);
        // Any other value would make sqlite3_exec stop and report an abort.
        return 0;
      },
      &number, nullptr);
  return number;
}

// A file without the settings table yet (never saved to) counts as empty.
int RowsInFile(const fs::path& file) {
  if (!fs::exists(file)) return 0;
  sqlite3* db = nullptr;
  int rows = -1;
  // Opened read-only so that looking at the file can neither create it nor change it.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // Counts the table first: 0 means no table and is returned as an empty file, while 1 leads on
    // to the real row count.
    rows = QueryNumber(db, "SELECT count(*) FROM sqlite_master WHERE name = 'settings'");
    if (rows == 1) rows = QueryNumber(db, "SELECT count(*) FROM settings");
  }
  // A failed open can still hand back a handle that has to be released; closing a null handle does
  // nothing.
  sqlite3_close(db);
  return rows;
}

std::string ReadBytes(const fs::path& file) {
  // A directory or a missing path gives this fixed text, so the before and after comparison also
  // works for the cases without a regular file.
  if (!fs::is_regular_file(file)) return "(not a file)";
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  TempSettings settings_;
};

TEST_F(SettingsStoreTest, ValuesAndDefaults) {
  EXPECT_TRUE(SettingsStore::IsPersistent());
  EXPECT_EQ(SettingsStore::File(), settings_.File());
  EXPECT_EQ(SettingsStore::GetInt("missing"), 0);
  EXPECT_EQ(SettingsStore::GetInt("missing", 7), 7);
  EXPECT_EQ(SettingsStore::GetString("missing", "def"), "def");
  EXPECT_FALSE(SettingsStore::HasKey("missing"));

  SettingsStore::SetInt("Level", 3);
  SettingsStore::SetString("Name", "Ann");
  EXPECT_EQ(SettingsStore::GetInt("Level"), 3);
  EXPECT_EQ(SettingsStore::GetString("Name"), "Ann");
  EXPECT_TRUE(SettingsStore::HasKey("Level"));

  // A key holds one kind of value.
  EXPECT_EQ(SettingsStore::GetString("Level", "none"), "none");
  // Reading with the wrong kind gives the caller's default, with no conversion. Even the text "4"
  // stored below does not read back as the integer 4.
  EXPECT_EQ(SettingsStore::GetInt("Name", -1), -1);
  SettingsStore::SetString("Level", "4");
  EXPECT_EQ(SettingsStore::GetInt("Level", -1), -1);
  EXPECT_EQ(SettingsStore::GetString("Level"), "4");
}

TEST_F(SettingsStoreTest, WritesReachTheFileOnlyOnSave) {
  SettingsStore::SetInt("Coins", 120);
  SettingsStore::SetString("Skin", "red");
  // The values are already readable from the store, but another connection sees none of them
  // before Save.
  EXPECT_EQ(RowsInFile(settings_.File()), 0);
  SettingsStore::Save();
  // The write may lag behind Save, so the count is taken after Flush.
  SettingsStore::Flush();
  EXPECT_EQ(RowsInFile(settings_.File()), 2);

  SettingsStore::SetInt("Coins", 150);
  ASSERT_TRUE(settings_.Reopen());  // Close saves
  EXPECT_EQ(SettingsStore::GetInt("Coins"), 150);
  EXPECT_EQ(SettingsStore::GetString("Skin"), "red");
}

TEST_F(SettingsStoreTest, DeletionsReachTheFileOnSave) {
  SettingsStore::SetInt("a", 1);
  SettingsStore::SetInt("b", 2);
  SettingsStore::Save();
  SettingsStore::Flush();

  SettingsStore::DeleteKey("a");
  // Deleting an unknown key is allowed and must not disturb the other rows.
  SettingsStore::DeleteKey("never there");
  EXPECT_FALSE(SettingsStore::HasKey("a"));
  EXPECT_EQ(RowsInFile(settings_.File()), 2);
  SettingsStore::Save();
  SettingsStore::Flush();
  EXPECT_EQ(RowsInFile(settings_.File()), 1);

  SettingsStore::DeleteAll();
  // Set after the wipe, so it must survive it: the file ends with c alone, without a or b.
  SettingsStore::SetInt("c", 3);
  ASSERT_TRUE(settings_.Reopen());
  EXPECT_FALSE(SettingsStore::HasKey("b"));
  EXPECT_EQ(SettingsStore::GetInt("c"), 3);
  EXPECT_EQ(RowsInFile(settings_.File()), 1);
}

// Saves follow each other faster than the file is written: the file ends as the last one left
// the values, whatever mix of writes, deletions and wipes came before.
TEST_F(SettingsStoreTest, SavesInARowEndAsTheLastOne) {
  for (int i = 0; i < 60; ++i) {
    SettingsStore::SetInt("n" + std::to_string(i % 9), i);
    // Removes the key that is written again three passes later, so deletions and rewrites of the
    // same key mix. For example, pass 56 deletes n5 and pass 59 sets it to 59. At the end n0 to n8
    // hold the last nine values, 51 to 59.
    if (i % 7 == 0) SettingsStore::DeleteKey("n" + std::to_string((i + 3) % 9));
    if (i == 31) SettingsStore::DeleteAll();
    SettingsStore::Save();
  }
  SettingsStore::Flush();
  // The values in memory before closing are the expected result; after Reopen the same keys are
  // read back from the file.
  std::map<std::string, int> saved;
  for (int k = 0; k < 9; ++k) {
    const std::string key = "n" + std::to_string(k);
    if (SettingsStore::HasKey(key)) saved[key] = SettingsStore::GetInt(key);
  }
  ASSERT_TRUE(settings_.Reopen());
  for (int k = 0; k < 9; ++k) {
    const std::string key = "n" + std::to_string(k);
    EXPECT_EQ(SettingsStore::HasKey(key), saved.contains(key)) << key;
    EXPECT_EQ(SettingsStore::GetInt(key, -1), saved.contains(key) ? saved[key] : -1) << key;
  }
  EXPECT_EQ(RowsInFile(settings_.File()), static_cast<int>(saved.size()));
}

// A save that cannot be written (another program holds the file's write lock) is reported once
// and written with the next save.
TEST_F(SettingsStoreTest, AFailedSaveIsWrittenWithTheNextOne) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(settings_.File().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock straight away, without changing anything, so the
  // store's own write is refused until the rollback.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  SettingsStore::SetInt("Coins", 5);
  SettingsStore::Save();
  SettingsStore::Flush();
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(settings_.File().string()));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  SettingsStore::Save();  // nothing new: the failed write alone
  SettingsStore::Flush();
  EXPECT_EQ(RowsInFile(settings_.File()), 1);
  SettingsStore::SetInt("Gems", 2);
  ASSERT_TRUE(settings_.Reopen());
  EXPECT_EQ(SettingsStore::GetInt("Coins"), 5);
  EXPECT_EQ(SettingsStore::GetInt("Gems"), 2);
  // The capture has run since before the failed save, so a count still at 1 shows that the retry
  // and the closing save added no error.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(SettingsStoreTest, AnyKeyOrValueRoundTrips) {
  // Quotes and SQL inside a text, multi-byte characters, bytes that are not valid UTF-8, and a
  // text of 1 MiB must come back unchanged, both as keys and as values.
  const std::string texts[] = {
      "",
      "'; DROP TABLE settings; --",
      "\"quoted\" and 'single'",
      "caf\xc3\xa9 \xe2\x9c\x93",
      std::string("\x01\x7f\xff\xfe", 4),
      std::string(1 << 20, 'x'),
  };
  for (const std::string& text : texts) {
    SettingsStore::SetString(text, text);
    // The suffix gives the integer a key of its own; under the same key it would replace the
    // string, as a key holds one kind of value.
    SettingsStore::SetInt(text + "#int", -5);
  }
  ASSERT_TRUE(settings_.Reopen());
  for (const std::string& text : texts) {
    // The default differs from each stored text, so a lost entry cannot look like a stored one.
    // The message is cut to 20 bytes because of the 1 MiB text.
    EXPECT_EQ(SettingsStore::GetString(text, "missing"), text) << text.substr(0, 20);
    EXPECT_EQ(SettingsStore::GetInt(text + "#int"), -5) << text.substr(0, 20);
  }
  EXPECT_EQ(RowsInFile(settings_.File()), 2 * static_cast<int>(std::size(texts)));
}

TEST_F(SettingsStoreTest, UnreadableEntriesAreSkipped) {
  SettingsStore::Close();
  // The store is closed first and the table is filled from outside. The value column has no type,
  // so SQLite keeps each value as it was given: integer, real or blob.
  Exec(settings_.File(),
       "CREATE TABLE settings (key TEXT NOT NULL PRIMARY KEY, value NOT NULL);"
       "INSERT INTO settings VALUES ('ok', 1), ('real', 1.5), ('big', 4000000000), "
       "('blob', x'00ff')");
  LogCapture log;
  ASSERT_TRUE(SettingsStore::Open(settings_.File()));
  EXPECT_EQ(SettingsStore::GetInt("ok"), 1);
  EXPECT_FALSE(SettingsStore::HasKey("real"));
  // 4000000000 is a whole number but exceeds the 32-bit maximum of 2147483647. It is left out
  // rather than cut down.
  EXPECT_FALSE(SettingsStore::HasKey("big"));
  // One warning covers the whole load, not one for each skipped entry.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(SettingsStoreMemoryTest, WorksWithoutAFile) {
  // There is no fixture here, and the store is shared static state, so it is closed first to reach
  // the mode without a file.
  SettingsStore::Close();
  EXPECT_FALSE(SettingsStore::IsPersistent());
  EXPECT_TRUE(SettingsStore::File().empty());
  SettingsStore::SetInt("k", 9);
  SettingsStore::Save();
  EXPECT_EQ(SettingsStore::GetInt("k"), 9);
  SettingsStore::Close();
  // Without a file, closing is the end of the values, even after Save.
  EXPECT_FALSE(SettingsStore::HasKey("k"));
}

// One kind of unusable file: a name for the test and a plain function pointer, which the
// captureless lambdas below convert to.
struct DamagedCase {
  const char* name;
  // Makes the damage in a fresh directory and returns the file to open.
  fs::path (*make)(const fs::path& dir);
};

// GoogleTest finds this by argument lookup and shows the case's name instead of the raw bytes of
// the struct.
void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsStoreDamagedTest : public ::testing::TestWithParam<DamagedCase> {
 protected:
  TempDirectory temp_;
};

// Opening must fail with a single log line, an error naming the file. After that the store still
// works in memory, and neither Save nor Close may touch the path: its bytes stay the same and no
// write-ahead log appears beside it.
TEST_P(SettingsStoreDamagedTest, RunsInMemoryAndLeavesTheFileAlone) {
  const fs::path file = GetParam().make(temp_.path());
  const std::string before = ReadBytes(file);
  {
    LogCapture log;
    EXPECT_FALSE(SettingsStore::Open(file));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains(file.string()));
  }
  EXPECT_FALSE(SettingsStore::IsPersistent());
  // The OtherLayout case stores 'old' in its table, so a default here shows that nothing was taken
  // from a refused file.
  EXPECT_EQ(SettingsStore::GetInt("old", -1), -1);
  SettingsStore::SetInt("new", 1);
  EXPECT_EQ(SettingsStore::GetInt("new"), 1);
  SettingsStore::Save();
  SettingsStore::Close();
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_FALSE(fs::exists(file.string() + "-wal"));
}

const DamagedCase kDamaged[] = {
    {"NotADatabase",
     [](const fs::path& dir) {
       std::ofstream(dir / "s.db", std::ios::binary) << std::string(4096, 'Z') << "not sqlite";
       return dir / "s.db";
     }},
    {"TruncatedHeader",
     [](const fs::path& dir) {
       // Only the 15 visible characters are written, far short of SQLite's 100-byte file header.
       std::ofstream(dir / "s.db", std::ios::binary) << "SQLite format 3";
       return dir / "s.db";
     }},
    {"OtherTables",
     [](const fs::path& dir) {
       Exec(dir / "s.db", "CREATE TABLE scores (name, points)");
       return dir / "s.db";
     }},
    {"OtherLayout",
     [](const fs::path& dir) {
       // The table has the expected name but another set of columns, so the name alone must not be
       // enough to accept the file.
       Exec(dir / "s.db",
            "CREATE TABLE settings (id INTEGER PRIMARY KEY, key, value);"
            "INSERT INTO settings (key, value) VALUES ('old', 5)");
       return dir / "s.db";
     }},
    {"Directory",
     [](const fs::path& dir) {
       fs::create_directory(dir / "s.db");
       return dir / "s.db";
     }},
    {"MissingFolder", [](const fs::path& dir) { return dir / "missing" / "s.db"; }},
};

// The name becomes part of the test's name, so a new case needs a unique one made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, SettingsStoreDamagedTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
