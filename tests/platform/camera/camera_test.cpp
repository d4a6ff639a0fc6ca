#include "platform/camera/camera.h"

#include <gtest/gtest.h>

#include "support/test_world.h"

using namespace engine;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Camera, MainAndStackOrder) {
  TestWorld tw;
  EXPECT_EQ(Camera::Main(), nullptr);
  SceneObject* a = tw->CreateObject("UiCam");
  auto* ui = a->AddComponent<Camera>();
  ui->Depth = 5;
  SceneObject* b = tw->CreateObject("MainCam");
  b->SetTag("MainCamera");
  auto* main = b->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), main);
  const auto stack = Camera::AllCameras();
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack[0], main);
  b->SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST(Camera, ScreenWorldConversionsRoundTrip) {
  TestWorld tw;
  Camera::SetScreenSize(1080, 1920);
  SceneObject* o = tw->CreateObject("Cam");
  o->SetPosition(Vec3(1, 10, -5));
  o->SetRotation(Euler(30, 20, 0));
  auto* cam = o->AddComponent<Camera>();
  // The screen centre lies on the forward axis.
  ExpectNear(cam->ScreenToWorldPoint(Vec3(540, 960, 10)), o->Position() + o->Forward() * 10.0f);
  const Vec3 world(3, 2, 8);
  const Vec3 screen = cam->WorldToScreenPoint(world);
  ExpectNear(cam->ScreenToWorldPoint(screen), world);
  // Top edge at the vertical field of view.
  o->SetRotation(Identity());
  const Vec3 top = cam->ScreenToWorldPoint(Vec3(540, 1920, 1));
  EXPECT_NEAR(top.y - 10.0f, std::tan(glm::radians(30.0f)), 1e-4f);

  const Ray ray = cam->ScreenPointToRay(Vec2(540, 960));
  ExpectNear(ray.direction, kForward);
  ExpectNear(ray.origin, o->Position() + kForward * cam->NearClipPlane);
}

// A camera drawing into part of the screen (bars left and right): its picture's centre is the
// screen's centre, its edges the part's edges, and the aspect is the part's.
TEST(Camera, ARectLimitsThePictureToItsPartOfTheScreen) {
  TestWorld tw;
  Camera::SetScreenSize(1080, 1920);
  SceneObject* o = tw->CreateObject("Cam");
  auto* cam = o->AddComponent<Camera>();
  cam->rect = Vec4(0.25f, 0.0f, 0.5f, 1.0f);
  EXPECT_EQ(cam->PixelWidth(), 540);
  EXPECT_EQ(cam->PixelHeight(), 1920);
  EXPECT_FLOAT_EQ(cam->Aspect(), 540.0f / 1920.0f);
  ExpectNear(cam->WorldToScreenPoint(Vec3(0, 0, 10)), Vec3(540, 960, 10));
  ExpectNear(cam->ScreenPointToRay(Vec2(540, 960)).direction, kForward);
  // The part's left edge is the picture's: half the horizontal field of view off the axis.
  const Vec3 left = cam->ScreenToWorldPoint(Vec3(270, 960, 1));
  EXPECT_NEAR(left.x, -std::tan(glm::radians(30.0f)) * cam->Aspect(), 1e-4f);
  ExpectNear(cam->ScreenToViewportPoint(Vec3(270, 960, 1)), Vec3(0.0f, 0.5f, 1.0f));
  ExpectNear(cam->ViewportToScreenPoint(Vec3(1.0f, 1.0f, 2.0f)), Vec3(810, 1920, 2));
}

TEST(Camera, RayAgainstPlane) {
  const Plane ground(kUp, Vec3(0, 1, 0));
  float enter = 0;
  ASSERT_TRUE(ground.Raycast(Ray{Vec3(0, 5, 0), Normalized(Vec3(0, -1, 1))}, enter));
  EXPECT_NEAR(enter, 4.0f * std::sqrt(2.0f), 1e-4f);
  EXPECT_FALSE(ground.Raycast(Ray{Vec3(0, 5, 0), kForward}, enter));
  EXPECT_EQ(enter, 0.0f);
  EXPECT_FALSE(ground.Raycast(Ray{Vec3(0, 5, 0), kUp}, enter));
  EXPECT_LT(enter, 0.0f);
}

}  // namespace
