#include <gtest/gtest.h>

#include <string>

#include "characters/control/drag_throw.h"
#include "content/aim_level.h"
#include "platform/render/renderer.h"
#include "platform/settings_store.h"
#include "props/contact/contact_props.h"
#include "props/reactions/event_reactions.h"
#include "support/demo_run.h"
#include "support/event_tape.h"
#include "weapons/bombs/explode_me.h"
#include "weapons/guns/turret.h"

namespace {

constexpr const char* kAimSections = "AimSection1@0 GOAL_Aim@9 points 0";

class AimDemo : public DemoRun {
 protected:
  std::string Built() const { return "level " + std::to_string(level) + " built: " + kAimSections; }
  // Shells of the general pool out and flying.
  static int ShellsOut() {
    int n = 0;
    for (const projectileScript* p : engine::FindObjectsOfType<projectileScript>())
      n += p->Owner().ActiveInHierarchy() && p->Owner().Parent() == nullptr ? 1 : 0;
    return n;
  }
};

TEST_F(AimDemo, WinDragsThePistolOntoTheCrateAndItsShellsKnockItDown) {
  GameEventTape events;
  Play("aim_win.txt", 7.0f, content::kAimLevelName);
  const int won = Find(Of("won"));
  ASSERT_GE(won, 0);
  EXPECT_LT(Find(Built()), won);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_EQ(events.Count("CHECKPINS:1"), 1);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
  // Still in the hand, still firing.
  const TouchAndDrag* hand = TouchAndDrag::TryInstance();
  ASSERT_NE(hand, nullptr);
  ASSERT_TRUE(hand->curWeaponTrans);
  EXPECT_EQ(hand->curWeaponTrans->Name(), "Pistol");
  EXPECT_TRUE(hand->wpnScr && hand->wpnScr->Enabled());
}

TEST_F(AimDemo, LoseBringsTheVaseDownAndTheThrownPistolStopsFiring) {
  GameEventTape events;
  Play("aim_lose.txt", 11.0f, content::kAimLevelName);
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(events.Count("CHECKPINS:1"), 0);
  EXPECT_EQ(events.Count("GameOver:Player"), 1);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);
  ExpectRetried(lost, Built());
  // The new attempt's pistol lies unpicked and silent; the hand holds nothing.
  const TouchAndDrag* hand = TouchAndDrag::TryInstance();
  ASSERT_NE(hand, nullptr);
  EXPECT_FALSE(hand->curWeaponTrans);
  EXPECT_EQ(ShellsOut(), 0);
}

TEST_F(AimDemo, TheThrownVanGoesOffHalfASecondAfterLandingAndItsBlastFreesTheFlagToWin) {
  GameEventTape events;
  Play("aim_van.txt", 2.3f, content::kAimLevelName);
  const HideAndExpl* hide = nullptr;
  for (const HideAndExpl* h : engine::FindObjectsOfType<HideAndExpl>())
    if (h->Owner().ActiveInHierarchy()) hide = h;
  ASSERT_NE(hide, nullptr);
  const engine::SceneObject& van = hide->Owner();
  const engine::SceneObject* pistol = van.Parent()->Find("Pistol");
  ASSERT_NE(pistol, nullptr);
  const engine::Vec3 pistolAt = pistol->Position();
  // Let go: the hand switched its hide-and-blast on; it has not landed yet.
  EXPECT_TRUE(hide->Enabled());
  EXPECT_FALSE(hide->Triggered());
  const ExplodeMe* blast = van.GetComponent<ExplodeMe>();
  EXPECT_FALSE(blast->HasExploded());
  tw.StepSeconds(0.7f);
  // Landed hard on the ground (a word of praise), still there for half a second.
  ASSERT_TRUE(hide->Triggered());
  EXPECT_FALSE(blast->HasExploded());
  EXPECT_GE(events.CountName("SHOWMOTIVATION"), 1);
  tw.StepSeconds(0.8f);
  // Gone in its blast, which knocked the pistol lying next to it away.
  EXPECT_TRUE(blast->HasExploded());
  EXPECT_EQ(events.CountName("BOMBExlpoded"), 1);
  EXPECT_FALSE(van.GetComponentInChildren<engine::MeshRenderer>()->Enabled());
  EXPECT_FALSE(van.GetComponent<engine::PhysicsBody>()->DetectCollisions());
  EXPECT_GT(glm::length(pistol->Position() - pistolAt), 0.5f);
  // It tore the flag loose, which won the level; neither target was touched.
  const ZINTActionOnCollision* flag =
      van.Parent()->Find("Flag")->GetComponent<ZINTActionOnCollision>();
  EXPECT_FALSE(flag->HasJoint());
  EXPECT_EQ(events.CountName("SectionCompleted"), 1);
  EXPECT_GE(Find(Of("won")), 0);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_EQ(events.CountName("CHECKPINS"), 0);
  tw.StepSeconds(1.0f);
  EXPECT_LT(flag->Owner().Position().y, 0.75f - 0.2f);
}

}  // namespace
