/*
 * Runs a character that carries a stack of pooled items and checks what adds to the stack, what
 * takes from it and how an attempt ends. Gates and fish set a waiting count, which is worked off
 * over time from the pool, so tests wait before they read the stack. Gates and knocks remove
 * items, and those return to the pool later. An empty stack loses the attempt on the way, but wins
 * it in the end zone, where the stack is sold for coins.
 */
#include "characters/runners/collect_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/runners/swerve.h"
#include "flow/game_manager.h"
#include "flow/multi_object_pooler.h"
#include "flow/raft_manager.h"
#include "platform/time_scale.h"
#include "platform/tween/tween.h"
#include "props/fish_helper.h"
#include "support/event_tape.h"
#include "support/test_world.h"

using namespace engine;
using Korvani::Tools::MyGameManager;
namespace names = GameEventNames;

namespace {

// The coins the sale pays, with the real time of each.
class CoinTape : public IEventListener<VantorPointEvent> {
 public:
  // Subscribing for exactly the object's lifetime keeps the bus from calling a tape that is gone.
  CoinTape() { EventBus<VantorPointEvent>::Subscribe(this); }
  ~CoinTape() override { EventBus<VantorPointEvent>::Unsubscribe(this); }
  void OnMMEvent(VantorPointEvent e) override {
    if (e.PointsMethod == PointsMethods::AddCoin) coins.push_back({e.Points, now()});
  }
  struct Coin {
    int amount;
    double at;
  };
  std::vector<Coin> coins;
  // Must be set before the first coin event, because calling an empty std::function throws.
  std::function<double()> now;
};

TemplatePtr ItemTemplate(const char* name) {
  return MakeTemplate(name, [](SceneObject& root) {
    auto* body = root.AddComponent<PhysicsBody>();
    // Items ride on the stack without physics. The cube control gets the same body, which is no
    // longer kinematic once an item has been taken off.
    body->SetKinematic(true);
    auto* volume = root.AddComponent<BoxCollider>();
    volume->SetSize(Vec3(0.4f, 0.1f, 0.4f));
    volume->SetTrigger(true);
    root.AddComponent<CubeControl>()->mCubeRgb = body;
  });
}

// A section pool holding `poolSize` stack items (no growing), and a runner with its stack
// parent and a rider.
class CollectTest : public ::testing::Test {
 protected:
  CollectTest() : tw_(1.0f / 60.0f) {
    Physics::ResetSettings();
    // The level number is static, so it is put back before and after each test.
    MyGameManager::CurLevelNum = 0;
    coins_.now = [this] { return tw_->UnscaledTime(); };
  }
  ~CollectTest() override { MyGameManager::CurLevelNum = 0; }

  // Returns with the attempt already running and the start amount of one item on the stack. Tests
  // therefore count from 1, and from one pool copy fewer than `poolSize`.
  CollectItems* Build(int poolSize = 12) {
    item_ = ItemTemplate("StackBox");
    SceneObject* p = tw_->CreateObject("Sections");
    // The entry has to be in place before the pool is switched on and fills itself.
    p->SetActive(false);
    auto* pool = p->AddComponent<ZINTMultiObjectPooler>();
    pool->Pool = {{item_, poolSize, false, true}};
    p->SetActive(true);

    SceneObject* o = tw_->CreateObject("Runner");
    o->SetActive(false);
    o->SetTag("Player");
    auto* body = o->AddComponent<PhysicsBody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    auto* volume = o->AddComponent<BoxCollider>();
    volume->SetTrigger(true);
    runner_ = o->AddComponent<SwerveTouch>();
    runner_->RunSpeed = 5.0f;
    runner_->BMoveType = SwerveTouch::BodyMoveType::MoveRigibody;
    auto* c = o->AddComponent<CollectItems>();
    c->mParentBoxes = tw_->CreateObject("Stack", o);
    c->mBossCharacter = tw_->CreateObject("Rider", o);
    rider_ = c->mBossCharacter->AddComponent<AnimationController>();
    // The tests tell the rider's reaction by the name of its current state, so each animation they
    // expect needs a state here.
    for (const char* s : {"dance1", "dance2", "dance3", "dance4", "cheers", "backflip"})
      rider_->AddState({s, 1.0f, true, {}, {}});
    c->mTxtCollected = tw_->CreateObject("Count", o)->AddComponent<WorldTextLabel>();
    c->mUpgradeInfoTxt = tw_->CreateObject("Hint", o);
    c->mUpgradeInfoTxt->SetActive(false);
    c->mNextPrefab = item_;
    o->SetActive(true);
    tw_.Step();
    MMGameEvent::Trigger(names::SectionCreated);
    MMGameEvent::Trigger(names::SectionStart);
    // The runner is already moving during this wait, so at speed 5 it has covered some distance
    // before a test begins.
    tw_.StepSeconds(0.5f);
    return c;
  }

