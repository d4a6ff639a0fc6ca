/*
 * Checks the crowd from its slots up to the events that drive it. A formation turns its settings
 * into points, the army on the same object keeps a unit for each point and walks it there, and a
 * controller changes the box and the army when game events arrive. Box and army settings take
 * effect on units in a world step, so the army tests step before reading them, while the
 * controller's answer to an event is read straight after the trigger. The fixtures build on each
 * other: the controller tests reuse the army test's box, army and cursor.
 */
#include "characters/crowd/formation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow/game_events.h"
#include "platform/noise.h"
#include "platform/template.h"
#include "support/test_world.h"
#include "weapons/throw/throw_controller.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

constexpr float kOriginNoise = 0.5f;  // the noise at every whole-number point

// Starts from an empty vector on each call, so the size is the slot count of this one evaluation.
std::vector<Vec3> Points(FormationBase& f) {
  std::vector<Vec3> out;
  f.EvaluatePoints(out);
  return out;
}

TEST(BoxFormation, FillsColumnByColumnUpToTheMostSlots) {
  TestWorld tw;
  auto* box = tw->CreateObject("Box")->AddComponent<BoxFormation>();
  struct Case {
    int width, depth, most;
    bool hollow;
    std::size_t slots;
  };
  // Slots are width times depth, less the inside when hollow, cut off at the most: a hollow 4 by 4
  // keeps 16 - 4 = 12, and 3 by 2 with a most of 5 leaves out the sixth. A zero width or a zero
  // most must give an empty list.
  for (const Case c :
       {Case{3, 3, 9, true, 8}, Case{3, 3, 9, false, 9}, Case{3, 2, 5, false, 5},
        Case{4, 4, 16, true, 12}, Case{0, 3, 5, false, 0}, Case{2, 2, 0, false, 0}}) {
    box->SetWidth(c.width);
    box->SetDeph(c.depth);
    box->SetMaxAmt(c.most);
    box->_hollow = c.hollow;
    EXPECT_EQ(Points(*box).size(), c.slots) << c.width << "x" << c.depth << " most " << c.most;
    // The count follows the slots really filled, 8 for the hollow 3 by 3, and not the limit of 9.
    EXPECT_EQ(box->curAmt, static_cast<int>(c.slots));
  }
  // A hollow 3 by 3 skips the centre; a partly filled grid has its last column short.
  box->_hollow = true;
  box->SetWidth(3);
  box->SetDeph(3);
  box->SetMaxAmt(9);
  for (const Vec3& p : Points(*box))
    EXPECT_FALSE(std::abs(p.x - kOriginNoise) < 1e-4f && std::abs(p.z - kOriginNoise) < 1e-4f);
  box->_hollow = false;
  box->SetDeph(2);
  box->SetMaxAmt(5);
  const std::vector<Vec3> partly = Points(*box);
  // The middle is half the width and half the depth, 3 / 2 and 2 / 2, so the grid is not centred
  // on its slots. The fifth slot, (2, 0, 0), lands at x = 2 - 1.5 + 0.5 = 1 and z = 0 - 1 + 0.5 =
  // -0.5.
  const float middleX = 1.5f, middleZ = 1.0f;
  const Vec3 expected[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {2, 0, 0}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(partly[i].x, expected[i].x - middleX + kOriginNoise, 1e-5f) << i;
    EXPECT_NEAR(partly[i].z, expected[i].z - middleZ + kOriginNoise, 1e-5f) << i;
  }
}

