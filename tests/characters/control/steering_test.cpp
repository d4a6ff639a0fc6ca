#include "characters/control/steering.h"

#include <gtest/gtest.h>

#include <string>

#include "flow/game_event_names.h"
#include "platform/input/input.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "support/test_world.h"

using namespace engine;
namespace names = GameEventNames;

namespace {

constexpr float kLeftPx = 60.0f;
constexpr float kRightPx = 1020.0f;
constexpr float kRowPx = 700.0f;

// A main camera 10 behind and 5 above the origin, looking along +Z.
class Steering : public ::testing::Test {
 protected:
  Steering() {
    Physics::ResetSettings();
    Input::Reset();
    SceneObject* cam = tw->CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->SetPosition(Vec3(0.0f, 5.0f, -10.0f));
    cam->AddComponent<Camera>();
  }
  ~Steering() override { Input::Reset(); }

  template <class T>
  T* Steerer() {
    SceneObject* o = tw->CreateObject("Steerer");
    o->SetPosition(Vec3(0.0f, 0.0f, -1.0f));
    auto* s = o->AddComponent<T>();
    tw.Step();
    return s;
  }

  // A wall collider tagged "Wall" at x, as the steerer's trigger would meet it.
  Collider& Wall(float x) {
    SceneObject* wall = tw->CreateObject("Wall");
    wall->SetTag("Wall");
    wall->SetPosition(Vec3(x, 0.0f, 0.0f));
    return *wall->AddComponent<BoxCollider>();
  }

  // Holds the finger at `px` for `seconds`.
  void Hold(float px, float seconds) {
    Input::PointerDown(Vec2(px, kRowPx));
    tw.StepSeconds(seconds);
  }
  void Release(float px) {
    Input::PointerUp(Vec2(px, kRowPx));
    tw.Step();
  }

  static float Yaw(const ScriptComponent& c) {
    const float y = ToEuler(c.Owner().Rotation()).y;
    return y > 180.0f ? y - 360.0f : y;
  }
  static float Pitch(const ScriptComponent& c) {
    const float x = ToEuler(c.Owner().Rotation()).x;
    return x > 180.0f ? x - 360.0f : x;
  }

