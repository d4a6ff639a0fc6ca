/*
 * Takes a bow from pointer input through the flight and landing of its arrows, in a small world
 * stepped at 60 frames a second. The fixture fills a section pool, builds the archer and triggers
 * the two section events, so each test begins with an arrow already in the hand. Press and Release
 * then send one pointer event and step one frame each. The arrow's parent shows how far it has
 * come: the hand while armed, none in flight, the struck object while stuck, and the pool's
 * waiting object once it has expired.
 */
#include "weapons/archery/archery.h"

#include <gtest/gtest.h>

#include <vector>

#include "characters/ragdoll/ragdoll.h"
#include "flow/game_event_names.h"
#include "flow/multi_object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/projectile_limit.h"
#include "platform/render/line_renderer.h"
#include "support/test_world.h"
#include "weapons/throw/ballistics.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using Anim = engine::AnimationController;

// The body is kinematic so that the arrow follows the hand until it is shot. With destroyMe set a
// stuck arrow goes back to its pool; the enemy test clears the flag on its own arrow to see the
// other case.
engine::TemplatePtr Arrow() {
  return engine::MakeTemplate("Arrow", [](SceneObject& root) {
    root.AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    root.AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    root.AddComponent<ArrowScript>()->destroyMe = true;
  });
}

// The section pool with three arrows and an archer at the origin facing +Z, its reticle 8 m
// ahead, built and started.
class Archer : public ::testing::Test {
 protected:
  // The order matters: the pool exists before the archer, and the section events come last because
  // they are what puts the first arrow on the bow.
  void SetUp() override {
    engine::Physics::ResetSettings();
    engine::Input::Reset();
    arrow_ = Arrow();
    SceneObject* sections = tw->CreateObject("SectionPool");
    // The pool object stays inactive until its list is filled, so the pooler is switched on with
    // its entries in place.
    sections->SetActive(false);
    sections->AddComponent<ZINTMultiObjectPooler>()->Pool = {{arrow_, 3, true, true}};
    sections->SetActive(true);

    SceneObject* root = tw->CreateObject("Archer");
    SceneObject* body = tw->CreateObject("Body", root);
    auto* anim = body->AddComponent<Anim>();
    anim->AddState({"Idle", 1.0f, true, {}, {}});
    anim->AddState({"Charge", 1.0f, true, {}, {}});
    anim->AddState({"Throw", 0.5f, false, {}, {}});
    ctrl_ = root->AddComponent<ArrowThrowCtrl>();
    ctrl_->mCharAnimator = anim;
    // The same template goes to the pool and to the controller, so the weapon asked for is one the
    // pool holds.
    ctrl_->mWeapons = {arrow_};
    ctrl_->mHand = tw->CreateObject("Hand", body);
    ctrl_->mHand->SetLocalPosition(Vec3(0.3f, 1.5f, 0.3f));
    ctrl_->dotStartPoit = tw->CreateObject("DotStart", root);
    ctrl_->dotStartPoit->SetLocalPosition(Vec3(0.0f, 1.5f, 0.5f));
    ctrl_->mTargetReticleTrans = tw->CreateObject("Reticle", root);
    ctrl_->mTargetReticleTrans->SetLocalPosition(Vec3(0.0f, 0.2f, 8.0f));
    SceneObject* arc = tw->CreateObject("Arc", root);
    arc->AddComponent<engine::LineRenderer>();
    ctrl_->projectileArc = arc->AddComponent<ProjectileArc>();
    // The arc starts hidden, which lets a test see that drawing the bow is what shows it.
    arc->SetActive(false);
    tw.Step();
    MMGameEvent::Trigger(GameEventNames::SectionCreated);
    MMGameEvent::Trigger(GameEventNames::SectionStart);
    tw.Step();
  }
  // Input state is global, so a pointer left down by one test would still be down in the next.
  void TearDown() override { engine::Input::Reset(); }

  void Press() {
    engine::Input::PointerDown(engine::Vec2(500.0f, 500.0f));
    tw.Step();
  }
  void Release() {
    engine::Input::PointerUp(engine::Vec2(500.0f, 500.0f));
    tw.Step();
  }
  // Keeps the pair that was shot, because the controller's current arrow fields move on to the
  // next arrow once the bow is armed again.
  struct Shot {
    SceneObject* arrow;
    ArrowScript* script;
  };
  // Shoots the armed arrow and steps (4 s at the most) until it sticks in something.
  Shot ShootUntilStuck() {
    const Shot shot{ctrl_->currentArrowTrans.Get(), ctrl_->currentArrowScript.Get()};
    Press();
    Release();
    // The loop also ends when the time runs out, so callers must assert stopIt before they trust
    // where the arrow is.
    for (int i = 0; i < 240 && !shot.script->stopIt; ++i)
      tw.Step();
    return shot;
  }

  // Declared first, so the world is built before the other members and destroyed after them.
  TestWorld tw{1.0f / 60.0f};
  engine::TemplatePtr arrow_;
  ArrowThrowCtrl* ctrl_ = nullptr;
};