  // Sends a gate's value as text and waits half a second for the additions to finish.
  void Gate(const char* value) {
    MMGameEvent::Trigger(names::GateValue, Text(value));
    tw_.StepSeconds(0.5f);
  }

  // Stack items' heights above the stack parent, bottom first.
  std::vector<float> Heights(const CollectItems& c) const {
    std::vector<float> out;
    for (const auto& ref : c.myPizzaBoxStack)
      out.push_back(ref->LocalPosition().y);
    return out;
  }

  // Declared first, so the world is destroyed after the tapes, one of which reads its clock.
  TestWorld tw_;
  GameEventTape tape_;
  CoinTape coins_;
  TemplatePtr item_;
  SwerveTouch* runner_ = nullptr;
  AnimationController* rider_ = nullptr;
};

}  // namespace

TEST_F(CollectTest, GatesSetTheWaitingCountAndTakeItemsOff) {
  CollectItems* c = Build();
  ASSERT_EQ(c->StackCount(), 1);  // the start amount
  EXPECT_EQ(c->mTxtCollected->GetText(), "1");
  // Two waiting and a gate of +3: three wait, not five.
  c->newBoxesToAdd = 2;
  MMGameEvent::Trigger(names::GateValue, Text("3"));
  EXPECT_EQ(c->newBoxesToAdd, 3);
  tw_.StepSeconds(0.5f);
  EXPECT_EQ(c->StackCount(), 4);
  const float y = c->yStep;
  EXPECT_EQ(Heights(*c), (std::vector<float>{y, 2 * y, 3 * y, 4 * y}));
  // Four items put the rider six steps up, two above the top item.
  EXPECT_FLOAT_EQ(c->mBossCharacter->LocalPosition().y, y * 6.0f);
  EXPECT_EQ(c->mTxtCollected->GetText(), "4");
  EXPECT_EQ(rider_->CurrentStateName(), "dance4");

  // Kept before the gate, since a removed item leaves the stack list and could not be found
  // through it afterwards.
  SceneObject* top = c->myPizzaBoxStack.back().Get();
  Gate("-2");
  EXPECT_EQ(c->StackCount(), 2);
  EXPECT_TRUE(runner_->isMoving);  // a gate's removals do not stop the runner
  EXPECT_EQ(top->Parent(), nullptr);
  EXPECT_FALSE(top->GetComponent<PhysicsBody>()->IsKinematic());
  tw_.StepSeconds(3.0f);
  EXPECT_FALSE(top->ActiveSelf());  // back in the pool

  // Text that is not a whole number is refused outright. Reading "2.5" as 2 would have raised the
  // count to 4.
  for (const char* bad : {"lots", "", "2.5"}) {
    Gate(bad);
    EXPECT_EQ(c->StackCount(), 2) << bad;
  }
  Gate("0");
  EXPECT_EQ(c->StackCount(), 2);
  EXPECT_EQ(tape_.CountName("ENDREACHED"), 0);

  // Five off a stack of two: it empties and the attempt ends once.
  Gate("-5");
  // The removal ends at zero and not at -3, and the emptied stack reports the end once. The
  // further gate below finds nothing to take and must not report a second loss.
  EXPECT_EQ(c->StackCount(), 0);
  EXPECT_TRUE(c->noMoreBoxes);
  EXPECT_EQ(tape_.CountName("ENDREACHED"), 1);
  EXPECT_EQ(tape_.Count("GameOver:Player"), 1);
  EXPECT_TRUE(tw_.log().Contains("NO MORE BOXES.. GAME OVER.."));
  Gate("-1");
  EXPECT_EQ(tape_.Count("GameOver:Player"), 1);
}

TEST_F(CollectTest, SpikesKnockItemsOffOneByOneAndTheRunnerGoesOn) {
  CollectItems* c = Build();
  Gate("3");
  ASSERT_EQ(c->StackCount(), 4);
  SceneObject* spike = tw_->CreateObject("Spike");
  spike->SetTag("Spike");
  // Centred at 0.19 and 0.38 high, the spike stands on the ground and reaches up to 0.38. At z = 8
  // it is still ahead of the runner when the test starts to wait.
  spike->SetPosition(Vec3(0.0f, 0.19f, 8.0f));
  spike->AddComponent<BoxCollider>()->SetSize(Vec3(2.0f, 0.38f, 0.2f));
  const float z = runner_->Owner().Position().z;
  EXPECT_LT(z, 7.0f);
  tw_.StepSeconds(2.0f);
  // The items below the spike's top are knocked off; the ones above it ride on.
  EXPECT_GT(runner_->Owner().Position().z, 10.0f);
  // Two items are lost here, yet the short stop after a knock has passed and its counter is back
  // at 0.
  EXPECT_TRUE(runner_->isMoving);
  EXPECT_EQ(c->StackCount(), 2);
  EXPECT_FALSE(runner_->Owner().GetComponent<PhysicsBody>()->IsKinematic());
  EXPECT_EQ(c->coinsRemoved, 0);
  EXPECT_EQ(tape_.Count("GameOver:Player"), 0);
}

