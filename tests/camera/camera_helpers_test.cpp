/*
 * Runs the camera helper components in a small simulated world and reads back what they did to
 * shots, transforms and cameras. The rig controller is driven by MMCameraEvent triggers and direct
 * calls, while the follow, orbit and lock helpers do their work inside Step. Tests therefore add
 * the components, fill in their fields, step the world and then compare. The world is local to a
 * test or to its loop body, so scene objects do not carry over.
 */
#include <gtest/gtest.h>

#include "camera/camera_helpers.h"
#include "characters/character.h"
#include "flow/kit_level_manager.h"
#include "platform/camera/camera.h"
#include "platform/world.h"
#include "support/log_capture.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// The child object, not the character itself, becomes CameraTarget, so a test can tell which of
// the two a shot follows.
Character* MakeCharacter(TestWorld& w, const char* name) {
  SceneObject* o = w->CreateObject(name);
  Character* c = o->AddComponent<Character>();
  SceneObject* target = w->CreateObject(std::string(name) + "Target");
  target->SetParent(o, false);
  c->CameraTarget = target;
  return c;
}

// Puts the three components on one object without handing the shot or confiner to the controller,
// which has to find them itself. No step is run here, so a test can still set fields before the
// first one.
struct RigFixture {
  explicit RigFixture(TestWorld& w) {
    SceneObject* o = w->CreateObject("Shot");
    shot = o->AddComponent<CameraShot>();
    confiner = o->AddComponent<CameraConfiner>();
    controller = o->AddComponent<RigCameraController>();
  }
  CameraShot* shot;
  CameraConfiner* confiner;
  RigCameraController* controller;
};

TEST(RigCameraController, FollowsTheTargetCharacterAndIgnoresEventsForOthers) {
  TestWorld w;
  RigFixture rig(w);
  Character* a = MakeCharacter(w, "A");
  Character* b = MakeCharacter(w, "B");
  w.Step();
  MMCameraEvent::Trigger(MMCameraEventTypes::SetTargetCharacter, a);
  // The target is a, so a start addressed to b must change nothing. The later start that names no
  // character applies whatever the target is.
  MMCameraEvent::Trigger(MMCameraEventTypes::StartFollowing, b);
  EXPECT_FALSE(rig.controller->FollowsPlayer);
  EXPECT_EQ(rig.shot->Follow.Get(), nullptr);
  MMCameraEvent::Trigger(MMCameraEventTypes::StartFollowing);
  EXPECT_TRUE(rig.controller->FollowsPlayer);
  EXPECT_EQ(rig.shot->Follow.Get(), a->CameraTarget.Get());
  MMCameraEvent::Trigger(MMCameraEventTypes::StopFollowing, b);
  EXPECT_TRUE(rig.controller->FollowsPlayer);
  MMCameraEvent::Trigger(MMCameraEventTypes::StopFollowing, a);
  EXPECT_FALSE(rig.controller->FollowsPlayer);
  EXPECT_EQ(rig.shot->Follow.Get(), nullptr);
  // Look-at is not filtered by the current target: b is accepted although a was set above.
  MMCameraEvent::Trigger(MMCameraEventTypes::SetLookAt, b);
  EXPECT_EQ(rig.shot->LookAt.Get(), b->CameraTarget.Get());

  rig.controller->FollowsAPlayer = false;
  MMCameraEvent::Trigger(MMCameraEventTypes::StartFollowing);
  EXPECT_FALSE(rig.controller->FollowsPlayer);
}

TEST(RigCameraController, ACharacterWithoutCameraTargetKeepsThePreviousFollow) {
  TestWorld w;
  RigFixture rig(w);
  Character* a = MakeCharacter(w, "A");
  Character* bare = w->CreateObject("Bare")->AddComponent<Character>();
  w.Step();
  rig.controller->SetTarget(a);
  rig.controller->StartFollowing();
  // This character never gets a CameraTarget, so the second start has nothing to give the shot.
  // Follow stays on a's target instead of being cleared, and the problem is logged.
  rig.controller->SetTarget(bare);
  rig.controller->StartFollowing();
  EXPECT_EQ(rig.shot->Follow.Get(), a->CameraTarget.Get());
  EXPECT_TRUE(w.log().Contains("CameraTarget"));
}

