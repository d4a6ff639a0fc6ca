/*
 * Plays scripted pointer and touch input to the swerving runners and the vehicle and checks where
 * they end up, how fast they run and which events they raise. Input is given in screen pixels;
 * tests of camera-based steering convert it with the main camera to get the expected world
 * movement. SectionStart sets a runner going, so the tests raise it after a first step and before
 * any input. Input and physics settings are global and outlive a world, so they are reset around
 * tests and, where a test builds its own worlds, inside its loops.
 */
#include "characters/runners/swerve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/ragdoll/ragdoll.h"
#include "flow/game_manager.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "support/event_tape.h"
#include "support/test_world.h"

using namespace engine;
using Korvani::Tools::MyGameManager;
namespace names = GameEventNames;

namespace {

// A main camera 10 behind and 5 above the origin, looking along +Z.
void MainCamera(World& world) {
  // With the camera at z = -10, a depth of 10 is the plane z = 0, where the runners start.
  SceneObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->SetPosition(Vec3(0.0f, 5.0f, -10.0f));
  cam->AddComponent<Camera>();
}

// The main camera, a ground strip
// `groundLength` long from z = -5, and a kinematic runner at the origin with a ground ray,
// a rail collider and a one-limb ragdoll.
class SwerveTest : public ::testing::Test {
 protected:
  // The default frame time lets the test framework construct the fixture without arguments. Resets
  // come before any object is built, so nothing starts with a finger still down from another test.
  explicit SwerveTest(float dt = 1.0f / 60.0f) : tw_(dt) {
    Physics::ResetSettings();
    Input::Reset();
    MainCamera(tw_.world());
  }
  ~SwerveTest() override { Input::Reset(); }

  // The box runs from z = -5 to length - 5 with its top at y = 0. A length of 10 therefore ends at
  // z = 5, and 60 at z = 55.
  void Ground(float length) {
    SceneObject* g = tw_->CreateObject("Ground");
    g->SetPosition(Vec3(0.0f, -0.5f, -5.0f + length / 2.0f));
    g->AddComponent<BoxCollider>()->SetSize(Vec3(20.0f, 1.0f, length));
  }

  SwerveTouchRgb* Runner() {
    SceneObject* o = tw_->CreateObject("Runner");
    // Built inactive and switched on last, so the scripts first become active with their
    // references, ray and corridor already set.
    o->SetActive(false);
    o->SetTag("Player");
    o->SetLayer(8);
    auto* volume = o->AddComponent<BoxCollider>();
    volume->SetSize(Vec3(0.5f, 1.0f, 0.5f));
    // The body volume is a trigger and the rail collider starts disabled, so the runner has no
    // enabled solid collider of its own until a rail slide.
    volume->SetTrigger(true);
    auto* body = o->AddComponent<PhysicsBody>();
    body->SetKinematic(true);
    body->SetMass(20.0f);
    auto* rail = o->AddComponent<BoxCollider>();
    rail->SetSize(Vec3(1.0f, 0.2f, 1.0f));
    rail->SetEnabled(false);
    SceneObject* rig = tw_->CreateObject("Rig", o);
    SceneObject* limb = tw_->CreateObject("Body", rig);
    limb->SetLocalPosition(Vec3(0.0f, 1.0f, 0.0f));
    limb->AddComponent<SphereCollider>()->SetRadius(0.2f);
    limb->AddComponent<PhysicsBody>()->SetKinematic(true);
    auto* ragdoll = o->AddComponent<RagdollScript>();
    ragdoll->parentRagdoll = rig;
    auto* r = o->AddComponent<SwerveTouchRgb>();
    r->M_Anim = o->AddComponent<AnimationController>();
    r->M_RagdollScr = ragdoll;
    r->RailSlideCol = rail;
    SceneObject* ray = tw_->CreateObject("GroundRay", o);
    // The ray starts 0.3 above the feet, outside the ground box whose top is at y = 0.
    ray->SetLocalPosition(Vec3(0.0f, 0.3f, 0.0f));
    r->RayCastGrndTrans = {ray};
    // Only layer 0 is looked at, so the rays cannot take the runner's own layer 8 for ground.
    r->GrndLayerMask = 1 << 0;
    r->xMin = -3.0f;
    r->xMax = 3.0f;
    o->SetActive(true);
    return r;
  }

