/*
 * Drives the pick-up and throw of a held weapon end to end in a small world stepped at 60 frames a
 * second. The fixture wires a camera, a tagged player with a trigger sphere, three animation
 * states and the handler; each test then lays a throwable at the player's feet and steps until it
 * is held. Pointer events feed the swipe, the "THROW" clip's event releases the weapon, and the
 * checks read the handler's fields and the thrown body's velocity.
 */
#include "weapons/throw/pickup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/world.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

class PickupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    // Without gravity the launch velocity stays as set: even 0.1 s of falling at 9.8 would take
    // about 1 off y, twice the 0.5 the swipe test tolerates.
    engine::Physics::SetGravity(Vec3(0.0f));
    SceneObject* cam = tw->CreateObject("Camera");
    cam->SetPosition(Vec3(0, 3, -10));
    camera = cam->AddComponent<engine::Camera>();
    character = tw->CreateObject("Player");
    character->SetTag("Player");
    character->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    character->AddComponent<engine::SphereCollider>()->SetTrigger(true);
    anim = character->AddComponent<engine::AnimationController>();
    anim->AddState({"IDLE", 1.0f, true, {}, {}});
    anim->AddState({"HOLD", 1.0f, true, {}, {}});
    anim->AddState({"THROW", 0.5f, false, {}, {{0.1f, "Throw", {}}}});
    character->AddComponent<HelperThrow>();
    handler = character->AddComponent<WeaponHandler>();
    handler->camToUse = camera;
    handler->CharAnim = anim;
    handler->WeaponAttachPoint = tw->CreateObject("Hands", character);
    handler->LHTarget = tw->CreateObject("LH", character);
    handler->RHTarget = tw->CreateObject("RH", character);
    tw.Step();
  }

  // A throwable lying at `at`: a collider object whose first child is tagged "Weapon" and
  // carries the two grips.
  SceneObject* Throwable(const Vec3& at, WeaponType type, const char* childTag = "Weapon") {
    SceneObject* o = tw->CreateObject("Axe");
    o->SetPosition(at);
    o->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.4f));
    o->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    o->AddComponent<BombSettings>()->WeaponType = type;
    SceneObject* model = tw->CreateObject("Model", o);
    model->SetTag(childTag);
    // Creation order matters: GripL must stay child 0 of the model, since the left-hand check
    // reads Child(0)->Child(0).
    tw->CreateObject("GripL", model)->SetLocalPosition(Vec3(-0.2f, 0, 0));
    tw->CreateObject("GripR", model)->SetLocalPosition(Vec3(0.2f, 0, 0));
    return o;
  }

  // A vertical swipe of `pixels` taking `seconds`.
  void Swipe(float pixels, float seconds) {
    engine::Input::PointerDown(Vec2(540, 600));
    // The press gets a frame of its own, so a swipe lasts one frame longer than `seconds`: 0.2
    // becomes about 0.217.
    tw.Step();
    tw.StepSeconds(seconds);
    engine::Input::PointerUp(Vec2(540, 600 + pixels));
    tw.Step();
  }

  // The world owns the objects; the pointers below only borrow them. Each test gets a new fixture,
  // so nothing carries over.
  TestWorld tw{1.0f / 60.0f};
  engine::Camera* camera = nullptr;
  SceneObject* character = nullptr;
  engine::AnimationController* anim = nullptr;
  WeaponHandler* handler = nullptr;
};

