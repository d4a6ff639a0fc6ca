/*
 * Checks the components that return a section to its starting state or set it going: recorded body
 * poses, a fixed editor pose, a marker that copies a player, a moving obstacle and ships that are
 * switched on. Tests build a small scene in their own TestWorld, then drive it with steps and with
 * events raised through MMGameEvent. An event takes effect inside Trigger, so poses and flags can
 * be checked straight after it, without a step. The order of the first step matters, because poses
 * are recorded there: what changes before it becomes the start, what changes after it is what a
 * reset undoes.
 */
#include "props/resets/section_resets.h"

#include <gtest/gtest.h>

#include "characters/ragdoll/markers.h"
#include "platform/physics/physics.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}
void ExpectSameRotation(const engine::Quat& a, const engine::Quat& b) {
  // A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1;
  // the absolute value accepts both.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
}

// The parent is both moved and turned, so a reset that confuses local with world space gives a
// wrong pose instead of passing by chance.
class SectionResets : public ::testing::Test {
 protected:
  SectionResets() {
    engine::Physics::ResetSettings();
    parent = tw->CreateObject("Parent");
    parent->SetLocalPosition({0.0f, 0.0f, 10.0f});
    parent->SetLocalRotation(engine::Euler(0.0f, 90.0f, 0.0f));
  }
  engine::PhysicsBody* Body(const char* name, bool kinematic, const Vec3& at, bool active = true) {
    // The pose is set before the object may be switched off, and gravity is off so that stepping
    // alone does not make a dynamic body fall.
    SceneObject* o = tw->CreateObject(name, parent);
    o->SetLocalPosition(at);
    o->SetLocalRotation(engine::Euler(0.0f, 0.0f, 30.0f));
    auto* body = o->AddComponent<engine::PhysicsBody>();
    body->SetKinematic(kinematic);
    body->SetUseGravity(false);
    o->SetActive(active);
    return body;
  }
  // Moves and turns a body as play would.
  static void Knock(engine::PhysicsBody& b) {
    // The body must end up dynamic, since that is what marks it as fallen for ResetMyParts. The
    // pose is set in world space, so under the turned parent the local position changes too.
    b.SetKinematic(false);
    b.Owner().SetPosition({5.0f, 3.0f, -2.0f});
    b.Owner().SetRotation(engine::Euler(45.0f, 10.0f, 0.0f));
  }

  TestWorld tw;
  SceneObject* parent = nullptr;
};

// Kinematic, dynamic and inactive children all return to the local position and the world
// rotation they had at the first frame, with the editor's flags.
TEST_F(SectionResets, PrepareRestoresEveryBodyUnderTheRotatedParentWithTheEditorFlags) {
  struct Case {
    bool kinematicAfter;
    bool activeAfter;
  };
  // Each case builds its own bodies and reset component. The cases flip one flag at a time, so a
  // swapped pair of flags would show.
  for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << c.kinematicAfter << c.activeAfter);
    engine::PhysicsBody* kinematic = Body("Kinematic", true, {1.0f, 0.0f, 0.0f});
    engine::PhysicsBody* dynamic = Body("Dynamic", false, {0.0f, 2.0f, 0.0f});
    engine::PhysicsBody* hidden = Body("Hidden", true, {0.0f, 0.0f, 3.0f}, false);
    auto* reset = parent->AddComponent<ResetMyPosAndRot>();
    reset->IsKinematicAfterReset = c.kinematicAfter;
    reset->IsActiveAfterReset = c.activeAfter;
    tw.Step();
    // One rotation serves both visible bodies, because Body gives every child the same local turn
    // under the same parent.
    const engine::Quat start = kinematic->Owner().Rotation();
    for (engine::PhysicsBody* b : {kinematic, dynamic})
      Knock(*b);
    tw.Step(3);
    MMGameEvent::Trigger(GameEventNames::SectionPrepare);
    ExpectNear(kinematic->Owner().LocalPosition(), {1.0f, 0.0f, 0.0f});
    ExpectNear(dynamic->Owner().LocalPosition(), {0.0f, 2.0f, 0.0f});
    ExpectNear(hidden->Owner().LocalPosition(), {0.0f, 0.0f, 3.0f});
    ExpectSameRotation(kinematic->Owner().Rotation(), start);
    ExpectSameRotation(dynamic->Owner().Rotation(), start);
    for (engine::PhysicsBody* b : {kinematic, dynamic, hidden}) {
      EXPECT_EQ(b->IsKinematic(), c.kinematicAfter) << b->Owner().Name();
      EXPECT_EQ(b->Owner().ActiveSelf(), c.activeAfter) << b->Owner().Name();
    }
    // The child list is copied first, so destroying a child cannot disturb the sequence being
    // walked. Children and component both go, so the next case's event is not also answered by a
    // reset holding the old flags.
    for (SceneObject* o : std::vector<SceneObject*>(parent->Children()))
      tw->Destroy(o);
    tw->Destroy(reset);
    tw.Step();
  }
}