  // World x of a screen pixel x at the runner's touch depth.
  float WorldX(const SwerveTouchRgb& r, float px) const {
    // Uses the runner's own depth, since the same pixels cover more world distance farther from
    // the camera. The fixed height of 900 does not affect x, because the camera is not tilted.
    return Camera::Main()->ScreenToWorldPoint(Vec3(px, 900.0f, r.ZDistance)).x;
  }

  // A drag from `from` to `to` pixels over `seconds`, sent each frame.
  void Drag(float from, float to, float seconds) {
    // The press gets a frame of its own, so the runner sees the start point before the first move.
    // The finger stays down afterwards; Release lifts it.
    Input::PointerDown(Vec2(from, 900.0f));
    tw_.Step();
    // Rounded down, but at least one frame, so the last move always lands exactly on the end
    // point.
    const int frames = std::max(1, static_cast<int>(seconds / tw_.dt()));
    for (int i = 1; i <= frames; ++i) {
      Input::PointerMove(Vec2(from + (to - from) * float(i) / float(frames), 900.0f));
      tw_.Step();
    }
  }

  void Release(float at) {
    Input::PointerUp(Vec2(at, 900.0f));
    tw_.Step(3);
  }

  TestWorld tw_;
  // Counts by event name, or by name and text joined with a colon, as in GameOver:Player.
  GameEventTape tape_;
};

}  // namespace

// Each rate gets its own world; the fixture's world stays alive but is not stepped. The sideways
// movement must equal the finger's world movement whatever the ratio of frames to physics steps.
TEST_F(SwerveTest, ADragMovesTheRunnerByTheTouchPointsWorldMovementAtAnyFrameRate) {
  for (float fps : {30.0f, 60.0f, 144.0f}) {
    TestWorld tw(1.0f / fps);
    Physics::ResetSettings();
    Input::Reset();
    MainCamera(tw.world());
    SceneObject* o = tw->CreateObject("Runner");
    o->AddComponent<PhysicsBody>()->SetKinematic(true);
    auto* r = o->AddComponent<SwerveTouchRgb>();
    SceneObject* g = tw->CreateObject("Ground");
    g->SetPosition(Vec3(0.0f, -0.5f, 0.0f));
    g->AddComponent<BoxCollider>()->SetSize(Vec3(20.0f, 1.0f, 60.0f));
    SceneObject* ray = tw->CreateObject("GroundRay", o);
    ray->SetLocalPosition(Vec3(0.0f, 0.3f, 0.0f));
    r->RayCastGrndTrans = {ray};
    // One world unit of finger movement is one unit sideways.
    r->SwipeSpeed = 1.0f / tw->FixedDeltaTime();
    int puts = 0;
    int releases = 0;
    r->OnPutFinger.AddListener([&] { ++puts; });
    r->OnReleaseFinger.AddListener([&] { ++releases; });
    tw.Step();
    MMGameEvent::Trigger(names::SectionStart);
    Input::PointerDown(Vec2(540.0f, 900.0f));
    tw.StepSeconds(0.1f);
    // 200 pixels in 20 moves of 0.025 s: shorter than a frame at 30 a second, several frames long
    // at 144.
    for (int i = 1; i <= 20; ++i) {
      Input::PointerMove(Vec2(540.0f + 10.0f * float(i), 900.0f));
      tw.StepSeconds(0.025f);
    }
    Input::PointerUp(Vec2(740.0f, 900.0f));
    // Time for the last movement to be applied and the release to be noticed.
    tw.StepSeconds(0.1f);
    const float want = Camera::Main()->ScreenToWorldPoint(Vec3(740.0f, 900.0f, 10.0f)).x -
                       Camera::Main()->ScreenToWorldPoint(Vec3(540.0f, 900.0f, 10.0f)).x;
    // Guards the comparison below against passing with hardly any movement expected.
    EXPECT_GT(want, 0.5f);
    EXPECT_NEAR(o->Position().x, want, 1e-3f) << fps;
    // Once per touch, not once per frame the finger is held.
    EXPECT_EQ(puts, 1) << fps;
    EXPECT_EQ(releases, 1) << fps;
    EXPECT_TRUE(r->notTouching);
    EXPECT_GT(o->Position().z, 1.0f) << fps;
    Input::Reset();
  }
}

