/*
 * Tests how TouchAndDrag picks up a body under a pointer press, drags it with the finger and
 * throws it on release, and how TouchMoveRotate turns a hand towards the finger. The pick tests
 * share a fixture with a camera, a hand and a hand point, and put their targets on the ray through
 * the screen's centre. Press and Release feed the static Input and then run one frame, so their
 * effects can be read as soon as they return. A picked body is first pulled to the hand point and
 * follows the finger only once that pull has ended.
 */
#include "characters/control/drag_throw.h"

#include <gtest/gtest.h>

#include "characters/chase/chase.h"
#include "characters/ragdoll/ragdoll.h"
#include "platform/input/input.h"
#include "platform/path_mover.h"
#include "props/contact/contact_props.h"
#include "support/test_world.h"
#include "weapons/guns/turret.h"
#include "weapons/throw/pickup.h"

using namespace engine;

namespace {

constexpr Vec2 kCentre(540.0f, 960.0f);

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The main camera at (0, 2, -10) looking along +Z, the hand 3 ahead of it with its hand point
// a unit further on, and things to pick 8 ahead of the camera, in the middle of the screen.
class DragThrow : public ::testing::Test {
 protected:
  // Physics settings and Input are static and outlive a test's world, so both are put back before
  // anything is built.
  DragThrow() {
    Physics::ResetSettings();
    Input::Reset();
    SceneObject* cam = tw->CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->SetPosition(Vec3(0.0f, 2.0f, -10.0f));
    camera = cam->AddComponent<Camera>();
    SceneObject* h = tw->CreateObject("Hand");
    h->SetPosition(Vec3(0.0f, 1.5f, -7.0f));
    point = tw->CreateObject("HandPoint", h);
    point->SetLocalPosition(Vec3(0.0f, 0.0f, 1.0f));
    anim = h->AddComponent<AnimationController>();
    for (const char* s : {"IDLE", "DRAG"})
      anim->AddState({s, 1.0f, true, {}, {}});
    hand = h->AddComponent<TouchAndDrag>();
    hand->refCam = camera;
    hand->destPoint = point;
    hand->handAnim = anim;
    tw.Step();
  }
  ~DragThrow() override { Input::Reset(); }

  // A dynamic box 8 ahead of the camera, at the screen's centre.
  SceneObject* Prop(const char* name, WeaponType type, bool settings = true) {
    // Gravity is off so that the box stays on the pick ray until it is pressed. Passing false for
    // settings leaves out BombSettings, for the case where the hand has to add them.
    SceneObject* o = tw->CreateObject(name);
    o->SetPosition(Vec3(0.0f, 2.0f, -2.0f));
    o->AddComponent<BoxCollider>();
    o->AddComponent<PhysicsBody>()->SetUseGravity(false);
    if (settings) o->AddComponent<BombSettings>()->WeaponType = type;
    tw.Step();
    return o;
  }
  // Returns the turret, which sits on a child object; the pistol that gets picked is its owner's
  // parent. The turret starts disabled, so finding it enabled later shows that the pick switched
  // it on.
  Korvani::WeaponScriptCtrl* Pistol(const char* name) {
    SceneObject* o = Prop(name, WeaponType::Pistol);
    auto* turret = tw->CreateObject("Turret", o)->AddComponent<Korvani::WeaponScriptCtrl>();
    turret->SetEnabled(false);
    return turret;
  }

  void Press(const Vec2& at = kCentre) {
    Input::PointerDown(at);
    tw.Step();
  }
  void Release(const Vec2& at = kCentre) {
    Input::PointerUp(at);
    tw.Step();
  }

