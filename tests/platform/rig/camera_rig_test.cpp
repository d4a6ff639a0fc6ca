/*
 * Checks how camera shots drive the main camera, and how trails and lines keep their points. The
 * fixture builds a world with one tagged camera; a test adds shots or an orbit camera, steps the
 * world, and then reads the camera's position, facing and field of view. LiveShot answers without
 * a step, but the camera itself is read after one. The last test uses its own world with a 0.1 s
 * frame, because its trail counts depend on that length.
 */
#include <gtest/gtest.h>

#include "platform/camera/camera.h"
#include "platform/camera/rig.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// Lifts a low camera to height 4 between the follow step and the aiming, so a test can tell
// whether extensions take part in the result.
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
  // Must stay below w and camera: its initializer uses the world and fills camera. Were camera
  // declared after it, the nullptr initializer would run later and wipe the pointer.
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

  // Same priority as high but activated later, so it takes over at once.
  CameraShot* tie = Shot("tie", 10, {3, 0, 0});
  EXPECT_EQ(CameraRig::LiveShot(), tie);
  high->Owner().SetActive(false);
  high->Owner().SetActive(true);  // reactivated: now the most recent of the two
  EXPECT_EQ(CameraRig::LiveShot(), high);
  // Switching off the component and deactivating its object both take a shot out of the choice,
  // which leaves low despite its priority of 5.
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
  // Player (0, 0, 10) plus offset (0, 2, -6) gives (0, 2, 4), and RaiseFloor lifts y to 4. The aim
  // then points down towards the player, along (0, -4, 6), whose normalized z is about 0.83.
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
  // Zoom 0.5 between radii 2 and 10 gives 2 + 0.5 * 8 = 6. A heading of 90 degrees looks along +X,
  // so the camera stands 6 behind the target on -X.
  EXPECT_NEAR(main->Position().x, -6.0f, 1e-4f);
  EXPECT_NEAR(main->Position().z, 0.0f, 1e-4f);
  EXPECT_NEAR(main->Forward().x, 1.0f, 1e-4f);
}

TEST_F(CameraRigTest, OrbitTurnsWithItsNamedAxesWhileTheNamesAreSet) {
  auto* orbit = w->CreateObject("orbit")->AddComponent<OrbitCamera>();
  orbit->HorizontalAxisValue = 0.0f;
  orbit->VerticalAxisValue = 20.0f;
  orbit->HorizontalSpeed = 100.0f;
  orbit->VerticalSpeed = 50.0f;
  engine::Input::SetAxis("Mouse X", 1.0f);
  engine::Input::SetAxis("Mouse Y", 1.0f);
  w.Step(10);
  EXPECT_NEAR(orbit->HorizontalAxisValue, 10.0f * 100.0f * w.dt(), 1e-3f);
  EXPECT_NEAR(orbit->VerticalAxisValue, 20.0f + 10.0f * 50.0f * w.dt(), 1e-3f);
  orbit->HorizontalAxisName.clear();
  orbit->VerticalAxisName.clear();
  const float h = orbit->HorizontalAxisValue;
  w.Step(10);
  EXPECT_EQ(orbit->HorizontalAxisValue, h) << "cleared names: the orbit stands still";
  orbit->VerticalAxisName = "Mouse Y";
  // Long enough to run into the limit; the value has to equal MaxVertical exactly, not merely come
  // near it.
  w.Step(200);
  EXPECT_EQ(orbit->VerticalAxisValue, orbit->MaxVertical);
  // Axis values are set through static calls, not through this test's world, so they are cleared
  // before the next test.
  engine::Input::ClearAxis("Mouse X");
  engine::Input::ClearAxis("Mouse Y");
}

TEST_F(CameraRigTest, ConfinerKeepsTheShotInsideItsVolume) {
  SceneObject* area = w->CreateObject("Area");
  area->SetPosition({0, 5, 0});
  auto* box = area->AddComponent<BoxCollider>();
  box->SetSize({10, 10, 10});
  box->SetTrigger(true);
  CameraShot* shot = Shot("confined", 10, {20, 0, 3});
  shot->Owner().AddComponent<CameraConfiner>()->BoundingVolume = box;
  w.Step();
  // The box spans -5 to 5 in x and z and 0 to 10 in y. Only x = 20 lies outside and is pulled to
  // 5.
  EXPECT_EQ(main->Position(), Vec3(5, 0, 3));
}

TEST(LineAndTrail, StateOnly) {
  TestWorld w(0.1f);
  SceneObject* o = w->CreateObject("Trail");
  auto* trail = o->AddComponent<TrailRenderer>();
  trail->time = 0.25f;
  for (int i = 0; i < 5; ++i) {
    o->SetPosition({static_cast<float>(i), 0, 0});
    w.Step();
  }
  // After five steps the points are 0.4, 0.3, 0.2, 0.1 and 0 seconds old; the three within 0.25 s
  // stay, oldest first, so index 2 is the newest.
  EXPECT_EQ(trail->positionCount(), 3);  // the points of the last quarter second
  EXPECT_EQ(trail->GetPosition(2), Vec3(4, 0, 0));
  trail->emitting = false;
  w.Step(4);
  EXPECT_EQ(trail->positionCount(), 0);

  auto* line = o->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  line->SetPosition(1, {1, 2, 3});
  // An index past the count neither grows the line nor changes it, and a position holding NaN is
  // dropped too, so point 0 keeps its initial zero.
  line->SetPosition(5, {9, 9, 9});
  line->SetPosition(0, {std::nanf(""), 0, 0});
  EXPECT_EQ(line->Positions(), (std::vector<Vec3>{{0, 0, 0}, {1, 2, 3}}));
}
