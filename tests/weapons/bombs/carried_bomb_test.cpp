/*
 * Drives bomb carrying, dropping, spawning and zone scoring with hand-raised game events, then
 * checks component state and the recorded event log. Carrier adds a bomb pool and a reticle to a
 * shared base fixture: AddBomb events make the carrier take a pooled bomb and enlarge it, entering
 * the drop area arms the thrower, and a tap lets the bomb go towards the reticle. Spawners reuses
 * the same pool to count what timed and multi-point spawners put out. Events such as SectionStart
 * and SectionPrepare set up or reset the components, so their place among the checks matters.
 */
#include "weapons/bombs/carried_bomb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/pool_lifecycle.h"
#include "support/bomb_carrier.h"
#include "weapons/bombs/explode_me.h"
#include "weapons/bombs/spawners.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

class Carrier : public BombCarrierTest<CollectBombs, BombThroCtrl> {
 protected:
  Carrier() : BombCarrierTest("CarryBomb", 2.0f, false) {}

  // "Loose" objects lack the pool's life-cycle hook.
  std::vector<ObjectPoolItem> PoolRows() override {
    return {{bombTemplate, 3, false, true},
            {engine::MakeTemplate("Bare", nullptr, "Loose"), 1, false, true}};
  }
  // The drop area's reticle.
  void AddToZone(SceneObject& zone) override {
    // The drop looks for the reticle under the zone; the test that detaches it gets no drop. It
    // starts switched off so that a drop can be seen to switch it on.
    reticle = tw->CreateObject("Reticle", &zone);
    reticle->AddComponent<IamReticle>();
    reticle->SetActive(false);
  }

  // The 5 is not a number of bombs: each event counts as one collection, so three of them leave
  // numOfBombsAdded at 3.
  static void AddBomb() { VantorPointEvent::Trigger(PointsMethods::AddBomb, 5); }

  SceneObject* reticle = nullptr;
};

TEST_F(Carrier, CollectionsCarryOneBombThatGrows) {
  AddBomb();
  AddBomb();
  tw.StepSeconds(0.5f);
  EXPECT_NEAR(carrier->newBombModelTrans->LocalScale().x, 2.0f, 1e-3f);
  AddBomb();
  EXPECT_EQ(carrier->numOfBombsAdded, 3);
  ASSERT_EQ(carrier->bombsCollected.size(), 1u);
  SceneObject* bomb = carrier->CurrentBomb();
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->Parent(), carrier->BombHolderCenter.Get());
  EXPECT_TRUE(carrier->CrossHair->ActiveSelf());
  EXPECT_FLOAT_EQ(bomb->GetComponent<ExplodeMe>()->radius, 18.0f);
  // The number logged is the count before the collection, so three collections give 0, 1 and 2.
  EXPECT_EQ(log->events,
            (std::vector<std::string>{"BOMBCOLLECTED:0", "BOMBCOLLECTED:1", "BOMBCOLLECTED:2"}));
  tw.StepSeconds(0.5f);
  EXPECT_NEAR(carrier->newBombModelTrans->LocalScale().x, 3.0f, 1e-3f);
}

TEST_F(Carrier, NoFreeBombMeansNoCollection) {
  // With expansion off and each pooled object already active, the pool has nothing to hand out.
  // The carrier then may neither count the collection nor announce it.
  pooler->itemsToPool[0].shouldExpand = false;
  for (const auto& o : pooler->pooledObjects)
    o->SetActive(true);
  AddBomb();
  EXPECT_EQ(carrier->numOfBombsAdded, 0);
  EXPECT_EQ(log->CountName("BOMBCOLLECTED"), 0);
  EXPECT_TRUE(tw.log().Contains("no free bomb"));
}

TEST_F(Carrier, LeavingTheDropAreaWithTheBombLoses) {
  AddBomb();
  // Handlers are called directly, so no physics step is needed. Entering arms the drop, and
  // leaving while still armed ends the game for the player.
  thrower->OnTriggerEnter(AreaCollider());
  EXPECT_TRUE(thrower->m_CanDropTheBomb);
  EXPECT_EQ(log->CountName("INDROPAREA"), 1);
  thrower->OnTriggerExit(AreaCollider());
  EXPECT_EQ(log->Count("GameOver:Player"), 1);
}

