/*
 * Plays the pickup level from two scripts, one winning and one losing, and checks the order and
 * count of the logged lines and the stored level progress.
 */
#include <string>

#include "content/pickup_level.h"
#include "platform/settings_store.h"
#include "support/demo_run.h"

namespace {

class PickupDemo : public DemoRun {};

TEST_F(PickupDemo, WinThrowsTheAxeAtTheFirstChaserWhileSpikeAndGapTakeTheOthers) {
  Play("pickup_win.txt", 18.0f, content::kPickupLevelName);
  const int won = Find(Of("won"));
  ASSERT_GE(won, 0);
  EXPECT_GE(Find("level " + std::to_string(level) + " built: PickupRoad@0 GOAL_Pickup@55 points 3"),
            0);
  const int start = Find("SectionStart");
  ASSERT_GE(start, 0);
  // Three chasers down after the start, the last of them before the win.
  int at = start;
  for (int i = 0; i < 3; ++i) {
    // Starting at at + 1 skips the fall already found, so three passes need three separate lines;
    // a missing one gives -1, which stops the test at the next check.
    const int fall = Find("fall Enemy", at + 1);
    ASSERT_GT(fall, at) << i;
    at = fall;
  }
  EXPECT_LT(at, won);
  EXPECT_EQ(Count("fall Enemy"), 3);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
}

TEST_F(PickupDemo, AnAxeNeverThrownLetsTheFirstChaserReachTheRunner) {
  Play("pickup_lose.txt", 12.0f, content::kPickupLevelName);
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count("fall Enemy"), 0);
  EXPECT_GT(Find("screen death shown", lost), lost);
  EXPECT_EQ(Count(Of("won")), 0);
  // A win stores level + 1, as the test above expects, so a value up to level shows the loss was
  // not recorded as a pass.
  EXPECT_LE(engine::SettingsStore::GetInt("MaxPassedLevel"), level);
  // The retry builds the road again and a new attempt starts.
  EXPECT_GT(Find("SectionStart", lost), lost);
}

}  // namespace
