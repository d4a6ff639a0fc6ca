/*
 * Plays two scripted runs of the rocket ring level and checks the lines each one logs. Each search
 * starts from the index an earlier one returned, so the tests prove the order of events as well as
 * their presence. Counts take in the whole run, retry included.
 */
#include <string>

#include "content/rocket_ring_level.h"
#include "platform/settings_store.h"
#include "support/demo_run.h"

namespace {

class RocketRingDemo : public DemoRun {
 protected:
  std::string L(const char* prefix) const { return prefix + std::to_string(level); }
  // The gates' counts in road order: add 3, multiply 2, subtract 2.
  int GatesFrom(int at) const {
    // From one rocket: 1 + 3 = 4, 4 * 2 = 8, 8 - 2 = 6.
    for (const char* gate : {"bomb collected 4", "bomb collected 8", "bomb collected 6"}) {
      const int next = Find(gate, at);
      // EXPECT, because ASSERT needs a void function; after a miss the loop still goes on to the
      // next gate.
      EXPECT_GT(next, at) << gate;
      at = next;
    }
    return at;
  }
};

TEST_F(RocketRingDemo, WinMultipliesTheRocketsAndDropsThemAllOnTheEnemies) {
  Play("rocket_ring_win.txt", 14.0f, content::kRocketRingLevelName);
  const int won = Find(L("won level "));
  ASSERT_GE(won, 0);
  const int start = Find("SectionStart");
  ASSERT_GE(start, 0);
  const int gates = GatesFrom(start);
  const int area = Find("drop area entered", gates);
  ASSERT_GT(area, gates);
  const int drop = Find("rockets dropped", area);
  ASSERT_GT(drop, area);
  // Every one of the nine rockets held goes off, and the three enemies fall before the win.
  EXPECT_EQ(Count("dropped bomb exploded"), 9);
  EXPECT_EQ(Count("fall Enemy"), 3);
  EXPECT_GT(Find("fall Enemy", drop), drop);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(Count(L("lost level ")), 0);
  // The stored value is one past the index of the level won.
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
}

TEST_F(RocketRingDemo, LeavingTheDropAreaWithTheRocketsLosesAndRetryStartsFromOne) {
  Play("rocket_ring_lose.txt", 26.0f, content::kRocketRingLevelName);
  const int area = Find("drop area entered");
  ASSERT_GE(area, 0);
  const int lost = Find(L("lost level "), area);
  ASSERT_GT(lost, area);
  EXPECT_GT(Find("screen death shown", lost), lost);
  EXPECT_EQ(Count("rockets dropped"), 0);
  EXPECT_EQ(Count("fall Enemy"), 0);
  EXPECT_EQ(Count(L("won level ")), 0);
  // The retry's gates count from one again.
  const int again = Find("SectionStart", lost);
  ASSERT_GT(again, lost);
  GatesFrom(again);
  // One from each attempt, as both pass the first gate holding a single rocket.
  EXPECT_EQ(Count("bomb collected 4"), 2);
}

}  // namespace
