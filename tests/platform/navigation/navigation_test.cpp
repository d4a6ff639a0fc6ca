/*
 * Bakes a navigation surface over a walled floor and steps a world while agents cross it, checking
 * path length, pending state, stopping, braking and arrival. The fixture puts its colliders under
 * an inactive section; a test may still alter them until it calls Bake, which activates the
 * section, and places its agents after that. An agent accepts a destination at once but plans in
 * the next step, so tests step before they read the path. Two tests without the fixture cover an
 * agent with no baked area and the noise function.
 */
#include "platform/navigation/navigation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/noise.h"
#include "platform/physics/physics.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// Baked heights sit within a cell height of the floor: compare over the ground.
float FlatDistance(const Vec3& a, const Vec3& b) {
  return Distance(Vec3(a.x, 0.0f, a.z), Vec3(b.x, 0.0f, b.z));
}

// A 20 by 20 floor (top at y 0) with a wall across its middle that leaves a gap at +x.
class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() {
    // These settings belong to no world object, so they are reset at both ends to keep one test's
    // changes out of the next.
    Physics::ResetSettings();
    section_ = tw_->CreateObject("Section");
    section_->SetActive(false);
    Static("Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(20.0f, 1.0f, 20.0f));
    // Centre x -2 and width 16 make the wall run from x -10, the floor's edge, to x 6; the gap is
    // the 4 units from there to x 10.
    wall_ = Static("Wall", Vec3(-2.0f, 1.0f, 0.0f), Vec3(16.0f, 2.0f, 1.0f));
  }
  ~NavigationTest() override { Physics::ResetSettings(); }

