/*
 * Drives a rocket carrier and its thrower through gates, arming, drop, drag and restart, checking
 * counts, ring positions and logged events. Gates reach the carrier as point events; a drop also
 * needs the thrower armed by an area collider before a tap has an effect. The rocket count and the
 * list of held rockets are separate values: the count starts at 1 and goes on rising when the list
 * is capped. Dropped rockets move to a second holder, where a touch drag can shift them.
 */
#include "weapons/bombs/rocket_multiplier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/camera/rig.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "support/bomb_carrier.h"
#include "weapons/bombs/explode_me.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

class Rings : public BombCarrierTest<BombMultiplier, BombThroCtrlMulti> {
 protected:
  Rings() : BombCarrierTest("RingRocket", 5.0f, true) {}

  void SetUp() override {
    BombCarrierTest::SetUp();
    // Puts the carrier in its start state, count 1 with nothing held. The log is cleared
    // afterwards, so event counts in a test cover only what that test raises.
    MMGameEvent::Trigger(GameEventNames::SectionPrepare);
    log->events.clear();
  }
  // The holder that takes the dropped rockets.
  void AddToCarrier() override {
    SceneObject* after = tw->CreateObject("AfterDrop");
    scaler = after->AddComponent<ScaleTrans>();
    carrier->BombHolderAfterDrop = after;
  }
  // The rocket camera.
  void AddToZone(SceneObject& zone) override {
    SceneObject* cam = tw->CreateObject("RocketCam", &zone);
    shot = cam->AddComponent<engine::CameraShot>();
    // Starts inactive, so finding it active after a drop proves that the drop switched it on.
    cam->SetActive(false);
  }

  static void Gate(const char* tag, int points) {
    VantorPointEvent::Trigger(PointsMethods::AddBomb, points, tag);
  }
  // Entering the area only begins the arming. The 0.35 s outlasts the delay, so a tap right after
  // this call can drop.
  void Arm() {
    thrower->OnTriggerEnter(AreaCollider());
    tw.StepSeconds(0.35f);
  }
  std::size_t Held() const { return carrier->bombsCollected.size(); }

  ScaleTrans* scaler = nullptr;
  engine::CameraShot* shot = nullptr;
};

TEST_F(Rings, GateArithmetic) {
  struct Case {
    const char* tag;
    int points;
    int count;
    std::size_t held;
  };
  // From the start count 1: add, multiply (the count becomes the product, new rockets join the
  // held ones), subtract below one (the count stops at 1), an unknown tag adds nothing.
  const Case steps[] = {
      {"Add", 3, 4, 3}, {"Multiply", 2, 8, 11}, {"Sub", 20, 1, 0},
      {"add", 5, 1, 0}, {"Add", 2, 3, 2},
  };
  // The rows share one carrier, so each starts from the state the row before left. Multiply by 2
  // turns count 4 into 8 and adds 8 rockets to the 3 held, giving 11; Sub 20 then exceeds both and
  // empties the list.
  for (const Case& c : steps) {
    Gate(c.tag, c.points);
    EXPECT_EQ(carrier->numOfBombsAdded, c.count) << c.tag << " " << c.points;
    EXPECT_EQ(Held(), c.held) << c.tag << " " << c.points;
    EXPECT_EQ(log->events.back(), "BOMBCOLLECTED:" + std::to_string(c.count)) << c.tag;
  }
}

TEST_F(Rings, FirstRingSitsAtRadiusTwoFromTheTopAndTheNextGrowsByOne) {
  Gate("Add", 3);
  for (int i = 0; i < 3; ++i) {
    // Rocket i of n sits at angle 2*pi*i/n, with sine on x and cosine on y, so index 0 is at the
    // top (0, 2) and index 1 at about (1.73, -1).
    const float a = 2.0f * 3.14159265f * float(i) / 3.0f;
    const Vec3 p = carrier->bombsCollected[i]->LocalPosition();
    EXPECT_NEAR(p.x, 2.0f * std::sin(a), 1e-4f);
    EXPECT_NEAR(p.y, 2.0f * std::cos(a), 1e-4f);
    EXPECT_EQ(carrier->bombsCollected[i]->Parent(), carrier->BombHolderCenter.Get());
  }
  EXPECT_TRUE(carrier->CrossHair->ActiveSelf());
  Gate("Multiply", 2);
  // The gate takes the count from 4 to 8, and index 3 is the first rocket of the new ring: at the
  // top, with radius 2 + 1 = 3.
  EXPECT_NEAR(carrier->bombsCollected[3]->LocalPosition().y, 3.0f, 1e-4f);
}

