/*
 * Steps a small world in fixed time and checks what joint drives, joint motion, a constant force
 * and a scene reload leave behind. The joint tests build a body with Box, add a ConfigurableJoint
 * without naming a connected body, so it holds to the world, then step and measure the angle from
 * the identity rotation. Results are read only after stepping, since the simulation moves the
 * objects there.
 */
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

class JointDriveTest : public ::testing::Test {
 protected:
  // Frame and physics step are both 0.02 s, so Step(50) simulates one second.
  JointDriveTest() { w->SetFixedDeltaTime(0.02f); }
  // A 1 kg box whose centre lies `offset` from its object's origin (the joint's anchor).
  SceneObject* Box(const char* name, const Vec3& at, const Vec3& offset = Vec3(0.0f)) {
    SceneObject* o = w->CreateObject(name);
    o->SetPosition(at);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize(Vec3(0.2f));
    box->SetCenter(offset);
    o->AddComponent<PhysicsBody>();
    return o;
  }
  TestWorld w{0.02f};
};

TEST_F(JointDriveTest, TargetRotationsReadBackAsWrittenAndDriveTheirNormalisedForm) {
  SceneObject* arm = Box("Arm", Vec3(0, 5, 0));
  auto* joint = arm->AddComponent<ConfigurableJoint>();
  joint->SetAngularXDrive({500.0f, 20.0f});
  joint->SetAngularYZDrive({500.0f, 20.0f});
  // x 1 and w 1: a quarter turn about X once normalised.
  const Quat raw(1.0f, 1.0f, 0.0f, 0.0f);
  // The length is sqrt(2), so normalising gives x = w = 0.707, a half angle of 45 degrees and a
  // turn of 90. The getter must still return the raw values.
  joint->SetTargetRotation(raw);
  EXPECT_EQ(joint->TargetRotation(), raw);
  w.Step(100);
  EXPECT_NEAR(Angle(arm->Rotation(), Identity()), 90.0f, 3.0f);
  // A zero quaternion drives to the rest pose.
  joint->SetTargetRotation(Quat(0.0f, 0.0f, 0.0f, 0.0f));
  w.Step(100);
  EXPECT_LT(Angle(arm->Rotation(), Identity()), 3.0f);
}

// A lever half a unit long held level against gravity (about 4.9 N m) by its drive.
TEST_F(JointDriveTest, TheMaximumForceCapsTheDrive) {
  struct Case {
    float maximumForce;
    float minSag, maxSag;  // degrees
  };
  // Uncapped, the drive outweighs gravity; capped at 2, it cannot carry 4.9, so the lever must
  // drop by at least 20 degrees.
  const Case cases[] = {{Physics::kInfinity, 0.0f, 8.0f}, {2.0f, 20.0f, 180.0f}};
  float x = 0.0f;
  for (const Case& c : cases) {
    SceneObject* lever = Box("Lever", Vec3(x, 5, 0), Vec3(0.5f, 0.0f, 0.0f));
    // Earlier levers stay in the world, so each new one is set 5 units along, out of reach.
    x += 5.0f;
    auto* joint = lever->AddComponent<ConfigurableJoint>();
    const JointDrive drive{800.0f, 20.0f, c.maximumForce};
    joint->SetAngularXDrive(drive);
    joint->SetAngularYZDrive(drive);
    w.Step(150);
    const float sag = Angle(lever->Rotation(), Identity());
    EXPECT_GE(sag, c.minSag) << c.maximumForce;
    EXPECT_LE(sag, c.maxSag) << c.maximumForce;
  }
}

TEST_F(JointDriveTest, AFreeJointToTheWorldKeepsOnlyTheOrientation) {
  SceneObject* held = Box("Held", Vec3(0, 5, 0), Vec3(0.3f, 0.0f, 0.0f));
  SceneObject* pinned = Box("Pinned", Vec3(5, 5, 0));
  for (SceneObject* o : {held, pinned}) {
    auto* joint = o->AddComponent<ConfigurableJoint>();
    joint->SetAngularXDrive({800.0f, 50.0f});
    joint->SetAngularYZDrive({800.0f, 50.0f});
    // Only this body may translate; the other keeps the default linear motion and must stay at
    // height 5.
    if (o == held) joint->SetLinearMotion(JointMotion::Free);
  }
  w.Step(50);
  EXPECT_LT(held->Position().y, 1.0f);  // one second of free fall
  EXPECT_LT(Angle(held->Rotation(), Identity()), 3.0f);
  EXPECT_NEAR(pinned->Position().y, 5.0f, 0.05f);
}

TEST_F(JointDriveTest, AConstantForcePushesWhileEnabled) {
  SceneObject* o = Box("Pushed", Vec3(0, 5, 0));
  auto* body = o->GetComponent<PhysicsBody>();
  body->SetUseGravity(false);
  body->SetMass(2.0f);
  auto* push = o->AddComponent<ConstantForce>();
  push->force = Vec3(0, 0, 4);
  push->relativeForce = Vec3(2, 0, 0);
  w.Step(50);
  // Over one second, 4 / 2 kg gives 2 along z, and the relative force 2 / 2 kg gives 1 along x, as
  // the body is not rotated.
  EXPECT_NEAR(body->Velocity().z, 2.0f, 0.05f);
  EXPECT_NEAR(body->Velocity().x, 1.0f, 0.05f);
  push->SetEnabled(false);
  w.Step(50);
  // Still 2, not 4: disabling stops the push but keeps the speed gained.
  EXPECT_NEAR(body->Velocity().z, 2.0f, 0.05f);
}

TEST(SceneReload, ReloadsTheActiveSceneInItsPlace) {
  TestWorld w;
  SceneRegistry::Register("ReloadMe", [](World& world, Scene&) { world.CreateObject("Thing"); });
  SceneLoader::LoadNow("ReloadMe", LoadMode::Single);
  const SceneObject* first = w->FindObjectByName("Thing");
  ASSERT_NE(first, nullptr);
  // The id is copied out because the object is gone after the reload and its pointer must not be
  // followed.
  const int firstId = first->InstanceId();
  ASSERT_NE(SceneLoader::ReloadActive(), nullptr);
  w.Step(4);
  const SceneObject* second = w->FindObjectByName("Thing");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->InstanceId(), firstId);
  EXPECT_FALSE(Object::IsAlive(firstId));
  EXPECT_EQ(w->ActiveScene()->Name(), "ReloadMe");
  SceneRegistry::Clear();
}

}  // namespace
