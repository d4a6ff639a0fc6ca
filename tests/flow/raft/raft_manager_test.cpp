/*
 * Checks how raft parts are bought, how a full group raises the level, what a lost attempt takes
 * back and what a relaunch restores. A test may store settings first, then calls Build and drives
 * the manager through game events instead of calling it directly. Results are read from the parts'
 * on/off strings, the wallet, the slider and the settings store. Paid parts need frames to appear,
 * while a free part is on as soon as its event returns.
 */
#include "flow/raft_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/coins.h"
#include "flow/game_manager.h"
#include "hud/gui_manager.h"
#include "platform/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "props/colour/set_color.h"
#include "support/test_world.h"

using namespace engine;
using Korvani::Tools::GUIManager;
namespace names = GameEventNames;

namespace {

// A raft of groups of the given sizes (parts off), its manager, a wallet and the HUD's raft
// widgets. Settings written before Build are what the manager reads.
class RaftTest : public ::testing::Test {
 protected:
  // Both group lists are filled before the single Step at the end, because callers expect the
  // saved level and parts to show on the raft when this returns. MyCoins is stored before the
  // wallet exists so that it starts with the given amount; calling this again after a relaunch
  // therefore resets the coins too.
  RaftManager* Build(const std::vector<int>& sizes, int coins = 10000) {
    SettingsStore::SetInt("MyCoins", coins);
    wallet = tw->CreateObject("Wallet")->AddComponent<CoinManager>();
    SceneObject* gui = tw->CreateObject("GUI");
    auto* g = gui->AddComponent<GUIManager>();
    g->RAFT_LEVEL_SLIDER = tw->CreateObject("RaftSlider", gui)->AddComponent<Slider>();
    g->RAFTING_LEVEL_TO = tw->CreateObject("RaftTo", gui)->AddComponent<TextLabel>();
    slider = g->RAFT_LEVEL_SLIDER.Get();
    levelTo = g->RAFTING_LEVEL_TO.Get();
    SceneObject* o = tw->CreateObject("RaftManager");
    o->SetPosition(Vec3(0.0f, 0.0f, 10.0f));
    SceneObject* raft = tw->CreateObject("Raft", o);
    raft->AddComponent<SetColor>();
    auto* m = o->AddComponent<RaftManager>();
    for (std::size_t g2 = 0; g2 < sizes.size(); ++g2) {
      SceneObject* group = tw->CreateObject("Group" + std::to_string(g2), raft);
      for (int p = 0; p < sizes[g2]; ++p)
        tw->CreateObject("Part" + std::to_string(p), group)->SetActive(false);
      m->mRaftLevelGroups.emplace_back(group);
      // Red grows by 0.1 per group, so a test can tell from a colour which group it came from.
      m->mUIRaftLeveling.push_back({"fish" + std::to_string(g2), Color(0.1f * float(g2), 0, 0, 1)});
    }
    tw.Step();
    return m;
  }

  // On/off of every part, one string per group ("110" = parts 0 and 1 on).
  std::vector<std::string> Parts(const RaftManager& m) const {
    // ActiveSelf reads a part's own switch, so the result does not depend on whether its group is
    // on.
    std::vector<std::string> out;
    for (const auto& g : m.mRaftLevelGroups) {
      std::string s;
      for (SceneObject* part : g->Children())
        s += part->ActiveSelf() ? '1' : '0';
      out.push_back(s);
    }
    return out;
  }

  void Buy(const char* value) { MMGameEvent::Trigger(names::UpgradeRaft, Text(value)); }

  // A step is 0.05 seconds, so StepSeconds(0.2f) is about four frames. The pointers below belong
  // to objects of this world and are stale after a Restart until Build sets them again.
  TestWorld tw{0.05f};
  CoinManager* wallet = nullptr;
  Slider* slider = nullptr;
  TextLabel* levelTo = nullptr;
};

using Groups = std::vector<std::string>;

}  // namespace

