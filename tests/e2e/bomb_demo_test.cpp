#include <string>

#include "content/bomb_level.h"
#include "platform/settings_store.h"
#include "support/demo_run.h"

namespace {

// The bomb level's lines name its place in the table, "N" here.
class BombDemo : public DemoRun {
 protected:
  std::string L(const char* pattern) const {
    std::string s = pattern;
    const auto at = s.find('N');
    if (at != std::string::npos) s.replace(at, 1, std::to_string(level));
    return s;
  }
};

constexpr const char* kBuilt = "level N built: BombSection@0 GOAL_Bomb@65 points 5";

TEST_F(BombDemo, WinCollectsCarriesAndDropsTheBombWhoseBlastBringsEveryEnemyDown) {
  Play("bomb_win.txt", 14.0f, content::kBombLevelName);
  const int won = Find(L("won level N"));
  ASSERT_GE(won, 0);
  const int built = Find(L(kBuilt));
  ASSERT_GE(built, 0);
  // Three collections on the road, in order, then the drop area.
  int at = Find("SectionStart", built);
  ASSERT_GT(at, built);
  for (const char* collected : {"bomb collected 0", "bomb collected 1", "bomb collected 2"}) {
    const int next = Find(collected, at);
    EXPECT_GT(next, at) << collected;
    at = next;
  }
  const int area = Find("drop area entered", at);
  EXPECT_GT(area, at);
  // The dropped bomb's blast (raised once its chain has gone off) took all five enemies, one of
  // them reached only by the barrels' chain.
  EXPECT_GT(Find("dropped bomb exploded", area), area);
  EXPECT_EQ(Count("dropped bomb exploded"), 1);
  EXPECT_EQ(Count("fall Enemy"), 5);
  EXPECT_LT(Find("fall Enemy", area), won);
  EXPECT_GE(Count("bomb lost"), 3);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(Count(L("lost level N")), 0);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
}

TEST_F(BombDemo, LeavingTheDropAreaWithTheBombLosesAndRetryStartsAfresh) {
  Play("bomb_lose.txt", 20.0f, content::kBombLevelName);
  const int area = Find("drop area entered");
  ASSERT_GE(area, 0);
  const int lost = Find(L("lost level N"), area);
  ASSERT_GT(lost, area);
  EXPECT_GT(Find("screen death shown", lost), lost);
  EXPECT_EQ(Count("dropped bomb exploded"), 0);
  EXPECT_EQ(Count("fall Enemy"), 0);
  EXPECT_EQ(Count(L("won level N")), 0);
  EXPECT_LE(engine::SettingsStore::GetInt("MaxPassedLevel"), level);  // not passed
  // The retry builds the same level; the new attempt's carrier starts with no bomb.
  const int rebuilt = Find(L(kBuilt), lost);
  ASSERT_GT(rebuilt, lost);
  const int start = Find("SectionStart", rebuilt);
  ASSERT_GT(start, rebuilt);
  EXPECT_GT(Find("bomb collected 0", start), start);
  EXPECT_EQ(Count("bomb collected 0"), 2);
}

}  // namespace
