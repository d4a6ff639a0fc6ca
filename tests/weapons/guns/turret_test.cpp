/*
 * Steps turrets, projectiles and bouncing shots through small worlds and checks timing, direction
 * and lifetime against sums based on the frame length. Turret shots come out of a general pool
 * that needs a moment to fill; the projectile tests build their shots directly and need no pool.
 * Bouncing shots are followed frame by frame through their trail object until it is removed.
 */
#include "weapons/guns/turret.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"
#include "support/general_pool.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class Turret : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    MakeGeneralPool({{projectile, 4, true, false}});
    tw.StepSeconds(0.2f);  // the pool fills itself after a moment
  }

  // A yaw of 90 degrees turns forward from +Z to +X, so a shot that ignored the turret's rotation
  // would be noticed. Callers can still change fields before the next step.
  Korvani::WeaponScriptCtrl* MakeTurret(float rate, float inaccuracy = 0.0f) {
    SceneObject* turret = tw->CreateObject("Turret");
    turret->SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));
    auto* ctrl = turret->AddComponent<Korvani::WeaponScriptCtrl>();
    ctrl->startPos = tw->CreateObject("Muzzle", turret);
    ctrl->startPos->SetLocalPosition(Vec3(0.0f, 0.0f, 1.0f));
    ctrl->projMuzzleVelocity = 20.0f;
    ctrl->projPrefab = projectile;
    ctrl->RateOfFire = rate;
    ctrl->Inaccuracy = inaccuracy;
    return ctrl;
  }
  // Projectiles out of the pool and flying.
  std::vector<projectileScript*> Flying() {
    std::vector<projectileScript*> out;
    for (projectileScript* p : tw.world().FindObjectsOfType<projectileScript>())
      if (p->Owner().ActiveInHierarchy() && p->Owner().Parent() == nullptr) out.push_back(p);
    return out;
  }

  TestWorld tw{1.0f / 50.0f};
  engine::TemplatePtr projectile = engine::MakeTemplate(
      "Shell", [](SceneObject& root) { root.AddComponent<projectileScript>(); });
};

TEST_F(Turret, FiresAtTheFirstFramePastItsTimerSoTheIntervalRoundsUpToFrames) {
  struct Case {
    float rate;
    int framesBetweenShots;
  };
  // 50 frames per second: 0 fires every frame, 0.05 s waits 3 frames, 0.11 s waits 6.
  for (const Case c : {Case{0.0f, 1}, Case{0.05f, 3}, Case{0.11f, 6}}) {
    SCOPED_TRACE(c.rate);
    // With frames of 0.02 s, two frames (0.04) do not reach 0.05 s but three (0.06) do; 0.11 s
    // lies between five frames (0.10) and six (0.12).
    Korvani::WeaponScriptCtrl* turret = MakeTurret(c.rate);
    std::vector<int> shotFrames;
    // A shot shows as growth of the flying count. That works because 20 frames are 0.4 s, far
    // below the 15 s life of a projectile, so none drops out meanwhile.
    std::size_t seen = Flying().size();
    for (int frame = 0; frame < 20; ++frame) {
      tw.Step();
      const std::size_t now = Flying().size();
      if (now > seen) shotFrames.push_back(frame);
      seen = now;
    }
    ASSERT_GE(shotFrames.size(), 3u);
    for (std::size_t i = 1; i < shotFrames.size(); ++i)
      EXPECT_EQ(shotFrames[i] - shotFrames[i - 1], c.framesBetweenShots);
    // The first shot comes one interval after the turret first ran.
    EXPECT_LE(shotFrames.front(), c.framesBetweenShots);
    // The turret and its shots have to go before the next case, or they would be counted with the
    // new turret's.
    tw->Destroy(&turret->Owner());
    for (projectileScript* p : Flying())
      tw->Destroy(&p->Owner());
    tw.Step();
  }
}

TEST_F(Turret, ShotsLeaveTheMuzzleAlongTheForwardAxisAtMuzzleSpeedWithOrWithoutSpread) {
  MakeTurret(0.1f);
  tw.StepSeconds(0.15f);
  std::vector<projectileScript*> shots = Flying();
  ASSERT_EQ(shots.size(), 1u);
  // Along +X: the turret is turned to face it.
  ExpectNear(shots[0]->muzzleVelocity, Vec3(20.0f, 0.0f, 0.0f), 1e-4f);
  EXPECT_EQ(shots[0]->Owner().Parent(), nullptr);

  for (projectileScript* p : Flying())
    tw->Destroy(&p->Owner());
  tw.Step();
  // The first turret keeps firing straight shots, so both kinds are in the list. Spread may turn a
  // shot but not change its speed of 20; an offset of 0.1 is about 0.3 degrees, and one such shot
  // is enough.
  MakeTurret(0.0f, 0.5f)->Owner().SetPosition(Vec3(0.0f, 10.0f, 0.0f));
  tw.Step(10);
  bool spread = false;
  for (projectileScript* p : Flying()) {
    EXPECT_NEAR(glm::length(p->muzzleVelocity), 20.0f, 1e-3f);
    spread = spread || glm::length(p->muzzleVelocity - Vec3(20.0f, 0.0f, 0.0f)) > 0.1f;
  }
  EXPECT_TRUE(spread);
}

