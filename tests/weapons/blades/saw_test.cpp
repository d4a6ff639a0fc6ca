/*
 * Runs a runner's saw through obstacles by calling its trigger handlers directly, without waiting
 * for physics to find an overlap. Entering an obstacle slows the runner and leaving it makes the
 * cut, after which a step destroys what was cut. The saw's growth count links the tests: it starts
 * each section at 1, bonuses raise it, shields and bombs lower it, and reaching 0 loses the run.
 * Results are read from that count and from the logged game events.
 */
#include "weapons/blades/saw.h"

#include <gtest/gtest.h>

#include <string>

#include "characters/runners/runners.h"
#include "flow/object_pooler.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "platform/world.h"
#include "support/game_event_log.h"
#include "support/test_world.h"
#include "weapons/blades/splitter.h"
#include "weapons/bombs/explode_me.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using Kind = CutSettings::CutObjectType;

class SawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
    // The shared pool is a static pointer, so each test must point it at the pooler of its own
    // world.
    ObjectPooler::SharedInstance = tw->CreateObject("Pool")->AddComponent<ObjectPooler>();
    runner = tw->CreateObject("Runner");
    runner->SetTag("Player");
    mover = runner->AddComponent<AutoMove>();
    SceneObject* holder = tw->CreateObject("Holder", runner);
    SceneObject* s = tw->CreateObject("Saw", holder);
    // The saw's rest position under its holder, which the last test expects to find again after a
    // knock.
    s->SetLocalPosition(Vec3(0, 0.25f, 2.75f));
    auto* body = s->AddComponent<engine::PhysicsBody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    // The tests hand the saw its trigger calls themselves.
    auto* trigger = s->AddComponent<engine::SphereCollider>();
    trigger->SetTrigger(true);
    trigger->SetEnabled(false);
    saw = s->AddComponent<SawScript>();
    SceneObject* cutter = tw->CreateObject("Splitter", s);
    cutter->SetLocalPosition(Vec3(0, 0.1f, 0));
    saw->slicerScript = cutter->AddComponent<SplitterTrevok>();
    // Gives the new components a frame before the section starts and sets the count to 1.
    tw.Step();
    MMGameEvent::Trigger(GameEventNames::SectionStart);
  }

  // An obstacle in front of the saw, with its settings.
  engine::Collider* Obstacle(Kind kind, int minSize = 2) {
    SceneObject* o = tw->CreateObject("Obstacle");
    o->SetPosition(saw->Owner().Position());
    o->AddComponent<engine::MeshFilter>(engine::GetPrimitive(engine::Primitive::Box));
    o->AddComponent<engine::MeshRenderer>();
    auto* settings = o->AddComponent<CutSettings>();
    settings->CutOjbType = kind;
    // The default of 2 is above a fresh saw's count of 1, so it takes one bonus to match it.
    settings->MinSawSize = minSize;
    settings->CuttingSpeed = 1.5f;
    return o->AddComponent<engine::BoxCollider>();
  }

  // Enter and exit come as a pair because the cut happens on the way out; the step then removes
  // the obstacle.
  void Pass(engine::Collider* c) {
    saw->OnTriggerEnter(*c);
    saw->OnTriggerExit(*c);
    tw.Step();
  }

  TestWorld tw{0.02f};
  GameEventLog* log = nullptr;
  SceneObject* runner = nullptr;
  AutoMove* mover = nullptr;
  SawScript* saw = nullptr;
};

TEST_F(SawTest, EmptyBlockSlowsTheRunnerAndIsCutOnTheWayOut) {
  const std::string id = std::to_string(runner->InstanceId());
  engine::Collider* block = Obstacle(Kind::Empty);
  // Taken before the cut, since the block is destroyed and its pointer must not be used
  // afterwards.
  engine::Ref<SceneObject> blockObject = &block->Owner();
  saw->OnTriggerEnter(*block);
  EXPECT_FLOAT_EQ(mover->walkSpeed, 1.5f);
  // The event carries the runner's id, so it speaks to this runner alone.
  EXPECT_EQ(log->Count("StopRotation:" + id), 1);
  saw->OnTriggerExit(*block);
  tw.Step();
  EXPECT_FALSE(blockObject);
  // The two halves of the block end up in the shared pool.
  EXPECT_EQ(ObjectPooler::SharedInstance->pooledEnemies.size(), 2u);
  EXPECT_EQ(log->Count("StartRotation:" + id), 1);
  EXPECT_EQ(saw->SawGrowCount, 1);
}

