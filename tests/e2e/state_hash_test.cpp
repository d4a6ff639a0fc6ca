#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The win demo, played by this build's game executable, prints the state hashes recorded in
// tests/e2e/win_demo_hash.txt: a drift in play anywhere shows up here.
TEST(StateHash, WinDemoPlaysAsRecorded) {
  const char* source = std::getenv("KORVANI_SOURCE_DIR");
  const std::string root = source != nullptr ? source : ".";
  const std::string command = root + "/tests/e2e/check_win_hash " KORVANI_GAME_PATH;
  EXPECT_EQ(std::system(command.c_str()), 0)
      << "The win demo's play changed. If the change alters play on purpose, update the expected "
         "hash in the same commit: replace the hash lines of tests/e2e/win_demo_hash.txt with "
         "the lines printed above and add a line there saying why.";
}