// Covers a disabled turret, a prefab that has no pool and a pooled prefab without a
// projectileScript. The 0.3 s outlasts the pool's filling time and leaves frames in which a rate
// of 0 would fire.
TEST_F(Turret, ADisabledTurretOrOneWithoutAProjectileHoldsFire) {
  Korvani::WeaponScriptCtrl* off = MakeTurret(0.0f);
  off->SetEnabled(false);
  Korvani::WeaponScriptCtrl* empty = MakeTurret(0.0f);
  empty->projPrefab = engine::MakeTemplate("NotPooled", nullptr);
  Korvani::WeaponScriptCtrl* plain = MakeTurret(0.0f);
  plain->projPrefab = engine::MakeTemplate("Plain", nullptr);
  MakeGeneralPool({{plain->projPrefab, 2, true, false}});
  tw.StepSeconds(0.3f);
  EXPECT_TRUE(Flying().empty());
}

class Projectile : public ::testing::Test {
 protected:
  // The yaw of 30 degrees matches none of the velocities used, so a test can tell whether the shot
  // turned to its flight.
  projectileScript* Make(const Vec3& velocity, float drag = 0.0f, bool ballistic = false) {
    SceneObject* shot = tw->CreateObject("Shot");
    shot->SetRotation(engine::Euler(0.0f, 30.0f, 0.0f));
    auto* p = shot->AddComponent<projectileScript>();
    p->muzzleVelocity = velocity;
    p->Drag = drag;
    p->isBallistic = ballistic;
    return p;
  }
  TestWorld tw{1.0f / 100.0f};
};

TEST_F(Projectile, FliesByItsOwnKinematicsFacingItsFlight) {
  projectileScript* dragged = Make(Vec3(10.0f, 0.0f, 0.0f), 1.0f);
  projectileScript* still = Make(Vec3(0.0f));
  projectileScript* falling = Make(Vec3(0.0f, 0.0f, 5.0f), 0.0f, true);
  tw.Step();
  // One hundredth of the speed lost per frame at 100 frames per second.
  EXPECT_NEAR(dragged->muzzleVelocity.x, 9.9f, 1e-4f);
  // The speed is lowered before the move: 10 - 10 * 1 * 0.01 = 9.9, then 9.9 * 0.01 = 0.099.
  // Moving first would give 0.1.
  EXPECT_NEAR(dragged->Owner().Position().x, 0.099f, 1e-4f);
  ExpectNear(dragged->Owner().Forward(), Vec3(1.0f, 0.0f, 0.0f), 1e-4f);
  ExpectNear(still->Owner().Position(), Vec3(0.0f), 0.0f);
  // Zero velocity has no direction to face, so the rotation must stay as it was.
  ExpectNear(still->Owner().Forward(), engine::Euler(0.0f, 30.0f, 0.0f) * engine::kForward, 1e-5f);
  EXPECT_NEAR(falling->muzzleVelocity.y, engine::Physics::Gravity().y * 0.01f, 1e-5f);
  EXPECT_LT(falling->Owner().Forward().y, 0.0f);
}

TEST_F(Projectile, AHitStopsItPushesAKinematicBodyUpAndEndsItShortlyAfter) {
  SceneObject* crate = tw->CreateObject("Crate");
  crate->SetPosition(Vec3(0.0f, 0.0f, 5.0f));
  crate->AddComponent<engine::BoxCollider>();
  auto* body = crate->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  body->SetUseGravity(false);
  body->SetMass(1.0f);
  projectileScript* shot = Make(Vec3(0.0f, 0.0f, 10.0f));
  shot->Owner().SetRotation(engine::Identity());
  engine::Ref<SceneObject> shotObject = &shot->Owner();
  tw.Step();
  // The contact is made by hand and passed straight in, because the shot has covered just 0.1 of
  // the way to the crate at 5.
  engine::Contact contact;
  contact.gameObject = crate;
  contact.collider = crate->GetComponent<engine::Collider>();
  contact.body = body;
  contact.bodyObject = crate;
  shot->OnContactEnter(contact);
  EXPECT_TRUE(shot->stopMe);
  EXPECT_FALSE(body->IsKinematic());
  const Vec3 at = shot->Owner().Position();
  tw.Step(3);  // past the next physics step
  // Gravity is off for the crate, so its upward speed comes from the hit. The body must stop being
  // kinematic first, or the push would not move it.
  EXPECT_GT(body->Velocity().y, 0.0f);
  EXPECT_NEAR(body->Velocity().x, 0.0f, 1e-4f);
  ExpectNear(shot->Owner().Position(), at, 0.0f);
  tw.StepSeconds(0.12f);
  EXPECT_FALSE(shotObject);
}