TEST_F(Carrier, TapDropsTheBombTowardsTheReticleAndLeavingThenIsSafe) {
  AddBomb();
  AddBomb();
  SceneObject* bomb = carrier->CurrentBomb();
  thrower->OnTriggerEnter(AreaCollider());
  carrier->CrossHair->SetPosition(Vec3(3.0f, 10.0f, 4.0f));
  Tap();
  EXPECT_FALSE(thrower->m_CanDropTheBomb);
  EXPECT_EQ(carrier->numOfBombsAdded, 0);
  EXPECT_EQ(carrier->CurrentBomb(), nullptr);
  EXPECT_FALSE(carrier->CrossHair->ActiveSelf());
  EXPECT_EQ(bomb->Parent(), nullptr);
  EXPECT_TRUE(bomb->GetComponent<ExplodeMe>()->BombIsDetached);
  EXPECT_TRUE(reticle->ActiveSelf());
  EXPECT_FLOAT_EQ(reticle->Position().x, 3.0f);
  EXPECT_FLOAT_EQ(reticle->Position().z, 4.0f);
  auto* body = bomb->GetComponent<engine::PhysicsBody>();
  EXPECT_FALSE(body->IsKinematic());
  tw.Step(3);
  const Vec3 towards = glm::normalize(reticle->Position() - body->Position());
  EXPECT_NEAR(glm::length(body->Velocity()), 10.0f, 1e-3f);
  // A dot product above 0.99 allows about 8 degrees between the velocity and the line to the
  // reticle.
  EXPECT_GT(glm::dot(glm::normalize(body->Velocity()), towards), 0.99f);
  // The tap has already disarmed the drop, so leaving the area no longer counts as a loss.
  thrower->OnTriggerExit(AreaCollider());
  EXPECT_EQ(log->CountName("GameOver"), 0);
}

TEST_F(Carrier, DropThatMeetsNothingGoesBackToThePoolAfterItsLifeTime) {
  AddBomb();
  SceneObject* bomb = carrier->CurrentBomb();
  thrower->OnTriggerEnter(AreaCollider());
  Tap();
  // The dropped bomb lives two seconds: still active at 1.9, switched off by 2.1. The pool then
  // hands out the same object, so it was returned and not destroyed.
  tw.StepSeconds(1.9f);
  EXPECT_TRUE(bomb->ActiveSelf());
  tw.StepSeconds(0.2f);
  EXPECT_FALSE(bomb->ActiveSelf());
  EXPECT_EQ(pooler->GetPooledObjectByName("CarryBomb"), bomb);
}

TEST_F(Carrier, DropAreaWithoutReticleKeepsTheBomb) {
  AddBomb();
  reticle->SetParent(nullptr);
  thrower->OnTriggerEnter(AreaCollider());
  Tap();
  EXPECT_NE(carrier->CurrentBomb(), nullptr);
  EXPECT_TRUE(thrower->m_CanDropTheBomb);
  EXPECT_TRUE(tw.log().Contains("no reticle"));
}

TEST_F(Carrier, TapWithoutABombKeepsTheAreaArmedAndPrepareDisarms) {
  thrower->OnTriggerEnter(AreaCollider());
  Tap();
  EXPECT_TRUE(thrower->m_CanDropTheBomb);
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  EXPECT_FALSE(thrower->m_CanDropTheBomb);
  EXPECT_FALSE(thrower->m_DropAreaTrans);
}

TEST_F(Carrier, BlastResetsTheCarrierAndLossesNeverGoBelowNone) {
  AddBomb();
  ExplodeMe* first = carrier->CurrentBomb()->GetComponent<ExplodeMe>();
  // A detached bomb announces BOMBExlpoded instead of BOMBLOST, so this covers a reset that the
  // two BOMBLOST events further down do not.
  first->BombIsDetached = true;
  first->Explode(false);
  EXPECT_EQ(carrier->numOfBombsAdded, 0);
  EXPECT_EQ(carrier->CurrentBomb(), nullptr);
  AddBomb();
  EXPECT_EQ(carrier->bombsCollected.size(), 2u);
  // The second loss comes with nothing carried and must leave the count at 0, not -1.
  MMGameEvent::Trigger(GameEventNames::BOMBLOST);
  MMGameEvent::Trigger(GameEventNames::BOMBLOST);
  EXPECT_EQ(carrier->numOfBombsAdded, 0);

  // "SectionPrepare" destroys every collected bomb that still exists.
  std::vector<engine::Ref<SceneObject>> bombs(carrier->bombsCollected.begin(),
                                              carrier->bombsCollected.end());
  // This event empties the list, so the refs copied beforehand are needed to see that the bombs
  // themselves are destroyed, which takes one more step.
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  tw.Step();
  EXPECT_TRUE(carrier->bombsCollected.empty());
  for (const auto& b : bombs)
    EXPECT_FALSE(b);
  EXPECT_FLOAT_EQ(carrier->CrossHair->LocalScale().x, 2.0f);
}