TEST_F(CollectTest, AKnockedOffItemStopsTheRunnerBrieflyOutsideTheEndZoneOnly) {
  CollectItems* c = Build();
  Gate("3");
  // Removes the top item directly, with no obstacle involved, so the stop can be checked in the
  // same frame.
  c->myPizzaBoxStack.back()->GetComponent<CubeControl>()->RemoveMe(false);
  EXPECT_FALSE(runner_->isMoving);
  EXPECT_EQ(c->coinsRemoved, 1);
  EXPECT_TRUE(c->delayTriggered);
  // Two frames are enough for the stop to end and the counter to clear.
  tw_.Step(2);
  EXPECT_TRUE(runner_->isMoving);
  EXPECT_EQ(c->coinsRemoved, 0);
  MMGameEvent::Trigger(names::ENDZONE, Text("1"));
  // The list now ends with the next item down. In the end zone it comes off in the same way, but
  // the runner keeps going.
  c->myPizzaBoxStack.back()->GetComponent<CubeControl>()->RemoveMe(false);
  EXPECT_TRUE(runner_->isMoving);
  EXPECT_EQ(c->StackCount(), 2);
}

TEST_F(CollectTest, TheEndZoneSaleSellsTheStackForItsPricesThenWins) {
  CollectItems* c = Build();
  Gate("3");
  ASSERT_EQ(c->StackCount(), 4);
  MMGameEvent::Trigger(names::ENDZONE, Text("1"));
  // The order matters: the end zone must be entered before the end is reached, so that the end
  // starts a sale.
  MMGameEvent::Trigger(names::ENDREACHED);
  EXPECT_FALSE(runner_->isMoving);
  const double start = tw_->UnscaledTime();
  tw_.StepSeconds(2.0f);
  ASSERT_EQ(coins_.coins.size(), 4u);
  int sum = 0;
  for (std::size_t i = 0; i < coins_.coins.size(); ++i) {
    sum += coins_.coins[i].amount;
    if (i > 0) {
      // Four items are paid 0.15 seconds apart, so the sale is over after about 0.6 of the 2
      // seconds waited.
      EXPECT_NEAR(coins_.coins[i].at - coins_.coins[i - 1].at, 0.15, 0.02);
    }
  }
  EXPECT_EQ(sum, 40);
  // The first payment also waits one interval, plus a frame for the sale to start.
  EXPECT_NEAR(coins_.coins.front().at - start, 0.15 + 1.0 / 60.0, 0.03);
  EXPECT_EQ(tape_.CountName("SectionCompleted"), 1);
  EXPECT_EQ(tape_.Count("GameOver:Player"), 0);
  // The items sit on a pile in front of the runner, the first sold lowest.
  const float z = runner_->Owner().Position().z + 2.5f;
  EXPECT_NEAR(c->myPizzaBoxStack.back()->Position().z, z, 1e-3f);
  // The back of the list was the top of the stack. It is sold first and lies at height 1, while
  // the front item is sold last and rests three steps higher.
  EXPECT_NEAR(c->myPizzaBoxStack.back()->Position().y, 1.0f, 1e-3f);
  EXPECT_NEAR(c->myPizzaBoxStack.front()->Position().y, 1.0f + 3.0f * c->yStep, 1e-3f);
  EXPECT_EQ(rider_->CurrentStateName(), "backflip");
  // A new attempt gives the items back and starts from the start amount.
  MMGameEvent::Trigger(names::SectionPrepare, Text("RESTART"));
  tw_.StepSeconds(0.5f);
  EXPECT_EQ(c->StackCount(), 1);
  // Counting the children as well shows that the sold items did not stay behind under the stack
  // parent.
  EXPECT_EQ(c->mParentBoxes->ChildCount(), 1u);
}

