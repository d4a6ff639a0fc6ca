#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/settings_store.h"
#include "support/demo_run.h"

namespace {

// The ball duel played from its level, with the duel's lines found by their start.
class DuelDemo : public DemoRun {
 protected:
  void PlayDuel(const char* script, float seconds) { Play(script, seconds, "DuelLevel"); }

  int FindPrefix(const std::string& prefix, int from = 0) const {
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i) {
      if (lines[static_cast<std::size_t>(i)].rfind(prefix, 0) == 0) return i;
    }
    return -1;
  }
};

TEST_F(DuelDemo, TwoShotsNearTheIndicatorsCentreWinTheDuel) {
  PlayDuel("duel_win.txt", 12.0f);
  const int won = Find(Of("won"));
  ASSERT_GE(won, 0);
  // Serve, a shot, the opponent hurt, twice; the second shot finishes it before any return.
  const int first = Find("serve");
  const int hit = FindPrefix("player hit ", first);
  ASSERT_GT(hit, first);
  const int damaged = FindPrefix("opponent health ", hit);
  ASSERT_GT(damaged, hit);
  const int second = Find("serve", damaged);
  ASSERT_GT(second, damaged);
  EXPECT_GT(FindPrefix("player hit ", second), second);
  EXPECT_GE(Find("opponent health 0"), won - 1);
  EXPECT_EQ(FindPrefix("opponent hit "), -1);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
  EXPECT_FLOAT_EQ(tw->TimeScale(), 1.0f);
}

TEST_F(DuelDemo, WeakShotsComeBackUntilThePlayerFallsAndTheRetryRevivesBoth) {
  PlayDuel("duel_lose.txt", 21.0f);
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Of("won")), 0);
  // Two returns cost the player its 20; the opponent took both weak shots it returned.
  const int firstDamage = Find("player health 10");
  ASSERT_GE(firstDamage, 0);
  EXPECT_GT(Find("opponent hit 10"), Find("player hit 15"));
  EXPECT_GT(Find("player health 0", firstDamage), firstDamage);
  EXPECT_EQ(Count("opponent health 0"), 0);
  const int death = Find("screen death shown", lost);
  ASSERT_GT(death, lost);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);
  // The retry builds the duel again with both at full health, and the next attempt serves.
  const int rebuilt =
      Find("level " + std::to_string(level) + " built: DuelSection@0 GOAL_Duel@15 points 0", death);
  ASSERT_GT(rebuilt, death);
  EXPECT_GT(Find("player health 20", rebuilt), rebuilt);
  EXPECT_GT(Find("opponent health 40", rebuilt), rebuilt);
  const int restart = Find("SectionStart", rebuilt);
  ASSERT_GT(restart, rebuilt);
  EXPECT_GT(Find("serve", restart), restart);
}

}  // namespace