// One gate adds at most 14 rockets, however large its points, while the count takes the full
// value: 1 + 30 + 16 + 5 = 52 against 28 held.
TEST_F(Rings, BigGateAddsOneFullRingAndTheMaximumCapsRocketsAndShakes) {
  Gate("Add", 30);
  EXPECT_EQ(carrier->numOfBombsAdded, 31);
  EXPECT_EQ(Held(), 14u);
  Gate("Add", 16);
  EXPECT_EQ(Held(), 28u);
  // More than the maximum held: no rocket is added, the count still rises.
  Gate("Add", 5);
  EXPECT_EQ(Held(), 28u);
  EXPECT_EQ(carrier->numOfBombsAdded, 52);
  EXPECT_FALSE(carrier->isInProgress);
}

TEST_F(Rings, OverlappingShakesEndAtTheBaseScale) {
  Gate("Add", 1);
  SceneObject* model = carrier->newBombModelTrans.Get();
  ASSERT_NE(model, nullptr);
  tw.StepSeconds(0.05f);
  // Starts while the shake from the gate may still be running. A shake that took the scale of that
  // moment as its base would leave the model off 1.
  carrier->ShakeBombs(*model, 0.1f, engine::TweenEase::OutQuad);
  tw.StepSeconds(0.5f);
  EXPECT_NEAR(model->LocalScale().x, 1.0f, 1e-4f);
}

TEST_F(Rings, SubtractedRocketsFallAwayAndAreGoneAfterASecond) {
  Gate("Add", 3);
  SceneObject* last = carrier->bombsCollected.back().Get();
  Gate("Sub", 1);
  EXPECT_EQ(carrier->numOfBombsAdded, 3);
  EXPECT_EQ(Held(), 2u);
  EXPECT_EQ(last->Parent(), nullptr);
  EXPECT_FALSE(last->GetComponent<engine::PhysicsBody>()->IsKinematic());
  EXPECT_TRUE(last->GetComponent<MoveRocket>()->Enabled());
  // The raw pointer dangles once the rocket is destroyed, so the later check goes through a Ref,
  // which then tests false.
  engine::Ref<SceneObject> ref(last);
  tw.StepSeconds(1.1f);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(tw.log().Contains("Remove Bombs : -1"));
  // The rockets left are still the ones to drop.
  EXPECT_EQ(carrier->CurrentBomb(), carrier->bombsCollected.back().Get());
}

TEST_F(Rings, DropReleasesEveryRocketAndTheCameraFollowsOne) {
  Gate("Add", 12);
  Arm();
  EXPECT_TRUE(thrower->m_CanDropTheBomb);
  EXPECT_EQ(log->CountName("INDROPAREA"), 1);
  Tap();
  EXPECT_FALSE(thrower->m_CanDropTheBomb);
  EXPECT_EQ(carrier->numOfBombsAdded, 1);
  EXPECT_FALSE(carrier->CrossHair->ActiveSelf());
  EXPECT_EQ(log->CountName("MOVEBOMBS"), 1);
  for (std::size_t k = 0; k < Held(); ++k) {
    SceneObject* r = carrier->bombsCollected[k].Get();
    EXPECT_EQ(r->Parent(), carrier->BombHolderAfterDrop.Get());
    EXPECT_TRUE(r->GetComponent<ExplodeMe>()->BombIsDetached);
    // Every fifth rocket has affectOthers off: of the 12 here, those at 0, 5 and 10.
    EXPECT_EQ(r->GetComponent<ExplodeMe>()->affectOthers, k % 5 != 0) << k;
    EXPECT_FALSE(r->GetComponent<engine::PhysicsBody>()->IsKinematic());
  }
  EXPECT_EQ(scaler->BombRgbs.size(), 12u);
  tw.Step();
  EXPECT_TRUE(shot->Owner().ActiveSelf());
  ASSERT_TRUE(shot->Follow);
  bool inFirstHalf = false;
  for (std::size_t k = 0; k < 6; ++k)
    inFirstHalf |= shot->Follow.Get() == carrier->bombsCollected[k].Get();
  EXPECT_TRUE(inFirstHalf);
  EXPECT_FLOAT_EQ(shot->FieldOfView, 60.0f);
  // Leaving the area after the drop is safe.
  thrower->OnTriggerExit(AreaCollider());
  EXPECT_EQ(log->CountName("GameOver"), 0);
}

