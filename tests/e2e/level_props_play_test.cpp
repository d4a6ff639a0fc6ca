#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characters/runners/collect_items.h"
#include "content/crash_level.h"
#include "flow/game_event_names.h"
#include "flow/game_events.h"
#include "hud/gui_manager.h"
#include "platform/format.h"
#include "platform/render/render_settings.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "props/contact/contact_props.h"
#include "props/level_props/event_props.h"
#include "props/reactions/event_reactions.h"
#include "props/resets/section_resets.h"
#include "support/demo_run.h"
#include "support/event_tape.h"
#include "weapons/bombs/explode_me.h"

// The level props and resets as the default levels place them, seen acting in their demos.
namespace {

class LevelPropsPlay : public DemoRun {
 protected:
  // The sky crates dropped and lying in play.
  static std::vector<engine::SceneObject*> SkyCrates() {
    std::vector<engine::SceneObject*> crates;
    for (ResetMyPosAndRot* r : engine::FindObjectsOfType<ResetMyPosAndRot>())
      if (r->Owner().Name().find("CrashSkyCrate") != std::string::npos)
        crates.push_back(&r->Owner());
    return crates;
  }
  static engine::SceneObject* Barrel() {
    auto* reset = engine::FindObjectOfType<ResetTransformPosRot>();
    return reset != nullptr ? &reset->Owner() : nullptr;
  }
  static float FromStart(const engine::SceneObject& barrel) {
    return engine::Distance(barrel.Position(),
                            barrel.GetComponent<ResetTransformPosRot>()->StartPosition);
  }
};

TEST_F(LevelPropsPlay, TheGiantsFallBurstsHisArmourShowsTheScoreAndTheArenaHasItsOwnSky) {
  GameEventTape events;
  Play("boss_win.txt", 5.0f, "BossLevel");
  // The first section is cleared and the thrower carried to the arena: the sky turned.
  ASSERT_EQ(events.CountName(GameEventNames::GOTONEXTSEC), 1);
  ASSERT_NE(engine::RenderSettings::Skybox(), nullptr);
  EXPECT_EQ(engine::RenderSettings::Skybox()->Name(), "BossArenaSky");

  auto* boss = engine::FindObjectOfType<BossHelper>();
  ASSERT_NE(boss, nullptr);
  ExplodeMe* blast = boss->expldScr.Get();
  ASSERT_NE(blast, nullptr);
  EXPECT_FALSE(blast->HasExploded());
  std::vector<engine::Vec3> worn;
  for (const auto& plate : blast->Parts()) {
    ASSERT_NE(plate.Get(), nullptr);
    EXPECT_TRUE(plate->IsKinematic());
    worn.push_back(plate->Owner().Position());
  }
  ASSERT_EQ(worn.size(), 4u);

  tw.StepSeconds(8.0f);
  ASSERT_GE(Find(Of("won")), 0);
  EXPECT_EQ(events.CountName(GameEventNames::BossScore), 1);
  EXPECT_TRUE(blast->HasExploded());
  ASSERT_NE(blast->model.Get(), nullptr);
  EXPECT_FALSE(blast->model->ActiveSelf());
  for (std::size_t i = 0; i < worn.size(); ++i) {
    const engine::PhysicsBody* plate = blast->Parts()[i].Get();
    ASSERT_NE(plate, nullptr);
    EXPECT_FALSE(plate->IsKinematic());
    EXPECT_GT(engine::Distance(plate->Owner().Position(), worn[i]), 1.0f) << i;
  }
  // The score over him is the HUD's level score as it was when he fell.
  const auto* gui = Korvani::Tools::GUIManager::TryInstance();
  ASSERT_NE(gui, nullptr);
  ASSERT_NE(boss->BossScore.Get(), nullptr);
  EXPECT_EQ(boss->BossScore->GetText(), engine::ToText(gui->LevelScoreInt));

  // The next level's set-up brings the default sky back.
  MMGameEvent::Trigger(GameEventNames::GoToNextLevel);
  tw.StepSeconds(0.5f);
  EXPECT_EQ(engine::RenderSettings::Skybox(), nullptr);
}

TEST_F(LevelPropsPlay, TheBossRetryStartsUnderTheDefaultSky) {
  Play("boss_lose.txt", 13.0f, "BossLevel");
  ASSERT_GE(Find(Of("lost")), 0);
  ASSERT_NE(engine::RenderSettings::Skybox(), nullptr);
  EXPECT_EQ(engine::RenderSettings::Skybox()->Name(), "BossArenaSky");
  tw.StepSeconds(5.0f);
  ASSERT_EQ(Count("SectionStart"), 2);
  EXPECT_EQ(engine::RenderSettings::Skybox(), nullptr);
}

TEST_F(LevelPropsPlay, TheSkyDropsCratesOnItsTimerAndTheRetryTakesThemBack) {
  GameEventTape events;
  // The attempt starts at 1 s with a crate at once.
  Play("crash_lose.txt", 1.1f, content::kCrashLevelName);
  ASSERT_EQ(Count("SectionStart"), 1);
  EXPECT_EQ(SkyCrates().size(), 1u);
  // The next comes 1.5 to 2.5 s later, then the next.
  tw.StepSeconds(1.35f);
  EXPECT_EQ(SkyCrates().size(), 1u);
  tw.StepSeconds(1.1f);
  EXPECT_EQ(SkyCrates().size(), 2u);
  // Only the pool's three ever fall; they land on the verges (on one another when a point is
  // drawn twice), out of the runner's way.
  tw.StepSeconds(4.95f);
  const auto crates = SkyCrates();
  EXPECT_EQ(crates.size(), 3u);
  for (const engine::SceneObject* crate : crates) {
    EXPECT_NEAR(std::abs(crate->Position().x), 3.4f, 0.3f) << crate->Name();
    EXPECT_LT(crate->Position().y, 1.5f) << crate->Name();
  }
  // The retry (at 9 s) puts them back up, switched off; the new attempt (at 11 s) drops again.
  tw.StepSeconds(1.5f);
  ASSERT_GE(Find(Of("lost")), 0);
  EXPECT_TRUE(SkyCrates().empty());
  for (const engine::SceneObject* crate : crates)
    EXPECT_GT(crate->Position().y, 5.0f);
  tw.StepSeconds(1.1f);
  EXPECT_EQ(Count("SectionStart"), 2);
  EXPECT_EQ(SkyCrates().size(), 1u);
}

TEST_F(LevelPropsPlay, TheMiddleRunShovesTheBarrelAndTheRetryStandsItBack) {
  Play("crash_lose.txt", 8.5f, content::kCrashLevelName);
  ASSERT_GE(Find(Of("lost")), 0);
  engine::SceneObject* barrel = Barrel();
  ASSERT_NE(barrel, nullptr);
  EXPECT_GT(FromStart(*barrel), 3.0f);
  // Retried at 9 s; the second run starts at 11 s and has not reached it yet.
  tw.StepSeconds(3.0f);
  ASSERT_EQ(Count("SectionStart"), 2);
  barrel = Barrel();
  ASSERT_NE(barrel, nullptr);
  EXPECT_LT(FromStart(*barrel), 0.05f);
}

TEST_F(LevelPropsPlay, TheMiddleRunSetsTheRoadOffAndEveryBuildPutsTheRoadBack) {
  Play("crash_lose.txt", 8.5f, content::kCrashLevelName);
  ASSERT_GE(Find(Of("lost")), 0);
  auto* trail = engine::FindObjectOfType<LevelObject>();
  ASSERT_NE(trail, nullptr);
  ASSERT_EQ(trail->m_ShipsToActivate.size(), 4u);
  std::vector<engine::SceneObject*> coins;
  for (const auto& ship : trail->m_ShipsToActivate) {
    ASSERT_NE(ship.Get(), nullptr);
    if (ship->GetComponent<ExplodeMe>() == nullptr) coins.push_back(ship.Get());
  }
  ASSERT_EQ(coins.size(), 3u);
  auto* bomb = engine::FindObjectOfType<ExplodeMe>();
  ASSERT_NE(bomb, nullptr);
  auto* boards = engine::FindObjectOfType<ResetMyParts>();
  ASSERT_NE(boards, nullptr);
  // The run picked the coins, set the bomb off and its blast threw the boards about.
  for (const engine::SceneObject* coin : coins)
    EXPECT_FALSE(coin->ActiveSelf()) << coin->Name();
  EXPECT_TRUE(bomb->HasExploded());
  const std::vector<engine::PhysicsBody*> stack =
      boards->Owner().GetComponentsInChildren<engine::PhysicsBody>();
  ASSERT_EQ(stack.size(), 3u);
  float moved = 0.0f;
  for (const engine::PhysicsBody* board : stack) {
    EXPECT_FALSE(board->IsKinematic()) << board->Owner().Name();
    moved = std::max(
        moved,
        engine::Distance(board->Owner().LocalPosition(),
                         engine::Vec3(0.0f, 0.15f * (board->Owner().SiblingIndex() + 0.5f), 0.0f)));
  }
  EXPECT_GT(moved, 0.5f);

  // The retry's build: coins back, the bomb whole and armed, the boards stacked and held.
  tw.StepSeconds(2.0f);
  for (const engine::SceneObject* coin : coins)
    EXPECT_TRUE(coin->ActiveSelf()) << coin->Name();
  EXPECT_FALSE(bomb->HasExploded());
  ASSERT_NE(bomb->model.Get(), nullptr);
  EXPECT_TRUE(bomb->model->ActiveSelf());
  for (const engine::PhysicsBody* board : stack) {
    EXPECT_TRUE(board->IsKinematic()) << board->Owner().Name();
    const engine::Vec3 stacked(0.0f, 0.15f * (board->Owner().SiblingIndex() + 0.5f), 0.0f);
    EXPECT_LT(engine::Distance(board->Owner().LocalPosition(), stacked), 1e-3f);
  }

  // The second run sets it off again; 10 s later it has put itself away, and only the next
  // build brings it back.
  tw.StepSeconds(13.5f);
  EXPECT_TRUE(bomb->HasExploded());
  EXPECT_FALSE(bomb->Owner().ActiveSelf());
  MMGameEvent::Trigger(GameEventNames::RestartLevel);
  tw.StepSeconds(0.2f);
  EXPECT_TRUE(bomb->Owner().ActiveSelf());
  EXPECT_FALSE(bomb->HasExploded());
}

TEST_F(LevelPropsPlay, TheWinningRunStartsOnItsPadPassesTheBarrelAndEndsThroughTheGoalGate) {
  Play("crash_win.txt", 14.0f, content::kCrashLevelName);
  ASSERT_GE(Find(Of("won")), 0);
  engine::SceneObject* barrel = Barrel();
  ASSERT_NE(barrel, nullptr);
  EXPECT_LT(FromStart(*barrel), 0.1f);
  // The pad lies where the runner stood at the start, at its own height.
  auto* pad = engine::FindObjectOfType<SetSamePosAsPlayer>();
  ASSERT_NE(pad, nullptr);
  const engine::SceneObject* road = pad->Owner().Parent();
  ASSERT_NE(road, nullptr);
  const engine::Vec3 start = road->Position() + engine::Vec3(0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(pad->Owner().Position().x, start.x, 1e-4f);
  EXPECT_NEAR(pad->Owner().Position().z, start.z, 1e-4f);
  EXPECT_NEAR(pad->Owner().Position().y, road->Position().y + 0.01f, 1e-4f);
  // The goal gate is the finish line the runner crossed to win.
  auto* gate = engine::FindObjectOfType<GoalGate>();
  ASSERT_NE(gate, nullptr);
  auto* line = gate->Owner().GetComponent<ZINTOnTrigerEnterMM>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->TriggerEventName, GameEventNames::SectionCompleted);
  ASSERT_NE(pad->m_PlayerTransform.Get(), nullptr);
  EXPECT_GT(pad->m_PlayerTransform->Position().z, gate->Owner().Position().z);
}

TEST_F(LevelPropsPlay, TheStackCountsHolderPointsAtTheRunnersCountAndStack) {
  Play("runner_win.txt", 4.0f, "RunnerLevel");
  auto* holder = engine::FindObjectOfType<SetNumOfChilds>();
  ASSERT_NE(holder, nullptr);
  auto* stack = engine::FindObjectOfType<CollectItems>();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(holder->mTxtMesh.Get(), stack->mTxtCollected.Get());
  EXPECT_EQ(holder->mParentTrans.Get(), stack->mParentBoxes.Get());
  // By now the runner carries the fish it picked up under that stack.
  ASSERT_NE(stack->mParentBoxes.Get(), nullptr);
  EXPECT_GT(stack->mParentBoxes->ChildCount(), 0u);
}

}  // namespace
