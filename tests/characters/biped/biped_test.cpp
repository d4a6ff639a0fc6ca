/*
 * Lets a jointed, physics-driven biped stand, step, fall and come apart on a flat floor, and
 * checks its balance logic against the centre of mass. Game events start and stop it, and key
 * presses push it. Most tests run the real simulation and record the lowest chest height or a
 * brief state along the way, since the final frame alone would hide a stumble. The balance table
 * instead sets the centre of mass by hand and calls Balance without stepping.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "characters/biped/biped.h"
#include "content/biped_level.h"
#include "flow/game_events.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// The default game's biped on a wide floor, physics at the game's step.
class BipedTest : public ::testing::Test {
 protected:
  BipedTest() {
    w->SetFixedDeltaTime(0.02f);
    SceneObject* floor = w->CreateObject("Floor");
    // The box is 1 thick, so a centre at -0.5 puts the walking surface at y = 0.
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    biped = content::AuthorBiped(*w->CreateObject("Section"), Vec3(0.0f));
    w.Step();
  }
  // Indices used by the tests: 0 is the chest, 6 and 9 are the feet, and 10 is the centre-of-mass
  // marker.
  SceneObject& Part(int i) { return *biped->PlayerParts[static_cast<std::size_t>(i)].Get(); }
  float ChestHeight() { return Part(0).Position().y; }

  // Frames are shorter than the 0.02 s physics step, so some frames run no physics at all.
  TestWorld w{1.0f / 60.0f};
  Example* biped = nullptr;
};

TEST_F(BipedTest, HangsStillUntilTheSectionStartsThenStandsOnItsOwnJointsForFiveSeconds) {
  for (const auto& b : biped->JoinRigibodies)
    EXPECT_TRUE(b->IsKinematic());
  w.StepSeconds(1.0f);
  EXPECT_FLOAT_EQ(ChestHeight(), 1.15f);

  MMGameEvent::Trigger("SectionStart");
  EXPECT_TRUE(biped->CanMove);
  for (const auto& b : biped->JoinRigibodies)
    EXPECT_FALSE(b->IsKinematic());
  float lowest = ChestHeight();
  bool fell = false;
  // World time already includes the fixture's step and the second of hanging, which leaves about
  // five seconds of standing.
  while (w->Time() < 6.0) {
    w.Step();
    lowest = std::min(lowest, ChestHeight());
    fell = fell || biped->Falling || biped->Fall;
  }
  EXPECT_GT(lowest, 0.95f);
  EXPECT_FALSE(fell);
  // The marker follows the centre of mass, which stays over the feet.
  EXPECT_EQ(Part(10).Position(), biped->COM);
  EXPECT_NEAR(biped->COM.z, Part(6).Position().z, 0.3f);
  EXPECT_GT(biped->COM.y, 0.8f);
}

TEST_F(BipedTest, AHardPushMakesItLimpAndItFallsWhileASoftOneIsWalkedOff) {
  MMGameEvent::Trigger("SectionStart");
  w.StepSeconds(1.0f);
  // A soft push back is caught by stepping back.
  biped->TouchForce = 20.0f;
  // The key is down for a single frame, so the biped gets one push and not a steady force.
  Input::SetKey("Up", true);
  w.Step();
  Input::SetKey("Up", false);
  float lowest = ChestHeight();
  // 180 frames are three seconds. The assertion sits inside the loop because a short spell of
  // going limp could be over by the end.
  for (int i = 0; i < 180; ++i) {
    w.Step();
    lowest = std::min(lowest, ChestHeight());
    ASSERT_FALSE(biped->Falling) << i;
  }
  EXPECT_GT(lowest, 0.9f);

  // Three times the force of the push it recovered from; two seconds are then enough for the chest
  // to drop from above 0.9 to below 0.5.
  biped->TouchForce = 60.0f;
  Input::SetKey("Up", true);
  w.Step();
  Input::SetKey("Up", false);
  bool limp = false;
  lowest = ChestHeight();
  for (int i = 0; i < 120; ++i) {
    w.Step();
    limp = limp || biped->Falling;
    lowest = std::min(lowest, ChestHeight());
  }
  EXPECT_TRUE(limp);
  EXPECT_LT(lowest, 0.5f);
}

TEST_F(BipedTest, TheCentreOfMassAgainstTheFeetDecidesWalkingAndGoingLimp) {
  struct Case {
    const char* name;
    float comAhead;  // of both feet
    bool walkF, walkB, falling;
  };
  // Taken from the biped, so the table keeps its meaning if the factor is tuned.
  const float ff = biped->FallFactor;
  // The limits are not symmetrical: FallFactor + 0.1 ahead makes it fall, but the same distance
  // behind does not, and FallFactor + 0.3 behind does. The order matters too, as the fifth case
  // has to recover from the fall of the fourth.
  const Case cases[] = {
      {"over the feet", 0.0f, false, false, false},
      {"a little ahead", 0.1f, true, false, false},
      {"a little behind", -0.1f, false, true, false},
      {"far ahead", ff + 0.1f, true, false, true},
      {"as far behind", -(ff + 0.1f), false, true, false},
      {"farther behind", -(ff + 0.3f), false, true, true},
  };
  const float feet = Part(6).Position().z;
  // With both feet level in z, one distance describes the centre of mass against either foot.
  ASSERT_FLOAT_EQ(feet, Part(9).Position().z);
  for (const Case& c : cases) {
    biped->COM = Vec3(0.0f, 0.9f, feet + c.comAhead);
    biped->Balance();
    EXPECT_EQ(biped->WalkF, c.walkF) << c.name;
    EXPECT_EQ(biped->WalkB, c.walkB) << c.name;
    EXPECT_EQ(biped->Falling, c.falling) << c.name;
    // Limp at the lower body while falling; held upright otherwise.
    const JointDrive d = biped->JointParts[1]->AngularXDrive();
    EXPECT_FLOAT_EQ(d.positionSpring, c.falling ? 0.0f : 300.0f) << c.name;
    EXPECT_FLOAT_EQ(biped->LegsHeight, c.falling ? 5.0f : 1.0f) << c.name;
  }
}

TEST_F(BipedTest, ACentreOfMassOverAFootClearsTheSteps) {
  MMGameEvent::Trigger("SectionStart");
  w.Step();
  // Pretends a step is under way, so the checks below show it being cancelled.
  biped->StepR = biped->Flag_Leg_R = biped->Flag_Leg_L = true;
  biped->Step_R_Time = 0.05f;
  // Parts kinematic again and the feet staggered about the centre of mass.
  biped->RigiBodyEnable(true);
  // A centre of mass between the feet is ahead of one and behind the other, so it should walk
  // neither way.
  Part(6).SetPosition(Vec3(0.12f, 0.06f, 0.2f));
  Part(9).SetPosition(Vec3(-0.12f, 0.06f, -0.5f));
  w.Step();
  EXPECT_FALSE(biped->WalkF || biped->WalkB);
  EXPECT_FALSE(biped->StepR || biped->Flag_Leg_R || biped->Flag_Leg_L);
  EXPECT_EQ(biped->Step_R_Time, 0.0f);
}

TEST_F(BipedTest, PushedByItsForcesItWalksAndACompletedSectionTakesItsJointsForGood) {
  MMGameEvent::Trigger("SectionStart");
  w.StepSeconds(0.5f);
  const float start = biped->COM.z;
  MMGameEvent::Trigger("ROCKETCONFIRM");
  EXPECT_TRUE(biped->ConstantForces[0]->Enabled());
  bool stepped = false;
  // 150 frames are 2.5 seconds, in which it must travel more than 2 units without the chest
  // dropping to 0.9.
  for (int i = 0; i < 150; ++i) {
    w.Step();
    stepped = stepped || biped->StepR || biped->StepL;
    ASSERT_GT(ChestHeight(), 0.9f) << i;
  }
  EXPECT_TRUE(stepped);
  EXPECT_GT(biped->COM.z - start, 2.0f);
  // Its feet took it there: both are near the body.
  for (int foot : {6, 9})
    EXPECT_NEAR(Part(foot).Position().z, biped->COM.z, 0.5f);

  MMGameEvent::Trigger("SectionCompleted");
  EXPECT_FALSE(biped->CanMove);
  EXPECT_FALSE(biped->ConstantForces[0]->Enabled());
  // The joints are looked at after a step, not directly after the event.
  w.Step();
  for (const auto& j : biped->JointParts)
    EXPECT_FALSE(j);
  w.StepSeconds(2.0f);
  EXPECT_LT(ChestHeight(), 0.5f);  // fallen apart

  // A new start makes the parts dynamic again and moves nothing that is gone.
  biped->RigiBodyEnable(true);
  MMGameEvent::Trigger("SectionStart");
  EXPECT_TRUE(biped->CanMove);
  EXPECT_FALSE(biped->JoinRigibodies[0]->IsKinematic());
  // Counts from here, so that only errors caused by running on without joints would make a
  // difference.
  const int errors = w.log().Count(LogLevel::Error);
  w.StepSeconds(1.0f);
  EXPECT_EQ(w.log().Count(LogLevel::Error), errors);
  EXPECT_EQ(Part(10).Position(), biped->COM);
}

TEST_F(BipedTest, GameOverStopsItAndTheCollisionsOfArmsAndThighsAreIgnored) {
  const auto collider = [this](int i) { return Part(i).GetComponent<Collider>(); };
  EXPECT_TRUE(Physics::GetIgnoreCollision(*collider(2), *collider(4)));
  EXPECT_TRUE(Physics::GetIgnoreCollision(*collider(3), *collider(7)));
  // A pair that is not on the list still collides, so the ignoring works pair by pair and not for
  // whole limbs.
  EXPECT_FALSE(Physics::GetIgnoreCollision(*collider(2), *collider(7)));
  MMGameEvent::Trigger("SectionStart");
  MMGameEvent::Trigger("GameOver", "Player");
  EXPECT_FALSE(biped->CanMove);
}

}  // namespace
