#include <string>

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

// Five balls picked up, one lost to the crate; one ball held for three seconds reports its size
// at the door and cuts the rope at once: the door drops, the runner goes on over the finish line
// and the chest opens.
TEST_F(PuffBallDemo, OneBigBallCutsTheRopeAndTheRunnerWins) {
  GameEventTape events;
  Play("puffball_win.txt", 16.0f, content::kPuffBallLevelName);
  EXPECT_EQ(Count(Of("won")), 1);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_EQ(events.CountName("CollectPuffBall"), 5);
  EXPECT_EQ(events.CountName("LOSEBALL"), 1);
  EXPECT_EQ(events.CountName("STOPPLAYER"), 1);
  ASSERT_EQ(events.CountName("ChainDoor"), 1);
  int size = 0;
  for (const std::string& e : events.events) {
    if (e.rfind("ChainDoor:", 0) == 0) size = std::stoi(e.substr(10));
  }
  EXPECT_GE(size, 6);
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

// Each ball is let go after one growth step: the four balls each take one off the rope, which
// still holds, and with the stack empty and the runner stopped the level is lost.
TEST_F(PuffBallDemo, SmallBallsLeaveTheRopeHoldingAndTheEmptyStackLoses) {
  GameEventTape events;
  Play("puffball_lose.txt", 18.0f, content::kPuffBallLevelName);
  EXPECT_EQ(Count(Of("lost")), 1);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(events.Count("ChainDoor:1"), 4);
  EXPECT_EQ(events.CountName("ChainDoor"), 4);
  EXPECT_EQ(events.Count("GameOver:Player"), 1);
  EXPECT_EQ(events.CountName("GOPLAYER"), 0);
  const RopeScriptZint* rope = Rope();
  ASSERT_NE(rope, nullptr);
  EXPECT_FALSE(rope->Cutted);
  EXPECT_EQ(rope->RopeValue, 2);
  EXPECT_EQ(rope->TextRopeValue->GetText(), "2");
  ASSERT_NE(Door(), nullptr);
  EXPECT_TRUE(Door()->ActiveSelf());
  const auto* runner = engine::World::Get().FindObjectOfType<PathFollower>();
  ASSERT_NE(runner, nullptr);
  EXPECT_LT(runner->Owner().Position().z, 28.0f);
}

}  // namespace
