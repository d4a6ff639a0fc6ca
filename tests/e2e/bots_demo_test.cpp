#include <string>
#include <vector>

#include "characters/bots/bots.h"
#include "content/bots_level.h"
#include "platform/navigation/navigation.h"
#include "platform/settings_store.h"
#include "support/demo_run.h"

namespace {

class BotsDemo : public DemoRun {
 protected:
  static engine::SceneObject* Leader() { return engine::World::Get().FindWithTag("Player"); }
  static std::vector<AgentMove*> Bots() { return engine::FindObjectsOfType<AgentMove>(); }
};

TEST_F(BotsDemo, WinCollectsTheBotsTakesTheRivalsCrowdAndEliminatesTheRival) {
  Play("bots_win.txt", 17.5f, content::kBotsLevelName);
  const int won = Find(Of("won"));
  ASSERT_GE(won, 0);
  EXPECT_GE(Find("level " + std::to_string(level) + " built: BotsRoad@0 GOAL_Bots@59 points 0"), 0);
  const int eliminated = Find("eliminated Rival");
  ASSERT_GE(eliminated, 0);
  EXPECT_LT(eliminated, won);
  EXPECT_TRUE(tw.log().Contains("Player Death:Rival"));
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
  // The road was baked for the bots when the level was built.
  const auto* surface = engine::FindObjectsOfType<engine::NavigationSurface>().front();
  EXPECT_TRUE(surface->IsBaked());
  EXPECT_TRUE(tw.log().Contains("NavigationSurface BotsRoad: baked"));

  // Four bots from the rows across the road and the rival's two, all behind the runner now.
  engine::SceneObject* leader = Leader();
  ASSERT_NE(leader, nullptr);
  EXPECT_EQ(leader->GetComponent<BotCounter>()->NumOfBots(), 6);
  int following = 0;
  for (const AgentMove* bot : Bots()) {
    if (bot->LeaderId != leader->InstanceId()) continue;
    ++following;
    EXPECT_FALSE(bot->isPatrolling);
    const engine::Vec3 gap = bot->Owner().Position() - leader->Position();
    EXPECT_LT(gap.z, 0.0f) << bot->Owner().Name();
    EXPECT_GT(gap.z, -4.0f) << bot->Owner().Name();
  }
  EXPECT_EQ(following, 6);
  // The rival is out of the race, its crowd gone over.
  EXPECT_EQ(engine::World::Get().FindWithTag("Enemy"), nullptr);
}

TEST_F(BotsDemo, LoseRunsIntoTheBlockAndTheRetrySetsEveryBotFree) {
  Play("bots_lose.txt", 13.5f, content::kBotsLevelName);
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(Count("eliminated Rival"), 0);
  EXPECT_GT(Find("screen death shown", lost), lost);
  EXPECT_LE(engine::SettingsStore::GetInt("MaxPassedLevel"), level);
  EXPECT_GT(Find("SectionStart", lost), lost);
  // On the new road the rows' bots patrol free again (the rival has gathered its own), and
  // the runner's crowd starts from none.
  const std::vector<AgentMove*> bots = Bots();
  EXPECT_EQ(bots.size(), 8u);
  for (const AgentMove* bot : bots) {
    EXPECT_NE(bot->LeaderId, Leader()->InstanceId()) << bot->Owner().Name();
    if (bot->Owner().Name().rfind("Rival", 0) == 0) continue;
    EXPECT_TRUE(bot->isPatrolling) << bot->Owner().Name();
    EXPECT_FALSE(bot->FollowsALeader()) << bot->Owner().Name();
  }
  EXPECT_EQ(Leader()->GetComponent<BotCounter>()->NumOfBots(), 0);
}

}  // namespace