TEST_F(RaftTest, BuyingTheLastPartOfAGroupRaisesTheLevel) {
  // Saved index 1 means parts 0 and 1 are on. One more part reaches index 2, the last of three, so
  // group 1 opens with its part 0 on and the index returns to 0. The slider shows the index plus
  // one: 1 of 4.
  SettingsStore::SetInt("LastActiveMod", 1);
  RaftManager* m = Build({3, 4, 5});
  EXPECT_EQ(Parts(*m), (Groups{"110", "0000", "00000"}));
  const int before = wallet->CoinsAvailable;
  Buy("1");
  EXPECT_EQ(wallet->CoinsAvailable, before - wallet->CostPerRth);
  tw.Step(2);
  EXPECT_EQ(m->mCurrentRaftLevel, 1);
  EXPECT_EQ(SettingsStore::GetInt("LastRaftLevel"), 1);
  EXPECT_EQ(SettingsStore::GetInt("LastActiveMod"), 0);
  EXPECT_EQ(Parts(*m), (Groups{"111", "1000", "00000"}));
  EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
  EXPECT_FLOAT_EQ(slider->MaxValue(), 4.0f);
  EXPECT_EQ(levelTo->GetText(), "2");
}

TEST_F(RaftTest, OnePressOfThreePartsPaysOnceAndAddsThemApart) {
  RaftManager* m = Build({5, 5});
  const int before = wallet->CoinsAvailable;
  // The price is taken once as the event arrives, whatever the count. The parts then follow 0.2
  // seconds apart, and the later one-second wait shows that the run stops at 1 + 3 parts.
  Buy("3");
  EXPECT_EQ(wallet->CoinsAvailable, before - wallet->CostPerRth);
  tw.Step(2);  // one frame's wait, then the first part
  EXPECT_EQ(Parts(*m)[0], "11000");
  tw.StepSeconds(0.2f);
  EXPECT_EQ(Parts(*m)[0], "11100");
  tw.StepSeconds(0.2f);
  EXPECT_EQ(Parts(*m)[0], "11110");
  tw.StepSeconds(1.0f);
  EXPECT_EQ(Parts(*m)[0], "11110");
  EXPECT_EQ(wallet->CoinsAvailable, before - wallet->CostPerRth);
}

TEST_F(RaftTest, ValuesThatGiveNothingCostNothing) {
  RaftManager* m = Build({4, 4});
  const int before = wallet->CoinsAvailable;
  // Twenty steps are a full second, long enough for a wrongly queued part to show up.
  for (const char* bad : {"0", "-2", "1.5", "two", ""}) {
    Buy(bad);
    tw.Step(20);
    EXPECT_EQ(wallet->CoinsAvailable, before) << bad;
    EXPECT_EQ(Parts(*m)[0], "1000") << bad;
  }
  Buy(RaftManager::kFreePart);
  EXPECT_EQ(Parts(*m)[0], "1100");
  EXPECT_EQ(wallet->CoinsAvailable, before);
}

TEST_F(RaftTest, TooFewCoinsBuyNothing) {
  RaftManager* m = Build({4, 4}, 100);
  Buy("1");
  tw.Step(10);
  EXPECT_EQ(wallet->CoinsAvailable, 100);
  EXPECT_EQ(Parts(*m)[0], "1000");
}

TEST_F(RaftTest, ALostAttemptTakesItsPartsAway) {
  SettingsStore::SetInt("LastActiveMod", 1);
  RaftManager* m = Build({6, 4});
  // SectionStart fixes the state a loss returns to, here index 1. Two bought parts raise it to 3,
  // and GameOver switches parts 2 and 3 off again.
  MMGameEvent::Trigger(names::SectionStart);
  Buy("2");
  tw.StepSeconds(1.0f);
  EXPECT_EQ(Parts(*m)[0], "111100");
  MMGameEvent::Trigger(names::GameOver, Text("Player"));
  EXPECT_EQ(Parts(*m)[0], "110000");
  EXPECT_EQ(m->LastActiveModIdx, 1);
  EXPECT_EQ(SettingsStore::GetInt("LastActiveMod"), 1);
  // A won attempt keeps what it bought.
  MMGameEvent::Trigger(names::SectionStart);
  // From index 1 one part gives index 2, which the slider shows as 3.
  Buy("1");
  tw.StepSeconds(0.5f);
  MMGameEvent::Trigger(names::SectionCompleted);
  EXPECT_EQ(Parts(*m)[0], "111000");
  EXPECT_FLOAT_EQ(slider->Value(), 3.0f);
}

