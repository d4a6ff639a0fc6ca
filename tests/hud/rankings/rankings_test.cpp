/*
 * Checks race ranking: sorting progress bars, moving the crown, eliminating the last racer on a
 * timer and showing a runner's place. Most tests fill HUD bars, let a ranking manager copy the
 * list, trigger a game event and step once, because the order is worked out on a later frame.
 * Results travel on as events, which a tape records as name and value, and as the last racer's id
 * kept by EliminateScript. The final test ranks runners by z position and uses no bars.
 */
#include "hud/rankings/rankings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/runners/runners.h"
#include "flow/game_event_names.h"
#include "hud/gui_manager.h"
#include "platform/ui/graphics.h"
#include "support/event_tape.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using Korvani::Tools::FillBarWidget;
namespace names = GameEventNames;

// Bars must be called before Manager, which copies the bar list, and before SiblingOrder, which
// reads the panel. The tape is made in SetUp, so it is listening before a test sends its first
// event.
class Rankings : public ::testing::Test {
 protected:
  void SetUp() override { tape = std::make_unique<GameEventTape>(); }

  // HUD bars under one panel, in this order, filled to the given progress.
  void Bars(const std::vector<std::pair<std::string, float>>& rows) {
    panel = tw->CreateObject("Bars");
    for (const auto& [id, progress] : rows) {
      SceneObject* o = tw->CreateObject("Bar" + id, panel);
      auto* bar = o->AddComponent<FillBarWidget>();
      bar->PlayerID = id;
      // The range runs from 0 to 1, so the progress given is the bar's fill.
      bar->UpdateBar(progress, 0.0f, 1.0f);
      bars.emplace_back(bar);
    }
  }
  RankingManager* Manager() {
    auto* m = tw->CreateObject("Ranking")->AddComponent<RankingManager>();
    m->allProgressBars = bars;
    tw.Step();
    return m;
  }
  std::vector<std::string> SiblingOrder() const {
    std::vector<std::string> ids;
    for (SceneObject* c : panel->Children())
      ids.push_back(c->GetComponent<FillBarWidget>()->PlayerID);
    return ids;
  }
  void Fill(const std::string& id, float v) {
    for (const auto& b : bars)
      if (b->PlayerID == id) b->UpdateBar(v, 0.0f, 1.0f);
  }

  TestWorld tw;
  std::unique_ptr<GameEventTape> tape;
  SceneObject* panel = nullptr;
  std::vector<engine::Ref<FillBarWidget>> bars;
};

TEST_F(Rankings, TiesKeepTheirOrderTheLeaderIsCrownedAndTheLastIsNamed) {
  // B1 leads and three bars tie at 0.6. They must keep the order they were created in, which makes
  // B3 the last; an unstable sort could name any of the tied ones.
  Bars({{"Player1", 0.6f}, {"B1", 0.8f}, {"B2", 0.6f}, {"B3", 0.6f}});
  Manager();
  MMGameEvent::Trigger(names::SectionStart);
  tw.Step();
  EXPECT_EQ(SiblingOrder(), (std::vector<std::string>{"B1", "Player1", "B2", "B3"}));
  EXPECT_EQ(tape->Count("CROWN:B1"), 1);
  // No EliminateScript was added by this test, so Instance has to supply one that has already been
  // told the last racer.
  EXPECT_EQ(EliminateScript::Instance()->lastPosPlayer, "B3");
}

TEST_F(Rankings, TheCrownMovesToTheNewLeader) {
  Bars({{"Player1", 0.2f}, {"B1", 0.5f}});
  Manager();
  SceneObject* playerCrown = tw->CreateObject("PlayerCrown");
  SceneObject* botCrown = tw->CreateObject("BotCrown");
  auto crown = [&](const char* id, SceneObject* c) {
    auto* cc = tw->CreateObject(std::string("Racer") + id)->AddComponent<CrownCntrl>();
    cc->PlName = id;
    cc->Crown = c;
  };
  crown("Player1", playerCrown);
  crown("B1", botCrown);
  // The first frame hides both crowns, so a crown seen later was put on by a ranking.
  tw.Step();
  EXPECT_FALSE(playerCrown->ActiveSelf());
  MMGameEvent::Trigger(names::CHECKPOS);
  tw.Step();
  EXPECT_TRUE(botCrown->ActiveSelf());
  EXPECT_FALSE(playerCrown->ActiveSelf());
  Fill("Player1", 0.9f);
  MMGameEvent::Trigger(names::CHECKPOS);
  tw.Step();
  EXPECT_TRUE(playerCrown->ActiveSelf());
  EXPECT_FALSE(botCrown->ActiveSelf());
  EXPECT_EQ(SiblingOrder(), (std::vector<std::string>{"Player1", "B1"}));
  // A new start hides every crown until the next ranking.
  MMGameEvent::Trigger(names::SectionStart);
  EXPECT_FALSE(playerCrown->ActiveSelf());
}

TEST_F(Rankings, ASecondBarOfOneIdIsSkippedAndTheBarsAfterItStillRank) {
  // If the second Player1 bar replaced the first, its 0.9 would leave B2 last at 0.3. If the kill
  // bar counted as a racer, its 0 would be last. Naming Player1, at 0.1, rules out both.
  Bars({{"Player1", 0.1f}, {"B1", 0.5f}, {"Player1", 0.9f}, {"B2", 0.3f}, {"LEVELPROGRESS", 0.0f}});
  RankingManager* m = Manager();
  ASSERT_EQ(m->players.size(), 3u);
  EXPECT_EQ(m->players[2].first, "B2");
  EXPECT_TRUE(tw.log().Contains("a second progress bar with the id \"Player1\""));
  MMGameEvent::Trigger(names::CHECKPOS);
  tw.Step();
  // The level's kill bar is not a racer and never comes last.
  EXPECT_EQ(EliminateScript::Instance()->lastPosPlayer, "Player1");
}