TEST_F(Archer, DrawsAimsAndShootsThenArmsAgain) {
  ASSERT_TRUE(ctrl_->hasWeapon);
  ASSERT_TRUE(ctrl_->isReady);
  SceneObject* first = ctrl_->currentArrowTrans.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Parent(), ctrl_->mHand.Get());
  EXPECT_TRUE(ctrl_->currentArrowRgb->IsKinematic());
  ArrowScript* script = ctrl_->currentArrowScript.Get();
  EXPECT_EQ(script->throwCtrl.Get(), ctrl_);

  Press();
  EXPECT_TRUE(ctrl_->isDragging);
  EXPECT_TRUE(ctrl_->mCharAnimator->IsInState("Charge"));
  // The arc is drawn 2 degrees steeper than the flight it predicts.
  ASSERT_GT(script->currentSpeed, 0.0f);
  EXPECT_EQ(script->currentAngle, 45.0f);
  EXPECT_TRUE(ctrl_->projectileArc->Owner().ActiveSelf());
  const Vec3 start = ctrl_->dotStartPoit->Position();
  const Vec3 aim = ctrl_->mTargetReticleTrans->Position();
  // Only the horizontal distance counts. With the fixture's offsets aim minus start is (0, -1.3,
  // 7.5), and projecting out the vertical part leaves 7.5 m.
  const float distance = engine::Magnitude(engine::ProjectOnPlane(aim - start, engine::kUp));
  const float g = engine::Magnitude(engine::Physics::Gravity());
  EXPECT_EQ(ctrl_->projectileArc->GetComponent<engine::LineRenderer>()->Positions(),
            ballistics::ArcPoints(script->currentSpeed, distance, g, 47.0f * ballistics::kDegToRad,
                                  ctrl_->projectileArc->iterations));

  Release();
  // The bow counts as empty on the release frame already, although the arrow stays in the hand a
  // little longer.
  EXPECT_FALSE(ctrl_->hasWeapon);
  EXPECT_FALSE(ctrl_->isDragging);
  // The release itself took one frame of about 0.017 s, so this check falls at about 0.217 s, just
  // before the arrow leaves, and the next one at about 0.267 s.
  tw.StepSeconds(0.2f);
  EXPECT_EQ(first->Parent(), ctrl_->mHand.Get()) << "released 0.22 s after the release";
  tw.StepSeconds(0.05f);
  EXPECT_EQ(first->Parent(), nullptr);
  EXPECT_TRUE(script->activated);
  EXPECT_FALSE(ctrl_->projectileArc->Owner().ActiveSelf());
  EXPECT_GT(engine::Magnitude(ctrl_->currentArrowRgb->Velocity()), 1.0f);
  // The next arrow is on the bow 0.94 s after the release (to the frame).
  tw.StepSeconds(0.62f);
  // About 0.89 s after the release, still short of the new arrow; the last checks come at about
  // 0.99 s.
  EXPECT_FALSE(ctrl_->hasWeapon);
  tw.StepSeconds(0.1f);
  EXPECT_TRUE(ctrl_->hasWeapon);
  // The first arrow is still out of the pool, so the bow must get another of the three.
  EXPECT_NE(ctrl_->currentArrowTrans.Get(), first);
}

// Readiness gates both halves of the gesture, but a draw is not a condition for a shot. The
// pointer that goes down before SECTIONREACHED starts no draw later, yet letting it go once the
// bow is ready still shoots.
TEST_F(Archer, AReleaseWithoutADrawStillShootsAndNotReadyIgnoresInput) {
  MMGameEvent::Trigger(GameEventNames::GOTONEXTSEC);
  Press();
  Release();
  EXPECT_TRUE(ctrl_->hasWeapon) << "not ready between sections";
  Press();  // still not ready: no draw
  MMGameEvent::Trigger(GameEventNames::SECTIONREACHED);
  EXPECT_FALSE(ctrl_->isDragging);
  Release();
  EXPECT_FALSE(ctrl_->hasWeapon) << "a release shoots without a draw";
  // Moves the reticle well away, so the check proves that SectionPrepare puts it back. It returns
  // to 5 m ahead, not to the 8 m the fixture chose.
  ctrl_->mTargetReticleTrans->SetLocalPosition(Vec3(3.0f, 0.0f, 1.0f));
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  EXPECT_EQ(ctrl_->mTargetReticleTrans->LocalPosition(), Vec3(0.0f, 0.2f, 5.0f));
}