TEST_F(Projectile, WithoutAHitItEndsAtItsTimeToLiveFifteenSecondsByDefault) {
  projectileScript* quick = Make(Vec3(1.0f, 0.0f, 0.0f));
  quick->TTL = 0.5f;
  engine::Ref<SceneObject> quickObject = &quick->Owner();
  engine::Ref<SceneObject> lasting = &Make(Vec3(1.0f, 0.0f, 0.0f))->Owner();
  tw.StepSeconds(0.45f);
  EXPECT_TRUE(quickObject);
  tw.StepSeconds(0.1f);
  EXPECT_FALSE(quickObject);
  // 0.45 + 0.1 + 14.3 makes 14.85 s, still within 15; the last 0.2 s goes past it to 15.05.
  tw.StepSeconds(14.3f);
  ASSERT_TRUE(lasting);
  EXPECT_EQ(lasting->GetComponent<projectileScript>()->TTL, 15.0f);
  tw.StepSeconds(0.2f);
  EXPECT_FALSE(lasting);
}

class Bounce : public ::testing::Test {
 protected:
  void SetUp() override { engine::Physics::ResetSettings(); }
  // A thin wall turned about the vertical.
  void Wall(const Vec3& at, float yaw) {
    SceneObject* wall = tw->CreateObject("Wall");
    wall->SetPosition(at);
    wall->SetRotation(engine::Euler(0.0f, yaw, 0.0f));
    wall->AddComponent<engine::BoxCollider>()->SetSize(Vec3(3.0f, 3.0f, 0.02f));
  }
  BounceBall* Shooter(bool bouncing) {
    SceneObject* gun = tw->CreateObject("Gun");
    auto* ball = gun->AddComponent<BounceBall>();
    ball->BulletTrail = trail;
    ball->Mask = engine::Physics::kAllLayers;
    ball->BouncingBullets = bouncing;
    return ball;
  }
  // Steps until the shot's trail is gone; its positions frame by frame.
  std::vector<Vec3> Follow() {
    // The gun fires by itself in this step. Positions are noted before each further step, so the
    // last entry is the last place seen before the trail went. The limit of 200 frames (4 s) turns
    // an endless shot into a failure instead of a hang.
    tw.Step();
    engine::Ref<SceneObject> shot = tw->FindObjectByName("Trail(Clone)");
    std::vector<Vec3> path;
    for (int i = 0; i < 200 && shot; ++i) {
      path.push_back(shot->Position());
      tw.Step();
    }
    EXPECT_FALSE(shot);
    return path;
  }
  TestWorld tw{1.0f / 50.0f};
  engine::TemplatePtr trail = engine::MakeTemplate(
      "Trail", [](SceneObject& root) { root.AddComponent<engine::TrailRenderer>()->time = 0.2f; });
};

TEST_F(Bounce, WithoutBouncesOneSegmentToTheFirstSurfaceOrAHundredUnits) {
  Wall(Vec3(0.0f, 0.0f, 8.0f), 0.0f);
  Shooter(false);
  std::vector<Vec3> path = Follow();
  ASSERT_GE(path.size(), 3u);
  ExpectNear(path.back(), Vec3(0.0f, 0.0f, 7.99f), 0.02f);
  EXPECT_GT(path[1].z, path[0].z);
  EXPECT_TRUE(tw.log().Contains("Shoot Bad Ball"));

  tw->Destroy(tw->FindObjectByName("Wall"));
  tw.Step();
  Shooter(false);
  ExpectNear(Follow().back(), Vec3(0.0f, 0.0f, 100.0f), 1e-3f);
}

TEST_F(Bounce, BouncesUseUpTheBounceDistance) {
  // Straight ahead, then off to +X, then off to +Z: 4 units between the walls leave 6.
  Wall(Vec3(0.0f, 0.0f, 5.0f), -45.0f);
  Wall(Vec3(4.0f, 0.0f, 5.0f), -45.0f);
  Shooter(true);
  std::vector<Vec3> path = Follow();
  ASSERT_FALSE(path.empty());
  const Vec3 end = path.back();
  EXPECT_NEAR(end.x, 4.0f, 0.05f);
  // The distance of 10 is counted from the first wall; the 5 units before it cost nothing. After
  // the second wall 10 - 4 = 6 remain, so the end is at z = 11.
  EXPECT_NEAR(end.z, 5.0f + 6.0f, 0.1f);
  for (const Vec3& p : path)
    EXPECT_LE(p.z, end.z + 1e-3f);
}

TEST_F(Bounce, AShotWaitsForItsDelay) {
  BounceBall* ball = Shooter(false);
  // This step has already fired one shot, so the direct call falls inside the delay and adds no
  // trail. After 0.12 s a call is accepted, and the first trail, whose time is 0.2 s, is still
  // there to make two.
  tw.Step();
  ball->Shoot();
  EXPECT_EQ(tw.world().FindObjectsOfType<engine::TrailRenderer>().size(), 1u);
  tw.StepSeconds(0.12f);
  ball->Shoot();
  EXPECT_EQ(tw.world().FindObjectsOfType<engine::TrailRenderer>().size(), 2u);
}

}  // namespace