TEST_F(SwerveTest, AHoldShorterThanTheMinimumSteersNotButTracksTheFinger) {
  Ground(60.0f);
  SwerveTouchRgb* r = Runner();
  r->MinTouchDuration = 0.3f;
  // Cancels the step time in pointer movement × SwipeSpeed × step time, so one world unit of
  // finger movement is one unit sideways.
  r->SwipeSpeed = 1.0f / tw_->FixedDeltaTime();
  tw_.Step();
  MMGameEvent::Trigger(names::SectionStart);
  Drag(540.0f, 640.0f, 0.2f);
  EXPECT_FLOAT_EQ(r->Owner().Position().x, 0.0f);
  // The last point moves along even while steering is held back; otherwise the first steering step
  // would apply the whole skipped distance.
  EXPECT_NEAR(r->lastMousePos.x, WorldX(*r, 640.0f), 1e-4f);
  // Held still past the minimum: no jump by the 0.2 s of movement before it.
  tw_.StepSeconds(0.2f);
  EXPECT_FLOAT_EQ(r->Owner().Position().x, 0.0f);
  for (int i = 1; i <= 10; ++i) {
    Input::PointerMove(Vec2(640.0f + 10.0f * float(i), 900.0f));
    tw_.Step();
  }
  // Only the 100 pixels moved after the minimum count, not the 100 before it.
  EXPECT_NEAR(r->Owner().Position().x, WorldX(*r, 740.0f) - WorldX(*r, 640.0f), 1e-3f);
}

TEST_F(SwerveTest, ANewTouchComparesWithTheLastPointOfTheOldOneAndTheCorridorHolds) {
  Ground(60.0f);
  SwerveTouchRgb* r = Runner();
  r->SwipeSpeed = 1.0f / tw_->FixedDeltaTime();
  tw_.Step();
  MMGameEvent::Trigger(names::SectionStart);
  Drag(540.0f, 600.0f, 0.1f);
  Release(600.0f);
  const float x = r->Owner().Position().x;
  // Down elsewhere: the first held step jumps by the gap to the last point.
  Drag(400.0f, 400.0f, 0.05f);
  EXPECT_NEAR(r->Owner().Position().x, x + WorldX(*r, 400.0f) - WorldX(*r, 600.0f), 1e-3f);
  Release(400.0f);
  // Ends 400 pixels left of the last touch point, far enough to be clamped, so x equals xMin
  // exactly.
  Drag(540.0f, 0.0f, 0.3f);
  EXPECT_FLOAT_EQ(r->Owner().Position().x, r->xMin);
}

TEST_F(SwerveTest, RunningOffTheEdgeFallsAsARagdollAndLoses) {
  Ground(10.0f);
  SwerveTouchRgb* r = Runner();
  tw_.Step();
  MMGameEvent::Trigger(names::SectionStart);
  tw_.StepSeconds(1.0f);
  EXPECT_TRUE(r->PlayerCanMove);
  EXPECT_EQ(tape_.Count("GameOver:Player"), 0);
  tw_.StepSeconds(2.0f);  // past z = 5 by now, and at least one 30-frame check later
  EXPECT_FALSE(r->isGrounded);
  EXPECT_FALSE(r->PlayerCanMove);
  EXPECT_TRUE(r->M_RagdollScr->GotAimed);
  EXPECT_EQ(tape_.Count("RAGDOLLDOWN:Player"), 1);
  EXPECT_EQ(tape_.Count("GameOver:Player"), 1);
  // The runner is stopped; only its ragdoll moves on.
  const float z = r->Owner().Position().z;
  // Half a second is another 30 frames, one more ground check, which must not lose the level
  // again.
  tw_.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(r->Owner().Position().z, z);
  EXPECT_EQ(tape_.Count("GameOver:Player"), 1);
}

