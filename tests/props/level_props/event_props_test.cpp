/*
 * Checks ropes that are cut by ball-size events and a spawner that draws from an object pool. Each
 * fixture builds its scene in the constructor; the tests then raise global events, let time pass
 * and read the components' fields, the pool or the event log. Much of the behaviour happens inside
 * the trigger call itself, so a check without a step before it is deliberate.
 */
#include "props/level_props/event_props.h"

#include <gtest/gtest.h>

#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "flow/object_pooler.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "support/game_event_log.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;

// Two rope doors under the level's environment object, with a chain manager that tracks the
// current rope. SectionStart comes last, after a step, so the ropes are in place when the chain
// looks for its first one.
class RopeDoors : public ::testing::Test {
 protected:
  RopeDoors() {
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
    SceneObject* b = tw->CreateObject("Builder");
    builder = b->AddComponent<LevelSectionSpawner>();
    SceneObject* env = tw->CreateObject("Enviroment");
    builder->CurrentLevelData.Enviroment = env;
    for (const char* name : {"RopeA", "RopeB"}) {
      SceneObject* door = tw->CreateObject(name, env);
      auto* rope = door->AddComponent<RopeScriptZint>();
      rope->TextRopeValue = tw->CreateObject("Text", door)->AddComponent<engine::WorldTextLabel>();
      ropes.push_back(rope);
    }
    chain = tw->CreateObject("Chain")->AddComponent<ChainManager>();
    tw.Step();
    MMGameEvent::Trigger(GameEventNames::SectionStart);
  }
  static void Hit(const char* size) { MMGameEvent::Trigger(GameEventNames::ChainDoor, size); }

  TestWorld tw;
  GameEventLog* log = nullptr;
  LevelSectionSpawner* builder = nullptr;
  ChainManager* chain = nullptr;
  std::vector<RopeScriptZint*> ropes;
};

TEST_F(RopeDoors, BallSizesCutTheRopeInOrderAndTheNextRopeTakesOver) {
  ASSERT_EQ(chain->CurRope(), ropes[0]);
  // A rope starts at 5, as the untouched second one shows below, so a hit of 3 leaves 2.
  Hit("3");
  EXPECT_EQ(ropes[0]->RopeValue, 2);
  tw.StepSeconds(0.5f);
  EXPECT_EQ(ropes[0]->TextRopeValue->GetText(), "2");
  EXPECT_EQ(log->CountName("CHECKBALLS"), 0);
  tw.StepSeconds(0.6f);
  EXPECT_EQ(log->CountName("CHECKBALLS"), 1);  // 1 s of real time after the hit
  // 3 is more than the 2 left: the value stops at 0 instead of -1, and the cut, the GOPLAYER event
  // and the move to the next rope all happen within this call.
  Hit("3");
  EXPECT_EQ(ropes[0]->RopeValue, 0);
  EXPECT_TRUE(ropes[0]->Cutted);
  EXPECT_EQ(log->CountName("GOPLAYER"), 1);
  EXPECT_FALSE(ropes[0]->TextRopeValue->Enabled());
  EXPECT_EQ(chain->CurRope(), ropes[1]);
  Hit("big");  // not a whole number
  EXPECT_EQ(ropes[1]->RopeValue, 5);
  Hit("7");
  EXPECT_TRUE(ropes[1]->Cutted);
  EXPECT_EQ(chain->CurRope(), nullptr);
  EXPECT_TRUE(tw.log().Contains("No More Ropes"));
  // Hits that cut a rope ask for no ball check, so the count stays at 1 well after the 1 s delay.
  tw.StepSeconds(1.5f);
  EXPECT_EQ(log->CountName("CHECKBALLS"), 1);
}

class Spawner : public ::testing::Test {
 protected:
  Spawner() {
    SceneObject* pool = tw->CreateObject("Pool");
    // Kept off until its list is filled, so the pool does not start with nothing to make.
    pool->SetActive(false);
    pooler = pool->AddComponent<ObjectPooler>();
    pooler->itemsToPool = {{engine::MakeTemplate("Bomb", nullptr, "Bomb"), 4, true, true}};
    pool->SetActive(true);
    tw.StepSeconds(0.3f);
    spawner = tw->CreateObject("Spawner")->AddComponent<TimeSpawnerMulti>();
    for (float x : {1.0f, 2.0f}) {
      SceneObject* p = tw->CreateObject("Point");
      p->SetPosition({x, 0.0f, 0.0f});
      spawner->SpawnPoints.emplace_back(p);
    }
    tw.Step();
  }
  // The level number is static and outlives the world, so it is put back for the tests that
  // follow.
  ~Spawner() override { Korvani::Tools::MyGameManager::CurLevelNum = 0; }

  TestWorld tw;
  ObjectPooler* pooler = nullptr;
  TimeSpawnerMulti* spawner = nullptr;
};

// Kept as designed: the last spawn point is never drawn, the frequencies only go up with the
// level, and "GameOver" leaves the spawner running.
TEST_F(Spawner, SpawnsFromEveryLevelAtTheFirstPointFasterLaterAndRunsOnAfterGameOver) {
  EXPECT_EQ(spawner->SpawnStartAtLevel, 0);
  struct Case {
    // The order of the cases matters, since a level that sets no frequency keeps the previous one:
    // level 4 shows the initial 1 and 1, and level 3, coming last, still has the values of level
    // 25.
    int level;
    float min, max;
  };
  for (const Case c : {Case{4, 1.0f, 1.0f}, Case{5, 4.0f, 6.0f}, Case{12, 3.0f, 5.0f},
                       Case{25, 2.5f, 4.5f}, Case{3, 2.5f, 4.5f}}) {
    Korvani::Tools::MyGameManager::CurLevelNum = c.level;
    MMGameEvent::Trigger(GameEventNames::SectionStart);
    EXPECT_FLOAT_EQ(spawner->MinFrequency, c.min) << c.level;
    EXPECT_FLOAT_EQ(spawner->MaxFrequency, c.max) << c.level;
  }
  MMGameEvent::Trigger(GameEventNames::GameOver);
  EXPECT_TRUE(spawner->CanSpawn);
  int spawned = 0;
  for (const auto& o : pooler->pooledObjects) {
    if (o && o->ActiveSelf()) {
      ++spawned;
      EXPECT_FLOAT_EQ(o->Position().x, 1.0f);
    }
  }
  // Five section starts were raised with no time passing between them, so these objects came from
  // the starts themselves.
  EXPECT_GE(spawned, 4);
  MMGameEvent::Trigger(GameEventNames::SectionCompleted);
  EXPECT_FALSE(spawner->CanSpawn);
}

}  // namespace
