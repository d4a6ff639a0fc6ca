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
  for (const Case c : {Case{5, 10}, Case{30, 30}, Case{80, 50}}) {
    const Vec3 out = BallBouncer::Bounce({0, 0, c.arriving}, {0, 0, -1}, 10, 50);
    EXPECT_NEAR(out.z, -c.leaving, 1e-4f) << c.arriving;
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
  }
  EXPECT_EQ(BallBouncer::Bounce(Vec3(0.0f), {0, 1, 0}, 10, 50), Vec3(0.0f));
}

TEST(BallBouncer, BouncesOffAFloorInTheSimulation) {
  TestWorld w(0.02f);
  w->SetFixedDeltaTime(0.02f);
  SceneObject* floor = w->CreateObject("Floor");
  floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
  SceneObject* ball = w->CreateObject("Ball");
  ball->SetPosition({0, 3, 0});
  ball->SetForward({0, -1, 0});
  ball->AddComponent<SphereCollider>();
  PhysicsBody* rb = ball->AddComponent<PhysicsBody>();
  rb->SetUseGravity(false);
  ball->AddComponent<BallBouncer>();
  w.Step(30);
  EXPECT_GT(rb->Velocity().y, 9.0f);
  EXPECT_GT(ball->Position().y, 0.9f);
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
    const float vy = eye->PupilVelocity().y;
    w.Step();
    EXPECT_LE(glm::length(eye->PupilVelocity()), 8.0f * 1.0001f);
    if (eye->PupilVelocity().y < 0.0f) {
      bounced = true;
      before = vy;
    }
  }
  ASSERT_TRUE(bounced);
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
  SceneObject* b = w->CreateObject("FacePlayer");
  b->AddComponent<FaceTarget>()->findPlayer = true;
  const Quat still = b->Rotation();
  SceneObject* c = w->CreateObject("Spinner");
  c->AddComponent<Rotator>()->rotationSpeed = 90.0f;
  w.Step(60);
  // The forward axis points along the line from the object to its target.
  EXPECT_NEAR(glm::dot(a->Forward(), Vec3(0, 0, -1)), 1.0f, 1e-4f);
  EXPECT_EQ(b->Rotation(), still);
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
  o->SetActive(false);
  auto* s = o->AddComponent<SmoothNormals>();
  s->angle = 60.0f;
  o->SetActive(true);
  w.Step();
  ASSERT_NE(f->SharedMesh(), box);
  // Below 90 degrees the box's faces stay hard: every normal is an axis.
  for (const Vec3& n : f->SharedMesh()->normals) {
    EXPECT_NEAR(std::max({std::abs(n.x), std::abs(n.y), std::abs(n.z)}), 1.0f, 1e-4f);
  }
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
