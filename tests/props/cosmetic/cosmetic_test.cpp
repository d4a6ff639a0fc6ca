/*
 * Exercises the cosmetic props one by one: a bouncing ball, a parachute, a ground projector, a
 * googly eye, billboards, a dissolve and smoothed meshes. The tests that need a world make their
 * own, set fields on the component, step it and then read velocities, transforms, meshes or
 * material values. Where a test passes a frame length to TestWorld, that length times the number
 * of steps gives the simulated seconds its expected values rest on, so the two must be changed
 * together.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/camera/camera.h"
#include "platform/render/material.h"
#include "platform/world.h"
#include "props/cosmetic/cosmetic.h"
#include "support/test_world.h"

using namespace engine;

namespace {

TEST(BallBouncer, LeavesAWallAtASpeedHeldBetweenTheBounds) {
  struct Case {
    float arriving;
    float leaving;
  };
  // The ball flies along +z into a wall whose normal is -z, so it must leave along -z. Its speed
  // is clamped to the range 10 to 50: 5 is raised to 10, 30 passes unchanged and 80 is cut to 50.
  for (const Case c : {Case{5, 10}, Case{30, 30}, Case{80, 50}}) {
    const Vec3 out = BallBouncer::Bounce({0, 0, c.arriving}, {0, 0, -1}, 10, 50);
    EXPECT_NEAR(out.z, -c.leaving, 1e-4f) << c.arriving;
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
  }
  // A resting ball has no direction to scale up to the minimum speed, so zero must come back as
  // zero instead of NaN.
  EXPECT_EQ(BallBouncer::Bounce(Vec3(0.0f), {0, 1, 0}, 10, 50), Vec3(0.0f));
}

TEST(BallBouncer, BouncesOffAFloorInTheSimulation) {
  TestWorld w(0.02f);
  w->SetFixedDeltaTime(0.02f);
  SceneObject* floor = w->CreateObject("Floor");
  floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
  SceneObject* ball = w->CreateObject("Ball");
  ball->SetPosition({0, 3, 0});
  // Gravity is off and no velocity is set here, so the bouncer has to supply the motion; the
  // forward axis aims it at the floor.
  ball->SetForward({0, -1, 0});
  ball->AddComponent<SphereCollider>();
  PhysicsBody* rb = ball->AddComponent<PhysicsBody>();
  rb->SetUseGravity(false);
  ball->AddComponent<BallBouncer>();
  // 30 steps of 0.02 s give 0.6 s, enough to reach the floor and turn. Without gravity, an upward
  // velocity after a downward start can only come from a bounce.
  w.Step(30);
  EXPECT_GT(rb->Velocity().y, 9.0f);
  EXPECT_GT(ball->Position().y, 0.9f);
}

TEST(SlowDownRgb, ThrownUpKeepsItsRisingDragThenFallsSlowlySwingingUnderItsCanopy) {
  TestWorld w(1.0f / 60.0f);
  // Physics ticks every 0.02 s while frames last 1/60 s, so some frames pass without a physics
  // tick.
  w->SetFixedDeltaTime(0.02f);
  SceneObject* o = w->CreateObject("Parachute");
  o->SetPosition({0, 20, 0});
  o->AddComponent<SphereCollider>();
  PhysicsBody* rb = o->AddComponent<PhysicsBody>();
  SceneObject* model = w->CreateObject("Model", o);
  SceneObject* canopy = w->CreateObject("Canopy", model);
  auto* slow = o->AddComponent<SlowDownRgb>();
  slow->modelTrans = model;
  slow->RisingDrag = 0.5f;
  w.Step();
  EXPECT_EQ(slow->SwingingPart(), canopy);
  rb->SetVelocity({0, 10, 0});
  // Both hold the first frame at which something was seen, and -1 until then: apex the first
  // downward velocity, heavy the first drag of 10.
  int apex = -1, heavy = -1;
  float minY = 0.0f, maxY = 0.0f;
  for (int i = 0; i < 360; ++i) {
    w.Step();
    if (apex < 0 && rb->Velocity().y < 0.0f) apex = i;
    if (apex < 0) {
      ASSERT_FLOAT_EQ(rb->Drag(), 0.5f) << i;
    }
    if (heavy < 0 && rb->Drag() == 10.0f) heavy = i;
    // Euler angles may read 346 where -14 is meant; the signed difference from zero keeps the
    // minimum and maximum meaningful.
    const float y = engine::DeltaAngle(0.0f, canopy->LocalEulerAngles().y);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  ASSERT_GE(apex, 0);
  // At 60 frames a second the bound below adds 6 frames for the 0.1 s, 20 for the longest wait for
  // a check and 2 of slack.
  ASSERT_GE(heavy, apex);
  // The switch comes 0.1 s after a check that saw it falling; checks run every 20 frames.
  EXPECT_LE(heavy - apex, 6 + 20 + 2);
  EXPECT_TRUE(slow->IsFalling());
  EXPECT_TRUE(slow->IsSwinging());
  EXPECT_NEAR(minY, -14.0f, 1.0f);
  EXPECT_NEAR(maxY, 14.0f, 1.0f);
  // The model faces the way it moves: down.
  EXPECT_NEAR(glm::dot(model->Forward(), Vec3(0, -1, 0)), 1.0f, 1e-3f);

  o->SetActive(false);
  EXPECT_FALSE(slow->IsFalling() || slow->IsSwinging());
}

TEST(RayCastVision, StretchesItsProjectorToTheGroundAheadAndHidesItsModelWithoutOne) {
  TestWorld w(0.02f);
  SceneObject* marker = w->CreateObject("Marker");
  SceneObject* projector = w->CreateObject("Projector", marker);
  SceneObject* model = w->CreateObject("Shadow", marker);
  // Starts hidden, so finding it active later proves that the component showed it.
  model->SetActive(false);
  auto* vision = marker->AddComponent<RayCastVision>();
  vision->hitLayerMask = Physics::kAllLayers;
  vision->ProjectorTrans = projector;
  vision->Model = model;
  SceneObject* other = w->CreateObject("Crate");
  // With a depth of 1 the near face lies at z = 1, in the ray's way and inside the layer mask.
  // Only the missing tag keeps it from counting.
  other->SetPosition({0, 0, 1.5f});
  other->AddComponent<BoxCollider>()->SetSize({2, 2, 1});
  w.Step(10);
  // Only ground and obstacles count.
  EXPECT_FALSE(model->ActiveSelf());
  EXPECT_FLOAT_EQ(projector->LocalScale().z, 1.0f);
  other->SetActive(false);
  SceneObject* ground = w->CreateObject("Ground");
  ground->SetTag("Ground");
  // Half the depth of 1 puts the near face at z = 3, which is the z scale the projector must take.
  ground->SetPosition({0, 0, 3.5f});
  ground->AddComponent<BoxCollider>()->SetSize({2, 2, 1});
  w.Step(10);
  EXPECT_TRUE(model->ActiveSelf());
  EXPECT_NEAR(projector->LocalScale().z, 3.0f, 1e-3f);
  // Losing the ground shrinks the projector to 0; it does not go back to the scale of 1 it had
  // before the first hit.
  ground->SetActive(false);
  w.Step(10);
  EXPECT_FALSE(model->ActiveSelf());
  EXPECT_NEAR(projector->LocalScale().z, 0.0f, 1e-3f);
}

TEST(GooglyEye, PupilFallsToTheRimAndComesBackSlowerNeverPastMaxSpeed) {
  TestWorld w(0.01f);
  SceneObject* o = w->CreateObject("Eye");
  GooglyEye* eye = o->AddComponent<GooglyEye>();
  w.Step();
  ASSERT_NE(eye->Pupil(), nullptr);
  EXPECT_EQ(eye->Pupil()->Parent(), eye->Eye());
  float before = 0.0f;
  bool bounced = false;
  for (int i = 0; i < 200 && !bounced; ++i) {
    // Read before the step, so that at the rebound it still holds the last speed towards the rim.
    // Falling shows as positive y here, and the first negative value marks the bounce.
    const float vy = eye->PupilVelocity().y;
    w.Step();
    EXPECT_LE(glm::length(eye->PupilVelocity()), 8.0f * 1.0001f);
    if (eye->PupilVelocity().y < 0.0f) {
      bounced = true;
      before = vy;
    }
  }
  ASSERT_TRUE(bounced);
  // The rebound keeps 0.85 of the speed. The tolerance is wide because the pupil can still gain
  // speed between the reading and the impact.
  EXPECT_NEAR(-eye->PupilVelocity().y, before * 0.85f, before * 0.1f);
  EXPECT_NEAR(glm::length(eye->PupilPosition()), 0.3f, 1e-4f);

  // A paused frame neither divides by zero nor moves the pupil.
  const Vec3 at = eye->PupilPosition();
  w->SetTimeScale(0.0f);
  w.Step(3);
  EXPECT_EQ(eye->PupilPosition(), at);
}

TEST(Billboards, FaceTheirTargetOrStandStill) {
  TestWorld w;
  SceneObject* camera = w->CreateObject("Main Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<Camera>();
  camera->SetPosition({0, 0, -10});
  SceneObject* a = w->CreateObject("FaceCam");
  a->AddComponent<FaceCamera>();
  // No object in this world is tagged as the player, so the search finds nothing and the rotation
  // must stay as it was.
  SceneObject* b = w->CreateObject("FacePlayer");
  b->AddComponent<FaceTarget>()->findPlayer = true;
  const Quat still = b->Rotation();
  SceneObject* c = w->CreateObject("Spinner");
  c->AddComponent<Rotator>()->rotationSpeed = 90.0f;
  w.Step(60);
  // The forward axis points along the line from the object to its target.
  EXPECT_NEAR(glm::dot(a->Forward(), Vec3(0, 0, -1)), 1.0f, 1e-4f);
  EXPECT_EQ(b->Rotation(), still);
  // A quarter turn in the negative direction, -90, reads as 270. DeltaAngle makes a result just
  // under or just over it equally close.
  EXPECT_NEAR(engine::DeltaAngle(c->LocalEulerAngles().y, 270.0f), 0.0f, 1.0f);
}

TEST(DissolveScript, ReachesTheEndValueAfterTheDelay) {
  TestWorld w(0.1f);
  SceneObject* o = w->CreateObject("Dissolving");
  o->AddComponent<MeshFilter>(GetPrimitive(Primitive::Box));
  MeshRenderer* r = o->AddComponent<MeshRenderer>(std::vector<MaterialPtr>{MakeMaterial("m")});
  auto* d = o->AddComponent<DissolveScript>();
  d->startDissolveValue = 0.2f;
  d->endDissolveValue = 1.0f;
  d->delay = 2.0f;
  w.Step();
  const int id = ShaderProperty::PropertyToID("_Dissolve");
  EXPECT_FLOAT_EQ(r->SharedMaterial()->GetFloat(id), 0.2f);
  d->LaunchDissolve();
  // Ten frames of 0.1 s are half of the 2 s, so the value is 0.2 + 0.8 * 0.5 = 0.6. One frame
  // moves it by 0.04, which the tolerance covers.
  w.Step(10);
  EXPECT_NEAR(r->SharedMaterial()->GetFloat(id), 0.6f, 0.05f);
  w.Step(10);
  EXPECT_FLOAT_EQ(r->SharedMaterial()->GetFloat(id), 1.0f);
}

TEST(SmoothNormals, SmoothsACopyBelowTheAngleAndRestoresTheOriginal) {
  EXPECT_THROW(SmoothNormals::CopyMesh(nullptr, nullptr), std::invalid_argument);
  Mesh m;
  EXPECT_THROW(SmoothNormals::CopyMesh(&m, nullptr), std::invalid_argument);

  TestWorld w;
  SceneObject* o = w->CreateObject("Smooth");
  const MeshPtr box = GetPrimitive(Primitive::Box);
  MeshFilter* f = o->AddComponent<MeshFilter>(box);
  // Switched off while the tree is built, so the smoothing starts only once the children and the
  // angle are in place.
  o->SetActive(false);
  // Meshes below it are smoothed too, those switched off are left alone.
  MeshFilter* below = w->CreateObject("Below", o)->AddComponent<MeshFilter>(box);
  SceneObject* off = w->CreateObject("Off", o);
  off->SetActive(false);
  MeshFilter* hidden = off->AddComponent<MeshFilter>(box);
  auto* s = o->AddComponent<SmoothNormals>();
  s->angle = 60.0f;
  o->SetActive(true);
  w.Step();
  // A different mesh pointer shows that a copy is in use and the shared box primitive was not
  // handed back.
  ASSERT_NE(f->SharedMesh(), box);
  EXPECT_NE(below->SharedMesh(), box);
  EXPECT_EQ(hidden->SharedMesh(), box);
  // Below 90 degrees the box's faces stay hard: every normal is an axis.
  for (const Vec3& n : f->SharedMesh()->normals) {
    EXPECT_NEAR(std::max({std::abs(n.x), std::abs(n.y), std::abs(n.z)}), 1.0f, 1e-4f);
  }
  // A changed angle takes effect on the next step. Box faces meet at 90 degrees, so 60 kept them
  // apart and 100 joins them; three equal axes of a unit normal are 1/sqrt(3) = 0.57735 each.
  s->angle = 100.0f;
  w.Step();
  // Above it the three faces at a corner share one diagonal normal.
  for (const Vec3& n : f->SharedMesh()->normals) {
    EXPECT_NEAR(std::abs(n.x), 0.57735f, 1e-3f);
  }
  w->Destroy(s);
  w.Step();
  EXPECT_EQ(f->SharedMesh(), box);
}

}  // namespace
