#include <string>
#include <vector>

#include "content/puffball_level.h"
#include "platform/animation/animation.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "props/level_props/event_props.h"
#include "support/demo_run.h"
#include "support/event_tape.h"
#include "weapons/balls/puff_balls.h"

namespace {

class PuffBallDemo : public DemoRun {
 protected:
  const RopeScriptZint* Rope() const {
    return engine::World::Get().FindObjectOfType<RopeScriptZint>();
  }
  // The door the rope holds: its sibling.
  const engine::SceneObject* Door() const {
    const RopeScriptZint* rope = Rope();
    const engine::SceneObject* gate = rope != nullptr ? rope->Owner().Parent() : nullptr;
    for (std::size_t i = 0; gate != nullptr && i < gate->ChildCount(); ++i) {
      if (gate->Child(i)->Name() == "Door") return gate->Child(i);
    }
    return nullptr;
  }
};

// Five balls picked up, one lost to the crate; the spiked block sweeps past the blowing spot before
// the finger goes down, so the ball held for three seconds does not burst: it reports its size
// at the door and cuts the rope at once, the door drops, the ball rolls on into the burst point
// (a ring of ten balls, which report nothing but 0 to the cut rope), the runner goes on over the
// finish line and the chest opens; the won level switches the ring off.
TEST_F(PuffBallDemo, OneBigBallCutsTheRopeAndTheRunnerWins) {
  GameEventTape events;
  Play("puffball_win.txt", 12.5f, content::kPuffBallLevelName);
  const auto* burst = engine::World::Get().FindObjectOfType<BallExplode>();
  ASSERT_NE(burst, nullptr);
  EXPECT_TRUE(burst->hasExploded);
  ASSERT_EQ(burst->BallsCreatedOnRuntime.size(), 10u);
  for (const auto& ball : burst->BallsCreatedOnRuntime) {
    ASSERT_NE(ball.Get(), nullptr);
    EXPECT_TRUE(ball->ActiveSelf());
    EXPECT_NEAR(glm::distance(ball->Position(), burst->Owner().Position()), 1.0f, 1e-3f);
  }
  EXPECT_FALSE(burst->TxtMultiplyInfo->Owner().ActiveSelf());
  const std::vector<engine::Ref<engine::SceneObject>> ring = burst->BallsCreatedOnRuntime;
  tw.StepSeconds(3.5f);
  EXPECT_EQ(Count(Of("won")), 1);
  EXPECT_EQ(Count(Of("lost")), 0);
  for (const auto& ball : ring)
    EXPECT_TRUE(ball.Get() == nullptr || !ball->ActiveSelf());
  EXPECT_EQ(events.CountName("CollectPuffBall"), 5);
  EXPECT_EQ(events.CountName("LOSEBALL"), 1);
  EXPECT_EQ(events.CountName("STOPPLAYER"), 1);
  int sized = 0;
  for (const std::string& e : events.events) {
    if (e.rfind("ChainDoor:", 0) == 0 && e != "ChainDoor:0") {
      ++sized;
      EXPECT_GE(std::stoi(e.substr(10)), 6) << e;
    }
  }
  EXPECT_EQ(sized, 1);
  EXPECT_EQ(events.CountName("GOPLAYER"), 1);
  const RopeScriptZint* rope = Rope();
  ASSERT_NE(rope, nullptr);
  EXPECT_TRUE(rope->Cutted);
  EXPECT_EQ(rope->RopeValue, 0);
  ASSERT_NE(Door(), nullptr);
  EXPECT_FALSE(Door()->ActiveSelf());
  const auto* chest = engine::World::Get().FindObjectOfType<ChestHelper>();
  ASSERT_NE(chest, nullptr);
  EXPECT_TRUE(chest->chestAnim->IsInState("Open"));
  const auto* runner = engine::World::Get().FindObjectOfType<PathFollower>();
  ASSERT_NE(runner, nullptr);
  EXPECT_GT(runner->Owner().Position().z, 40.0f);
  EXPECT_FALSE(runner->canRun);
}

// The first ball is being blown up as the spiked block sweeps across the blowing spot: it bursts
// there, hidden, and reaches no door. Each other ball is let go after one growth step: the three
// take one each off the rope, which still holds, and with the stack empty and the runner stopped
// the level is lost. No ball reaches the burst point behind the door.
TEST_F(PuffBallDemo, ABurstBallAndSmallBallsLeaveTheRopeHoldingAndTheEmptyStackLoses) {
  GameEventTape events;
  Play("puffball_lose.txt", 6.3f, content::kPuffBallLevelName);
  const auto* blower = engine::World::Get().FindObjectOfType<BallShooting>();
  ASSERT_NE(blower, nullptr);
  const ConstantForceInDir* first = blower->constFInDir.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->hasExploded);
  EXPECT_FALSE(first->MeshObject->ActiveSelf());
  EXPECT_FALSE(first->CollBall->Enabled());
  EXPECT_TRUE(tw.log().Contains(" Coll with Spike "));
  tw.StepSeconds(11.7f);
  EXPECT_EQ(Count(Of("lost")), 1);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(events.Count("ChainDoor:1"), 3);
  EXPECT_EQ(events.CountName("ChainDoor"), 3);
  EXPECT_EQ(events.Count("GameOver:Player"), 1);
  EXPECT_EQ(events.CountName("GOPLAYER"), 0);
  const RopeScriptZint* rope = Rope();
  ASSERT_NE(rope, nullptr);
  EXPECT_FALSE(rope->Cutted);
  EXPECT_EQ(rope->RopeValue, 3);
  EXPECT_EQ(rope->TextRopeValue->GetText(), "3");
  const auto* burst = engine::World::Get().FindObjectOfType<BallExplode>();
  ASSERT_NE(burst, nullptr);
  EXPECT_FALSE(burst->hasExploded);
  ASSERT_NE(Door(), nullptr);
  EXPECT_TRUE(Door()->ActiveSelf());
  const auto* runner = engine::World::Get().FindObjectOfType<PathFollower>();
  ASSERT_NE(runner, nullptr);
  EXPECT_LT(runner->Owner().Position().z, 28.0f);
}

}  // namespace
