#include <string>

#include "content/rocket_level.h"
#include "hud/gui_manager.h"
#include "platform/settings_store.h"
#include "platform/ui/graphics.h"
#include "support/demo_run.h"

namespace {

class RocketDemo : public DemoRun {
 protected:
  std::string L(const char* prefix) const { return prefix + std::to_string(level); }
  // Placing and firing the rocket: its sled takes the first two enemies.
  int SledFrom(int at) const {
    const int placed = Find("rocket placed", at);
    EXPECT_GT(placed, at);
    const int fired = Find("rockets fired", placed);
    EXPECT_GT(fired, placed);
    const int fall = Find("fall Enemy", fired);
    EXPECT_GT(fall, fired);
    return fall;
  }
};

TEST_F(RocketDemo, WinPlacesAndFiresTheRocketAndBombsTheRestFromThePlane) {
  Play("rocket_win.txt", 16.0f, content::kRocketLevelName);
  const int won = Find(L("won level "));
  ASSERT_GE(won, 0);
  const int start = Find("SectionStart");
  ASSERT_GE(start, 0);
  const int sled = SledFrom(start);
  const int drop = Find("plane bomb released", sled);
  ASSERT_GT(drop, sled);
  EXPECT_GT(Find("fall Enemy", drop), drop);
  EXPECT_EQ(Count("fall Enemy"), 4);
  EXPECT_LT(drop, won);
  EXPECT_EQ(Count("rocket placed"), 1);
  EXPECT_EQ(Count(L("lost level ")), 0);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
}

TEST_F(RocketDemo, LateBombAndAMissileHitLoseAndRetryHasTheWholeBudget) {
  Play("rocket_lose.txt", 27.0f, content::kRocketLevelName);
  const int start = Find("SectionStart");
  ASSERT_GE(start, 0);
  const int sled = SledFrom(start);
  const int launched = Find("missile launched", sled);
  ASSERT_GT(launched, sled);
  const int hit = Find("plane hit", launched);
  EXPECT_GT(hit, launched);
  EXPECT_EQ(Count("plane hit"), 1);
  const int lost = Find(L("lost level "), hit);
  ASSERT_GT(lost, hit);
  EXPECT_EQ(Count("fall Enemy"), 2);
  EXPECT_EQ(Count(L("won level ")), 0);
  EXPECT_GT(Find("screen death shown", lost), lost);
  // The retry's attempt may add both rockets again.
  const int again = Find("SectionStart", lost);
  ASSERT_GT(again, lost);
  const auto* hud = Korvani::Tools::GUIManager::TryInstance();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->ROCKETAVAILABLETEXT->GetText(), "2");
}

}  // namespace