TEST_F(SawTest, SizeStepsOfBonusShieldAndBomb) {
  // The count before the obstacle is 1 + grownBefore. Three bonuses make 4 and the shield leaves
  // 3; two make 3 and the bomb leaves 2. With no bonus the same loss leads to 0 and ends the run.
  struct Case {
    const char* label;
    int grownBefore;
    Kind kind;
    int countAfter;
    bool lost;
  } cases[] = {
      {"bonus grows", 0, Kind::Bonus, 2, false},
      {"shield breaks a small saw", 0, Kind::Shield, 0, true},
      {"a grown saw survives a shield", 3, Kind::Shield, 3, false},
      {"bomb shrinks a grown saw", 2, Kind::Bomb, 2, false},
      {"bomb ends a small saw's run", 0, Kind::Bomb, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Puts the count back to 1 and clears the end flag, so a lost case does not spoil the next
    // one.
    MMGameEvent::Trigger(GameEventNames::SectionStart);
    // Emptied for each case, or an earlier GameOver would be counted again.
    log->events.clear();
    for (int i = 0; i < c.grownBefore; ++i)
      Pass(Obstacle(Kind::Bonus));
    engine::Collider* o = Obstacle(c.kind);
    ExplodeMe* bomb = c.kind == Kind::Bomb ? o->Owner().AddComponent<ExplodeMe>() : nullptr;
    saw->OnTriggerEnter(*o);
    saw->OnTriggerExit(*o);
    // Checked before the step that destroys what was cut.
    if (bomb != nullptr) {
      EXPECT_TRUE(bomb->HasExploded());
    }
    tw.Step();
    EXPECT_EQ(saw->SawGrowCount, c.countAfter);
    EXPECT_EQ(log->Count("GameOver:Player"), c.lost ? 1 : 0);
    EXPECT_EQ(saw->EndTriggered, c.lost);
    tw.StepSeconds(1.0f);
  }
}

TEST_F(SawTest, BonusSectionShrinksTheSawAwayAndCompletesOnce) {
  Pass(Obstacle(Kind::Bonus));
  Pass(Obstacle(Kind::Bonus));
  ASSERT_EQ(saw->SawGrowCount, 3);
  MMGameEvent::Trigger(GameEventNames::INBONUSSECTION);
  // In the bonus section plain blocks use the saw up. Four passes are more than its count of 3, so
  // the completion has a chance to come twice and must not.
  for (int i = 0; i < 4; ++i)
    Pass(Obstacle(Kind::Empty));
  EXPECT_EQ(log->CountName("SectionCompleted"), 1);
  EXPECT_TRUE(saw->EndTriggered);
  EXPECT_EQ(saw->SawGrowCount, 1);  // "SectionCompleted" resets it
}

TEST_F(SawTest, StartResetsTheCountAndPrepareBringsAKnockedSawBack) {
  Pass(Obstacle(Kind::Bonus));
  ASSERT_EQ(saw->SawGrowCount, 2);
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_EQ(saw->SawGrowCount, 1);

  SceneObject* enemy = tw->CreateObject("Enemy");
  enemy->SetTag("Enemy");
  enemy->SetPosition(saw->Owner().Position());
  // Touching an enemy makes the saw's body dynamic, so it leaves the place where its parent held
  // it.
  saw->OnTriggerEnter(*enemy->AddComponent<engine::BoxCollider>());
  auto* body = saw->Owner().GetComponent<engine::PhysicsBody>();
  EXPECT_FALSE(body->IsKinematic());
  // 20 steps of 0.02 s are 0.4 s, enough to carry the saw measurably away.
  tw.Step(20);
  EXPECT_GT(engine::Distance(saw->Owner().LocalPosition(), Vec3(0, 0.25f, 2.75f)), 0.1f);
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  tw.Step();
  // Both must be restored: a saw put back in place but still dynamic would drift off again.
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_LT(engine::Distance(saw->Owner().LocalPosition(), Vec3(0, 0.25f, 2.75f)), 1e-4f);
}

}  // namespace