  SceneObject* Static(const char* name, const Vec3& at, const Vec3& size) {
    SceneObject* o = tw_->CreateObject(name, section_);
    o->SetLocalPosition(at);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  NavigationSurface* Bake() {
    // Activation is what bakes, so the surface is added first and the colliders must be in place
    // by then.
    auto* surface = section_->AddComponent<NavigationSurface>();
    section_->SetActive(true);
    return surface;
  }
  NavigationAgent* Agent(const Vec3& at) {
    SceneObject* o = tw_->CreateObject("Agent");
    o->SetPosition(at);
    return o->AddComponent<NavigationAgent>();
  }
  // Frames until the agent has no path left (at most `limit`).
  int WalkToEnd(NavigationAgent& agent, int limit = 1200) {
    // A pending path counts as still walking. The loop steps before it tests, so the result is at
    // least 1, and a result equal to the limit may mean the agent never arrived.
    int frames = 0;
    do {
      tw_.Step();
      ++frames;
    } while ((agent.PathPending() || agent.HasPath()) && frames < limit);
    return frames;
  }

  TestWorld tw_;
  SceneObject* section_ = nullptr;
  SceneObject* wall_ = nullptr;
};

TEST_F(NavigationTest, BakesOnActivationAndWalksAroundTheWall) {
  NavigationSurface* surface = Bake();
  ASSERT_TRUE(surface->IsBaked());
  EXPECT_GT(surface->PolygonCount(), 0);
  EXPECT_GT(surface->BakeMilliseconds(), 0.0);

  NavigationAgent* agent = Agent(Vec3(-6.0f, 0.0f, -5.0f));
  agent->speed = 4.0f;
  // By hand, the way round is about 12.8 to the wall's end at (6, -0.5), 1 past it and 12.8 back:
  // some 26.6 in all.
  const Vec3 goal(-6.0f, 0.0f, 5.0f);
  agent->SetDestination(goal);
  tw_.Step();
  ASSERT_TRUE(agent->OnNavigationArea());
  // The wall ends at x 6: the way round is far longer than the 10 straight across.
  EXPECT_GT(agent->RemainingDistance(), 20.0f);

  const Bounds wall{Vec3(-10.0f, 0.0f, -0.5f), Vec3(6.0f, 2.0f, 0.5f)};
  int frames = 0;
  while (agent->HasPath() && frames++ < 1200) {
    tw_.Step();
    // The probe sits half a unit above the agent's position, well within the wall's height of 0 to
    // 2, so a small error in baked height can't hide a crossing.
    EXPECT_FALSE(wall.Contains(agent->Owner().Position() + Vec3(0.0f, 0.5f, 0.0f)))
        << "inside the wall at frame " << frames;
  }
  EXPECT_LT(FlatDistance(agent->Owner().Position(), goal), 0.05f);
  EXPECT_FLOAT_EQ(agent->RemainingDistance(), 0.0f);
}

TEST_F(NavigationTest, TriggersAndBodiesDoNotBlockTheArea) {
  wall_->GetComponent<BoxCollider>()->SetTrigger(true);
  SceneObject* crate = Static("Crate", Vec3(3.0f, 1.0f, 0.0f), Vec3(8.0f, 2.0f, 1.0f));
  crate->AddComponent<PhysicsBody>()->SetKinematic(true);
  Bake();
  NavigationAgent* agent = Agent(Vec3(-6.0f, 0.0f, -5.0f));
  agent->SetDestination(Vec3(-6.0f, 0.0f, 5.0f));
  tw_.Step();
  ASSERT_TRUE(agent->OnNavigationArea());
  // Straight across is 10 and round the wall about 26.6, so half a unit of slack still tells the
  // two apart.
  EXPECT_NEAR(agent->RemainingDistance(), 10.0f, 0.5f);
}

TEST_F(NavigationTest, RemainingDistanceIsDefinedWhilePending) {
  Bake();
  NavigationAgent* agent = Agent(Vec3(5.0f, 0.0f, -5.0f));
  agent->SetDestination(Vec3(8.0f, 0.0f, -1.0f));
  EXPECT_TRUE(agent->PathPending());
  // Before planning, the distance is the straight line: 3 in x and 4 in z give 5. The step below
  // both plans and moves, which brings it under 5.
  EXPECT_FLOAT_EQ(agent->RemainingDistance(), 5.0f);
  tw_.Step();
  EXPECT_FALSE(agent->PathPending());
  EXPECT_TRUE(agent->HasPath());
  EXPECT_LT(agent->RemainingDistance(), 5.0f);
  // A new destination is pending again until the next update.
  agent->SetDestination(Vec3(5.0f, 0.0f, -8.0f));
  EXPECT_TRUE(agent->PathPending());
  EXPECT_NEAR(agent->RemainingDistance(), Distance(agent->Owner().Position(), Vec3(5, 0, -8)),
              1e-4f);
}

TEST_F(NavigationTest, StoppedAgentFollowsItsTransformAndResumesFromThere) {
  Bake();
  NavigationAgent* agent = Agent(Vec3(-6.0f, 0.0f, -5.0f));
  agent->SetDestination(Vec3(-6.0f, 0.0f, -9.0f));
  tw_.Step(10);
  agent->SetStopped(true);
  const Vec3 moved(-8.0f, 0.0f, 7.0f);  // across the wall
  for (int i = 0; i < 30; ++i) {
    // Something other than the agent moves the object here, 0.01 a frame. The exact comparison
    // after the step shows that a stopped agent doesn't pull it back.
    agent->Owner().SetPosition(moved + Vec3(0.01f * static_cast<float>(i), 0.0f, 0.0f));
    tw_.Step();
    EXPECT_EQ(agent->Owner().Position(), moved + Vec3(0.01f * static_cast<float>(i), 0, 0));
    EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
  }
  // No new SetDestination: the goal given before the stop must still hold.
  agent->SetStopped(false);
  tw_.Step();
  // Planned again from the far side of the wall: the way back goes round it.
  EXPECT_GT(agent->RemainingDistance(), 20.0f);
  WalkToEnd(*agent);
  EXPECT_LT(FlatDistance(agent->Owner().Position(), Vec3(-6.0f, 0.0f, -9.0f)), 0.05f);
}

TEST_F(NavigationTest, AutoBrakingSlowsDownBeforeTheDestination) {
  Bake();
  struct Case {
    bool braking;
    bool slowAtTheEnd;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    NavigationAgent* agent = Agent(Vec3(5.0f, 0.0f, -8.0f));
    agent->speed = 5.0f;
    // Reaching speed 5 at this rate takes 25 / 20 = 1.25 units, and stopping takes as much, so the
    // walk of 6 has room for both.
    agent->acceleration = 10.0f;
    agent->autoBraking = c.braking;
    agent->SetDestination(Vec3(5.0f, 0.0f, -2.0f));
    float lastSpeed = 0.0f;
    for (int i = 0; i < 600 && (agent->PathPending() || agent->HasPath()); ++i) {
      const float speed = Magnitude(agent->Velocity());
      // Zero readings are skipped, so this keeps the last speed at which the agent was still
      // moving.
      if (speed > 0.0f) lastSpeed = speed;
      tw_.Step();
    }
    EXPECT_LT(FlatDistance(agent->Owner().Position(), Vec3(5.0f, 0.0f, -2.0f)), 0.05f);
    if (c.slowAtTheEnd) {
      EXPECT_LT(lastSpeed, 1.5f) << "braking";
    } else {
      EXPECT_NEAR(lastSpeed, 5.0f, 0.01f) << "no braking";
    }
    tw_->Destroy(agent->OwnerPtr());
    tw_.Step();
  }
}

TEST(NavigationPlane, WithoutABakedAreaWalksStraightAtItsHeight) {
  TestWorld tw;
  SceneObject* o = tw->CreateObject("Agent");
  o->SetPosition(Vec3(0.0f, 1.5f, 0.0f));
  auto* agent = o->AddComponent<NavigationAgent>();
  agent->speed = 3.0f;
  agent->SetDestination(Vec3(3.0f, 0.0f, 4.0f));
  tw.Step();
  EXPECT_FALSE(agent->OnNavigationArea());
  // 3 in x and 4 in z give 5; the slack covers the first step's 3 / 60 = 0.05. The goal's height
  // of 0 doesn't count, as the agent keeps its own 1.5.
  EXPECT_NEAR(agent->RemainingDistance(), 5.0f, 0.1f);
  for (int i = 0; i < 300 && agent->HasPath(); ++i) {
    tw.Step();
    EXPECT_FLOAT_EQ(o->Position().y, 1.5f);
  }
  EXPECT_LT(Distance(o->Position(), Vec3(3.0f, 1.5f, 4.0f)), 1e-3f);
}

TEST(PerlinNoise, StaysInRangeIsSmoothAndHalfOnTheGrid) {
  float lo = 1.0f, hi = 0.0f;
  for (int i = -200; i <= 200; ++i) {
    for (int j = -200; j <= 200; ++j) {
      const float x = static_cast<float>(i) * 0.137f, y = static_cast<float>(j) * 0.071f;
      const float n = PerlinNoise(x, y);
      ASSERT_GE(n, 0.0f);
      ASSERT_LE(n, 1.0f);
      lo = std::min(lo, n);
      hi = std::max(hi, n);
      // A change below 0.01 over 0.001 bounds the slope at 10 and would expose a jump at a cell
      // border.
      EXPECT_LT(std::abs(PerlinNoise(x + 1e-3f, y) - n), 0.01f);
    }
  }
  // It spreads over most of the range instead of hugging the middle.
  EXPECT_LT(lo, 0.2f);
  EXPECT_GT(hi, 0.8f);
  // Gradient noise is zero at whole coordinates, which lands on 0.5 once moved into 0 to 1.
  // Doubling p keeps the second coordinate whole too.
  for (const float p : {-3.0f, 0.0f, 1.0f, 17.0f, 300.0f})
    EXPECT_FLOAT_EQ(PerlinNoise(p, 2.0f * p), 0.5f);
  EXPECT_FLOAT_EQ(PerlinNoise(NAN, 0.0f), 0.5f);
  EXPECT_EQ(PerlinNoise(0.3f, 0.7f), PerlinNoise(0.3f, 0.7f));
}

}  // namespace