// With count 1 a tap raises no MOVEBOMBS and leaves the thrower armed, so the second tap works
// without entering the area again.
TEST_F(Rings, ManyRocketsWidenTheCameraAndASingleCountDropsNothing) {
  Arm();
  Tap();
  EXPECT_EQ(log->CountName("MOVEBOMBS"), 0);
  EXPECT_TRUE(thrower->m_CanDropTheBomb);
  Gate("Add", 25);
  Tap();
  tw.Step();
  EXPECT_FLOAT_EQ(shot->FieldOfView, 85.0f);
}

TEST_F(Rings, ArmingWaitsAndLeavingArmedLoses) {
  Gate("Add", 2);
  thrower->OnTriggerEnter(AreaCollider());
  EXPECT_FALSE(thrower->m_CanDropTheBomb);
  EXPECT_TRUE(tw.log().Contains("ENTERED DROP AREA"));
  tw.StepSeconds(0.35f);
  EXPECT_TRUE(thrower->m_CanDropTheBomb);
  thrower->OnTriggerExit(AreaCollider());
  EXPECT_EQ(log->Count("GameOver:Player"), 1);
}

TEST_F(Rings, CastleFoldsTheRingsFlat) {
  Gate("Add", 10);
  Gate("Add", 10);
  SceneObject* castle = tw->CreateObject("Castle");
  castle->SetTag("INCASTLE");
  auto* volume = castle->AddComponent<engine::BoxCollider>();
  thrower->OnTriggerEnter(*volume);
  tw.StepSeconds(0.3f);
  // Folding moves the rings from the x-y plane to x-z. Index 0 lies at radius 3, indices 1, 2 and
  // 14 at 6, and 15 starts the ring at 9.
  const float radii[] = {3.0f, 6.0f, 6.0f};
  for (int k = 0; k < 3; ++k) {
    const Vec3 p = carrier->bombsCollected[k]->LocalPosition();
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_NEAR(std::hypot(p.x, p.z), radii[k], 1e-3f) << k;
  }
  const Vec3 p14 = carrier->bombsCollected[14]->LocalPosition();
  EXPECT_NEAR(std::hypot(p14.x, p14.z), 6.0f, 1e-3f);
  const Vec3 p15 = carrier->bombsCollected[15]->LocalPosition();
  EXPECT_NEAR(std::hypot(p15.x, p15.z), 9.0f, 1e-3f);
}

TEST_F(Rings, DragMovesTheDroppedRocketsAtMostTenPerFrame) {
  Gate("Add", 3);
  Arm();
  Tap();
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  // Large enough for the 800 pixel drag to run into the limit of 10 units; the bound of 10.5
  // leaves some tolerance.
  scaler->m_speedModifier = 1000.0f;
  const float before = scaler->BombRgbs[0]->Position().x;
  engine::Input::TouchBegin(0, engine::Vec2(100.0f, 100.0f));
  tw.Step();
  engine::Input::TouchMove(0, engine::Vec2(900.0f, 100.0f));
  tw.Step(2);  // the move lands at the next physics step
  const float moved = scaler->BombRgbs[0]->Position().x - before;
  EXPECT_GT(moved, 1.0f);
  EXPECT_LE(moved, 10.5f);
  MMGameEvent::Trigger(GameEventNames::BOMBExlpoded);
  EXPECT_TRUE(scaler->StopMe);
  EXPECT_EQ(carrier->numOfBombsAdded, 1);
}

TEST_F(Rings, PrepareClearsTheRingsForANewAttempt) {
  Gate("Add", 4);
  // A copy, because the restart empties the carrier's own list and the old rockets could not be
  // checked afterwards.
  std::vector<engine::Ref<SceneObject>> held = carrier->bombsCollected;
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  EXPECT_EQ(Held(), 0u);
  EXPECT_EQ(carrier->numOfBombsAdded, 1);
  EXPECT_FLOAT_EQ(carrier->newRadius, 2.0f);
  EXPECT_FLOAT_EQ(carrier->CrossHair->LocalScale().x, 10.0f);
  tw.Step();
  for (const auto& r : held)
    EXPECT_FALSE(r);
}

}  // namespace