TEST_F(Archer, StuckArrowsGoBackToTheSectionPoolOnce) {
  // An obstacle takes the arrow as its child and switches its collisions off.
  SceneObject* post = tw->CreateObject("Post");
  post->SetTag("Obstacle");
  post->SetPosition(Vec3(0.0f, 1.0f, 6.0f));
  // The front face is at z 5.75 and the top at y 3, so the post stands in the path of an arrow
  // aimed at the reticle 8 m away.
  post->AddComponent<engine::BoxCollider>()->SetSize(Vec3(4.0f, 4.0f, 0.5f));
  const auto [first, script] = ShootUntilStuck();
  ASSERT_TRUE(script->stopIt);
  EXPECT_EQ(first->Parent(), post);
  EXPECT_FALSE(ctrl_->currentArrowRgb.Get() != nullptr &&
               first->GetComponent<engine::PhysicsBody>()->DetectCollisions());
  EXPECT_TRUE(first->GetComponent<engine::PhysicsBody>()->IsKinematic());
  tw.StepSeconds(1.9f);
  EXPECT_TRUE(first->ActiveInHierarchy());
  tw.StepSeconds(0.2f);
  EXPECT_FALSE(first->ActiveInHierarchy()) << "back in the pool 2 s after its contact";
  // The flag is cleared on the way back, so the same arrow can fly and stick again when the pool
  // hands it out next.
  EXPECT_FALSE(script->stopIt);
  EXPECT_NE(first->Parent(), post);
}

TEST_F(Archer, AnArrowThatMeetsNothingExpiresBackIntoTheSectionPool) {
  SceneObject* first = ctrl_->currentArrowTrans.Get();
  auto* limit = first->AddComponent<engine::ProjectileLimit>();
  limit->KillHeight = -5.0f;
  ctrl_->currentArrowScript->limit = limit;
  Press();
  Release();
  // By 0.3 s the arrow has left the hand, and the limit counts as in flight only from then.
  tw.StepSeconds(0.3f);
  ASSERT_TRUE(limit->InFlight());
  // No ground here: the arrow falls past the kill height.
  for (int i = 0; i < 600 && first->ActiveSelf(); ++i)
    tw.Step();
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_FALSE(limit->InFlight());
  EXPECT_TRUE(ctrl_->currentArrowScript.Get() != nullptr);
  // The shared instance is typed as the base pooler, while the waiting object belongs to the
  // section pooler.
  const auto* pool = dynamic_cast<ZINTMultiObjectPooler*>(MMObjectPooler::Instance.Get());
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(first->Parent(), pool->WaitingPool());
  EXPECT_TRUE(first->GetComponent<engine::PhysicsBody>()->IsKinematic());
}

TEST_F(Archer, ThrowNowShootsButKeepsTheBowArmed) {
  SceneObject* first = ctrl_->currentArrowTrans.Get();
  // Called by its registered name. This path lets the arrow go without emptying the bow, so
  // hasWeapon stays true and the current arrow is still the one in the air.
  ASSERT_TRUE(engine::OperationRegistry::Invoke(*ctrl_, "THROWNOW"));
  tw.Step();
  EXPECT_EQ(first->Parent(), nullptr);
  EXPECT_TRUE(ctrl_->hasWeapon);
  tw.StepSeconds(0.6f);
  EXPECT_EQ(ctrl_->currentArrowTrans.Get(), first) << "nothing new is armed";
}

TEST_F(Archer, AnArrowInAnEnemyLimbKnocksItsOwnerDownOnceAndStaysInIt) {
  SceneObject* root = tw->CreateObject("Enemy");
  root->SetTag("Enemy");
  root->SetPosition(Vec3(0.0f, 0.0f, 6.0f));
  // Built while inactive, so the ragdoll first wakes with its type, lives and limbs already set.
  root->SetActive(false);
  SceneObject* hips = tw->CreateObject("Hips", root);
  root->AddComponent<Anim>();
  auto* ragdoll = root->AddComponent<RagdollScript>();
  ragdoll->mRagDollType = RagDollType::Enemy;
  // Far more lives than one hit takes, so the enemy survives and a second hit would show in the
  // count.
  ragdoll->Lives = 100;
  ragdoll->parentRagdoll = hips;
  SceneObject* limb = tw->CreateObject("Chest", hips);
  limb->SetTag("Enemy");
  limb->SetLocalPosition(Vec3(0.0f, 1.0f, 0.0f));
  limb->AddComponent<engine::BoxCollider>()->SetSize(Vec3(3.0f, 3.0f, 0.5f));
  limb->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
  // The arrow strikes the limb, and this reference leads from there to the ragdoll that loses the
  // life.
  limb->AddComponent<HelperRagdollRef>()->RagDollScrRef = ragdoll;
  root->SetActive(true);
  ctrl_->currentArrowScript->destroyMe = false;

  const auto [arrow, script] = ShootUntilStuck();
  ASSERT_TRUE(script->stopIt);
  EXPECT_EQ(arrow->Parent(), limb);
  EXPECT_EQ(ragdoll->shooter.Get(), arrow);
  EXPECT_EQ(ragdoll->Lives, 99) << "hit power 1";
  EXPECT_FALSE(arrow->GetComponent<engine::PhysicsBody>()->DetectCollisions());
  // Longer than the 2 s after which an arrow with destroyMe would have gone back to the pool.
  tw.StepSeconds(3.0f);
  EXPECT_EQ(ragdoll->Lives, 99) << "a stuck arrow hits once";
  EXPECT_EQ(arrow->Parent(), limb) << "without destroyMe it stays in the limb";
}

}  // namespace
