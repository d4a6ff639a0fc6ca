#include "characters/raid/raid_units.h"

#include <gtest/gtest.h>

#include "characters/ragdoll/ragdoll.h"
#include "flow/game_manager.h"
#include "raid_fixture.h"

namespace {

namespace names = GameEventNames;
using engine::SceneObject;
using engine::Vec3;

// One guard against one raider at default lives: the guard reaches the raider and strikes once
// a second; each blow is struck back at it, so both fall at the second blow, the raider first.
TEST_F(RaidTest, AGuardAndARaiderTradeBlowsUntilBothFallAtTheSecond) {
  FindTargetAndMoveTo* raider = Raider("Raider", Vec3(0, 0, 0));
  FindAndAttackTarget* guard = Guard("Guard", Vec3(0, 0, 10));
  tw.Step();
  EXPECT_EQ(raid->enemyAttackers.size(), 1u);
  MMGameEvent::Trigger(names::ISLANDAREA);
  tw.StepSeconds(0.9f);
  EXPECT_FALSE(guard->detected);  // the search waits 1 to 1.5 s
  tw.StepSeconds(0.7f);
  ASSERT_TRUE(guard->detected);
  EXPECT_EQ(guard->m_TargeScript.Get(), raider);
  EXPECT_TRUE(Running(*guard));
  EXPECT_NEAR(guard->targetPos.x, 0.0f, 1.0f);
  // Running at 5 a second it reaches the raider within about 2 s.
  double reached = -1.0;
  for (int i = 0; i < 200 && reached < 0.0; ++i) {
    tw.Step();
    if (guard->isAttacking) reached = tw->Time();
  }
  ASSERT_GE(reached, 0.0);
  EXPECT_TRUE(guard->CharAnim->GetBool("Attack"));
  EXPECT_EQ(raider->Lives, 2);
  tw.StepSeconds(1.1f);
  EXPECT_EQ(raider->Lives, 1);
  EXPECT_EQ(guard->Lives, 1);  // struck back in the same frame
  EXPECT_EQ(raider->m_AttackerScript.Get(), guard);
  EXPECT_FALSE(raider->IsDead);
  tw.StepSeconds(1.0f);
  EXPECT_TRUE(raider->IsDead);
  EXPECT_TRUE(guard->IsDead);
  EXPECT_NEAR(tw->Time() - reached, 2.0, 0.2);
  EXPECT_EQ(log->Count("GameOver:Player"), 1);
  EXPECT_EQ(log->CountName(names::GOALGUARDDOWNN), 1);
  // The raider fell first: its loss test ran before the guard's fall was announced.
  EXPECT_LT(std::find(log->events.begin(), log->events.end(), "GameOver:Player"),
            std::find_if(log->events.begin(), log->events.end(),
                         [](const auto& s) { return s.rfind("GOALGUARDDOWNN", 0) == 0; }));
  EXPECT_TRUE(raid->enemyAttackers.empty());
  // The fallen guard neither searches again nor strikes.
  tw.StepSeconds(3.0f);
  EXPECT_FALSE(guard->detected);
  EXPECT_EQ(log->Count("GameOver:Player"), 1);
  EXPECT_EQ(log->CountName(names::GOALGUARDDOWNN), 1);
}

// A guard draws among the raiders it knows until the draw gives a standing one; it knows the
// listed raiders as they were at its first search.
TEST_F(RaidTest, AGuardDrawsOnlyStandingRaidersAndLearnsTheListOnce) {
  FindTargetAndMoveTo* fallen1 = Raider("Fallen1", Vec3(-3, 0, 0));
  FindTargetAndMoveTo* standing = Raider("Standing", Vec3(0, 0, 0));
  FindTargetAndMoveTo* fallen2 = Raider("Fallen2", Vec3(3, 0, 0));
  tw.Step();
  fallen1->IsDead = fallen2->IsDead = true;
  for (int seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    engine::Random::Seed(static_cast<std::uint64_t>(seed));
    FindAndAttackTarget* guard = Guard("Guard", Vec3(0, 0, 10));
    tw.Step();
    MMGameEvent::Trigger(names::ISLANDAREA);
    tw.StepSeconds(1.6f);
    EXPECT_EQ(guard->m_TargeScript.Get(), standing);
    EXPECT_EQ(guard->playerAttackers.size(), 3u);
    tw->Destroy(&guard->Owner());
    tw.Step();
  }
  // Raiders listed after a guard's first search stay unknown to it.
  FindAndAttackTarget* guard = Guard("Late", Vec3(0, 0, 10));
  tw.Step();
  MMGameEvent::Trigger(names::ISLANDAREA);
  tw.StepSeconds(1.6f);
  Raider("Newcomer", Vec3(6, 0, 0));
  tw.Step();
  standing->IsDead = true;
  guard->m_TargeScript = {};
  MMGameEvent::Trigger(names::ISLANDAREA);
  tw.StepSeconds(1.6f);
  EXPECT_EQ(guard->playerAttackers.size(), 3u);
  EXPECT_EQ(guard->m_TargeScript.Get(), nullptr);
}

// A listed object without a raider on it is a missing entry: a guard whose raiders are all
// fallen or missing finds nobody and stands, without touching the missing ones.
TEST_F(RaidTest, AGuardWithOnlyFallenOrMissingRaidersStands) {
  raid->spawnedAttackers.emplace_back(tw->CreateObject("NoRaider", section));
  FindTargetAndMoveTo* fallen = Raider("Fallen", Vec3(0, 0, 0));
  tw.Step();
  fallen->IsDead = true;
  FindAndAttackTarget* guard = Guard("Guard", Vec3(0, 0, 10));
  tw.Step();
  MMGameEvent::Trigger(names::ISLANDAREA);
  tw.StepSeconds(2.0f);
  EXPECT_EQ(guard->playerAttackers.size(), 2u);
  EXPECT_FALSE(guard->detected);
  EXPECT_FALSE(guard->TargetTrans);
  EXPECT_NEAR(guard->Owner().Position().z, 10.0f, 1e-4f);
}

// A raider's loss test: the level is lost when no listed raider stands, once.
TEST_F(RaidTest, TheLastListedRaiderToFallLosesTheLevelOnce) {
  FindTargetAndMoveTo* a = Raider("A", Vec3(0, 0, 0));
  FindTargetAndMoveTo* b = Raider("B", Vec3(2, 0, 0));
  FindTargetAndMoveTo* alone = Raider("Alone", Vec3(4, 0, 0), false);
  tw.Step();
  a->TakeDamage(nullptr, 2);
  EXPECT_TRUE(a->IsDead);
  EXPECT_TRUE(tw.log().Contains("Player: A is Dead"));
  EXPECT_TRUE(tw.log().Contains("THERE IS STILL ONE ALIVE"));
  EXPECT_EQ(log->Count("GameOver:Player"), 0);
  b->TakeDamage(nullptr, 1);
  EXPECT_EQ(log->Count("GameOver:Player"), 0);
  b->TakeDamage(nullptr, 1);
  EXPECT_EQ(log->Count("GameOver:Player"), 1);
  // More blows on the fallen do not lose it again.
  b->TakeDamage(nullptr, 1);
  a->TakeDamage(nullptr, 1);
  EXPECT_EQ(log->Count("GameOver:Player"), 1);
  // With nobody listed, the first fall loses.
  raid->spawnedAttackers.clear();
  alone->TakeDamage(nullptr, 2);
  EXPECT_EQ(log->Count("GameOver:Player"), 2);
}

// Spikes kill a raider once (push 10, lift 10), on contact or its end; a lost ground kills it
// once (push 5, lift 1) through its ragdoll.
TEST_F(RaidTest, SpikesAndALostGroundKillARaiderOnceThroughItsRagdoll) {
  SceneObject* o = tw->CreateObject("Raider", section);
  o->SetActive(false);
  auto* body = o->AddComponent<engine::PhysicsBody>();
  body->SetUseGravity(false);
  body->SetConstraints(engine::kFreezeRotation);
  o->AddComponent<engine::BoxCollider>();
  SceneObject* limb = tw->CreateObject("Limb", o);
  limb->SetPosition(Vec3(0, 3, 0));
  limb->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
  limb->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
  auto* ragdoll = o->AddComponent<RagdollScript>();
  ragdoll->mRagDollType = RagDollType::Attacker;
  ragdoll->parentRagdoll = limb;
  auto* raider = o->AddComponent<FindTargetAndMoveTo>();
  raider->RagDollScr = ragdoll;
  raider->m_DisableGroundCheck = true;
  o->SetActive(true);
  SceneObject* spike = tw->CreateObject("Spike", section);
  spike->SetTag("Spike");
  spike->SetPosition(Vec3(0, 0, 3));
  spike->AddComponent<engine::BoxCollider>();
  tw.Step();
  body->SetVelocity(Vec3(0, 0, 4));
  tw.StepSeconds(1.0f);
  EXPECT_TRUE(raider->IsDead);
  EXPECT_EQ(ragdoll->shooter.Get(), spike);
  EXPECT_FLOAT_EQ(ragdoll->force, 10.0f);
  EXPECT_FLOAT_EQ(ragdoll->upForce, 10.0f);
  EXPECT_EQ(log->Count("RAGDOLLDOWN:Attacker"), 1);
  EXPECT_EQ(log->Count("GameOver:Player"), 1);
  body->SetVelocity(Vec3(0, 0, -4));
  tw.StepSeconds(1.5f);
  EXPECT_EQ(log->Count("GameOver:Player"), 1);

  // Without any ground ray the raider counts as ungrounded one frame after its first frame.
  auto* fresh = Raider("Grounded", Vec3(10, 0, 0), false);
  fresh->Owner().SetActive(false);
  fresh->m_DisableGroundCheck = false;
  fresh->Owner().SetActive(true);
  tw.Step(3);
  EXPECT_TRUE(fresh->IsDead);
  EXPECT_EQ(log->Count("GameOver:Player"), 2);
  tw.Step(60);
  EXPECT_EQ(log->Count("GameOver:Player"), 2);
}

// When the last guard falls every raider searches the level's houses: the first standing one
// in list order, its own reach and x offset; blows once a second until it falls, then the next.
TEST_F(RaidTest, AfterTheLastGuardRaidersWreckTheStandingHousesInListOrder) {
  HausHelper* wrecked = House("Wrecked", Vec3(0, 0, 8), 1);
  HausHelper* first = House("First", Vec3(0, 0, 10), 5);
  HausHelper* second = House("Second", Vec3(6, 0, 10), 2);
  ASSERT_EQ(builder->allHausTargets.size(), 3u);
  wrecked->Damage(1);
  EXPECT_TRUE(wrecked->HausIsDestoryed);
  EXPECT_EQ(log->CountName(names::TARGETDOWN), 1);
  FindTargetAndMoveTo* raider = Raider("Raider", Vec3(0, 0, 0));
  FindTargetAndMoveTo* other = Raider("Other", Vec3(-3, 0, 0));
  FindAndAttackTarget* g1 = Guard("G1", Vec3(20, 0, 20));
  FindAndAttackTarget* g2 = Guard("G2", Vec3(-20, 0, 20));
  tw.Step();
  g1->TakeDamage(2);
  tw.StepSeconds(1.5f);
  EXPECT_FALSE(raider->detected);  // a guard still stands
  g2->TakeDamage(1);
  g2->TakeDamage(1);
  EXPECT_EQ(log->CountName(names::GOALGUARDDOWNN), 2);
  tw.StepSeconds(0.9f);
  EXPECT_FALSE(raider->detected);
  tw.StepSeconds(0.2f);
  for (FindTargetAndMoveTo* r : {raider, other}) {
    ASSERT_TRUE(r->detected);
    EXPECT_EQ(r->m_TargetHausScript.Get(), first);
    EXPECT_GE(r->HitDistance, 1.0f);
    EXPECT_LE(r->HitDistance, 3.5f);
    EXPECT_NEAR(r->targetPos.x, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(r->targetPos.z, 10.0f);
    EXPECT_TRUE(Running(*r));
  }
  EXPECT_NE(raider->HitDistance, other->HitDistance);
  // One raider alone: five blows, one a second from reaching.
  other->Owner().SetActive(false);
  double reached = -1.0;
  while (!first->HausIsDestoryed && tw->Time() < 30.0) {
    tw.Step();
    if (reached < 0.0 && raider->isAttacking) reached = tw->Time();
  }
  ASSERT_TRUE(first->HausIsDestoryed);
  EXPECT_NEAR(tw->Time() - reached, 5.0, 0.2);
  EXPECT_EQ(log->CountName(names::TARGETDOWN), 2);
  EXPECT_FALSE(raider->detected);
  EXPECT_FALSE(raider->CharAnim->GetBool("Attack"));
  tw.StepSeconds(1.1f);
  EXPECT_EQ(raider->m_TargetHausScript.Get(), second);
  while (!second->HausIsDestoryed && tw->Time() < 60.0)
    tw.Step();
  EXPECT_TRUE(second->HausIsDestoryed);
  // With every house down the raider keeps its last one and searches again each second.
  tw.StepSeconds(3.0f);
  EXPECT_EQ(raider->m_TargetHausScript.Get(), second);
  EXPECT_EQ(log->CountName(names::TARGETDOWN), 3);
}

// A house lists itself with the builder while live: a section taken afresh lists its own.
TEST_F(RaidTest, HousesListThemselvesWhileLive) {
  HausHelper* a = House("A", Vec3(0, 0, 0), 5);
  HausHelper* b = House("B", Vec3(2, 0, 0), 5);
  ASSERT_EQ(builder->allHausTargets.size(), 2u);
  EXPECT_EQ(builder->allHausTargets[0].Get(), a);
  section->SetActive(false);
  EXPECT_TRUE(builder->allHausTargets.empty());
  section->SetActive(true);
  EXPECT_EQ(builder->allHausTargets.size(), 2u);
  tw->Destroy(&b->Owner());
  tw.Step();
  ASSERT_EQ(builder->allHausTargets.size(), 1u);
  EXPECT_EQ(builder->allHausTargets[0].Get(), a);
}

// A solved level stops every unit where it stands, with "Run" off.
TEST_F(RaidTest, ASolvedLevelStopsEveryUnit) {
  Raider("Raider", Vec3(0, 0, 0));
  FindAndAttackTarget* guard = Guard("Guard", Vec3(0, 0, 10));
  tw.Step();
  MMGameEvent::Trigger(names::ISLANDAREA);
  tw.StepSeconds(1.6f);
  ASSERT_TRUE(guard->detected);
  Korvani::Tools::MyGameManager::Instance()->LevelSolved = true;
  const Vec3 at = guard->Owner().Position();
  tw.StepSeconds(1.0f);
  EXPECT_EQ(guard->Owner().Position(), at);
  EXPECT_FALSE(Running(*guard));
}

}  // namespace