TEST_F(SwerveTest, ARailSlideIsPushedByPhysicsAndDoesNotFall) {
  Ground(10.0f);
  // Two rails beyond the ground's end carry the rail collider.
  for (float x : {-0.45f, 0.45f}) {
    SceneObject* rail = tw_->CreateObject("Rail");
    rail->SetPosition(Vec3(x, 0.0f, 40.0f));
    // The rails run from z = 0 to 80 and cover 0.4 to 0.5 on either side. The rail collider, 1
    // wide, rests on both, while the ground ray at x = 0 passes between them and finds nothing
    // beyond z = 5.
    rail->AddComponent<BoxCollider>()->SetSize(Vec3(0.1f, 0.1f, 80.0f));
  }
  SwerveTouchRgb* r = Runner();
  r->Owner().SetPosition(Vec3(0.0f, 0.2f, 0.0f));
  // The body stops being kinematic during the slide, and contact with the rails could otherwise
  // tip it over.
  r->Owner().GetComponent<PhysicsBody>()->SetConstraints(kFreezeRotation);
  tw_.Step();
  MMGameEvent::Trigger(names::SectionStart);
  MMGameEvent::Trigger(names::RAIL_SLIDE_START);
  EXPECT_TRUE(r->IsInRailSlideMode);
  EXPECT_TRUE(r->RailSlideCol->Enabled());
  EXPECT_FALSE(r->Owner().GetComponent<PhysicsBody>()->IsKinematic());
  tw_.StepSeconds(3.0f);
  EXPECT_EQ(tape_.Count("GameOver:Player"), 0);
  // Well past the ground's end at z = 5, so only the slide can have kept the ground check from
  // ending the run.
  EXPECT_GT(r->Owner().Position().z, 10.0f);
  EXPECT_GT(r->Owner().Position().y, 0.0f);
  MMGameEvent::Trigger(names::RAIL_SLIDE_END);
  EXPECT_FALSE(r->IsInRailSlideMode);
  EXPECT_TRUE(r->Owner().GetComponent<PhysicsBody>()->IsKinematic());
  // Off the rails' end on foot, the ground check takes it down.
  tw_.StepSeconds(1.0f);
  EXPECT_EQ(tape_.Count("GameOver:Player"), 1);
}