TEST_F(Carrier, ReticleMovesWithTheDragScaledByFrameTime) {
  SceneObject* bomb = tw->CreateObject("Dropped");
  auto* mover = bomb->AddComponent<MoveRocket>();
  mover->SetReticle(reticle, Vec3(0.0f));
  engine::Input::TouchBegin(0, engine::Vec2(100.0f));
  tw.Step();
  engine::Input::TouchMove(0, engine::Vec2(400.0f, 700.0f));
  tw.Step();
  // 0.01 × d × t per frame of t seconds.
  EXPECT_NEAR(reticle->Position().x, 0.01f * 300.0f * tw.dt(), 1e-5f);
  // Vertical drag moves the reticle along z. With frames of 0.02 seconds, for example, 300 by 600
  // pixels give 0.06 and 0.12.
  EXPECT_NEAR(reticle->Position().z, 0.01f * 600.0f * tw.dt(), 1e-5f);
}

TEST(BombCollectHelper, EachCollectionStrengthensTheCarriedBombAndLeansTheCarrier) {
  TestWorld tw;
  SceneObject* plane = tw->CreateObject("Plane");
  plane->SetActive(false);
  auto* helper = plane->AddComponent<BombCollectHelper>();
  auto* rig = plane->AddComponent<engine::IkRigLayer>();
  helper->BodyRotationRig = rig;
  helper->feedBackColors = {engine::Color(1, 0, 0, 1), engine::Color(0, 1, 0, 1)};
  SceneObject* bomb = tw->CreateObject("Bomb", plane);
  auto* explode = bomb->AddComponent<ExplodeMe>();
  plane->SetActive(true);
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_FLOAT_EQ(rig->Weight, 0.0f);
  for (int i = 0; i < 5; ++i)
    VantorPointEvent::Trigger(PointsMethods::AddBomb, 1);
  EXPECT_FLOAT_EQ(explode->radius, 20.0f);
  EXPECT_FLOAT_EQ(explode->minForce, 500.0f);
  EXPECT_FLOAT_EQ(explode->maxForce, 1000.0f);
  EXPECT_FLOAT_EQ(explode->upForce, 6.0f);
  EXPECT_FLOAT_EQ(rig->Weight, 1.0f);
  // Coins travel in the same event type, so the helper has to look at the method before it
  // strengthens anything.
  VantorPointEvent::Trigger(PointsMethods::AddCoin, 1);
  EXPECT_FLOAT_EQ(explode->radius, 20.0f);

  helper->feedBackColors.clear();  // nothing to draw: the step is skipped
  VantorPointEvent::Trigger(PointsMethods::AddBomb, 1);
  EXPECT_FLOAT_EQ(explode->radius, 20.0f);
}

// ---------------------------------------------------------------------------------------------
// Spawners and the scoring zone

class Spawners : public Carrier {
 protected:
  void TearDown() override {
    // The level number is static and would leak into later tests.
    Korvani::Tools::MyGameManager::CurLevelNum = 0;
    Carrier::TearDown();
  }
  int ActiveBombs() const {
    int n = 0;
    for (const auto& o : pooler->pooledObjects)
      n += o && o->ActiveSelf();
    return n;
  }
};

TEST_F(Spawners, TimedSpawnerSpawnsAtItsPlaceAfterEachIntervalHasPassed) {
  pooler->itemsToPool[0].shouldExpand = true;
  SceneObject* o = tw->CreateObject("Spawner");
  o->SetPosition(Vec3(5.0f, 1.0f, 2.0f));
  auto* spawner = o->AddComponent<BombSpawner>();
  // Starting the clock here puts spawns near 1, 2 and 3 seconds: none by 0.99, one by 1.04, three
  // by 3.04.
  spawner->_lastSpawnTimestamp = engine::Time::time();
  tw.StepSeconds(0.99f);
  EXPECT_EQ(ActiveBombs(), 0);
  tw.StepSeconds(0.05f);
  ASSERT_EQ(ActiveBombs(), 1);
  SceneObject* bomb = nullptr;
  for (const auto& b : pooler->pooledObjects)
    if (b->ActiveSelf()) bomb = b.Get();
  EXPECT_EQ(bomb->Position(), Vec3(5.0f, 1.0f, 2.0f));
  EXPECT_EQ(bomb->GetComponent<engine::PoolLifecycle>()->SpawnCount(), 1);
  tw.StepSeconds(2.0f);
  EXPECT_EQ(ActiveBombs(), 3);
}

TEST_F(Spawners, ObjectWithoutTheLifecycleHookIsAnErrorEveryFrame) {
  SceneObject* o = tw->CreateObject("Spawner");
  auto* spawner = o->AddComponent<BombSpawner>();
  spawner->SpawnObjTag = "Loose";
  spawner->MinFrequency = spawner->MaxFrequency = 0.0f;
  tw.Step(3);
  EXPECT_GE(tw.log().Count(engine::LogLevel::Error), 3);
  EXPECT_TRUE(tw.log().Contains(
      "Spawner is trying to spawn objects that don't have a PoolableObject component."));
}