TEST_F(CollectTest, AnEmptyStackSellsNothingAndWinsAtOnce) {
  CollectItems* c = Build();
  MMGameEvent::Trigger(names::ENDZONE, Text("1"));
  // In the end zone, losing the last item counts as a finished sale with no payment, where on the
  // way it would have been a loss.
  Gate("-1");  // the last item goes: the sale of nothing
  EXPECT_EQ(c->StackCount(), 0);
  EXPECT_TRUE(coins_.coins.empty());
  EXPECT_EQ(tape_.CountName("SectionCompleted"), 1);
  EXPECT_EQ(tape_.Count("GameOver:Player"), 0);
}

TEST_F(CollectTest, FishOfTheRaftsLevelAreCollectedOthersShowTheHintOnce) {
  SceneObject* raft = tw_->CreateObject("RaftManager");
  raft->AddComponent<RaftManager>()->mRaftLevelGroups = {tw_->CreateObject("Group0", raft)};
  CollectItems* c = Build();
  const TemplatePtr big = ItemTemplate("BigBox");
  auto* pool = static_cast<ZINTMultiObjectPooler*>(MMObjectPooler::Instance.Get());
  // The pool is already running when this entry is added. Unlike the StackBox entry, this one is
  // allowed to grow.
  pool->Pool.push_back({big, 4, true, true});
  auto fish = [&](const char* name, int level) {
    SceneObject* f = tw_->CreateObject(name);
    f->SetTag("Fish");
    auto* helper = f->AddComponent<FishHelper>();
    helper->mFishPrefab = big;
    helper->mFishLevel = level;
    return f->AddComponent<SphereCollider>();
  };
  int collected = 0;
  Collider* small = fish("Fish1", 0);
  small->Owner().GetComponent<FishHelper>()->EventCollectFish.AddListener([&] { ++collected; });
  // The handler is called directly, so the fish does not have to be in the runner's path. The fish
  // brings its own template, which is why a BigBox lands on top.
  c->OnTriggerEnter(*small);
  tw_.StepSeconds(0.5f);
  EXPECT_EQ(collected, 1);
  EXPECT_EQ(c->StackCount(), 2);
  EXPECT_EQ(c->myPizzaBoxStack.back()->Name(), "BigBox");
  EXPECT_EQ(c->currentPoints, 1);

  tw_->CreateObject("TimeScale")->AddComponent<TimeScaleManager>();
  Collider* high = fish("Fish2", 2);
  c->OnTriggerEnter(*high);
  // A second contact in the same frame must neither collect the fish nor disturb the slow motion.
  c->OnTriggerEnter(*high);
  EXPECT_FLOAT_EQ(tw_->TimeScale(), 0.2f);  // slow motion for 3 s of real time
  tw_.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(tw_->TimeScale(), 0.2f);
  // Brings the wait to 3.5 seconds, past the 3 of slow motion. Counted in game time at a scale of
  // 0.2, those 3 seconds would last 15.
  tw_.StepSeconds(3.0f);
  EXPECT_FLOAT_EQ(tw_->TimeScale(), 1.0f);
  EXPECT_EQ(c->StackCount(), 2);
  EXPECT_TRUE(c->mUpgradeInfoTxt->ActiveSelf());
  EXPECT_TRUE(c->upgradeMsgShown);
  EXPECT_TRUE(tw_.log().Contains("Fish Fish2 can't be collected"));
  // Hidden by hand, so that a repeated hint would be visible. The shown flag has to keep it hidden
  // at the next contact.
  c->mUpgradeInfoTxt->SetActive(false);
  c->OnTriggerEnter(*high);
  EXPECT_FALSE(c->mUpgradeInfoTxt->ActiveSelf());

  SceneObject* plain = tw_->CreateObject("Rock");
  plain->SetTag("Rock");
  c->OnTriggerEnter(*plain->AddComponent<SphereCollider>());
  EXPECT_EQ(c->newBoxesToAdd, 0);
}

TEST_F(CollectTest, AnEmptyPoolStopsTheAddingAndKeepsTheWaitingCount) {
  CollectItems* c = Build(3);
  // One of the three copies is already on the stack, so two are free for the five that are wanted.
  Gate("5");
  EXPECT_EQ(c->StackCount(), 3);
  EXPECT_EQ(c->newBoxesToAdd, 3);  // five waited, two of them found a copy
  EXPECT_TRUE(tw_.log().Contains("AddToStack: no free stack item"));
  // Items that come back to the pool are taken by the waiting count.
  Gate("-2");
  EXPECT_EQ(c->StackCount(), 1);
  // The two removed items need about 3 seconds to return to the pool. The waiting count survived
  // the negative gate, takes both without a new event and drops from 3 to 1.
  tw_.StepSeconds(3.5f);
  EXPECT_EQ(c->StackCount(), 3);
  EXPECT_EQ(c->newBoxesToAdd, 1);
}