TEST_F(SwerveTest, WalkingRunnersStandInTheBonusSectionAndTheSawSlowsOnlyItsRunner) {
  Ground(60.0f);
  SwerveTouchRgb* walker = Runner();
  // Set after the runner is active but before its first step, which is early enough to take
  // effect.
  walker->m_InitialShouldWalk = true;
  SwerveTouchRgb* runner = Runner();
  runner->Owner().SetPosition(Vec3(1.0f, 0.0f, 0.0f));
  tw_.Step();
  MMGameEvent::Trigger(names::SectionStart);
  tw_.StepSeconds(1.0f);
  EXPECT_FLOAT_EQ(walker->m_Speed, 4.0f);
  EXPECT_FLOAT_EQ(runner->m_Speed, 7.0f);
  // The bonus section sets the walking speed to 0, so the walker stands while the other, still
  // running, keeps 7.
  MMGameEvent::Trigger(names::INBONUSSECTION);
  tw_.StepSeconds(1.0f);
  EXPECT_FLOAT_EQ(walker->m_Speed, 0.0f);
  EXPECT_NEAR(walker->M_Anim->GetFloat("Blend"), 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(runner->m_Speed, 7.0f);
  EXPECT_NEAR(runner->M_Anim->GetFloat("Blend"), 1.0f, 1e-3f);
  MMGameEvent::Trigger(names::StopRotation, Text(runner->m_instanceId));
  // Exactly 0 after two frames: slowing down is a drop, not an easing from 7.
  tw_.Step(2);
  EXPECT_FLOAT_EQ(runner->m_Speed, 0.0f);  // walking, at the bonus walk speed
  MMGameEvent::Trigger(names::SectionCompleted);
  EXPECT_FALSE(runner->PlayerCanMove);
  // Completing the section puts back the walking speed that the bonus section had zeroed.
  EXPECT_FLOAT_EQ(runner->walkSpeed, 4.0f);
}

TEST_F(SwerveTest, TheVehicleBanksWhileSwervingAndLevelsInTheDropArea) {
  SceneObject* o = tw_->CreateObject("Plane");
  o->AddComponent<PhysicsBody>()->SetKinematic(true);
  auto* c = o->AddComponent<TouchControl>();
  c->m_AirPlaneModel = tw_->CreateObject("Model", o);
  c->SwipeSpeed = 1.0f / tw_->FixedDeltaTime();
  // Fast enough for the tilt to have reached its full 20 degrees when the short drag ends.
  c->tiltEffectSpeed = 900.0f;
  tw_.Step();
  MMGameEvent::Trigger(names::SectionStart);
  Drag(540.0f, 1040.0f, 0.2f);
  EXPECT_GT(o->Position().x, 0.5f);
  EXPECT_NEAR(c->m_AirPlaneModel->LocalEulerAngles().y, 20.0f, 0.5f);
  MMGameEvent::Trigger(names::INDROPAREA);
  const float x = o->Position().x;
  // The finger keeps moving, from 1040 down to 750 pixels, to show that the drop area ignores
  // steering while the forward run goes on.
  for (int i = 0; i < 30; ++i) {
    Input::PointerMove(Vec2(1040.0f - 10.0f * float(i), 900.0f));
    tw_.Step();
  }
  EXPECT_FLOAT_EQ(o->Position().x, x);
  // The angle between rotations is compared because an Euler angle just below zero may read as
  // nearly 360.
  EXPECT_NEAR(Angle(c->m_AirPlaneModel->LocalRotation(), Identity()), 0.0f, 0.5f);
  EXPECT_GT(o->Position().z, 2.0f);
  MMGameEvent::Trigger(names::GameOver, Text("Player"));
  EXPECT_FALSE(c->PlayerCanMove);
}

TEST_F(SwerveTest, TheSimpleRunnerSpeedsUpOnLaterLevelsAndParsesItsSpeedSafely) {
  SceneObject* o = tw_->CreateObject("Runner");
  auto* r = o->AddComponent<SwerveTouch>();
  tw_.Step();
  struct Case {
    int level;
    float speed;
  } cases[] = {{0, 10.0f}, {35, 12.0f}, {45, 15.0f}, {51, 10.0f}};
  // The last case follows the 15 of level 45, so it also shows that the speed returns to its start
  // value rather than staying raised.
  for (const Case& c : cases) {
    MyGameManager::CurLevelNum = c.level;
    MMGameEvent::Trigger(names::SectionStart);
    EXPECT_FLOAT_EQ(r->RunSpeed, c.speed) << c.level;
  }
  // The level number is static and would carry over into the checks below and into other tests.
  MyGameManager::CurLevelNum = 0;
  MMGameEvent::Trigger(names::ChangeSpeed, Text("12.5"));
  EXPECT_FLOAT_EQ(r->mStartRunSpeed, 12.5f);
  // Each text must be refused whole: a lenient parser would read "1,5" as 1 and accept "nan" as a
  // number.
  for (const char* bad : {"fast", "", "1,5", "nan"}) {
    MMGameEvent::Trigger(names::ChangeSpeed, Text(bad));
    EXPECT_FLOAT_EQ(r->mStartRunSpeed, 12.5f) << bad;
  }
  // The new start speed becomes the running speed when a section starts.
  MMGameEvent::Trigger(names::SectionStart);
  const float z = o->Position().z;
  tw_.StepSeconds(1.0f);
  // One frame covers 12.5 / 60, about 0.21 units, so the tolerance allows for one frame more or
  // less.
  EXPECT_NEAR(o->Position().z - z, 12.5f, 0.3f);
  MMGameEvent::Trigger(names::ENDREACHED);
  const float stopped = o->Position().z;
  tw_.Step(5);
  EXPECT_FLOAT_EQ(o->Position().z, stopped);
}

// Unlike the camera-based runner, this one multiplies raw pixels by a step time: the frame's when
// moving the transform, the physics step's when moving the body. Running at several rates shows
// that each pixel is applied once, even when frames and physics steps do not match up.
TEST_F(SwerveTest, TheSimpleRunnerSlidesByTouchPixelsOncePerFrameInBothModes) {
  for (auto mode :
       {SwerveTouch::BodyMoveType::MoveTransform, SwerveTouch::BodyMoveType::MoveRigibody}) {
    for (float fps : {30.0f, 60.0f, 144.0f}) {
      TestWorld tw(1.0f / fps);
      Input::Reset();
      SceneObject* o = tw->CreateObject("Runner");
      auto* body = o->AddComponent<PhysicsBody>();
      body->SetUseGravity(false);
      auto* r = o->AddComponent<SwerveTouch>();
      r->BMoveType = mode;
      r->SwipeSpeed = 0.01f;
      r->RunSpeed = 0.0f;
      int puts = 0;
      r->OnPutFinger.AddListener([&] { ++puts; });
      tw.Step();
      MMGameEvent::Trigger(names::SectionStart);
      Input::TouchBegin(0, Vec2(540.0f, 900.0f));
      // A frame for the touch to begin, so that the first move is measured from 540.
      tw.Step();
      // 300 pixels a second for one second.
      const int frames = static_cast<int>(fps);
      for (int i = 1; i <= frames; ++i) {
        Input::TouchMove(0, Vec2(540.0f + 300.0f * float(i) / fps, 900.0f));
        tw.Step();
      }
      Input::TouchEnd(0);
      tw.Step(3);
      // x += pixels × SwipeSpeed × step time: 300 px × 0.01 × one frame or one step each.
      const float perPixel = mode == SwerveTouch::BodyMoveType::MoveTransform
                                 ? r->SwipeSpeed / fps
                                 : r->SwipeSpeed * tw->FixedDeltaTime();
      // In transform mode at 30 frames a second this expects 300 × 0.01 / 30 = 0.1 units, and 0.05
      // at 60.
      EXPECT_NEAR(o->Position().x, 300.0f * perPixel, 1e-3f)
          << static_cast<int>(mode) << " " << fps;
      EXPECT_EQ(puts, 1) << static_cast<int>(mode) << " " << fps;
      EXPECT_FALSE(r->isHoldingFinger);
      Input::Reset();
    }
  }
}

TEST_F(SwerveTest, GroundRayEventsFreezeTheSimpleRunnersHeight) {
  SceneObject* o = tw_->CreateObject("Runner");
  o->SetPosition(Vec3(1.0f, 2.0f, 3.0f));
  auto* body = o->AddComponent<PhysicsBody>();
  o->AddComponent<SwerveTouch>();
  tw_.Step();
  // The text "0" drops the runner to height 0 and freezes it there, leaving x and z as they were.
  MMGameEvent::Trigger(names::RayGrounded, Text("0"));
  EXPECT_EQ(body->Constraints(), kFreezeRotation | kFreezePositionY);
  EXPECT_EQ(o->Position(), Vec3(1.0f, 0.0f, 3.0f));
  // Half a second of free fall would be more than a unit, so an unfrozen height would show.
  tw_.StepSeconds(0.5f);
  EXPECT_NEAR(o->Position().y, 0.0f, 1e-4f);
  // The text "1" releases the height again but keeps the rotation frozen.
  MMGameEvent::Trigger(names::RayGrounded, Text("1"));
  EXPECT_EQ(body->Constraints(), static_cast<unsigned>(kFreezeRotation));
}
