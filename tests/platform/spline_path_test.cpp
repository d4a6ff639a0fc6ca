/*
 * Checks walking along a path of straight legs by distance. The fixture places an L of two legs,
 * each 10 long, on an object moved 5 along X: points are given relative to the object, while
 * positions come back in world space. The tests read points, facings and closest distances from
 * it, then swap the points to check change notices and paths with nothing to walk.
 */
#include "platform/spline_path.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_world.h"

namespace {

using engine::EndOfPathInstruction;
using engine::Vec3;

// An L-shaped path of length 20 placed 5 along X: 10 forward, then 10 to the right.
class SplinePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneObject* o = tw->CreateObject("Path");
    o->SetPosition(Vec3(5.0f, 0.0f, 0.0f));
    path = o->AddComponent<engine::SplinePath>();
    path->SetPoints({Vec3(0.0f), Vec3(0.0f, 0.0f, 10.0f), Vec3(10.0f, 0.0f, 10.0f)});
  }
  TestWorld tw;
  engine::SplinePath* path = nullptr;
};

TEST_F(SplinePathTest, PointsAtADistanceFollowTheEndRule) {
  EXPECT_FLOAT_EQ(path->Length(), 20.0f);
  struct Case {
    float distance;
    EndOfPathInstruction end;
    Vec3 point;
  };
  // Stop clamps to 0 and 20. Loop wraps: 25 becomes 5 and -5 becomes 15. Reverse walks back after
  // the end: 25 becomes 40 - 25 = 15, 38 becomes 2, and 45 is on its way forward again at 5.
  const std::vector<Case> cases = {
      {5.0f, EndOfPathInstruction::Stop, Vec3(5.0f, 0.0f, 5.0f)},
      {15.0f, EndOfPathInstruction::Stop, Vec3(10.0f, 0.0f, 10.0f)},
      {25.0f, EndOfPathInstruction::Stop, Vec3(15.0f, 0.0f, 10.0f)},
      {-3.0f, EndOfPathInstruction::Stop, Vec3(5.0f, 0.0f, 0.0f)},
      {25.0f, EndOfPathInstruction::Loop, Vec3(5.0f, 0.0f, 5.0f)},
      {-5.0f, EndOfPathInstruction::Loop, Vec3(10.0f, 0.0f, 10.0f)},
      {25.0f, EndOfPathInstruction::Reverse, Vec3(10.0f, 0.0f, 10.0f)},
      {38.0f, EndOfPathInstruction::Reverse, Vec3(5.0f, 0.0f, 2.0f)},
      {45.0f, EndOfPathInstruction::Reverse, Vec3(5.0f, 0.0f, 5.0f)},
  };
  for (const Case& c : cases) {
    const Vec3 p = path->GetPointAtDistance(c.distance, c.end);
    EXPECT_NEAR(p.x, c.point.x, 1e-4f) << c.distance << " rule " << static_cast<int>(c.end);
    EXPECT_NEAR(p.z, c.point.z, 1e-4f) << c.distance << " rule " << static_cast<int>(c.end);
  }
  // The facing is the way the path runs there.
  const Vec3 first = path->GetRotationAtDistance(5.0f) * engine::kForward;
  const Vec3 second = path->GetRotationAtDistance(15.0f) * engine::kForward;
  EXPECT_NEAR(first.z, 1.0f, 1e-4f);
  EXPECT_NEAR(second.x, 1.0f, 1e-4f);
}

TEST_F(SplinePathTest, ClosestDistanceAndChangeNotification) {
  // Relative to the object this is (-2, 1, 4), nearest to the first leg at z = 4. The next point
  // is (7, 0, 14), nearest to the second leg at x = 7, so 10 + 7 = 17. The last lies before the
  // start and gives 0.
  EXPECT_NEAR(path->GetClosestDistanceAlongPath(Vec3(3.0f, 1.0f, 4.0f)), 4.0f, 1e-4f);
  EXPECT_NEAR(path->GetClosestDistanceAlongPath(Vec3(12.0f, 0.0f, 14.0f)), 17.0f, 1e-4f);
  EXPECT_NEAR(path->GetClosestDistanceAlongPath(Vec3(0.0f, 0.0f, -9.0f)), 0.0f, 1e-4f);
  int changes = 0;
  const int id = path->AddChangedListener([&changes] { ++changes; });
  path->SetPoints({Vec3(0.0f), Vec3(0.0f, 0.0f, 4.0f)});
  // The listener has run by the time SetPoints returns; no world step is needed.
  EXPECT_EQ(changes, 1);
  EXPECT_FLOAT_EQ(path->Length(), 4.0f);
  // After removal by id, the next SetPoints must leave the counter alone.
  path->RemoveChangedListener(id);
  path->SetPoints({Vec3(0.0f)});
  EXPECT_EQ(changes, 1);
  // One point or none: the point itself, nothing to walk.
  EXPECT_EQ(path->GetPointAtDistance(3.0f), Vec3(5.0f, 0.0f, 0.0f));
  path->SetPoints({});
  // With no points at all, the answer is the object's own position.
  EXPECT_EQ(path->GetPointAtDistance(3.0f), Vec3(5.0f, 0.0f, 0.0f));
  EXPECT_EQ(path->GetClosestDistanceAlongPath(Vec3(1.0f)), 0.0f);
}

}  // namespace