TEST_F(Spawners, MultiSpawnerIntervalsByLevel) {
  struct Case {
    int level;
    float min;
    float max;
  };
  // Each case is level, shortest and longest interval. Levels 0 and 4 spawn at a fixed 1 second, 7
  // at 4 to 6, 10 and 19 at 3 to 5, and 25 at 2.5 to 4.5. The levels where one range passes to the
  // next are not pinned down.
  for (const Case c : {Case{0, 1.0f, 1.0f}, Case{4, 1.0f, 1.0f}, Case{7, 4.0f, 6.0f},
                       Case{10, 3.0f, 5.0f}, Case{19, 3.0f, 5.0f}, Case{25, 2.5f, 4.5f}}) {
    SCOPED_TRACE(c.level);
    Korvani::Tools::MyGameManager::CurLevelNum = c.level;
    auto* multi = tw->CreateObject("Multi")->AddComponent<BombSpawnerMulti>();
    multi->PreSpawnOnInit = false;
    MMGameEvent::Trigger(GameEventNames::SectionStart);
    EXPECT_FLOAT_EQ(multi->MinFrequency, c.min);
    EXPECT_FLOAT_EQ(multi->MaxFrequency, c.max);
    EXPECT_GE(multi->_nextFrequency, c.min);
    EXPECT_LE(multi->_nextFrequency, c.max);
    EXPECT_TRUE(multi->CanSpawn);
    // Fixed settings keep a hand-set interval: at level 25 IncreaseFreq would otherwise raise the
    // minimum to 2.5.
    multi->UseFixedSettings = true;
    multi->MinFrequency = 1.0f;
    multi->IncreaseFreq();
    EXPECT_FLOAT_EQ(multi->MinFrequency, 1.0f);
    multi->Owner().SetActive(false);
  }
}

TEST_F(Spawners, MultiSpawnerNeverUsesItsLastPointAndWaitsForItsLevel) {
  pooler->itemsToPool[0].shouldExpand = true;
  SceneObject* o = tw->CreateObject("Multi");
  o->SetActive(false);
  auto* multi = o->AddComponent<BombSpawnerMulti>();
  multi->SpawnStartAtLevel = 1;
  for (int i = 0; i < 3; ++i) {
    SceneObject* p = tw->CreateObject("Point" + std::to_string(i));
    // The points lie at x = 0, 10 and 20. The last is never chosen, so active bombs stay below 15.
    p->SetPosition(Vec3(10.0f * static_cast<float>(i), 0.0f, 0.0f));
    multi->SpawnPoints.emplace_back(p);
  }
  o->SetActive(true);
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_EQ(ActiveBombs(), 1);  // the pre-spawn, whatever the level
  // At level 0, below SpawnStartAtLevel, three seconds add nothing. Once the level is 1, an
  // interval of about a second brings the total past five within ten seconds, with room to spare.
  tw.StepSeconds(3.0f);
  EXPECT_EQ(ActiveBombs(), 1);
  Korvani::Tools::MyGameManager::CurLevelNum = 1;
  tw.StepSeconds(10.0f);
  EXPECT_GT(ActiveBombs(), 5);
  for (const auto& b : pooler->pooledObjects) {
    if (b->ActiveSelf()) {
      EXPECT_LT(b->Position().x, 15.0f);
    }
  }
  MMGameEvent::Trigger(GameEventNames::SectionCompleted);
  EXPECT_FALSE(multi->CanSpawn);

  multi->SpawnPoints.clear();
  multi->DetermineNextFrequency();
  const int before = ActiveBombs();
  multi->Spawn();
  EXPECT_EQ(ActiveBombs(), before);
  EXPECT_TRUE(tw.log().Contains("no spawn point"));
}

TEST_F(Spawners, ScoringZoneReportsBombsByWhoseZoneItIs) {
  auto* zone = tw->CreateObject("Zone")->AddComponent<CountPoints>();
  SceneObject* bomb = tw->CreateObject("B");
  bomb->SetTag("Bomb");
  auto& bombCollider = *bomb->AddComponent<engine::SphereCollider>();
  SceneObject* rock = tw->CreateObject("R");
  auto& rockCollider = *rock->AddComponent<engine::SphereCollider>();
  zone->curZone = ZoneType::PLAYER;
  zone->OnTriggerEnter(bombCollider);
  // The rock has no Bomb tag and adds nothing, so the player and enemy zones yield one event each.
  zone->OnTriggerEnter(rockCollider);
  zone->curZone = ZoneType::ENEMY;
  zone->OnTriggerEnter(bombCollider);
  EXPECT_EQ(log->CountName("PointEnemy"), 1);
  EXPECT_EQ(log->CountName("PointUser"), 1);
}

}  // namespace
