/*
 * Checks throw ballistics, first as plain functions and then through a weapon in a stepped world.
 * The table compares LaunchSpeed with closed-form speeds and ArcPoints is checked on one level
 * throw. The AimWorld tests aim with SetTargetWithAngle, which sets the speed, the holder's
 * facing, the launch axis and the drawn arc together, and then follow what ShootMe does with that
 * aim frame by frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/physics.h"
#include "support/test_world.h"
#include "weapons/throw/ballistics.h"
#include "weapons/throw/throw_controller.h"
#include "weapons/throw/weapon.h"

using engine::Vec3;

namespace {

// Used by the plain function tests only; the world test that needs gravity reads it from the
// physics settings.
constexpr float kG = 9.81f;

struct AimCase {
  const char* label;
  float distance;
  // Height of the start above the target, so a target higher than the start has a negative value.
  float height;
  float angleDegrees;
  float expected;  // < 0: unreachable
};

class LaunchSpeedTable : public ::testing::TestWithParam<AimCase> {};

TEST_P(LaunchSpeedTable, MatchesTheClosedForm) {
  const AimCase& c = GetParam();
  // The expected speeds follow from L^2 = g d^2 / (2 cos a (d sin a + h cos a)). For "below", with
  // d = 10 and h = -3 at 45 degrees, that is 981 / 7 = 140.1, so L is about 11.84.
  const auto speed =
      ballistics::LaunchSpeed(c.distance, c.height, kG, c.angleDegrees * ballistics::kDegToRad);
  if (c.expected < 0.0f) {
    EXPECT_FALSE(speed.has_value());
  } else {
    // Stops this case on an empty result, before the next line dereferences it.
    ASSERT_TRUE(speed.has_value());
    EXPECT_NEAR(*speed, c.expected, 1e-3f);
  }
}

// The labels become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Aim, LaunchSpeedTable,
                         ::testing::Values(
                             // Level ground at 45 degrees: L = sqrt(g d).
                             AimCase{"level10", 10.0f, 0.0f, 45.0f, std::sqrt(kG * 10.0f)},
                             AimCase{"level25", 25.0f, 0.0f, 45.0f, std::sqrt(kG * 25.0f)},
                             // Start 2 above the target at 45 degrees: L^2 = g d^2 / (d + h).
                             AimCase{"above", 10.0f, 2.0f, 45.0f, std::sqrt(kG * 100.0f / 12.0f)},
                             // Target 3 above the start, still reachable.
                             AimCase{"below", 10.0f, -3.0f, 45.0f, std::sqrt(kG * 100.0f / 7.0f)},
                             // Level ground at 30 degrees: L^2 = g d / sin(2a).
                             AimCase{"flat30", 10.0f, 0.0f, 30.0f,
                                     std::sqrt(kG * 10.0f / std::sin(1.0471976f))},
                             // Too high for the angle: d sin a + h cos a <= 0.
                             AimCase{"tooHigh", 10.0f, -20.0f, 30.0f, -1.0f},
                             AimCase{"edge", 10.0f, -10.0f, 45.0f, -1.0f},
                             AimCase{"zeroDistance", 0.0f, 0.0f, 45.0f, -1.0f},
                             AimCase{"vertical", 10.0f, 0.0f, 90.0f, -1.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ArcPoints, LevelThrowStartsAtZeroAndLandsAtTheDistance) {
  const float d = 12.0f;
  const float speed = std::sqrt(kG * d);
  const auto points = ballistics::ArcPoints(speed, d, kG, 45.0f * ballistics::kDegToRad, 20);
  // 20 segments have 21 end points. The assertion also guards the indexing of points[10] below.
  ASSERT_EQ(points.size(), 21u);
  EXPECT_NEAR(engine::Magnitude(points.front()), 0.0f, 1e-6f);
  EXPECT_NEAR(points.back().x, 0.0f, 1e-6f);
  EXPECT_NEAR(points.back().y, 0.0f, 1e-3f);
  EXPECT_NEAR(points.back().z, d, 1e-4f);
  // The top of the arc is halfway, d / 4 high at 45 degrees.
  EXPECT_NEAR(points[10].y, d / 4.0f, 1e-3f);
}

// A holder facing +Z with a launch point 1 up, and a weapon on a kinematic body.
class AimWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    holder = tw->CreateObject("Thrower");
    ctrl = holder->AddComponent<ThrowController>();
    start = tw->CreateObject("DotStart", holder);
    start->SetLocalPosition(Vec3(0.0f, 1.0f, 0.0f));
    arcObject = tw->CreateObject("Arc");
    arcObject->AddComponent<engine::LineRenderer>();
    arc = arcObject->AddComponent<ProjectileArc>();
    weaponObject = tw->CreateObject("Axe");
    weaponObject->SetPosition(Vec3(0.0f, 1.0f, 0.0f));
    body = weaponObject->AddComponent<engine::PhysicsBody>();
    // Kinematic, so gravity does not pull the weapon down during the step that ends the set-up; it
    // waits level with the launch point.
    body->SetKinematic(true);
    weaponObject->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    weapon = weaponObject->AddComponent<WeaponScript>();
    weapon->throwCtrl = ctrl;
    weapon->startPoint = start;
    weapon->projectileArc = arc;
    tw.Step();
  }

  TestWorld tw;
  engine::SceneObject* holder = nullptr;
  ThrowController* ctrl = nullptr;
  engine::SceneObject* start = nullptr;
  engine::SceneObject* arcObject = nullptr;
  ProjectileArc* arc = nullptr;
  engine::SceneObject* weaponObject = nullptr;
  engine::PhysicsBody* body = nullptr;
  WeaponScript* weapon = nullptr;
};

TEST_F(AimWorld, AimTurnsTheHolderAndSetsSpeedArcAndLaunchAxis) {
  const float g = engine::Magnitude(engine::Physics::Gravity());
  // The cursor at (3, 1, 2.5) aims at (3, 1, 4): 5 away on the ground plane, level.
  weapon->SetTargetWithAngle(Vec3(3.0f, 1.0f, 2.5f), 45.0f);
  EXPECT_NEAR(weapon->currentSpeed, std::sqrt(g * 5.0f), 1e-4f);
  EXPECT_FLOAT_EQ(weapon->currentAngle, 45.0f);
  // The aim point lies (3, 4) away on the ground, so the unit direction is (3/5, 4/5) = (0.6,
  // 0.8).
  const Vec3 facing = holder->Forward();
  EXPECT_NEAR(facing.x, 0.6f, 1e-4f);
  EXPECT_NEAR(facing.z, 0.8f, 1e-4f);
  const Vec3 launch = start->Up();
  EXPECT_NEAR(launch.y, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(glm::dot(Vec3(launch.x, 0.0f, launch.z), facing), std::sqrt(0.5f), 1e-4f);
  const auto& line = arcObject->GetComponent<engine::LineRenderer>()->Positions();
  ASSERT_EQ(line.size(), 21u);
  // The arc's points are in its own space: the end is 5 along local z, although the aim point's
  // world z is 4. The arc object's own rotation, checked next, supplies the direction.
  EXPECT_NEAR(line.back().z, 5.0f, 1e-4f);
  EXPECT_NEAR(arcObject->Forward().x, 0.6f, 1e-4f);
}

TEST_F(AimWorld, UnreachableTargetKeepsThePreviousAim) {
  weapon->SetTargetWithAngle(Vec3(0.0f, 1.0f, 6.5f), 45.0f);
  const float speed = weapon->currentSpeed;
  // A copy, not a reference, so the comparison in the loop is against the points as they were
  // before the failed aims.
  const auto line = arcObject->GetComponent<engine::LineRenderer>()->Positions();
  const engine::Quat facing = holder->Rotation();
  // The same 1.5 shift in z applies here. The first target is then 29 above the launch point but
  // only about 4.3 away, too steep for 45 degrees; the second falls exactly on the launch point,
  // at distance 0.
  for (const Vec3& target : {Vec3(4.0f, 30.0f, 0.0f), Vec3(0.0f, 1.0f, -1.5f)}) {
    weapon->SetTargetWithAngle(target, 45.0f);
    EXPECT_FLOAT_EQ(weapon->currentSpeed, speed);
    EXPECT_EQ(arcObject->GetComponent<engine::LineRenderer>()->Positions(), line);
    EXPECT_TRUE(engine::IsFinite(start->Up()));
    EXPECT_EQ(holder->Rotation(), facing);
  }
}

TEST_F(AimWorld, ThrowLandsOnTheAimPoint) {
  // Aim 8 ahead at launch height, throw, and follow the flight down to that height.
  weapon->SetTargetWithAngle(Vec3(0.0f, 1.0f, 6.5f), 45.0f);
  weapon->ShootMe();
  EXPECT_TRUE(weapon->activated);
  float lastZ = 0.0f;
  // At most 240 frames, or 4 s. With gravity 9.81 a level throw of 8 at 45 degrees lasts about
  // 1.28 s, so the loop normally ends at the break.
  for (int i = 0; i < 240; ++i) {
    tw.Step();
    ASSERT_TRUE(engine::IsFinite(weaponObject->Position()));
    // Requiring downward velocity keeps a small dip at the launch from being taken for the
    // landing.
    if (weaponObject->Position().y < 1.0f && body->Velocity().y < 0.0f) break;
    lastZ = weaponObject->Position().z;
  }
  // lastZ is from the frame before the crossing, so it may fall short by one frame of travel,
  // about 0.1 at 6.3 per second; the tolerance leaves room for that.
  EXPECT_NEAR(lastZ, 8.0f, 0.4f);
  // In flight the weapon faces along its velocity.
  EXPECT_GT(glm::dot(weaponObject->Forward(), engine::Normalized(body->Velocity())), 0.99f);
}

TEST_F(AimWorld, ThrowBeforeAnyAimDropsFromTheLaunchPoint) {
  weapon->ShootMe();
  tw.Step(10);
  // No aim has set a speed, so the weapon must not move forward. Ten frames of free fall at
  // gravity 9.81 take it down by roughly 0.14, enough for the next check.
  EXPECT_NEAR(weaponObject->Position().z, 0.0f, 1e-3f);
  EXPECT_LT(weaponObject->Position().y, 1.0f);
}

}  // namespace
