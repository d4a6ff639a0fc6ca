#include <string>

#include "content/saw_level.h"
#include "platform/settings_store.h"
#include "support/demo_run.h"

namespace {

class SawDemo : public DemoRun {};

// A box cut in two: each half keeps its side of the box and gets the cut face.
constexpr const char* kBoxHalves = ": lower 20 upper 20 triangles";

TEST_F(SawDemo, WinGrowsTheSawInTheBonusLaneAndShrinksItAwayInTheBonusStretch) {
  Play("saw_win.txt", 15.0f, content::kSawLevelName);
  const int won = Find(Of("won"));
  ASSERT_GE(won, 0);
  const int start = Find("SectionStart");
  ASSERT_GE(start, 0);
  // Every obstacle of the road is cut, in road order, before the win.
  int at = start;
  for (const char* name :
       {"Block", "Bonus0", "Bonus1", "Bonus2", "Shield", "BombBlock", "Last0", "Last1"}) {
    const int cut = Find(std::string("cut ") + name + kBoxHalves, at);
    EXPECT_GT(cut, at) << name;
    if (cut > at) at = cut;
  }
  EXPECT_LT(at, won);
  // The launcher's blades cut the posts beside the road.
  EXPECT_GE(Count(std::string("cut Post") + kBoxHalves), 2);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
}

TEST_F(SawDemo, AnUngrownSawBreaksOnTheShieldAndRetryStartsAfresh) {
  Play("saw_lose.txt", 12.0f, content::kSawLevelName);
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_GT(Find("cut Block" + std::string(kBoxHalves)), 0);
  EXPECT_EQ(Count("cut Shield" + std::string(kBoxHalves)), 0);
  EXPECT_EQ(Count("cut Bonus0" + std::string(kBoxHalves)), 0);
  EXPECT_GT(Find("screen death shown", lost), lost);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_LE(engine::SettingsStore::GetInt("MaxPassedLevel"), level);
  // The retry builds the road again with its obstacles whole.
  const int start = Find("SectionStart", lost);
  ASSERT_GT(start, lost);
}

}  // namespace
