/*
 * Checks a carrier that stacks pooled plates on its left and right, the plates that fall off it,
 * and the rule that loses the level when none is left. Plates are added through point events and
 * become visible only after a delay, so most cases turn on whether a plate is already shown or
 * still waiting. Obstacle hits are made by calling the plate's trigger handler directly, which
 * leaves physics contacts out of the picture.
 */
#include "props/plates/plate_stack.h"

#include <gtest/gtest.h>

#include <string>

#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "platform/physics/physics.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "support/game_event_log.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;

class Plates : public ::testing::Test {
 protected:
  Plates() {
    // Physics settings are shared by the whole process, so each test begins by resetting them.
    engine::Physics::ResetSettings();
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
    SceneObject* pool = tw->CreateObject("Pool");
    pool->SetActive(false);
    pooler = pool->AddComponent<ObjectPooler>();
    // The pool holds four plates and hands out no fifth, which the empty pool test relies on.
    pooler->itemsToPool = {{plate, 4, false, true}};
    pool->SetActive(true);
    tw.StepSeconds(0.3f);
    SceneObject* carrier = tw->CreateObject("Carrier");
    holder = carrier->AddComponent<PlateHolderMgr>();
    holder->PlateParentLeft = tw->CreateObject("Left", carrier);
    holder->PlateParentRight = tw->CreateObject("Right", carrier);
    holder->PlatePrefab = plate;
    tw.Step();
  }
  static void Add() { VantorPointEvent::Trigger(PointsMethods::AddPlate, 1); }
  // A plate stays in the pool's free list until it is shown, so adds come apart.
  void AddShown() {
    // The 0.25 s that follow outlast the 0.2 s show delay, so the plate is active on return.
    Add();
    tw.StepSeconds(0.25f);
  }
  // Plates are indexed in the order they were added; the index must be below the collected count.
  SceneObject* Plate(int i) const { return holder->CollectedPlates()[std::size_t(i)].Get(); }
  SceneObject& Other(const char* tag) {
    SceneObject* o = tw->CreateObject("Other");
    o->SetTag(tag);
    o->AddComponent<engine::SphereCollider>();
    return *o;
  }

  TestWorld tw;
  GameEventLog* log = nullptr;
  ObjectPooler* pooler = nullptr;
  PlateHolderMgr* holder = nullptr;
  // Initialised before the constructor body runs, so the pool and the holder share this one
  // template. Its plates start kinematic and ride along with their parent until they are knocked
  // off.
  engine::TemplatePtr plate = engine::MakeTemplate("Plate", [](SceneObject& o) {
    o.AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    o.AddComponent<PlateFallOff>()->IgnoreTags = {"Player"};
  });
};

TEST_F(Plates, OddPlatesGoLeftEvenRightEachRowGrowingOutwards) {
  for (int i = 0; i < 3; ++i)
    AddShown();
  // Added without the wait, so the hidden state can be checked below.
  Add();
  VantorPointEvent::Trigger(PointsMethods::AddBomb, 1);  // another method adds nothing
  ASSERT_EQ(holder->CollectedPlates().size(), 4u);
  // Offsets are local to each side's parent: the first plate on a side sits at 0, the second 0.25
  // further out, negative on the left and positive on the right.
  const struct {
    const char* holder;
    float x;
  } expected[] = {{"Left", 0.0f}, {"Right", 0.0f}, {"Left", -0.25f}, {"Right", 0.25f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Plate(i)->Parent()->Name(), expected[i].holder) << i;
    EXPECT_FLOAT_EQ(Plate(i)->LocalPosition().x, expected[i].x) << i;
  }
  EXPECT_FALSE(Plate(3)->ActiveSelf()) << "shown 0.2 s later";
  // The count of 4 goes out at once, although the fourth plate is still hidden.
  EXPECT_EQ(log->events.back(), "PLATEADDED:4");
  tw.StepSeconds(0.25f);
  EXPECT_TRUE(Plate(3)->ActiveSelf());
  EXPECT_TRUE(Plate(3)->GetComponent<engine::PhysicsBody>()->IsKinematic());
}

