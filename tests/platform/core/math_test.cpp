/*
 * Pins down the rotation conventions and the edge cases of the vector and angle helpers, comparing
 * within a tolerance where rounding may differ.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math.h"

using namespace engine;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

bool HasNaN(const Quat& q) {
  return std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w);
}

}  // namespace

TEST(Math, EulerFollowsEngineConventions) {
  // Positive yaw turns forward towards +X, positive pitch turns it down, roll keeps it.
  struct Case {
    Vec3 euler;
    Vec3 forward;
  } cases[] = {
      {{0, 90, 0}, {1, 0, 0}}, {{0, -90, 0}, {-1, 0, 0}}, {{90, 0, 0}, {0, -1, 0}},
      {{0, 0, 90}, {0, 0, 1}}, {{0, 180, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases)
    ExpectNear(Euler(c.euler) * kForward, c.forward);
  // Roll applies before pitch and yaw: right vector after roll 90 and yaw 90.
  ExpectNear(Euler(0, 90, 90) * kRight, {0, 1, 0});
}

TEST(Math, EulerRoundTrips) {
  const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {80, 10, 200}};
  for (const Vec3& e : cases) {
    const Quat q = Euler(e);
    // Rotations are compared, not angles, since several triples describe one rotation: a pitch of
    // 350 may come back as -10.
    const Quat back = Euler(ToEuler(q));
    EXPECT_LT(Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
  }
  const Vec3 e = ToEuler(Euler(10, 20, 30));
  ExpectNear(e, {10, 20, 30}, 1e-3f);
}

TEST(Math, LookRotationNeverYieldsNaN) {
  // The inputs with no usable answer from a plain cross product with up: no direction, straight up
  // or down, not of unit length, and almost zero.
  const Vec3 forwards[] = {{0, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 5, 0}, {1e-9f, 0, 0}};
  for (const Vec3& f : forwards) {
    const Quat q = LookRotation(f);
    EXPECT_FALSE(HasNaN(q));
  }
  EXPECT_EQ(LookRotation(Vec3(0.0f)), Identity());
  ExpectNear(LookRotation({0, 1, 0}) * kForward, {0, 1, 0});
  ExpectNear(LookRotation({1, 0, 0}) * kForward, {1, 0, 0});
  ExpectNear(LookRotation({1, 0, 0}) * kUp, {0, 1, 0});
}

TEST(Math, VectorHelpers) {
  EXPECT_EQ(Normalized(Vec3(0.0f)), Vec3(0.0f));
  ExpectNear(MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  // The step of 3 is longer than the distance of 1, so it stops at the target.
  ExpectNear(MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
  EXPECT_FLOAT_EQ(Angle(Vec3(1, 0, 0), Vec3(0, 0, 1)), 90.0f);
  EXPECT_FLOAT_EQ(Angle(Vec3(0.0f), Vec3(0, 0, 1)), 0.0f);
  // The short way from 350 to 10 crosses zero: +20, not -340.
  EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
  // An empty range would divide by zero; the answer is 0.
  EXPECT_FLOAT_EQ(InverseLerp(2, 2, 5), 0);
  // With length 2, the value 3 has gone up to 2 and come back by 1.
  EXPECT_FLOAT_EQ(PingPong(3, 2), 1);
}
