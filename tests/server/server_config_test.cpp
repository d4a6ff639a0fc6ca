/*
 * Checks how the server's settings are put together from command-line flags, environment variables
 * and a file, and which inputs keep it from starting. The fixture clears the variables, writes the
 * file into a temporary directory and keeps the error text of the latest load for the tests to
 * look at.
 */
#include "server/server_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/temp_settings.h"

namespace {

using scoreserver::LoadServerConfig;

class ServerConfigTest : public ::testing::Test {
 protected:
  ServerConfigTest() {
    // The environment beats the file, so a variable set in the developer's shell would change the
    // results. It also belongs to the whole process, so the port that one test sets is cleared
    // here before the next test runs.
    for (const char* name :
         {"KORVANI_SCORE_SECRET", "KORVANI_SCORE_PORT", "KORVANI_SCORE_BIND", "KORVANI_SCORE_DB"}) {
      unsetenv(name);
    }
  }
  ~ServerConfigTest() override { unsetenv("KORVANI_SCORE_SECRET"); }

  std::string WriteConfig(const std::string& text) {
    const auto file = dir_.path() / "score.conf";
    // The temporary stream closes at the end of this statement, so the text is on file before a
    // load reads it. A second call in the same test overwrites the first file.
    std::ofstream(file) << text;
    return file.string();
  }
  std::optional<scoreserver::ServerConfig> Load(std::vector<std::string> args) {
    // Without this, the text of an earlier refusal could satisfy the check for a later one.
    error_.clear();
    return LoadServerConfig(args, &error_);
  }

  TempDirectory dir_;
  std::string error_;
};

TEST_F(ServerConfigTest, FlagsBeatEnvironmentBeatsFile) {
  const std::string conf = WriteConfig(
      "# score server\nsigning_secret = fromfile\nport = 9000\nbind = 0.0.0.0\n"
      "db = /tmp/from-file.db\n");
  auto config = Load({"--config", conf});
  ASSERT_TRUE(config) << error_;
  EXPECT_EQ(config->secret, "fromfile");
  EXPECT_EQ(config->options.port, 9000);
  EXPECT_EQ(config->options.bind, "0.0.0.0");
  EXPECT_EQ(config->db, "/tmp/from-file.db");

  setenv("KORVANI_SCORE_SECRET", "fromenv", 1);
  setenv("KORVANI_SCORE_PORT", "9100", 1);
  // The port is now given in all three places, as 9000, 9100 and 0, and the flag wins. Its 0 must
  // count as a given value, not as a missing one. The secret has no flag here, so the environment
  // decides.
  config = Load({"--config", conf, "--port", "0", "--bind", "127.0.0.1", "--db", "x.db"});
  ASSERT_TRUE(config) << error_;
  EXPECT_EQ(config->secret, "fromenv");
  EXPECT_EQ(config->options.port, 0);
  EXPECT_EQ(config->options.bind, "127.0.0.1");
  EXPECT_EQ(config->db, "x.db");
}

TEST_F(ServerConfigTest, MalformedLinesAreSkippedWithoutShowingThem) {
  LogCapture log;
  // The first line has no "=" and the third has no key, so each gives a warning with its number
  // only. In the second, the outer blanks and the carriage return are trimmed while the inner
  // spaces stay.
  const auto config =
      Load({"--config", WriteConfig("hunter2 leaked\n  signing_secret =  s p a c e d  \r\n= x\n")});
  ASSERT_TRUE(config) << error_;
  EXPECT_EQ(config->secret, "s p a c e d");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains("line 1 "));
  EXPECT_TRUE(log.Contains("line 3 "));
  EXPECT_FALSE(log.Contains("hunter2"));
}

TEST_F(ServerConfigTest, DefaultsToLoopback) {
  // The secret has no default, so it must be set for the load to succeed on an empty file.
  setenv("KORVANI_SCORE_SECRET", "s3cr3", 1);
  const auto config = Load({"--config", WriteConfig("")});
  ASSERT_TRUE(config) << error_;
  EXPECT_EQ(config->options.bind, "127.0.0.1");
  EXPECT_EQ(config->options.port, 8080);
}

TEST_F(ServerConfigTest, RefusesToStartWithoutSecretOrWithBadFlags) {
  const std::string empty = WriteConfig("port = 9000\n");
  struct Case {
    std::vector<std::string> args;
    const char* error;  // a part of the error text
  };
  // None of these cases supplies a usable secret, yet the flag errors are the ones reported, so
  // flags are checked before the secret is missed.
  const Case cases[] = {
      {{"--config", empty}, "no signing string"},
      {{"--config", (dir_.path() / "nope.conf").string()}, "not found"},
      {{"--config", empty, "--port", "70000"}, "bad port"},
      {{"--config", empty, "--port", "80a"}, "bad port"},
      {{"--config", empty, "--port"}, "needs a value"},
      {{"--secret", "x"}, "unknown option"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(c.args));
    EXPECT_NE(error_.find(c.error), std::string::npos) << error_;
  }
  // Asking for help succeeds without a secret and is passed on as a flag in the result.
  const auto help = Load({"--help"});
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->help);
}

}  // namespace
