/*
 * Checks the components that answer one game event by raising another or by resetting the attempt.
 * MMGameEvent::Trigger reaches its listeners before it returns, so most effects are read right
 * after it; the animation state and the destroyed object are checked after a world step.
 * GameEventLog counts events by name or as name:value, including those a test raises itself.
 */
#include "flow/level_reactions.h"

#include <gtest/gtest.h>

#include <string>

#include "flow/game_event_names.h"
#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "platform/animation/animation.h"
#include "support/game_event_log.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using Anim = engine::AnimationController;
namespace names = GameEventNames;

class LevelReactionsTest : public ::testing::Test {
 protected:
  // Puts a reaction of type R on an object of its own and binds it to an event. An empty value
  // accepts the event whatever value it carries.
  template <class R>
  R* Make(const char* name, const char* value) {
    auto* r = tw->CreateObject(std::string("On") + name)->AddComponent<R>();
    r->EventName = name;
    r->EventValue = value;
    return r;
  }

  // Members are initialised in the order they are declared, so the world must stay above the log,
  // which is created in it.
  TestWorld tw;
  GameEventLog* log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
};

// A relay answers its event only (with its value when it names one), raising its own; without a
// value of its own the record keeps the value it had.
TEST_F(LevelReactionsTest, RelayRaisesItsEventOnItsEventAndValueOnly) {
  auto* relay = Make<GameEventRelay>(names::GOTONEXTSEC, "Player");
  relay->RaiseName = names::SECTIONDONE;
  relay->RaiseValue = "Done";
  auto* keep = Make<GameEventRelay>(names::ENDRUNTO, "");
  keep->RaiseName = names::SECTIONREACHED;

  MMGameEvent::Trigger(names::GOTONEXTSEC, "Enemy");
  MMGameEvent::Trigger(names::SECTIONDONE, "x");
  // The one record is the event raised directly above; a relay that answered the Enemy value would
  // make it two.
  EXPECT_EQ(log->CountName(names::SECTIONDONE), 1);
  MMGameEvent::Trigger(names::GOTONEXTSEC, "Player");
  EXPECT_EQ(log->Count(std::string(names::SECTIONDONE) + ":Done"), 1);
  MMGameEvent::Trigger(names::ENDRUNTO, "Run");
  EXPECT_EQ(log->Count(std::string(names::SECTIONREACHED) + ":Run"), 1);
}

// A player's fall loses the attempt, unless the level is already solved.
TEST_F(LevelReactionsTest, FallLosesUnlessTheLevelIsSolved) {
  Make<LoseUnlessSolved>(names::RAGDOLLDOWN, "Player");
  MMGameEvent::Trigger(names::RAGDOLLDOWN, "Enemy");
  EXPECT_EQ(log->CountName(names::GameOver), 0);
  auto* manager = tw->CreateObject("GameManager")->AddComponent<Korvani::Tools::MyGameManager>();
  MMGameEvent::Trigger(names::RAGDOLLDOWN, "Player");
  EXPECT_EQ(log->Count(std::string(names::GameOver) + ":Player"), 1);
  // The log is not cleared, so the count must stay at the 1 left by the fall before the level was
  // solved.
  manager->LevelSolved = true;
  MMGameEvent::Trigger(names::RAGDOLLDOWN, "Player");
  EXPECT_EQ(log->CountName(names::GameOver), 1);
}

// A new attempt gives the pooled objects back and puts the player at its start, unturned, idle,
// with no trigger pending and its flags down.
TEST_F(LevelReactionsTest, AttemptResetPutsThePlayerBackAndReturnsThePool) {
  SceneObject* player = tw->CreateObject("Player");
  auto* anim = player->AddComponent<Anim>();
  anim->AddState({"Idle", 1.0f, true, "", {}});
  anim->AddState({"Throw", 1.0f, true, "", {}});
  anim->AddParameter("throw", Anim::ParameterType::Trigger);
  anim->AddParameter("TakeGun", Anim::ParameterType::Bool);
  // This transition exposes a leftover trigger: if "throw" survived the reset, the next step would
  // move the player from Idle back to Throw.
  anim->AddTransition({"Idle", "Throw", {{"throw", Anim::ConditionMode::If, 0.0f}}, -1.0f});
  auto* pool = tw->CreateObject("Pool")->AddComponent<ObjectPooler>();
  const engine::Ref<SceneObject> stuck(tw->CreateObject("Stuck"));
  pool->pooledObjects.push_back(stuck);

  auto* reset = Make<AttemptReset>(names::SectionPrepare, "");
  reset->pool = pool;
  reset->player = player;
  reset->startPosition = Vec3(1.0f, 0.0f, -15.0f);
  reset->triggers = {"throw"};
  reset->flags = {"TakeGun"};
  tw.Step();

  // Position, rotation, state, flag and trigger are all moved away from their start values, so the
  // checks below cannot pass unless the reset did its work.
  player->SetPosition(Vec3(3.0f, 1.0f, 20.0f));
  player->SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));
  anim->Play("Throw");
  anim->SetBool("TakeGun", true);
  anim->SetTrigger("throw");
  MMGameEvent::Trigger(names::SectionPrepare);
  EXPECT_EQ(player->Position(), Vec3(1.0f, 0.0f, -15.0f));
  EXPECT_EQ(player->Rotation(), engine::Identity());
  EXPECT_FALSE(anim->GetBool("TakeGun"));
  tw.Step();
  EXPECT_EQ(anim->CurrentStateName(), "Idle") << "the trigger stayed set";
  // The pool gave the object up and it was destroyed, so the tracking reference now reads null.
  EXPECT_EQ(stuck.Get(), nullptr) << "still out of the pool";
}

}  // namespace