TEST(RigCameraController, ConfinerWithoutLevelManagerCreatesNone) {
  TestWorld w;
  RigFixture rig(w);
  SceneObject* bounds = w->CreateObject("Bounds");
  BoxCollider* box = bounds->AddComponent<BoxCollider>();
  rig.confiner->BoundingVolume = box;
  // Several frames give the controller time to look for a level manager. Looking must neither
  // create one nor replace the volume set by hand.
  w.Step(3);
  EXPECT_FALSE(Korvani::Tools::LevelManager::HasInstance());
  EXPECT_EQ(rig.confiner->BoundingVolume.Get(), box);

  MMCameraEvent::Trigger(MMCameraEventTypes::SetConfiner, {}, {});
  EXPECT_EQ(rig.confiner->BoundingVolume.Get(), nullptr);
}

TEST(RigCameraController, ConfinerTakesTheLevelManagersBounds) {
  TestWorld w;
  SceneObject* lm = w->CreateObject("LevelManager");
  BoxCollider* box = lm->AddComponent<BoxCollider>();
  lm->AddComponent<Korvani::Tools::LevelManager>();
  RigFixture rig(w);
  w.Step();
  EXPECT_EQ(rig.confiner->BoundingVolume.Get(), box);
}

TEST(FollowCam, BlendsTowardsTheTargetEachPhysicsStep) {
  struct Case {
    float smoothSpeed;
    float expectedZ;
  };
  // 0.125 x 0.02 s is 0.25 % of the remaining way; 100 x 0.02 clamps to a snap.
  for (const Case c : {Case{0.125f, 100.0f * 0.0025f}, Case{100.0f, 100.0f}}) {
    // Frame and physics step have the same length, so one Step blends once: 100 x 0.0025 = 0.25. A
    // second blend would give about 0.5 and miss the tolerance.
    TestWorld w(0.02f);
    w->SetFixedDeltaTime(0.02f);
    SceneObject* body = w->CreateObject("Body");
    PhysicsBody* rb = body->AddComponent<PhysicsBody>();
    rb->SetKinematic(true);
    body->SetPosition({0, 0, 100});
    SceneObject* cam = w->CreateObject("Cam");
    FollowCam* follow = cam->AddComponent<FollowCam>();
    follow->target = rb;
    follow->smoothSpeed = c.smoothSpeed;
    w.Step();
    EXPECT_NEAR(cam->Position().z, c.expectedZ, 1e-3f) << c.smoothSpeed;
    follow->StopFollow();
    const float z = cam->Position().z;
    w.Step(3);
    EXPECT_EQ(cam->Position().z, z);
  }
}

TEST(FollowCam, ClampsThePitchReadAsSigned) {
  TestWorld w(0.02f);
  w->SetFixedDeltaTime(0.02f);
  SceneObject* body = w->CreateObject("Body");
  PhysicsBody* rb = body->AddComponent<PhysicsBody>();
  rb->SetKinematic(true);
  SceneObject* cam = w->CreateObject("Cam");
  // Below the target looking up steeply: a local pitch of about 300 degrees (-60).
  cam->SetPosition({0, -1.7320508f, -1});
  FollowCam* follow = cam->AddComponent<FollowCam>();
  follow->target = rb;
  // Zero speed keeps the camera where it was put, so the angle to the target stays at 60 degrees.
  follow->smoothSpeed = 0.0f;
  follow->followRotation = true;
  follow->clampRotation = true;
  w.Step();
  // The pitch of -60 is raised to -45, which reads back as 315. Taken as +300 it would have met
  // the upper limit instead.
  EXPECT_NEAR(cam->LocalEulerAngles().x, 315.0f, 0.05f);
}