// No step runs between adding the component and the event, so there is no recorded pose to go back
// to and the body stays at 9, 9, 9.
TEST_F(SectionResets, PrepareBeforeTheFirstFrameFindsNothingRecorded) {
  engine::PhysicsBody* body = Body("Body", true, {1.0f, 0.0f, 0.0f});
  parent->AddComponent<ResetMyPosAndRot>();
  body->Owner().SetLocalPosition({9.0f, 9.0f, 9.0f});
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  ExpectNear(body->Owner().LocalPosition(), {9.0f, 9.0f, 9.0f});
}

// Only bodies that went dynamic come back; inactive children at the first frame are not taken.
TEST_F(SectionResets, ResetPartsRestoresTheDynamicOnesAndLeavesKinematicAndLateOnes) {
  engine::PhysicsBody* fallen = Body("Fallen", true, {1.0f, 0.0f, 0.0f});
  engine::PhysicsBody* held = Body("Held", true, {2.0f, 0.0f, 0.0f});
  // Inactive during the first step, so it is not among the recorded parts even though it is
  // switched on and knocked later.
  engine::PhysicsBody* late = Body("Late", true, {3.0f, 0.0f, 0.0f}, false);
  auto* parts = parent->AddComponent<ResetMyParts>();
  tw.Step();
  late->Owner().SetActive(true);
  Knock(*fallen);
  Knock(*late);
  // Moved but still kinematic: the reset goes by the flag and not by the distance from the start,
  // so this body stays at x = 7.
  held->Owner().SetLocalPosition({7.0f, 0.0f, 0.0f});
  tw.Step();
  parts->ResetBomb();
  EXPECT_TRUE(fallen->IsKinematic());
  ExpectNear(fallen->Owner().LocalPosition(), {1.0f, 0.0f, 0.0f});
  ExpectNear(held->Owner().LocalPosition(), {7.0f, 0.0f, 0.0f});
  EXPECT_FALSE(late->IsKinematic());
}

// Runs without a single step: the pose comes from the component's own fields, not from a recorded
// first frame. The companion is off after prepare, on after start and off again after completion.
TEST_F(SectionResets, EditorPoseOnTheSectionEventsAndTheCompanionsChildren80Apart) {
  SceneObject* gate = tw->CreateObject("Gate");
  SceneObject* companion = tw->CreateObject("Companion");
  SceneObject* front = tw->CreateObject("Front", companion);
  SceneObject* back = tw->CreateObject("Back", companion);
  SceneObject* rolling = tw->CreateObject("Rolling");
  auto* rb = rolling->AddComponent<engine::PhysicsBody>();
  auto* reset = gate->AddComponent<ResetTransformPosRot>();
  reset->StartPosition = {1.0f, 2.0f, 3.0f};
  reset->StartRotation = engine::Euler(0.0f, 45.0f, 0.0f);
  reset->TransToResetWithMe = companion;
  reset->RgbToReset = rb;
  gate->SetPosition({9.0f, 9.0f, 9.0f});
  // Only the front child is moved beforehand; the back one starts at the origin. Both must still
  // land at exactly 80 and -80, so the distance is set outright and not added to the old position.
  front->SetLocalPosition({0.0f, 0.0f, 3.0f});
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  ExpectNear(gate->Position(), {1.0f, 2.0f, 3.0f});
  ExpectSameRotation(gate->Rotation(), engine::Euler(0.0f, 45.0f, 0.0f));
  EXPECT_FALSE(companion->ActiveSelf());
  ExpectNear(front->LocalPosition(), {0.0f, 0.0f, 80.0f});
  ExpectNear(back->LocalPosition(), {0.0f, 0.0f, -80.0f});
  // The separate body receives the same start position as the gate and stays dynamic.
  ExpectNear(rolling->Position(), {1.0f, 2.0f, 3.0f});
  EXPECT_FALSE(rb->IsKinematic());
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_TRUE(companion->ActiveSelf());
  MMGameEvent::Trigger(GameEventNames::SectionCompleted);
  EXPECT_FALSE(companion->ActiveSelf());
}

