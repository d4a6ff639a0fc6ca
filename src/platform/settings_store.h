#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The game's persistent settings: integers and texts by key. Values live in memory; Save hands
// the changes to a writer thread that commits them to the SQLite file in one transaction, so a
// save never waits for the disk. Without an open file (never opened, or the
// file could not be used) the store works in memory only and never writes anything.
// A key holds one kind of value: reading it as the other kind gives the default.
class SettingsStore {
 public:
  // Closes (and saves) any open file, then loads `file`. On failure logs one error naming the
  // file, leaves the file untouched and runs on in memory with no values.
  static bool Open(const std::filesystem::path& file);
  // Saves, waits for the writes, closes the file and forgets every value.
  static void Close();

  static int GetInt(std::string_view key, int def = 0);
  static void SetInt(std::string_view key, int value);
  static std::string GetString(std::string_view key, std::string_view def = "");
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  static void Save();
  // Waits until every save so far has been written (or has failed, which is logged here).
  static void Flush();
  static bool IsPersistent();
  // The open file; empty in memory-only mode.
  static std::filesystem::path File();
};

}  // namespace engine
