#include <string>
#include <vector>

#include "characters/raid/raid_manager.h"
#include "characters/raid/raid_units.h"
#include "content/raid_level.h"
#include "platform/animation/animation.h"
#include "platform/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/world.h"
#include "support/demo_run.h"
#include "support/event_tape.h"

namespace {

class RaidDemo : public DemoRun {
 protected:
  // The first line at or after `from` whose text is `line`, expected after `from`.
  int Next(const std::string& line, int from) const {
    const int at = Find(line, from + 1);
    EXPECT_GT(at, from) << line;
    return at < 0 ? static_cast<int>(lines.size()) : at;
  }
  // The harbour's scouts the spawner placed for this attempt.
  static std::vector<const engine::SceneObject*> Scouts() {
    std::vector<const engine::SceneObject*> scouts;
    if (const PlayerSpawnerControl* spawner = PlayerSpawnerControl::TryInstance()) {
      for (const auto& ref : spawner->allPlayers)
        if (ref) scouts.push_back(ref.Get());
    }
    return scouts;
  }
  static int Standing() {
    int n = 0;
    for (const FindTargetAndMoveTo* r : engine::FindObjectsOfType<FindTargetAndMoveTo>())
      n += r->IsDead ? 0 : 1;
    return n;
  }
};

// The boat picks up the three castaways and misses the spikes, four raiders land, the three
// guards fall one after the other, then the three houses: the sixth fallen enemy wins.
TEST_F(RaidDemo, WinPicksUpTheCrewThenTheGuardsAndHousesFall) {
  GameEventTape events;
  Play("raid_win.txt", 23.5f, content::kRaidLevelName);
  EXPECT_GE(Find("level " + std::to_string(level) + " built: RaidRoad@0 GOAL_Raid@57 points 6"), 0);
  int at = Find("SectionStart");
  ASSERT_GE(at, 0);
  for (int i = 0; i < 3; ++i)
    at = Next("fall Attacker", at);
  const int island = Next("island reached", at);
  EXPECT_EQ(Count("crew member overboard"), 0);
  at = island;
  for (int i = 0; i < 3; ++i) {
    const int fall = Next("fall Enemy", at);
    at = Next("guard down", fall);
  }
  for (int i = 0; i < 3; ++i) {
    const int fall = Next("fall Enemy", at);
    at = Next("house down", fall);
  }
  const int won = Find(Of("won"));
  ASSERT_GT(won, island);
  EXPECT_EQ(Count("fall Enemy"), 6);
  EXPECT_EQ(Count("fall Attacker"), 3);  // no raider fell
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
  // The crew and the main member landed as four listed raiders; the houses listed with the
  // builder are the wrecked ones.
  const SpanwerAttackersMgr* raid = SpanwerAttackersMgr::TryInstance();
  ASSERT_NE(raid, nullptr);
  EXPECT_EQ(raid->spawnedAttackers.size(), 4u);
  EXPECT_EQ(Standing(), 4);
  const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
  ASSERT_EQ(builder->allHausTargets.size(), 3u);
  for (const auto& h : builder->allHausTargets)
    EXPECT_TRUE(h && h->HausIsDestoryed);
  // The first raider near the houses sent the harbour's two scouts in: they ran the length of
  // the section and set about the houses with the raiders.
  EXPECT_EQ(events.CountName("ATTAAACK"), 1);
  const auto scouts = Scouts();
  ASSERT_EQ(scouts.size(), 2u);
  for (const engine::SceneObject* scout : scouts) {
    EXPECT_TRUE(scout->ActiveInHierarchy());
    EXPECT_EQ(scout->Parent(), nullptr);
    EXPECT_GT(scout->Position().z, 45.0f);
    EXPECT_TRUE(scout->GetComponent<engine::AnimationController>()->GetBool("Attack"));
    EXPECT_FALSE(scout->GetComponent<SimpleMoveTo>()->isDead);
  }
}

// Leaving the level for the next one sends the scouts back to the pool.
TEST_F(RaidDemo, TheScoutsGoBackToThePoolWhenTheNextLevelIsBuilt) {
  Play("raid_win.txt", 23.5f, content::kRaidLevelName);
  ASSERT_GE(Find(Of("won")), 0);
  std::vector<engine::Ref<engine::SceneObject>> scouts;
  for (const engine::SceneObject* scout : Scouts())
    scouts.emplace_back(const_cast<engine::SceneObject*>(scout));
  ASSERT_EQ(scouts.size(), 2u);
  ASSERT_TRUE(engine::Button::PressByName("NextLevelButton"));
  tw.StepSeconds(1.0f);
  for (const auto& scout : scouts) {
    ASSERT_TRUE(scout);
    EXPECT_FALSE(scout->ActiveInHierarchy());
  }
  EXPECT_TRUE(Scouts().empty());
}

// A spike throws the only crew member overboard, the one raider falls to the guards; the retry
// takes the raid section from the pool again and its two raiders fall as well.
TEST_F(RaidDemo, LoseAndRetryLandTheirOwnRaidersFromAFreshSection) {
  Play("raid_lose.txt", 33.5f, content::kRaidLevelName);
  const int firstLoss = Find(Of("lost"));
  ASSERT_GE(firstLoss, 0);
  int at = Next("fall Attacker", Find("SectionStart"));
  at = Next("crew member overboard", at);
  const int island = Next("island reached", at);
  EXPECT_LT(island, firstLoss);
  // One raider down loses the attempt, with a guard down before it.
  EXPECT_LT(Next("guard down", island), firstLoss);
  EXPECT_EQ(Next("fall Attacker", island), firstLoss - 1);
  EXPECT_GT(Find("screen death shown", firstLoss), firstLoss);
  // The retry: the level built again and a second attempt to its own loss.
  const int rebuilt = Next(
      "level " + std::to_string(level) + " built: RaidRoad@0 GOAL_Raid@57 points 6", firstLoss);
  const int start = Next("SectionStart", rebuilt);
  at = Next("fall Attacker", start);
  const int island2 = Next("island reached", at);
  const int secondLoss = Find(Of("lost"), island2);
  ASSERT_GT(secondLoss, island2);
  int falls = 0;
  for (int i = island2; i < secondLoss; ++i)
    falls += lines[static_cast<std::size_t>(i)] == "fall Attacker" ? 1 : 0;
  EXPECT_EQ(falls, 2);  // both raiders; the loss comes with the second
  EXPECT_EQ(lines[static_cast<std::size_t>(secondLoss - 1)], "fall Attacker");
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_LE(engine::SettingsStore::GetInt("MaxPassedLevel"), level);
  // Only the second attempt's raiders and houses are left: the first copy's raiders went with
  // the prepare, its houses with its section.
  const SpanwerAttackersMgr* raid = SpanwerAttackersMgr::TryInstance();
  ASSERT_NE(raid, nullptr);
  EXPECT_EQ(raid->spawnedAttackers.size(), 2u);
  EXPECT_EQ(engine::FindObjectsOfType<FindTargetAndMoveTo>().size(), 2u);
  EXPECT_EQ(Standing(), 0);
  const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
  ASSERT_EQ(builder->allHausTargets.size(), 3u);
  for (const auto& h : builder->allHausTargets)
    EXPECT_TRUE(h && !h->HausIsDestoryed);
  // No raider came near the houses: the scouts, placed again for the retry, wait in the
  // harbour behind the boat's start.
  const auto scouts = Scouts();
  ASSERT_EQ(scouts.size(), 2u);
  EXPECT_NEAR(scouts[0]->Position().x, -1.0f, 1e-4f);
  EXPECT_NEAR(scouts[1]->Position().x, 1.0f, 1e-4f);
  for (const engine::SceneObject* scout : scouts) {
    EXPECT_TRUE(scout->ActiveInHierarchy());
    EXPECT_NEAR(scout->Position().z, -10.0f, 1e-4f);
  }
}

}  // namespace
