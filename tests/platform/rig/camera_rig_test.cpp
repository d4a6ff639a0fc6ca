#include <gtest/gtest.h>

#include "platform/camera/camera.h"
#include "platform/camera/rig.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

struct RaiseFloor : CameraRigExtension {
  void PostBody(CameraShot&, Vec3& position) override { position.y = std::max(position.y, 4.0f); }
};

class CameraRigTest : public ::testing::Test {
 protected:
  CameraShot* Shot(const char* name, int priority, Vec3 at) {
    SceneObject* o = w->CreateObject(name);
    o->SetPosition(at);
    auto* shot = o->AddComponent<CameraShot>();
    shot->Priority = priority;
    return shot;
  }
  TestWorld w;
  Camera* camera = nullptr;
  SceneObject* main = [this] {
    SceneObject* o = w->CreateObject("Main Camera");
    o->SetTag("MainCamera");
    camera = o->AddComponent<Camera>();
    return o;
  }();
};

}  // namespace

TEST_F(CameraRigTest, HighestPriorityWinsTiesGoToTheLastActivated) {
  CameraShot* low = Shot("low", 5, {1, 0, 0});
  CameraShot* high = Shot("high", 10, {2, 0, 0});
  EXPECT_EQ(CameraRig::LiveShot(), high);
  high->FieldOfView = 40.0f;
  w.Step();
  EXPECT_EQ(main->Position(), Vec3(2, 0, 0));
  EXPECT_FLOAT_EQ(camera->FieldOfView, 40.0f);

  CameraShot* tie = Shot("tie", 10, {3, 0, 0});
  EXPECT_EQ(CameraRig::LiveShot(), tie);
  high->Owner().SetActive(false);
  high->Owner().SetActive(true);  // reactivated: now the most recent of the two
  EXPECT_EQ(CameraRig::LiveShot(), high);
  high->SetEnabled(false);
  tie->Owner().SetActive(false);
  EXPECT_EQ(CameraRig::LiveShot(), low);
  EXPECT_TRUE(low->IsLiveView());
}

TEST_F(CameraRigTest, FollowBodyExtensionsAndLookAt) {
  SceneObject* player = w->CreateObject("player");
  player->SetPosition({0, 0, 10});
  CameraShot* follow = Shot("follow", 10, {0, 0, 0});
  follow->Follow = player;
  follow->LookAt = player;
  follow->HasFollowBody = true;
  follow->Body.CameraFollowOffset = {0, 2, -6};
  follow->Owner().AddComponent<RaiseFloor>();
  w.Step();
  EXPECT_EQ(main->Position(), Vec3(0, 4, 4));
  const Vec3 aim = main->Forward();
  EXPECT_GT(aim.z, 0.8f);
  EXPECT_LT(aim.y, 0.0f);

  player->SetPosition({0, 0, 20});
  w.Step();
  EXPECT_EQ(main->Position(), Vec3(0, 4, 14));
}

TEST_F(CameraRigTest, OrbitTurnsAndZoomsAroundItsTarget) {
  SceneObject* target = w->CreateObject("target");
  auto* orbit = w->CreateObject("orbit")->AddComponent<OrbitCamera>();
  orbit->Follow = target;
  orbit->VerticalAxisValue = 0.0f;
  orbit->NearRadius = 2.0f;
  orbit->FarRadius = 10.0f;
  orbit->ZoomValue = 0.5f;
  orbit->HorizontalAxisValue = 90.0f;
  w.Step();
  EXPECT_NEAR(main->Position().x, -6.0f, 1e-4f);
  EXPECT_NEAR(main->Position().z, 0.0f, 1e-4f);
  EXPECT_NEAR(main->Forward().x, 1.0f, 1e-4f);
}