TEST_F(Rankings, TheCountdownEliminatesTheLastAndARetryBringsEveryoneBack) {
  Bars({{"Player1", 0.6f}, {"B1", 0.8f}, {"B2", 0.4f}});
  RankingManager* m = Manager();
  SceneObject* ui = tw->CreateObject("Eliminate");
  auto* elim = ui->AddComponent<EliminateScript>();
  SceneObject* panelGo = tw->CreateObject("Panel", ui);
  elim->UIPanelGO = panelGo;
  elim->UITimeLeft = tw->CreateObject("Time", panelGo)->AddComponent<engine::TextLabel>();
  elim->UIPlayerToKill = tw->CreateObject("Who", panelGo)->AddComponent<engine::TextLabel>();
  tw.Step();
  EXPECT_FALSE(panelGo->ActiveSelf());
  // A ranking has to come before the timer, since the countdown names whoever is recorded as last
  // at that moment.
  MMGameEvent::Trigger(names::CHECKPOS);
  tw.Step();
  ASSERT_EQ(elim->lastPosPlayer, "B2");

  MMGameEvent::Trigger(names::TRIGGERTIMER, "5");
  EXPECT_TRUE(panelGo->ActiveSelf());
  // A five-second timer already reads one second less when it is triggered, although the
  // elimination still waits the full five seconds: none at 4.5, one at 5.1.
  EXPECT_EQ(elim->UITimeLeft->GetText(), "00:04");
  EXPECT_EQ(elim->UIPlayerToKill->GetText(), "PLAYER");
  tw.StepSeconds(4.5f);
  EXPECT_EQ(tape->Count("ELEMINATE:B2"), 0);
  tw.StepSeconds(0.6f);
  EXPECT_EQ(tape->Count("ELEMINATE:B2"), 1);
  EXPECT_EQ(elim->UITimeLeft->GetText(), "00:00");
  // The event is out, but the bar is hidden and the ranking redone on a following frame.
  tw.Step();
  EXPECT_FALSE(bars[2]->Owner().ActiveSelf());
  ASSERT_EQ(m->players.size(), 2u);
  // Now the player is last.
  EXPECT_EQ(elim->lastPosPlayer, "Player1");
  MMGameEvent::Trigger(names::TRIGGERTIMER, "1");
  // The player's own id is shown as "YOU"; B2 above was shown as "PLAYER".
  EXPECT_EQ(elim->UIPlayerToKill->GetText(), "YOU");

  // The restart takes effect within the event itself: the list is back to three and the hidden bar
  // is on again without a Step.
  MMGameEvent::Trigger(names::SectionPrepare, "RESTART");
  EXPECT_EQ(m->players.size(), 3u);
  EXPECT_TRUE(bars[2]->Owner().ActiveSelf());
  // An unknown id hides nothing.
  MMGameEvent::Trigger(names::ELEMINATE, "Nobody");
  tw.Step();
  EXPECT_EQ(m->players.size(), 3u);
}

TEST_F(Rankings, ATimerValueThatIsNoNumberShowsThePanelAndCountsNothing) {
  auto* elim = tw->CreateObject("Eliminate")->AddComponent<EliminateScript>();
  SceneObject* panelGo = tw->CreateObject("Panel");
  elim->UIPanelGO = panelGo;
  elim->UITimeLeft = tw->CreateObject("Time")->AddComponent<engine::TextLabel>();
  tw.Step();
  // The panel opens before the value is read as a number, so a bad value still shows it, but no
  // time is written and no elimination follows.
  MMGameEvent::Trigger(names::TRIGGERTIMER, "five");
  tw.StepSeconds(1.0f);
  EXPECT_TRUE(panelGo->ActiveSelf());
  EXPECT_EQ(elim->UITimeLeft->GetText(), "");
  EXPECT_EQ(tape->CountName("ELEMINATE"), 0);
  EXPECT_TRUE(tw.log().Contains("is not a number"));
}

}  // namespace

namespace {

TEST(RunnerPlace, ShowsThePlaceByZAndRefreshesEveryHundredFrames) {
  TestWorld tw;
  std::vector<SceneObject*> runners;
  for (float z : {1.0f, 5.0f, 3.0f}) {
    SceneObject* r = tw->CreateObject("Runner");
    r->SetPosition(engine::Vec3(0.0f, 0.0f, z));
    r->AddComponent<AutoMove>();
    runners.push_back(r);
  }
  // A runner of a level not played, switched off with it, is in no race.
  SceneObject* away = tw->CreateObject("AwayRunner");
  away->SetPosition(engine::Vec3(0.0f, 0.0f, 20.0f));
  away->AddComponent<AutoMove>();
  away->SetActive(false);
  auto* place = tw->CreateObject("Place")->AddComponent<PosRankingMgr>();
  // This runner is at z 3, behind the one at 5 and ahead of the one at 1, hence second.
  place->RootTrans = runners[2];
  place->UIRanking = tw->CreateObject("Text")->AddComponent<engine::TextLabel>();
  tw.Step();
  EXPECT_EQ(place->UIRanking->GetText(), "# 2");
  runners[2]->SetPosition(engine::Vec3(0.0f, 0.0f, 9.0f));
  // With the first step this makes 99 frames, so the old place still stands although the runner
  // now leads at z 9. Two more frames cross the hundred and the text catches up.
  tw.Step(98);
  EXPECT_EQ(place->UIRanking->GetText(), "# 2");
  tw.Step(2);
  EXPECT_EQ(place->UIRanking->GetText(), "# 1");
  EXPECT_EQ(place->lastPos, 1);
}

}  // namespace