  TestWorld tw{1.0f / 60.0f};
};

TEST_F(Steering, YawFollowsTheHeldFingerWithinTheConeAfterTheHoldTime) {
  auto* r = Steerer<RotateYAxe>();
  int put = 0, released = 0;
  r->OnPutFinger.AddListener([&] { ++put; });
  r->OnReleaseFinger.AddListener([&] { ++released; });
  Hold(kRightPx, 0.25f);  // a tap shorter than the hold time turns nothing
  EXPECT_NEAR(Yaw(*r), 0.0f, 1e-3f);
  Release(kRightPx);
  Hold(kRightPx, 2.0f);
  EXPECT_NEAR(Yaw(*r), 30.0f, 0.01f);
  Input::PointerMove(Vec2(kLeftPx, kRowPx));
  tw.StepSeconds(2.0f);
  EXPECT_NEAR(Yaw(*r), -30.0f, 0.01f);
  Release(kLeftPx);
  EXPECT_EQ(put, 2);
  EXPECT_EQ(released, 2);
  // Released away from walls it stays where it is.
  tw.StepSeconds(1.0f);
  EXPECT_NEAR(Yaw(*r), -30.0f, 0.01f);
}

TEST_F(Steering, AWallBesideNarrowsTheConeAndTurnsTheReleasedRunnerStraight) {
  struct Case {
    float wallX;
    float towardsWallPx, awayPx;
    float away;
  };
  for (const Case& c :
       {Case{4.0f, kRightPx, kLeftPx, -30.0f}, Case{-4.0f, kLeftPx, kRightPx, 30.0f}}) {
    auto* r = Steerer<RotateYAxe>();
    r->OnTriggerEnter(Wall(c.wallX));
    EXPECT_TRUE(r->touchingWall);
    EXPECT_EQ(r->wallSide, c.wallX > 0 ? RotateYAxe::WallSide::right : RotateYAxe::WallSide::left);
    Hold(c.towardsWallPx, 1.5f);
    EXPECT_NEAR(Yaw(*r), 0.0f, 0.01f) << c.wallX;
    Input::PointerMove(Vec2(c.awayPx, kRowPx));
    tw.StepSeconds(1.5f);
    EXPECT_NEAR(Yaw(*r), c.away, 0.01f) << c.wallX;
    Release(c.awayPx);
    tw.StepSeconds(2.0f);
    EXPECT_NEAR(Yaw(*r), 0.0f, 0.1f) << "released beside the wall " << c.wallX;
    // Leaving the wall gives back the whole cone.
    r->OnTriggerExit(Wall(c.wallX));
    EXPECT_EQ(r->wallSide, RotateYAxe::WallSide::empty);
    Hold(c.towardsWallPx, 1.5f);
    EXPECT_NEAR(Yaw(*r), -c.away, 0.01f) << c.wallX;
    Release(c.towardsWallPx);
    tw->Destroy(&r->Owner());
  }
}

TEST_F(Steering, StopRotationForItsOwnIdHoldsItAndSectionStartForgetsTheWall) {
  auto* r = Steerer<RotateYAxe>();
  MMGameEvent::Trigger(names::StopRotation, "12345678");
  EXPECT_FALSE(r->StopRotate);
  MMGameEvent::Trigger(names::StopRotation, std::to_string(r->Owner().InstanceId()));
  ASSERT_TRUE(r->StopRotate);
  Hold(kRightPx, 1.0f);
  EXPECT_NEAR(Yaw(*r), 0.0f, 1e-3f);
  MMGameEvent::Trigger(names::StartRotation, std::to_string(r->Owner().InstanceId()));
  tw.StepSeconds(1.0f);
  EXPECT_GT(Yaw(*r), 10.0f);
  r->OnTriggerEnter(Wall(3.0f));
  MMGameEvent::Trigger(names::SectionStart);
  EXPECT_FALSE(r->touchingWall);
}

TEST_F(Steering, BodyModeTurnsByTheTouchPointsBearingEveryStepWithoutALimit) {
  tw->SetFixedDeltaTime(1.0f / 60.0f);  // one step a frame
  auto* r = Steerer<RotateYAxe>();
  r->rotType = RotateYAxe::RotationType::RigibodyRot;
  r->localRgb = r->Owner().AddComponent<PhysicsBody>();
  r->localRgb->SetKinematic(true);
  int put = 0;
  r->OnPutFinger.AddListener([&] { ++put; });
  Input::PointerDown(Vec2(kRightPx, kRowPx));
  tw.Step(6);
  // The touch point lies at z = 0, right of the origin: a bearing of 90 degrees, so 90 x 5
  // degrees a second, past the cone, from the first held step on.
  ASSERT_NEAR(r->mousePosition.z, 0.0f, 1e-3f);
  ASSERT_GT(r->mousePosition.x, 0.0f);
  EXPECT_NEAR(ToEuler(r->localRgb->Rotation()).y, 6.0f * 90.0f * 5.0f / 60.0f, 0.5f);
  EXPECT_EQ(put, 1);
  // Beside a wall the touch point's x counts as 0: no turn.
  r->touchingWall = true;
  const float before = ToEuler(r->localRgb->Rotation()).y;
  tw.Step(6);
  EXPECT_NEAR(ToEuler(r->localRgb->Rotation()).y, before, 1e-3f);
}

TEST_F(Steering, AutoAimRedrawsEveryRateOfFireWithinTheConeAndNeverWithRateZero) {
  auto* still = Steerer<RotateYAxeAuto>();
  still->RateOfFire = 0.0f;
  auto* aimer = Steerer<RotateYAxeAuto>();
  aimer->RateOfFire = 1.0f;
  aimer->xMin = -100.0f;
  aimer->xMax = 100.0f;
  aimer->TouchPos = Vec3(0.0f, 0.0f, 0.0f);
  aimer->fireTimer = static_cast<float>(tw->Time()) + 1.0f;
  std::vector<float> xs;
  for (int i = 0; i < 4; ++i) {
    tw.StepSeconds(1.0f);
    xs.push_back(aimer->TouchPos.x);
    EXPECT_LE(std::abs(Yaw(*aimer)), 30.0f + 1e-3f);
  }
  EXPECT_NE(xs[0], xs[1]);
  EXPECT_NE(xs[2], xs[3]);
  EXPECT_NEAR(Yaw(*still), 0.0f, 1e-4f);
  EXPECT_EQ(still->TouchPos.x, 0.0f);
  // A wall turns it straight and keeps it from aiming.
  aimer->OnTriggerEnter(Wall(2.0f));
  const float x = aimer->TouchPos.x;
  tw.StepSeconds(3.0f);
  EXPECT_EQ(aimer->TouchPos.x, x);
  EXPECT_NEAR(Yaw(*aimer), 0.0f, 0.05f);
}

TEST_F(Steering, PitchTowardsTheFingerIsClamped) {
  auto* r = Steerer<RotateTowardsTouch>();
  r->xMin = -10.0f;
  r->xMax = 20.0f;
  Input::PointerDown(Vec2(540.0f, 1900.0f));  // high above: pitch up (negative x)
  tw.StepSeconds(2.0f);
  EXPECT_NEAR(Pitch(*r), -10.0f, 0.01f);
  Input::PointerMove(Vec2(540.0f, 0.0f));  // down at the ground
  tw.StepSeconds(2.0f);
  EXPECT_NEAR(Pitch(*r), 20.0f, 0.01f);
}

// A laser pointing along +Z (its left axis) over a "Target" box and the ground behind it.
TEST_F(Steering, LaserStretchesToTheHitAndColoursTheReticleByWhatItAimsAt) {
  SceneObject* laser = tw->CreateObject("Laser");
  laser->SetRotation(Euler(0.0f, 90.0f, 0.0f));
  auto* line = laser->AddComponent<LineRenderer>();
  line->SetPositions({Vec3(0.0f), Vec3(-1.0f, 0.2f, 0.3f)});
  SceneObject* mark = tw->CreateObject("Reticle");
  mark->AddComponent<RectLayout>(Vec2(0.0f), Vec2(0.0f), Vec2(40.0f));
  auto* reticle = mark->AddComponent<Image>();
  auto* l = laser->AddComponent<LaserScript>();
  l->_lineRenderer = line;
  l->reticle = reticle;
  SceneObject* target = tw->CreateObject("Target");
  target->SetTag("Target");
  target->SetPosition(Vec3(0.0f, 0.0f, 8.0f));
  target->AddComponent<BoxCollider>()->SetSize(Vec3(2.0f));
  SceneObject* back = tw->CreateObject("Back");
  back->SetPosition(Vec3(0.0f, 0.0f, 20.0f));
  back->AddComponent<BoxCollider>()->SetSize(Vec3(2.0f));
  tw.Step(2);
  EXPECT_NEAR(line->GetPosition(1).x, -7.0f, 1e-3f);
  EXPECT_EQ(line->GetPosition(1).y, 0.2f);
  EXPECT_EQ(line->GetPosition(1).z, 0.3f);
  EXPECT_EQ(reticle->GetColor(), Color::Red());
  const Vec3 screen = Camera::Main()->WorldToScreenPoint(Vec3(0.0f, 0.0f, 7.0f));
  EXPECT_NEAR(mark->GetComponent<RectLayout>()->anchoredPosition.x, screen.x, 1e-2f);
  EXPECT_NEAR(mark->GetComponent<RectLayout>()->anchoredPosition.y, screen.y, 1e-2f);

  // A disabled reticle stays where it is but still shows what is aimed at.
  reticle->SetEnabled(false);
  const Vec2 kept = mark->GetComponent<RectLayout>()->anchoredPosition;
  target->SetActive(false);
  tw.Step(2);
  EXPECT_NEAR(line->GetPosition(1).x, -19.0f, 1e-3f);
  EXPECT_EQ(reticle->GetColor(), Color::White());
  EXPECT_EQ(mark->GetComponent<RectLayout>()->anchoredPosition, kept);
  // Nothing within reach: nothing changes.
  back->SetActive(false);
  tw.Step(2);
  EXPECT_NEAR(line->GetPosition(1).x, -19.0f, 1e-3f);
}

// A contact reported to a bumper five units from the origin by a box whose centre lies off the
// line from the bumper to the contact point.
TEST_F(Steering, RotateShootPushesADynamicBodyAtTheContactPointOnce) {
  tw->SetFixedDeltaTime(1.0f / 60.0f);
  SceneObject* bumper = tw->CreateObject("Bumper");
  bumper->SetPosition(Vec3(5.0f, 0.0f, 0.0f));
  auto* shoot = bumper->AddComponent<RotateShoot>();
  SceneObject* box = tw->CreateObject("Box");
  box->SetPosition(Vec3(5.5f, 0.0f, 3.0f));
  box->AddComponent<BoxCollider>();
  auto* body = box->AddComponent<PhysicsBody>();
  body->SetUseGravity(false);
  SceneObject* still = tw->CreateObject("Still");
  still->SetPosition(Vec3(-5.0f, 0.0f, 0.0f));
  still->AddComponent<BoxCollider>();
  auto* kinematic = still->AddComponent<PhysicsBody>();
  kinematic->SetKinematic(true);
  tw.Step();

  Contact c;
  c.body = body;
  c.points.push_back(ContactPoint{Vec3(5.0f, 0.0f, 2.5f)});
  shoot->OnContactEnter(c);
  c.body = kinematic;
  shoot->OnContactEnter(c);  // a kinematic body is not pushed
  tw.Step();
  // -d x 100 for one step on a mass of 1 (d: from the bumper to the point, +Z) ...
  EXPECT_NEAR(body->Velocity().z, -100.0f / 60.0f, 1e-3f);
  EXPECT_NEAR(body->Velocity().x, 0.0f, 1e-4f);
  // ... at the point, half a unit left of the box's centre: the spin of that lever, about +Y
  // (a push along -Z left of the centre turns it clockwise seen from above). At the world
  // point -d it would act 5.5 units to the left.
  const Vec3 torque = glm::cross(Vec3(-0.5f, 0.0f, -0.5f), Vec3(0.0f, 0.0f, -100.0f));
  ASSERT_GT(glm::length(torque), 1.0f);
  const Vec3 w = body->AngularVelocity();
  EXPECT_NEAR(w.x, 0.0f, 1e-3f);
  EXPECT_NEAR(w.z, 0.0f, 1e-3f);
  EXPECT_LT(w.y, 0.0f);
  // The unit box's inertia is 1/6 about every axis: dw = torque x 6 x step.
  EXPECT_NEAR(w.y, torque.y * 6.0f / 60.0f, 0.05f);
  EXPECT_EQ(kinematic->Velocity(), Vec3(0.0f));
}

TEST(YawPart, KeepsOnlyTheTurnAboutUp) {
  const Quat q = Euler(25.0f, 40.0f, 10.0f);
  const Vec3 e = ToEuler(YawPart(LookRotation(q * kForward)));
  EXPECT_NEAR(e.x, 0.0f, 1e-3f);
  EXPECT_NEAR(e.z, 0.0f, 1e-3f);
  EXPECT_NEAR(e.y, 40.0f, 1e-2f);
  EXPECT_EQ(YawPart(Quat(0.0f, 1.0f, 0.0f, 0.0f)), Identity());
}

}  // namespace