TEST_F(SectionResets, SamePosAsPlayerTakesOnlyTheChosenAxesOfTheFirstPlayer) {
  // The enemy is created first, so a search that took the first character of whatever type would
  // put the marker at -5. The player keeps the default type.
  SceneObject* enemy = tw->CreateObject("Enemy");
  enemy->AddComponent<TypeOfCharacter>()->m_PlayerType = TypeOfCharacter::PlayerTypeOf::Enemy;
  enemy->SetPosition({-5.0f, -5.0f, -5.0f});
  SceneObject* player = tw->CreateObject("Player");
  player->AddComponent<TypeOfCharacter>();
  player->SetPosition({4.0f, 5.0f, 6.0f});
  SceneObject* marker = tw->CreateObject("Marker");
  marker->SetPosition({1.0f, 1.0f, 1.0f});
  auto* same = marker->AddComponent<SetSamePosAsPlayer>();
  // Y is left unchosen: from 1, 1, 1 and a player at 4, 5, 6 the marker must end at 4, 1, 6.
  same->m_Xpos = true;
  same->m_Zpos = true;
  tw.Step();
  ExpectNear(marker->Position(), {4.0f, 1.0f, 6.0f});
}

// Adds an obstacle that travels from x = 0 to x = 10 in one second, with an end delay of half a
// second; the tests choose the loop and the start delay.
class MovingObstacle : public SectionResets {
 protected:
  MoveObstacle* Obstacle(bool loop, float delayStart) {
    SceneObject* o = tw->CreateObject("Saw");
    auto* move = o->AddComponent<MoveObstacle>();
    move->moveTo = {10.0f, 0.0f, 0.0f};
    move->moveTime = 1.0f;
    move->loop = loop;
    move->delayStart = delayStart;
    move->delayEnd = 0.5f;
    // Gives the component its first frame before a test raises an event.
    tw.Step();
    return move;
  }
  static float X(const MoveObstacle* m) { return m->Owner().LocalPosition().x; }
};

TEST_F(MovingObstacle, WithoutLoopItMovesAtOnceIgnoringTheDelaysAndStays) {
  MoveObstacle* move = Obstacle(false, 2.0f);
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  tw.StepSeconds(0.2f);
  EXPECT_GT(X(move), 0.5f);  // the start delay is not applied
  tw.StepSeconds(3.0f);
  EXPECT_FLOAT_EQ(X(move), 10.0f);
}

TEST_F(MovingObstacle, LoopGoesBackAndForthStopsMidwayOnCompletionAndGoesOnFromThere) {
  MoveObstacle* move = Obstacle(true, 0.5f);
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  tw.StepSeconds(0.4f);
  EXPECT_FLOAT_EQ(X(move), 0.0f);  // still in its start delay
  tw.StepSeconds(1.2f);
  EXPECT_NEAR(X(move), 10.0f, 1e-3f);  // out, now waiting its end delay
  tw.StepSeconds(1.5f);
  EXPECT_NEAR(X(move), 0.0f, 1e-3f);  // and back
  tw.StepSeconds(1.0f);               // half-way out again
  const float stopped = X(move);
  EXPECT_GT(stopped, 1.0f);
  EXPECT_LT(stopped, 9.0f);
  MMGameEvent::Trigger(GameEventNames::SectionCompleted);
  EXPECT_FALSE(move->HasStarted());
  tw.StepSeconds(1.0f);
  EXPECT_FLOAT_EQ(X(move), stopped);
  // A new start is not put back first: it goes on from where it stopped, with the editor loop.
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  tw.StepSeconds(1.6f);
  EXPECT_NEAR(X(move), 10.0f, 1e-3f);
  // The way back ends at the original x = 0, not at the point where the obstacle had been stopped.
  tw.StepSeconds(1.5f);
  EXPECT_NEAR(X(move), 0.0f, 1e-3f);
}

// No completion event is raised here; switching the object off must end the movement by itself,
// leaving x unchanged for two more seconds.
TEST_F(MovingObstacle, DeactivationKillsTheMoveWhereItIs) {
  MoveObstacle* move = Obstacle(true, 0.0f);
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  tw.StepSeconds(0.5f);
  const float at = X(move);
  move->Owner().SetActive(false);
  tw.StepSeconds(2.0f);
  EXPECT_FLOAT_EQ(X(move), at);
}

TEST_F(SectionResets, LevelObjectSwitchesItsShipsOnForTheTwoEventsOnly) {
  SceneObject* ship = tw->CreateObject("Ship");
  ship->SetActive(false);
  auto* level = tw->CreateObject("Level")->AddComponent<LevelObject>();
  level->m_ShipsToActivate = {ship};
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_FALSE(ship->ActiveSelf());
  for (const char* name : {GameEventNames::SectionCreated, GameEventNames::ActivateShips}) {
    // Switched off before each event, so the second one cannot pass on the effect of the first.
    ship->SetActive(false);
    MMGameEvent::Trigger(name);
    EXPECT_TRUE(ship->ActiveSelf()) << name;
  }
}

}  // namespace
