/*
 * Checks how the data directory is chosen: a directory set by the program wins, then an absolute
 * XDG_DATA_HOME, then HOME, then the working directory. Asking for the directory also creates it.
 * The environment and the working directory belong to the whole process, so the fixture saves
 * them, clears both variables and restores everything after each test.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/log_capture.h"
#include "support/temp_settings.h"

namespace {

namespace fs = std::filesystem;

// Puts the environment, the working directory and the chosen directory back afterwards.
class DataDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xdg_ = Get("XDG_DATA_HOME");
    home_ = Get("HOME");
    cwd_ = fs::current_path();
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
  }
  void TearDown() override {
    // Leaves the temporary directory first, since temp_ is destroyed only after this.
    fs::current_path(cwd_);
    Put("XDG_DATA_HOME", xdg_);
    Put("HOME", home_);
    engine::SetDataDirectory({});
  }

  static std::optional<std::string> Get(const char* name) {
    const char* v = getenv(name);
    // An unset variable gives nullopt and an empty one an empty string, so Put can restore either
    // state exactly.
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void Put(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  TempDirectory temp_;
  std::optional<std::string> xdg_, home_;
  fs::path cwd_;
};

TEST_F(DataDirectoryTest, DefaultsFollowTheEnvironment) {
  const fs::path root = temp_.path();
  setenv("HOME", (root / "home").c_str(), 1);
  EXPECT_EQ(engine::DataDirectory(), root / "home" / ".local" / "share" / "korvani");

  setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
  EXPECT_EQ(engine::DataDirectory(), root / "xdg" / "korvani");
  EXPECT_TRUE(fs::is_directory(root / "xdg" / "korvani"));

  // A relative value is passed over as if unset, so the result is back under HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(engine::DataDirectory(), root / "home" / ".local" / "share" / "korvani");
}

TEST_F(DataDirectoryTest, FallsBackToWorkingDirectory) {
  fs::current_path(temp_.path());
  EXPECT_EQ(engine::DataDirectory(), fs::path(".") / "korvani-data");
  EXPECT_TRUE(fs::is_directory(temp_.path() / "korvani-data"));
}

TEST_F(DataDirectoryTest, ChosenDirectoryWinsUntilCleared) {
  setenv("XDG_DATA_HOME", (temp_.path() / "xdg").c_str(), 1);
  const fs::path chosen = temp_.path() / "a" / "b";
  engine::SetDataDirectory(chosen);
  EXPECT_EQ(engine::DataDirectory(), chosen);
  EXPECT_TRUE(fs::is_directory(chosen));
  engine::SetDataDirectory({});
  EXPECT_EQ(engine::DataDirectory(), temp_.path() / "xdg" / "korvani");
}

TEST_F(DataDirectoryTest, CreationFailureIsLoggedOnce) {
  const fs::path blocker = temp_.path() / "file";
  // A regular file stands where a parent directory is needed, so creating "sub" below it can't
  // succeed.
  std::ofstream(blocker) << "x";
  engine::SetDataDirectory(blocker / "sub");
  LogCapture log;
  EXPECT_EQ(engine::DataDirectory(), blocker / "sub");
  // The second call returns the same path but must not add another error to the log.
  EXPECT_EQ(engine::DataDirectory(), blocker / "sub");
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(blocker.string()));
}

}  // namespace
