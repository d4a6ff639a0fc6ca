#pragma once

#include <filesystem>

// A fresh, empty temporary directory, removed with everything in it when this goes.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A SettingsStore file open in a fresh temporary directory; the store is closed and the
// directory removed when this goes.
class TempSettings {
 public:
  TempSettings();
  ~TempSettings();
  TempSettings(const TempSettings&) = delete;
  TempSettings& operator=(const TempSettings&) = delete;

  const std::filesystem::path& Directory() const { return directory_.path(); }
  std::filesystem::path File() const { return Directory() / "settings.db"; }
  // Closes (saving) and opens the same file again, as the next run of the game would.
  bool Reopen();

 private:
  TempDirectory directory_;
};