TEST_F(PickupTest, PicksUpThrowsWithTheSwipeAndSpinsAnAxe) {
  SceneObject* axe = Throwable(Vec3(0), WeaponType::Axe);
  tw.Step(2);
  ASSERT_TRUE(handler->hasWeapon);
  EXPECT_EQ(axe->Parent(), handler->WeaponAttachPoint.Get());
  EXPECT_EQ(anim->CurrentStateName(), "HOLD");
  EXPECT_NEAR(engine::Distance(handler->LHTarget->Position(), axe->Child(0)->Child(0)->Position()),
              0.0f, 1e-4f);
  // A second throwable while one is held stays on the ground.
  SceneObject* second = Throwable(Vec3(0.1f, 0, 0), WeaponType::None);
  tw.Step(2);
  EXPECT_EQ(second->Parent(), nullptr);

  Swipe(0.0f, 0.1f);  // a tap does not throw
  EXPECT_EQ(anim->CurrentStateName(), "HOLD");
  Swipe(300.0f, 0.2f);
  tw.StepSeconds(0.2f);  // the release frame of "THROW"
  auto* body = axe->GetComponent<engine::PhysicsBody>();
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_NE(axe->Parent(), handler->WeaponAttachPoint.Get());
  EXPECT_NEAR(body->Velocity().y, handler->swipeDist + 5.0f, 0.5f);
  EXPECT_GT(body->Velocity().z, 9.0f);
  EXPECT_NEAR(body->AngularVelocity().x, -6.0f, 0.5f);
  // Within a second of the throw nothing is picked up; after it the hands are free.
  EXPECT_TRUE(handler->hasWeapon);
  tw.StepSeconds(1.0f);
  EXPECT_FALSE(handler->hasWeapon);
}

TEST_F(PickupTest, PowerFollowsSwipeSpeedAndATurnedCharacterThrowsItsOwnWay) {
  float power[2] = {};
  for (int i = 0; i < 2; ++i) {
    Throwable(Vec3(0), WeaponType::None);
    tw.Step(2);
    Swipe(300.0f, i == 0 ? 0.4f : 0.2f);
    power[i] = handler->throwPower;
    // Outlasts the second after a throw in which nothing is picked up, so the next throwable can
    // be taken.
    tw.StepSeconds(1.2f);
  }
  // The extra frame makes the ratio about 0.417 / 0.217 = 1.92 rather than 2, hence the wide
  // tolerance.
  EXPECT_NEAR(power[1] / power[0], 2.0f, 0.2f);
  Throwable(Vec3(0), WeaponType::None);
  tw.Step(2);
  // Facing +X, the forward push goes along +X.
  character->SetRotation(engine::Euler(0, 90, 0));
  handler->velocityWeapon = Vec3(0, 1, 0);
  handler->swipeDist = 1.0f;
  // Taken before the throw, because newBomb is null afterwards.
  SceneObject* held = handler->newBomb.Get();
  ASSERT_NE(held, nullptr);
  // This temporary sits on no object, so Throw has to reach the handler without an owner.
  HelperThrow().Throw();
  const Vec3 v = held->GetComponent<engine::PhysicsBody>()->Velocity();
  EXPECT_NEAR(v.x, 10.0f, 1e-3f);
  EXPECT_NEAR(v.z, 0.0f, 1e-3f);
  // swipeDist 1 plus the fixed upward 5.
  EXPECT_NEAR(v.y, 6.0f, 1e-3f);
  // Nothing held now: a second release frame does nothing.
  HelperThrow().Throw();
  EXPECT_EQ(handler->newBomb.Get(), nullptr);
}

TEST_F(PickupTest, PressAndReleaseInOneFrameAndFailedLookUpsAreHarmless) {
  Throwable(Vec3(0), WeaponType::None);
  tw.Step(2);
  engine::Input::PointerDown(Vec2(540, 600));
  // No step in between, so the swipe may last zero time, and 300 pixels over zero would be
  // infinite.
  engine::Input::PointerUp(Vec2(540, 900));
  tw.Step();
  EXPECT_TRUE(std::isfinite(handler->throwPower));

  // Cleared by hand, so a true below could only come from InitWeapon.
  handler->hasWeapon = false;
  handler->InitWeapon("NoSuchWeapon", nullptr);
  EXPECT_FALSE(handler->hasWeapon);
  // A collider whose first child is not a weapon is never picked up.
  tw.StepSeconds(1.5f);
  SceneObject* box = Throwable(Vec3(0.2f, 0, 0), WeaponType::None, "Weapon2");
  // The weapon tag on the collider itself must not count; only the first child's tag decides.
  box->SetTag("Weapon");
  tw.Step(2);
  EXPECT_EQ(box->Parent(), nullptr);
}

}  // namespace