TEST(MoveWithTargetTrans, FollowsChosenAxesWithTheOffsetAddedOnce) {
  struct Case {
    bool x, y, z;
    Vec3 expected;
  };
  // Player z 3 and follower z 7 end as 13 and 17, so the offset of 10 applies even when the axis
  // is not followed. Added again on each of the ten steps, it would give 107 in the second case.
  for (const Case c : {Case{true, true, true, {1, 2, 13}}, Case{false, false, false, {5, 6, 17}}}) {
    TestWorld w;
    SceneObject* player = w->CreateObject("Player");
    player->SetPosition({1, 2, 3});
    SceneObject* o = w->CreateObject("Follower");
    o->SetPosition({5, 6, 7});
    auto* m = o->AddComponent<MoveWithTargetTrans>();
    m->m_Xpos = c.x;
    m->m_Ypos = c.y;
    m->m_Zpos = c.z;
    m->m_PlayerTransform = player;
    w.Step(10);
    const Vec3 p = o->Position();
    EXPECT_NEAR(glm::length(p - c.expected), 0.0f, 1e-4f) << p.x << " " << p.y << " " << p.z;
  }
}

TEST(MoveWithTargetTrans, WithoutAPlayerEveryStepFailsWithAnErrorAndNothingMoves) {
  TestWorld w;
  SceneObject* o = w->CreateObject("Follower");
  o->SetPosition({5, 6, 7});
  o->AddComponent<MoveWithTargetTrans>()->m_Zpos = true;
  const LogCapture log;
  w.Step();
  EXPECT_TRUE(log.Contains("Please set PLayer Transform"));
  // The baseline is taken after the first step, so other errors logged at start-up do not matter;
  // four more steps must add exactly four.
  const int first = log.Count(engine::LogLevel::Error);
  w.Step(4);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), first + 4);
  EXPECT_EQ(o->Position(), Vec3(5, 6, 7));
}

TEST(ZINTRotateAndZoomCam, ClampsPitchAndDistanceAndCreatesItsTarget) {
  EXPECT_EQ(ZINTRotateAndZoomCam::ClampPitch(85.0f, -80.0f, 80.0f), 80.0f);
  // -370 is one full turn away from -10, so it is wrapped before the limits apply.
  EXPECT_EQ(ZINTRotateAndZoomCam::ClampPitch(-370.0f, -80.0f, 80.0f), -10.0f);
  TestWorld w;
  SceneObject* cam = w->CreateObject("Camera");
  auto* orbit = cam->AddComponent<ZINTRotateAndZoomCam>();
  w.Step();
  ASSERT_NE(orbit->target.Get(), nullptr);
  EXPECT_EQ(orbit->target->Name(), "Cam Target");
  EXPECT_NEAR(orbit->currentDistance, 5.0f, 1e-4f);
  // The request is cut to 20 while the current distance eases towards it, so only the direction of
  // that movement is checked.
  orbit->desiredDistance = 25.0f;
  w.Step();
  EXPECT_EQ(orbit->desiredDistance, 20.0f);
  EXPECT_GT(orbit->currentDistance, 5.0f);
}

TEST(LockCamera, PinsTheShotsRawPosition) {
  TestWorld w;
  SceneObject* o = w->CreateObject("Shot");
  CameraShot* shot = o->AddComponent<CameraShot>();
  o->AddComponent<LockCameraX>()->m_XPosition = 3.0f;
  // The Z lock keeps its default, which the pose shows to be 10. With no lock on y, the object's
  // own 1 passes through.
  o->AddComponent<LockCameraZ>();
  o->SetPosition({7, 1, 40});
  w.Step();
  Vec3 p;
  Quat r;
  shot->ComputePose(p, r);
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.y, 1.0f);
  EXPECT_EQ(p.z, 10.0f);
}

}  // namespace

namespace {
TEST(USBReplacementController, SetsTheShaderWhileLiveAndClearsIt) {
  TestWorld w;
  SceneObject* o = w->CreateObject("Cam");
  // The object stays off until the shader name is set, because the component applies it on
  // activation. Switching the object on and off is enough; no Step is needed.
  o->SetActive(false);
  Camera* cam = o->AddComponent<Camera>();
  o->AddComponent<USBReplacementController>()->m_replacementShader = "Unlit";
  o->SetActive(true);
  EXPECT_EQ(cam->replacementShader, "Unlit");
  EXPECT_EQ(cam->replacementTag, "RenderType");
  o->SetActive(false);
  EXPECT_TRUE(cam->replacementShader.empty());
}
}  // namespace
