/*
 * Checks the distance a path mover covers per frame, the way it faces and that stopping holds.
 */
#include "platform/path_mover.h"

#include <gtest/gtest.h>

#include "support/test_world.h"

using namespace engine;

namespace {

TEST(PathMover, WalksThePointsAtItsSpeedFacingOnAndStopsForGood) {
  TestWorld tw(0.1f);
  SceneObject* o = tw->CreateObject("Car");
  auto* mover = o->AddComponent<PathMover>();
  mover->Points = {Vec3(0, 0, 2), Vec3(2, 0, 2)};
  mover->Speed = 15.0f;
  tw.Step();
  // Speed 15 at 0.1 s a frame covers 1.5. The second frame spends 0.5 finishing the first leg and
  // the remaining 1.0 along x, which ends at (1, 0, 2).
  EXPECT_NEAR(Distance(o->Position(), Vec3(0, 0, 1.5f)), 0.0f, 1e-4f);
  tw.Step();  // round the corner within one frame
  EXPECT_NEAR(Distance(o->Position(), Vec3(1, 0, 2)), 0.0f, 1e-4f);
  EXPECT_NEAR(Angle(o->Forward(), Vec3(1, 0, 0)), 0.0f, 0.1f);
  mover->Stop();
  tw.Step(5);
  EXPECT_NEAR(Distance(o->Position(), Vec3(1, 0, 2)), 0.0f, 1e-4f);
  EXPECT_FALSE(mover->IsMoving());

  SceneObject* loop = tw->CreateObject("Loop");
  auto* round = loop->AddComponent<PathMover>();
  round->Points = {Vec3(0), Vec3(0)};
  round->Loop = true;
  tw.Step();  // points in one place: no endless round within the frame
  EXPECT_TRUE(round->IsMoving());
}

}  // namespace