  TestWorld tw{1.0f / 60.0f};
  Camera* camera = nullptr;
  SceneObject* point = nullptr;
  AnimationController* anim = nullptr;
  TouchAndDrag* hand = nullptr;
};

TEST_F(DragThrow, APickPullsTheBodyToTheHandTheFingerDragsItAndTheReleaseThrowsIt) {
  SceneObject* crate = Prop("Crate", WeaponType::Bomb);
  auto* body = crate->GetComponent<PhysicsBody>();
  Press();
  EXPECT_TRUE(tw.log().Contains("Picked Crate"));
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(body->UseGravity());
  EXPECT_FALSE(body->DetectCollisions());
  EXPECT_EQ(crate->Tag(), "Weapon");
  EXPECT_EQ(hand->curWeaponTrans.Get(), crate);
  // Held still at the centre: the pull-in ends at the hand point, the drag keeps it on the line
  // to the touch's point 3.5 ahead of the camera.
  tw.StepSeconds(0.5f);
  EXPECT_TRUE(anim->IsInState("DRAG"));
  // This point is (0, 2, -6.5), while the hand point is (0, 1.5, -6), about 0.71 away. With a
  // bound of 0.6 a crate left lying at the hand point would fail, so the drag must have taken over
  // from the pull.
  const Vec3 drag = camera->ScreenToWorldPoint(Vec3(kCentre, TouchAndDrag::kDragDepth));
  EXPECT_LT(Distance(crate->Position(), drag), 0.6f);
  // Dragged to the right, it follows the finger.
  Input::PointerMove(Vec2(900.0f, 960.0f));
  tw.StepSeconds(1.0f);
  ExpectNear(crate->Position(),
             camera->ScreenToWorldPoint(Vec3(900.0f, 960.0f, TouchAndDrag::kDragDepth)), 0.05f);
  EXPECT_EQ(crate->Rotation(), hand->Owner().Rotation());
  // Read before the release, so the throw is compared with the direction the hand had while it
  // held the crate.
  const Vec3 forward = hand->Owner().Forward();
  Release(Vec2(900.0f, 960.0f));
  EXPECT_TRUE(anim->IsInState("IDLE"));
  EXPECT_FALSE(body->IsKinematic());
  // Prop switched gravity off, so it is the release that has to switch it on.
  EXPECT_TRUE(body->UseGravity());
  EXPECT_TRUE(body->DetectCollisions());
  ExpectNear(body->Velocity(), forward * hand->ThrowForce, 0.5f);
  EXPECT_FALSE(hand->curWeaponRgb);
  EXPECT_FALSE(hand->readyToDrag);
}

TEST_F(DragThrow, ThePickRayReachesTwentyUnitsOnItsMaskPastTriggersAndNeedsABody) {
  // This trigger stays between the camera and the boxes in every case, so each successful pick has
  // gone through it.
  SceneObject* fog = tw->CreateObject("Fog");
  fog->SetPosition(Vec3(0.0f, 2.0f, -6.0f));
  fog->AddComponent<BoxCollider>()->SetTrigger(true);
  struct Case {
    const char* what;
    float z;  // of the box; the ray starts at the near plane, 9.7 behind the origin
    int layer;
    int mask;
    bool body;
    bool picked;
  };
  // The ray ends at z = -9.7 + 20 = 10.3. A unit box at 10 has its near face at 9.5 and is hit; at
  // 11 the near face is at 10.5 and is missed. Layer 3 passes the mask 1 << 3 but not 1 << 0,
  // which holds layer 0 alone.
  const Case cases[] = {
      {"behind a trigger", -2.0f, 0, Physics::kAllLayers, true, true},
      {"on the mask", -2.0f, 3, 1 << 3, true, true},
      {"off the mask", -2.0f, 3, 1 << 0, true, false},
      {"just in reach", 10.0f, 0, Physics::kAllLayers, true, true},
      {"out of reach", 11.0f, 0, Physics::kAllLayers, true, false},
      {"without a body", -2.0f, 0, Physics::kAllLayers, false, false},
  };
  for (const Case& c : cases) {
    SceneObject* o = tw->CreateObject("Thing");
    o->SetPosition(Vec3(0.0f, 2.0f, c.z));
    o->SetLayer(c.layer);
    o->AddComponent<BoxCollider>();
    if (c.body) o->AddComponent<PhysicsBody>()->SetKinematic(true);
    hand->layerM = c.mask;
    tw.Step();
    Press();
    EXPECT_EQ(hand->curWeaponTrans.Get() == o, c.picked) << c.what;
    Release();
    tw->Destroy(o);
    // Longer than a pull lasts, so nothing of this case is still under way at the next press.
    tw.StepSeconds(0.3f);
  }
}

TEST_F(DragThrow, ABodyWithoutSettingsIsWarnedOfOnceAndGivenTheDefaults) {
  SceneObject* plain = Prop("Plain", WeaponType::None, false);
  Press();
  Release();
  ASSERT_EQ(plain->GetComponents<BombSettings>().size(), 1u);
  EXPECT_EQ(plain->GetComponent<BombSettings>()->WeaponType, WeaponType::None);
  EXPECT_EQ(plain->GetComponent<BombSettings>()->ForceZ, BombSettings().ForceZ);
  // The throw left gravity on and the body moving; for a second pick it has to lie still on the
  // ray again.
  plain->GetComponent<PhysicsBody>()->SetUseGravity(false);
  plain->SetPosition(Vec3(0.0f, 2.0f, -2.0f));
  plain->GetComponent<PhysicsBody>()->SetVelocity(Vec3(0.0f));
  tw.StepSeconds(0.3f);
  Press();
  EXPECT_EQ(hand->curWeaponTrans.Get(), plain);
  Release();
  // Counted over both picks: the second finds the component that the first one added and has
  // nothing to warn of.
  int warnings = 0;
  for (const auto& line : tw.log().lines())
    warnings += line.text.find("No BombSettings found on:Plain") != std::string::npos ? 1 : 0;
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(plain->GetComponents<BombSettings>().size(), 1u);
}

TEST_F(DragThrow, APistolsTurretFiresOnlyWhileItIsHeld) {
  Korvani::WeaponScriptCtrl* turret = Pistol("Pistol");
  Press();
  EXPECT_TRUE(turret->Enabled());
  EXPECT_EQ(hand->wpnScr.Get(), turret);
  tw.StepSeconds(0.3f);
  // The pistol has no parent, so its local rotation is also its world rotation: while held it is
  // turned like the hand.
  EXPECT_EQ(turret->Owner().Parent()->LocalRotation(), hand->Owner().Rotation());
  Release();
  EXPECT_FALSE(turret->Enabled());
}

// The hand remembers the last enemy and turret weakly, and forgets them at the next pick-up:
// a later release neither reaches a destroyed one nor switches off a turret it no longer holds.
TEST_F(DragThrow, ALaterReleaseReachesNeitherAnOldTurretNorADestroyedEnemy) {
  Korvani::WeaponScriptCtrl* turret = Pistol("Pistol");
  Press();
  Release();
  turret->Owner().Parent()->SetActive(false);
  SceneObject* foe = Prop("Foe", WeaponType::None);
  foe->SetTag("Enemy");
  foe->AddComponent<ChaseScript>()->m_DisableGroundCheck = true;
  tw.StepSeconds(0.3f);
  Press();
  EXPECT_EQ(hand->enemyChaseScr.Get(), foe->GetComponent<ChaseScript>());
  EXPECT_FALSE(hand->wpnScr);
  Release();
  turret->SetEnabled(true);  // switched on again by someone else
  // Destroyed after the hand has let it go but before the next pick-up, so the hand's reference
  // outlives its target here.
  tw->Destroy(foe);
  SceneObject* crate = Prop("Crate", WeaponType::Bomb);
  Press();
  EXPECT_FALSE(hand->enemyChaseScr);
  Release();
  EXPECT_TRUE(turret->Enabled());
  EXPECT_EQ(tw.log().Count(LogLevel::Error), 0);
  EXPECT_FALSE(crate->GetComponent<PhysicsBody>()->IsKinematic());
}

TEST_F(DragThrow, APickedEnemyFloatsAndIsThrownBackToItsIdle) {
  SceneObject* foe = Prop("Foe", WeaponType::None);
  foe->SetTag("Enemy");
  auto* chaser = foe->AddComponent<ChaseScript>();
  chaser->m_DisableGroundCheck = true;
  auto* foeAnim = foe->AddComponent<AnimationController>();
  for (const char* s : {"Idle", "Floating", "IDLE1"})
    foeAnim->AddState({s, 1.0f, true, {}, {}});
  foeAnim->AddParameter("Float", AnimationController::ParameterType::Trigger);
  // The only transition, and it needs the trigger, so Floating is reached only if the pick sets
  // Float.
  foeAnim->AddTransition({"Idle", "Floating", {{"Float"}}});
  chaser->CharAnim = foeAnim;
  tw.Step();
  Press();
  tw.Step();
  EXPECT_TRUE(foeAnim->IsInState("Floating"));
  EXPECT_EQ(foe->Tag(), "Weapon");
  Release();
  // No transition leads to this state, so the throw has to put the animator into it directly.
  EXPECT_TRUE(foeAnim->IsInState("IDLE1"));
}

TEST_F(DragThrow, AVehicleThrowsItsPassengersOutAtOnceStopsAndExplodesOnlyOnceThrown) {
  SceneObject* car = Prop("Car", WeaponType::Vehicle);
  car->SetRotation(Euler(0.0f, 90.0f, 0.0f));
  auto* path = car->AddComponent<PathMover>();
  // The point is far off and the speed tiny, so the car is still on its way, and still on the pick
  // ray, when it is pressed. A path that no longer moves was stopped by the pick, not by arriving.
  path->Points = {Vec3(30.0f, 2.0f, -2.0f)};
  path->Speed = 0.01f;
  auto* hide = car->AddComponent<HideAndExpl>();
  hide->SetEnabled(false);
  RagdollScript* passengers[2] = {};
  for (int i = 0; i < 2; ++i) {
    SceneObject* p = tw->CreateObject("Passenger", car);
    // Inactive while it is put together, so that RagdollScript has its parentRagdoll before the
    // passenger becomes active.
    p->SetActive(false);
    SceneObject* rig = tw->CreateObject("Rig", p);
    SceneObject* limb = tw->CreateObject("Limb", rig);
    limb->AddComponent<SphereCollider>()->SetRadius(0.1f);
    limb->AddComponent<PhysicsBody>()->SetKinematic(true);
    passengers[i] = p->AddComponent<RagdollScript>();
    passengers[i]->parentRagdoll = rig;
    p->SetActive(true);
  }
  tw.Step();
  Press();
  for (RagdollScript* p : passengers)
    EXPECT_TRUE(p->GotAimed);
  EXPECT_FALSE(path->IsMoving());
  EXPECT_FALSE(hide->Enabled());
  tw.StepSeconds(0.5f);
  // A vehicle keeps its own rotation while dragged.
  EXPECT_NEAR(Angle(car->Rotation(), Euler(0.0f, 90.0f, 0.0f)), 0.0f, 1.0f);
  Release();
  EXPECT_TRUE(hide->Enabled());
}

TEST_F(DragThrow, AnAxeIsThrownSpinning) {
  SceneObject* axe = Prop("Axe", WeaponType::Axe);
  Press();
  tw.StepSeconds(0.3f);
  Release();
  // The spin is 20 radians a second about X, a little over three turns a second; the minus sign
  // turns the front upwards.
  ExpectNear(axe->GetComponent<PhysicsBody>()->AngularVelocity(), Vec3(-20.0f, 0.0f, 0.0f), 0.5f);
}

TEST_F(DragThrow, AfterAReleaseTheNextPickFollowsTheFingerOnlyOnceItsPullHasEnded) {
  Prop("First", WeaponType::Bomb);
  Press();
  tw.StepSeconds(0.3f);  // its pull is over
  Release();
  tw.StepSeconds(1.0f);  // thrown out of the way
  SceneObject* second = Prop("Second", WeaponType::Bomb);
  Press();
  EXPECT_FALSE(hand->readyToDrag);
  // The checks come about 0.12 and 0.27 seconds after the press and so bracket the end of the
  // pull.
  tw.StepSeconds(0.1f);
  EXPECT_FALSE(hand->readyToDrag);
  EXPECT_FALSE(anim->IsInState("DRAG"));
  tw.StepSeconds(0.15f);
  EXPECT_TRUE(hand->readyToDrag);
  // The drag has only just begun, so the body is still close to the hand point and has not reached
  // the drag point 0.71 away.
  ExpectNear(second->Position(), point->Position(), 0.3f);
  Release();
}

TEST_F(DragThrow, NothingHappensWhileControlIsDisabledOrWithoutItsCamera) {
  SceneObject* crate = Prop("Crate", WeaponType::Bomb);
  hand->ControlDisabled = true;
  Press();
  EXPECT_FALSE(hand->curWeaponTrans);
  Release();
  hand->ControlDisabled = false;
  hand->refCam = nullptr;
  Press();
  EXPECT_FALSE(hand->curWeaponTrans);
  Release();
  EXPECT_FALSE(crate->GetComponent<PhysicsBody>()->IsKinematic());
}

TEST(TurnToFinger, TheHandTurnsTowardsTheFingersPointOnItsPlane) {
  TestWorld tw;
  Input::Reset();
  SceneObject* cam = tw->CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->SetPosition(Vec3(0.0f, 5.0f, -10.0f));
  cam->SetRotation(Euler(30.0f, 0.0f, 0.0f));
  cam->AddComponent<Camera>();
  SceneObject* h = tw->CreateObject("Hand");
  auto* rotate = h->AddComponent<TouchMoveRotate>();
  tw.Step();
  Input::PointerDown(Vec2(900.0f, 900.0f));
  tw.StepSeconds(3.0f);
  const Ray ray = Camera::Main()->ScreenPointToRay(Vec2(900.0f, 900.0f));
  float enter = 0.0f;
  ASSERT_TRUE(Plane(kUp, Vec3(0.0f)).Raycast(ray, enter));
  // The hand stands at the origin, so the direction to the point is the point itself, normalised.
  const Vec3 to = Normalized(ray.GetPoint(enter));
  EXPECT_NEAR(Angle(h->Forward(), to), 0.0f, 0.5f);
  // Disabled, it stays.
  rotate->ControlDisabled = true;
  const Quat before = h->Rotation();
  Input::PointerMove(Vec2(100.0f, 900.0f));
  tw.StepSeconds(1.0f);
  EXPECT_EQ(h->Rotation(), before);
  Input::Reset();
  // The sign fixes the order of the arguments: first minus second gives atan2(1, 1) = 45 degrees,
  // while second minus first would give -135.
  EXPECT_NEAR(AngleBetweenPoints(Vec2(1.0f, 1.0f), Vec2(0.0f, 0.0f)), 45.0f, 1e-4f);
}

}  // namespace