TEST_F(Plates, IgnoredTagsKeepThePlateOthersKnockItOffOnce) {
  AddShown();
  AddShown();
  auto* fall = Plate(0)->GetComponent<PlateFallOff>();
  fall->OnTriggerEnter(*Other("Player").GetComponent<engine::Collider>());
  EXPECT_FALSE(fall->HasBeenTriggered());
  engine::Collider& wall = *Other("Obstacle").GetComponent<engine::Collider>();
  fall->OnTriggerEnter(wall);
  // The second hit must change nothing, or one plate would be counted as lost twice.
  fall->OnTriggerEnter(wall);
  EXPECT_EQ(log->CountName("PLATELOST"), 1);
  EXPECT_EQ(Plate(0)->Parent(), nullptr);
  EXPECT_FALSE(Plate(0)->GetComponent<engine::PhysicsBody>()->IsKinematic());
  EXPECT_EQ(holder->NumOfPlatesAdded(), 1);
}

TEST_F(Plates, GameOverReturnsTheShownPlatesButNotOneStillWaitingToShow) {
  AddShown();
  Add();  // still inactive when the reset comes
  // Fetched before the reset, which empties the collected list.
  SceneObject* late = Plate(1);
  MMGameEvent::Trigger(GameEventNames::GameOver);
  EXPECT_EQ(holder->NumOfPlatesAdded(), 0);
  EXPECT_TRUE(holder->CollectedPlates().empty());
  tw.StepSeconds(0.25f);
  // The reset does not cancel the pending show, so this plate still appears under its side's
  // parent although it is no longer counted.
  EXPECT_TRUE(late->ActiveSelf());
  EXPECT_EQ(late->Parent()->Name(), "Right");
}

TEST_F(Plates, AnEmptyPoolAddsNothing) {
  for (int i = 0; i < 5; ++i)
    AddShown();
  EXPECT_EQ(holder->NumOfPlatesAdded(), 4);
}

// The road's rule: the attempt is lost when the last carried plate is knocked off (a plate
// still waiting to show counts as carried), or when the road's end finds none, unless the level
// is already solved.
TEST_F(Plates, LoseWithoutPlatesLosesOnceNoPlateIsCarried) {
  auto rule = [this](const char* event) {
    auto* r = tw->CreateObject(std::string("On") + event)->AddComponent<LoseWithoutPlates>();
    r->EventName = event;
    r->plates = holder;
  };
  rule(GameEventNames::PLATELOST);
  rule(GameEventNames::ENDREACHED);
  engine::Collider& wall = *Other("Obstacle").GetComponent<engine::Collider>();
  AddShown();
  Add();
  // The shown plate goes while the second still waits. That one counts as carried, so neither the
  // loss nor the road's end may end the game yet.
  Plate(0)->GetComponent<PlateFallOff>()->OnTriggerEnter(wall);
  MMGameEvent::Trigger(GameEventNames::ENDREACHED);
  EXPECT_EQ(holder->PlatesCarried(), 1);
  EXPECT_EQ(log->CountName(GameEventNames::GameOver), 0);
  tw.StepSeconds(0.25f);
  Plate(1)->GetComponent<PlateFallOff>()->OnTriggerEnter(wall);
  EXPECT_EQ(log->Count(std::string(GameEventNames::GameOver) + ":Player"), 1);
  EXPECT_EQ(holder->PlatesCarried(), 0);
  // The other rule fires this time, which brings the total to 2.
  MMGameEvent::Trigger(GameEventNames::ENDREACHED);
  EXPECT_EQ(log->CountName(GameEventNames::GameOver), 2) << "the end reached with none";
  // The rules find the solved flag through the game manager, so creating a solved one silences
  // them.
  tw->CreateObject("GameManager")->AddComponent<Korvani::Tools::MyGameManager>()->LevelSolved =
      true;
  MMGameEvent::Trigger(GameEventNames::ENDREACHED);
  EXPECT_EQ(log->CountName(GameEventNames::GameOver), 2);
}

}  // namespace