TEST_F(RaftTest, ReachingLevelTwoMovesTheRaftBackOnce) {
  RaftManager* m = Build({2, 2, 3});
  Buy("999999");  // group 0 complete: level 1
  Buy("999999");  // group 1 complete: level 2
  EXPECT_EQ(m->mCurrentRaftLevel, 2);
  // Build puts the raft at z 10, so reaching level 2 moved it back by 3.
  EXPECT_FLOAT_EQ(m->Owner().Position().z, 7.0f);
  // The last group completes again and again: the level stays, the index restarts, the
  // parts stay on and the raft does not move again.
  for (int i = 0; i < 4; ++i)  // two completions
    Buy("999999");
  EXPECT_EQ(m->mCurrentRaftLevel, 2);
  EXPECT_EQ(Parts(*m), (Groups{"11", "11", "111"}));
  EXPECT_EQ(m->LastActiveModIdx, 0);
  EXPECT_FLOAT_EQ(m->Owner().Position().z, 7.0f);
  // Red 0.2 is the colour of group 2, so the raft still wears the last group's colour.
  EXPECT_FLOAT_EQ(m->allRaftSetColors.front()->Color1.r, 0.2f);
}

TEST_F(RaftTest, AOnePartLastGroupLevelsUpOnceAndReturns) {
  // The last group is full as soon as its part 0 is on, so index 0 is both its start and its end.
  // The second event must come back there rather than step past the last group.
  RaftManager* m = Build({2, 1});
  Buy("999999");
  EXPECT_EQ(m->mCurrentRaftLevel, 1);
  Buy("999999");
  EXPECT_EQ(m->mCurrentRaftLevel, 1);
  EXPECT_EQ(m->LastActiveModIdx, 0);
  EXPECT_EQ(Parts(*m), (Groups{"11", "1"}));
}

TEST_F(RaftTest, ARelaunchRestoresTheRaftAndClampsStoredValues) {
  {
    RaftManager* m = Build({3, 4, 5});
    Buy("999999");
    Buy("999999");
    Buy("999999");  // level 1, part 1
    EXPECT_EQ(Parts(*m), (Groups{"111", "1100", "00000"}));
  }
  // Reopening the settings and restarting the world leaves the stored values as the source of the
  // second raft.
  ASSERT_TRUE(tw.settings().Reopen());
  tw.Restart();
  RaftManager* m = Build({3, 4, 5});
  EXPECT_EQ(m->mCurrentRaftLevel, 1);
  EXPECT_EQ(Parts(*m), (Groups{"111", "1100", "00000"}));

  // The level is held to the three groups and the index to the parts of that level's group: level
  // 7 becomes 2, and index 40 in level 1 becomes 3, the last of four parts. Negative values become
  // 0.
  struct Case {
    int level, mod, wantLevel, wantMod;
  } cases[] = {{-3, 2, 0, 2}, {7, 1, 2, 1}, {1, 40, 1, 3}, {0, -5, 0, 0}};
  for (const Case& c : cases) {
    SettingsStore::SetInt("LastRaftLevel", c.level);
    SettingsStore::SetInt("LastActiveMod", c.mod);
    tw.Restart();
    RaftManager* r = Build({3, 4, 5});
    EXPECT_EQ(r->mCurrentRaftLevel, c.wantLevel) << c.level;
    EXPECT_EQ(r->LastActiveModIdx, c.wantMod) << c.mod;
  }
}