TEST(BoxFormation, OffsetsOddRowsAndScalesByTheSpread) {
  TestWorld tw;
  auto* box = tw->CreateObject("Box")->AddComponent<BoxFormation>();
  box->SetWidth(1);
  box->SetDeph(2);
  box->SetMaxAmt(2);
  box->_nthOffset = 0.25f;
  box->Spread = 2.0f;
  const std::vector<Vec3> p = Points(*box);
  ASSERT_EQ(p.size(), 2u);
  // Middle (0.5, 0, 1); the noise at whole points is the same for every slot.
  EXPECT_NEAR(p[0].x, (-0.5f + kOriginNoise) * 2.0f, 1e-5f);
  // Row 1 is odd and moves by 0.25: x = 0 + 0.25 - 0.5 = -0.25, then (-0.25 + 0.5) * 2 = 0.5. The
  // noise is added before the spread, so the spread scales it too.
  EXPECT_NEAR(p[1].x, (-0.25f + kOriginNoise) * 2.0f, 1e-5f);
  EXPECT_NEAR(p[1].z, (0.0f + kOriginNoise) * 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(p[0].y, 0.0f);
  // With noise scaled up, each slot moves by the noise at its own point.
  box->_noise = 0.37f;
  box->Spread = 1.0f;
  const std::vector<Vec3> noisy = Points(*box);
  // The sample point is the slot's centred x and z times _noise; row 1 has z = 0, so the second
  // coordinate stays 0.
  const float n = engine::PerlinNoise(-0.25f * 0.37f, 0.0f);
  EXPECT_NEAR(noisy[1].x, -0.25f + n, 1e-5f);
  // The height of 7 must not matter: the same value goes to x and z, and y stays 0.
  EXPECT_EQ(box->GetNoise(Vec3(-0.25f, 7.0f, 0.0f)), Vec3(n, 0.0f, n));
}

TEST(RadialFormation, PlacesRingsOfEqualShare) {
  TestWorld tw;
  auto* radial = tw->CreateObject("Rings")->AddComponent<RadialFormation>();
  radial->_amount = 7;
  radial->_rings = 2;
  radial->_radius = 2.0f;
  radial->_ringOffset = 1.0f;
  radial->_nthOffset = 0.5f;
  const std::vector<Vec3> p = Points(*radial);
  ASSERT_EQ(p.size(), 6u);  // 7 / 2 = 3 a ring
  const float third = 2.0f * 3.14159265f / 3.0f;
  for (int i = 0; i < 6; ++i) {
    const int ring = i / 3;
    // The second ring is turned by _nthOffset in radians and is wider by _ringOffset. For i = 4,
    // ring 1 and place 1 give an angle of 2.094 + 0.5 = 2.594 and a radius of 3.
    const float a = static_cast<float>(i % 3) * third + (ring == 1 ? 0.5f : 0.0f);
    const float r = 2.0f + static_cast<float>(ring);
    const float n = engine::PerlinNoise(0.0f, 0.0f);
    EXPECT_NEAR(p[static_cast<std::size_t>(i)].x, std::cos(a) * r + n, 1e-4f) << i;
    EXPECT_NEAR(p[static_cast<std::size_t>(i)].z, std::sin(a) * r + n, 1e-4f) << i;
  }
  // The amount is shared out among the rings, so zero rings needs its own answer: no points, not a
  // division by zero.
  radial->_rings = 0;
  EXPECT_TRUE(Points(*radial).empty());
}

// A thrower unit template, as the crowd's units are.
engine::TemplatePtr UnitTemplate() {
  return engine::MakeTemplate("Unit",
                              [](SceneObject& root) { root.AddComponent<ThrowController>(); });
}

// Puts the box and the army on one object at z = 10, with three slots in one row. A unit's goal is
// therefore the owner's position plus its entry in _points.
class ArmyTest : public ::testing::Test {
 protected:
  ArmyTest() {
    SceneObject* o = tw_->CreateObject("Army");
    o->SetPosition(Vec3(0.0f, 0.0f, 10.0f));
    box_ = o->AddComponent<BoxFormation>();
    box_->SetWidth(3);
    box_->SetDeph(1);
    box_->SetMaxAmt(3);
    army_ = o->AddComponent<ExampleArmy>();
    army_->_unitPrefab = UnitTemplate();
    army_->_unitSpeed = 2.0f;
    cursor_ = tw_->CreateObject("Cursor");
    army_->CursorTrans = cursor_;
  }

  std::size_t Units() const { return army_->_spawnedUnits.size(); }
  SceneObject* Unit(std::size_t i) const { return army_->_spawnedUnits[i].Get(); }

  TestWorld tw_;
  BoxFormation* box_ = nullptr;
  ExampleArmy* army_ = nullptr;
  SceneObject* cursor_ = nullptr;
};

TEST_F(ArmyTest, KeepsOneUnitPerSlotAndWalksThemThere) {
  tw_.Step();
  ASSERT_EQ(Units(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    auto* thrower = Unit(i)->GetComponent<ThrowController>();
    EXPECT_EQ(thrower->targetCursor.Get(), cursor_);
    EXPECT_FALSE(thrower->notReady);
    // Exact equality after a single step: a new unit appears on its slot and does not walk there
    // from the army's centre.
    EXPECT_EQ(Unit(i)->Position(), Vec3(0.0f, 0.0f, 10.0f) + army_->_points[i]);
  }
  SceneObject* first = Unit(0);
  // A Ref reads as null once its object is destroyed, where a raw pointer would dangle.
  const engine::Ref<SceneObject> last(Unit(2));
  box_->SetMaxAmt(2);
  tw_.Step(2);
  ASSERT_EQ(Units(), 2u);
  EXPECT_EQ(Unit(0), first);
  EXPECT_EQ(last.Get(), nullptr);  // the last unit of the list went
  // Counts throughout the world, so a unit dropped from the list but left in the scene would fail
  // here.
  EXPECT_EQ(engine::World::Get().FindObjectsOfType<ThrowController>().size(), 2u);

  // Moving the army: units walk at their speed, never past their slot.
  army_->Owner().SetPosition(Vec3(0.0f, 0.0f, 11.0f));
  // Taken after the army has moved but before the step, so the distance below is one step of
  // walking at a speed of 2.
  const Vec3 before = Unit(0)->Position();
  tw_.Step();
  EXPECT_NEAR(engine::Distance(Unit(0)->Position(), before), 2.0f * tw_.dt(), 1e-5f);
  // The slot is 1 unit away, half a second at a speed of 2. The exact comparison holds only if the
  // last stride is cut short at the slot.
  tw_.Step(60);
  EXPECT_EQ(Unit(0)->Position(), Vec3(0.0f, 0.0f, 11.0f) + army_->_points[0]);
}

TEST_F(ArmyTest, BlockedUnitsStandButAreStillSpawnedAndRemoved) {
  tw_.Step();
  army_->MoveBlocked = true;
  const Vec3 held = Unit(0)->Position();
  army_->Owner().SetPosition(Vec3(5.0f, 0.0f, 10.0f));
  box_->SetMaxAmt(1);
  tw_.Step(10);
  ASSERT_EQ(Units(), 1u);
  // The army moved 5 along x, yet the surviving unit has not followed.
  EXPECT_EQ(Unit(0)->Position(), held);
  box_->SetMaxAmt(3);
  tw_.Step();
  EXPECT_EQ(Units(), 3u);
  // The army off takes its units off too, and back on with it.
  army_->Owner().SetActive(false);
  EXPECT_FALSE(Unit(1)->ActiveSelf());
  army_->Owner().SetActive(true);
  EXPECT_TRUE(Unit(1)->ActiveSelf());
}

class CrowdCtrlTest : public ArmyTest {
 protected:
  CrowdCtrlTest() {
    SceneObject* o = tw_->CreateObject("PlayerFormatCtrl");
    ctrl_ = o->AddComponent<PlayerFormatCtrl>();
    ctrl_->ArmyGameObj = &army_->Owner();
    ctrl_->ExArmy = army_;
    ctrl_->BoxForm = box_;
    ctrl_->StartingPos = Vec3(0.0f, 0.0f, 2.0f);
  }
  PlayerFormatCtrl* ctrl_ = nullptr;
};

// Each event adds two to the most. The width takes the growth by twos up to 7, then rows are
// added. The third row comes at 13, although two rows of 7 would still hold that many.
TEST_F(CrowdCtrlTest, AddsWidthFirstThenRows) {
  tw_.Step();
  // Set after the first step, so the growth starts from a single slot and not from the fixture's
  // row of three.
  box_->SetWidth(1);
  box_->SetDeph(1);
  box_->SetMaxAmt(1);
  struct Step {
    int width, depth, most, players;
  };
  const Step steps[] = {{3, 1, 3, 3}, {5, 1, 5, 5},   {7, 1, 7, 7},
                        {7, 2, 9, 9}, {7, 2, 11, 11}, {7, 3, 13, 13}};
  for (const Step& s : steps) {
    MMGameEvent::Trigger(GameEventNames::PREPARE_PLAYER);
    EXPECT_EQ(box_->CurWidth(), s.width) << s.most;
    EXPECT_EQ(box_->CurDepth(), s.depth) << s.most;
    EXPECT_EQ(box_->CurMaxAmt(), s.most);
    EXPECT_EQ(ctrl_->NumOfPlayers, s.players);
  }
}

TEST_F(CrowdCtrlTest, RegroupsIntoOneRowAtEverySectionStartButTheFirst) {
  tw_.Step();
  // The first step has put the army at StartingPos, replacing the fixture's z of 10.
  EXPECT_EQ(army_->Owner().Position(), Vec3(0.0f, 0.0f, 2.0f));
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_FALSE(ctrl_->comingFromStart);
  // The first start keeps the editor's box.
  tw_.StepSeconds(0.5f);
  EXPECT_EQ(box_->CurWidth(), 3);
  for (int i = 0; i < 2; ++i)
    MMGameEvent::Trigger(GameEventNames::PREPARE_PLAYER);
  tw_.Step();
  // Two events take the box from 3 to 7, and the step spawns the missing four.
  ASSERT_EQ(Units(), 7u);
  std::vector<engine::Ref<SceneObject>> old;
  for (std::size_t i = 0; i < Units(); ++i)
    old.emplace_back(Unit(i));

  MMGameEvent::Trigger(GameEventNames::SectionStart);
  // The player count drops at once, but the units go later: none are left after 0.25 s, and the
  // single new one stands by 0.5 s. The gap proves that the row is rebuilt, not trimmed.
  EXPECT_EQ(ctrl_->NumOfPlayers, 1);
  tw_.StepSeconds(0.25f);
  EXPECT_EQ(Units(), 0u);
  tw_.StepSeconds(0.25f);
  ASSERT_EQ(Units(), 1u);
  EXPECT_EQ(box_->CurDepth(), 1);
  EXPECT_EQ(box_->CurWidth(), 1);
  // All seven went; the row is new.
  for (const auto& o : old)
    EXPECT_EQ(o.Get(), nullptr);
  EXPECT_FALSE(army_->MoveBlocked);
}

TEST_F(CrowdCtrlTest, HoldsTheCrowdWhileTheLeaderRuns) {
  tw_.Step();
  // The event carries the place to run to. The army object jumps there at once, and the block
  // keeps its units from walking after it.
  MMGameEvent::Trigger(GameEventNames::STARTRUNTO, Vec3(0.0f, 0.0f, 30.0f));
  EXPECT_TRUE(ctrl_->isRunning);
  EXPECT_TRUE(army_->MoveBlocked);
  EXPECT_EQ(army_->Owner().Position(), Vec3(0.0f, 0.0f, 30.0f));
  // A second start while running does not move the army again.
  MMGameEvent::Trigger(GameEventNames::STARTRUNTO, Vec3(0.0f, 0.0f, 50.0f));
  EXPECT_EQ(army_->Owner().Position(), Vec3(0.0f, 0.0f, 30.0f));
  MMGameEvent::Trigger(GameEventNames::ENDRUNTO);
  EXPECT_FALSE(ctrl_->isRunning);
  EXPECT_FALSE(army_->MoveBlocked);
  MMGameEvent::Trigger(GameEventNames::SectionCompleted);
  EXPECT_TRUE(army_->MoveBlocked);
  // An end without a run changes nothing.
  MMGameEvent::Trigger(GameEventNames::ENDRUNTO);
  // The block now comes from the completed section. With isRunning false, ENDRUNTO must not lift
  // it.
  EXPECT_TRUE(army_->MoveBlocked);
}

}  // namespace
