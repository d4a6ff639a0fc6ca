/*
 * Covers the giant's health, finishing pose and roar, the weight lift, and small animation helpers
 * for bones, faces and characters. The two fixtures assemble their objects while inactive and
 * switch them on once wired, and an event tape records the game events sent out. Effects are
 * checked through the recording kept by FeedbackPlayer, which is shared by all players and so has
 * to be cleared and switched off by whoever uses it. Timed sequences are stepped to just before
 * and just after the expected moment.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/boss/anim_helpers.h"
#include "characters/boss/giant.h"
#include "characters/ragdoll/ragdoll.h"
#include "hud/widgets/hud_widgets.h"
#include "platform/animation/animation.h"
#include "platform/bound_event.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "support/event_tape.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using Anim = engine::AnimationController;

// A giant with a health bar, three named effects and a two-limb ragdoll. The limbs are kept in a
// list so a test can see when physics takes them over.
class Boss : public ::testing::Test {
 protected:
  void SetUp() override {
    // Physics settings and the effect recording are static, so both are reset here instead of
    // relying on what an earlier test left.
    engine::Physics::ResetSettings();
    engine::FeedbackPlayer::SetRecording(true);
    engine::FeedbackPlayer::ClearRecording();
    recorder = std::make_unique<GameEventTape>();
    SceneObject* root = tw->CreateObject("Giant");
    // Components added below must not come alive before their references are set; the root is
    // activated at the end of the set-up.
    root->SetActive(false);
    anim = root->AddComponent<Anim>();
    for (const char* s : {"Idle", "FinishHim", "Attack01"})
      anim->AddState({s, 1.0f, true, {}, {}});
    SceneObject* rig = tw->CreateObject("Rig", root);
    for (const char* limb : {"Body", "Head"}) {
      SceneObject* o = tw->CreateObject(limb, rig);
      o->AddComponent<engine::SphereCollider>();
      limbs.push_back(o->AddComponent<engine::PhysicsBody>());
    }
    auto* ragdoll = root->AddComponent<RagdollScript>();
    // The type ends up in the event text, which is why the fall is expected as RAGDOLLDOWN:Enemy.
    ragdoll->mRagDollType = RagDollType::Enemy;
    ragdoll->parentRagdoll = rig;
    bar = tw->CreateObject("Bar")->AddComponent<ZINTProgressBar>();
    giant = root->AddComponent<GiantCtrl>();
    giant->AnimatorGiant = anim;
    giant->ProgressGiant = bar;
    giant->ParentRagDoll = rig;
    giant->RagDollScr = ragdoll;
    for (const char* name : {"Hit", "Roar", "Die"}) {
      // The object name, such as FeedBackHit, is what the recording stores as the player, and
      // Played looks it up by that name.
      auto* f = tw->CreateObject(std::string("FeedBack") + name, root)
                    ->AddComponent<engine::FeedbackPlayer>();
      if (std::string(name) == "Hit") giant->FeedBackHit = f;
      if (std::string(name) == "Roar") giant->FeedBackRoar = f;
      if (std::string(name) == "Die") giant->FeedBackDie = f;
    }
    root->SetActive(true);
    tw.Step();
  }
  void TearDown() override { engine::FeedbackPlayer::SetRecording(false); }

  // Counts recorded plays whose player name matches exactly, and gives 0 when there are none.
  static int Played(const std::string& bundle) {
    int n = 0;
    for (const auto& r : engine::FeedbackPlayer::Recording())
      n += r.player == bundle ? 1 : 0;
    return n;
  }

  TestWorld tw;
  std::unique_ptr<GameEventTape> recorder;
  Anim* anim = nullptr;
  ZINTProgressBar* bar = nullptr;
  GiantCtrl* giant = nullptr;
  std::vector<engine::PhysicsBody*> limbs;
};

TEST_F(Boss, HitsWearTheBarDownAndTheFallAtZeroCountsOnce) {
  // The test did not make these bodies kinematic; the ragdoll did so when it came alive.
  for (engine::PhysicsBody* b : limbs)
    EXPECT_TRUE(b->IsKinematic());
  // Nine hits of 11 take 99 from a bar of 100 and leave 1, so the giant is still standing.
  for (int i = 0; i < 9; ++i)
    giant->TakeDamange(11.0f);
  EXPECT_EQ(bar->GetCurHealth(), 1.0f);
  EXPECT_EQ(Played("FeedBackHit"), 9);
  EXPECT_EQ(recorder->CountName("RAGDOLLDOWN"), 0);
  // 1 - 11 gives -10: the bar is not held at zero. The steps that follow give the fall time to
  // happen, and a repeat time to show itself.
  giant->TakeDamange(11.0f);
  tw.Step(3);
  EXPECT_EQ(recorder->CountName("RAGDOLLDOWN"), 1);
  EXPECT_EQ(recorder->Count("RAGDOLLDOWN:Enemy"), 1);
  EXPECT_EQ(Played("FeedBackDie"), 1);
  EXPECT_TRUE(std::any_of(limbs.begin(), limbs.end(),
                          [](const engine::PhysicsBody* b) { return !b->IsKinematic(); }));
  // Hits after the bar is empty do nothing.
  giant->TakeDamange(11.0f);
  tw.Step(3);
  // Ten is the nine early hits plus the fatal one. Had the last hit counted, this would be 11 and
  // the bar would read -21.
  EXPECT_EQ(Played("FeedBackHit"), 10);
  EXPECT_EQ(bar->GetCurHealth(), -10.0f);
  EXPECT_EQ(recorder->CountName("RAGDOLLDOWN"), 1);
}

TEST_F(Boss, TheFinishingPosePlaysOncePerLife) {
  // Starts the bar low, so the first hit leaves 2.5 and sets off the pose.
  bar->CurHealth = 3.0f;
  giant->TakeDamange(0.5f);
  EXPECT_TRUE(giant->finishHim);
  EXPECT_TRUE(anim->IsInState("FinishHim"));
  // Goes back to Idle by hand. The second hit leaves 2.0, lower still, and with finishHim already
  // set the pose must not start again.
  anim->Play("Idle");
  giant->TakeDamange(0.5f);
  EXPECT_TRUE(anim->IsInState("Idle"));
  // A new activation gives the giant a full bar and its finishing pose back.
  giant->Owner().SetActive(false);
  giant->Owner().SetActive(true);
  EXPECT_FALSE(giant->finishHim);
  EXPECT_EQ(bar->GetCurHealth(), 100.0f);
}

TEST_F(Boss, WeaponsReachTheGiantByNameWithWholeOrFractionalDamage) {
  // The damage arrives as an int here and as a float below, and both must reach the same method:
  // 100 - 10 - 2.5 = 87.5.
  EXPECT_TRUE(engine::OperationRegistry::Invoke(*giant, "TakeDamange", 10));
  EXPECT_TRUE(engine::OperationRegistry::Invoke(*giant, "TakeDamange", 2.5f));
  EXPECT_EQ(bar->GetCurHealth(), 87.5f);
}

TEST_F(Boss, TheGiantStageRoarsAfterTwoSecondsAndTheButtonAtOnce) {
  MMGameEvent::Trigger("GIANTSTAGE");
  // 1.9 s is just short of the two-second delay, and another 0.2 s takes it past.
  tw.StepSeconds(1.9f);
  EXPECT_TRUE(anim->IsInState("Idle"));
  tw.StepSeconds(0.2f);
  EXPECT_TRUE(anim->IsInState("Attack01"));
  // The roar effect comes later than the animation: none at 2.1 s, one at 3.1 s.
  EXPECT_EQ(Played("FeedBackRoar"), 0);
  tw.StepSeconds(1.0f);
  EXPECT_EQ(Played("FeedBackRoar"), 1);
  anim->Play("Idle");
  // The direct call skips the two-second wait, but the state still changes on the next step and
  // not inside the call.
  giant->GiantStartROAR();
  EXPECT_TRUE(anim->IsInState("Idle"));
  tw.Step();
  EXPECT_TRUE(anim->IsInState("Attack01"));
  EXPECT_TRUE(GiantCtrl::isPlaying(*anim, "Attack01"));
  EXPECT_FALSE(GiantCtrl::isPlaying(*anim, "Idle"));
}

// The weight lift: a lifter with its hand targets, a camera shot, a solver and a ragdoll.
class Lift : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    recorder = std::make_unique<GameEventTape>();
    lifter = tw->CreateObject("Lifter");
    lifter->SetActive(false);
    // The lifter is kinematic, so gravity does not move it and its z changes only by its own
    // walking.
    lifter->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    auto* trigger = lifter->AddComponent<engine::SphereCollider>();
    trigger->SetTrigger(true);
    anim = lifter->AddComponent<Anim>();
    anim->AddState({"Idle", 1.0f, true, {}, {}});
    SceneObject* rig = tw->CreateObject("Rig", lifter);
    tw->CreateObject("Limb", rig)->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    auto* ragdoll = lifter->AddComponent<RagdollScript>();
    // This type makes the fall report itself as RAGDOLLDOWN:Civil.
    ragdoll->mRagDollType = RagDollType::Civil;
    ragdoll->parentRagdoll = rig;
    // Both hand targets share this parent, and a bar that is taken is hung under the same object.
    SceneObject* hands = tw->CreateObject("Hands", lifter);
    lift = lifter->AddComponent<AdjustTargets>();
    lift->CharAnim = anim;
    lift->LHTarget = tw->CreateObject("LH", hands);
    lift->RHTarget = tw->CreateObject("RH", hands);
    // The shot starts switched off, so its being on later proves that the lifter took a bar.
    cam = tw->CreateObject("LiftCam");
    cam->SetActive(false);
    lift->CM_CAM = cam;
    solver = tw->CreateObject("Solver", lifter)->AddComponent<engine::IkChainSolver>();
    lift->AllIKs = {solver};
    lifter->SetActive(true);
    tw.Step();
  }

  // A bar: a grip holder with two grips and a "Weapon" collider as a child.
  SceneObject* Bar(const Vec3& at, bool withGrips = true) {
    SceneObject* bar = tw->CreateObject("Bar");
    bar->SetPosition(at);
    SceneObject* holder = tw->CreateObject("Grips", bar);
    // Without grips the holder is still there but empty, which is the case the lifter has to
    // refuse. The grips lie half a unit to either side, so left and right can be told apart.
    if (withGrips) {
      tw->CreateObject("GripR", holder)->SetLocalPosition(Vec3(0.5f, 0.0f, 0.0f));
      tw->CreateObject("GripL", holder)->SetLocalPosition(Vec3(-0.5f, 0.0f, 0.0f));
    }
    // The tag and collider are on a child, so the lifter has to get from the touched collider to
    // the bar itself.
    SceneObject* touch = tw->CreateObject("Touch", bar);
    touch->SetTag("Weapon");
    touch->AddComponent<engine::SphereCollider>();
    return bar;
  }
  // Calls the trigger handler directly, so a test does not depend on physics noticing the overlap.
  void Touch(SceneObject& bar) {
    lift->OnTriggerEnter(*bar.Find("Touch")->GetComponent<engine::Collider>());
  }

  TestWorld tw{1.0f / 50.0f};
  std::unique_ptr<GameEventTape> recorder;
  SceneObject* lifter = nullptr;
  SceneObject* cam = nullptr;
  Anim* anim = nullptr;
  AdjustTargets* lift = nullptr;
  engine::IkChainSolver* solver = nullptr;
};

TEST_F(Lift, TheLifterTakesOneBarAndItsGripsLeadTheHands) {
  SceneObject* bar = Bar(Vec3(0.0f, 1.0f, 0.0f));
  Touch(*bar);
  EXPECT_TRUE(lift->hasWeapon);
  EXPECT_TRUE(cam->ActiveSelf());
  EXPECT_EQ(bar->Parent(), lift->LHTarget->Parent());
  // The bar gets a new parent without jumping: its world position is the same as before.
  EXPECT_EQ(bar->Position(), Vec3(0.0f, 1.0f, 0.0f));
  // The hand targets are compared after a step, with the left one at -0.5 and the right one at
  // +0.5 from the bar.
  tw.Step();
  EXPECT_EQ(lift->LHTarget->Position(), Vec3(-0.5f, 1.0f, 0.0f));
  EXPECT_EQ(lift->RHTarget->Position(), Vec3(0.5f, 1.0f, 0.0f));
  // The lifter already holds a bar, so this one must be neither taken nor given a parent.
  SceneObject* second = Bar(Vec3(3.0f, 1.0f, 0.0f));
  Touch(*second);
  EXPECT_EQ(lift->Weapon.Get(), bar);
  EXPECT_EQ(second->Parent(), nullptr);
}

// A refused bar must leave no trace: no weapon flag, no camera change and no new parent.
TEST_F(Lift, ABarWithoutTwoGripsIsIgnored) {
  SceneObject* bar = Bar(Vec3(0.0f), false);
  Touch(*bar);
  EXPECT_FALSE(lift->hasWeapon);
  EXPECT_FALSE(cam->ActiveSelf());
  EXPECT_EQ(bar->Parent(), nullptr);
}

TEST_F(Lift, ThreeWeightsWalkTheLifterBackUntilItFalls) {
  SceneObject* bar = Bar(Vec3(0.0f, 1.0f, 0.0f));
  Touch(*bar);
  // The number of weights decides what the walk call does, so it is set first: 3 makes the lifter
  // walk back and fall, 2 makes it lift the bar on the spot.
  lift->SetNumOfWeights(3);
  lift->StartWalkingBack();
  // Partway through, z has to lie strictly between 1 and 30, which rules out a jump straight to
  // the end.
  tw.StepSeconds(0.75f);
  EXPECT_GT(lifter->Position().z, 1.0f);
  EXPECT_LT(lifter->Position().z, 30.0f);
  // At 1.55 s the walk is over. The hands are released by disabling the solver and the ragdoll
  // takes over, but the section is not complete until about a second later.
  tw.StepSeconds(0.8f);
  EXPECT_NEAR(lifter->Position().z, 30.0f, 1e-3f);
  EXPECT_FALSE(solver->Enabled());
  EXPECT_EQ(recorder->Count("RAGDOLLDOWN:Civil"), 1);
  EXPECT_EQ(recorder->CountName("SectionCompleted"), 0);
  tw.StepSeconds(1.0f);
  EXPECT_EQ(recorder->CountName("SectionCompleted"), 1);
}

TEST_F(Lift, TwoWeightsLiftTheBarUpAndDown) {
  SceneObject* bar = Bar(Vec3(0.0f, 1.0f, 0.0f));
  Touch(*bar);
  lift->SetNumOfWeights(2);
  lift->StartWalkingBack();
  // The bar goes from 1.0 to 1.5 in the first second and back in the next. The lifter stays at z 0
  // and the solver stays on, since nobody falls.
  tw.StepSeconds(1.0f);
  EXPECT_NEAR(bar->Position().y, 1.5f, 1e-3f);
  tw.StepSeconds(1.0f);
  EXPECT_NEAR(bar->Position().y, 1.0f, 1e-3f);
  EXPECT_EQ(lifter->Position().z, 0.0f);
  EXPECT_TRUE(solver->Enabled());
  EXPECT_EQ(recorder->CountName("SectionCompleted"), 0);
  // Completion follows about a second after the bar is down, 3.05 s in all.
  tw.StepSeconds(1.05f);
  EXPECT_EQ(recorder->CountName("SectionCompleted"), 1);
}

TEST(AnimHelpers, TheBoneOffsetActsInItsOwnFrameAndNeverAddsUp) {
  TestWorld tw;
  SceneObject* bone = tw->CreateObject("Bone");
  // The bone is already turned by 90 degrees, so an offset in its own frame gives a different
  // result from one in the parent's frame.
  bone->SetLocalRotation(engine::Euler(0.0f, 90.0f, 0.0f));
  auto* fix = tw->CreateObject("Fix")->AddComponent<FixAnimRot>();
  fix->Bone = bone;
  fix->Offset = Vec3(30.0f, 0.0f, 0.0f);
  // Multiplying the offset on the right applies it in the bone's frame; the reverse order would
  // tilt about the parent's axis.
  const engine::Quat expected = engine::Euler(0.0f, 90.0f, 0.0f) * engine::Euler(30.0f, 0.0f, 0.0f);
  // If the offset added up, five steps would turn the bone by 150 degrees instead of 30.
  tw.Step(5);
  EXPECT_LT(engine::Angle(bone->Rotation(), expected), 0.01f);
  // A new pose from the animation takes the offset on top of it.
  bone->SetLocalRotation(engine::Identity());
  tw.Step();
  EXPECT_LT(engine::Angle(bone->Rotation(), engine::Euler(30.0f, 0.0f, 0.0f)), 0.01f);
  // Once the player is dead the offset is no longer applied, so the identity pose has to survive
  // the step unchanged.
  fix->PlayerIsDead(true);
  bone->SetLocalRotation(engine::Identity());
  tw.Step();
  EXPECT_EQ(bone->LocalRotation(), engine::Identity());

  auto* missing = tw->CreateObject("NoBone")->AddComponent<FixAnimRot>();
  tw.Step();
  EXPECT_TRUE(tw.log().Contains("No Bone Found"));
  (void)missing;
}

TEST(AnimHelpers, FacesTakeSpritesFromTheirListsAndCharactersReactByTag) {
  TestWorld tw;
  auto* faces = tw->CreateObject("Face")->AddComponent<EmotionManager>();
  auto* eyes = tw->CreateObject("Eyes")->AddComponent<engine::SpriteRenderer>();
  auto* mouth = tw->CreateObject("Mouth")->AddComponent<engine::SpriteRenderer>();
  faces->SR_Eyes = eyes;
  faces->SR_Mouth = mouth;
  // With two sprites in the list either may be chosen, so the check accepts both; lists with one
  // entry give a fixed result.
  faces->EyeShocked = {"eyeO1", "eyeO2"};
  faces->MouthShocked = {"mouthO"};
  faces->EyeHappy = {"eyeU"};
  faces->SETShocked();
  EXPECT_TRUE(eyes->Sprite() == "eyeO1" || eyes->Sprite() == "eyeO2");
  EXPECT_EQ(mouth->Sprite(), "mouthO");
  faces->SETHappy();
  EXPECT_EQ(eyes->Sprite(), "eyeU");
  EXPECT_EQ(mouth->Sprite(), "mouthO");  // an empty list leaves the mouth

  SceneObject* o = tw->CreateObject("Ruvo");
  auto* anim = o->AddComponent<Anim>();
  anim->AddParameter("Hit", Anim::ParameterType::Trigger);
  anim->AddParameter("Block", Anim::ParameterType::Trigger);
  anim->AddState({"Idle", 1.0f, true, {}, {}});
  anim->AddState({"Hit", 1.0f, true, {}, {}});
  anim->AddState({"Block", 1.0f, true, {}, {}});
  // Hit can be reached only from Idle, while the empty source name below lets Block start from any
  // state, so it can follow Hit.
  anim->AddTransition({"Idle", "Hit", {{"Hit", Anim::ConditionMode::If}}});
  anim->AddTransition({"", "Block", {{"Block", Anim::ConditionMode::If}}});
  auto* ruvo = o->AddComponent<RuvoAnimator>();
  ruvo->RuvoAnim = anim;
  ruvo->TagsToCheck = {"Ball"};
  // The test never sets the Hit trigger itself, so arriving in Hit shows that the component fires
  // it on its own at the start.
  tw.Step(2);
  EXPECT_TRUE(anim->IsInState("Hit"));
  SceneObject* other = tw->CreateObject("Other");
  // This tag is not in TagsToCheck, so the touch must not cause Block.
  other->SetTag("Weapon");
  ruvo->OnTriggerEnter(*other->AddComponent<engine::SphereCollider>());
  tw.Step();
  EXPECT_TRUE(anim->IsInState("Hit"));
  // The same collider with a listed tag now counts, so the tag alone decides.
  other->SetTag("Ball");
  ruvo->OnTriggerEnter(*other->GetComponent<engine::Collider>());
  tw.Step();
  EXPECT_TRUE(anim->IsInState("Block"));
}

TEST(AnimHelpers, PlayHelperStartsItsStateAndPlaysWinAndLoseEffects) {
  TestWorld tw;
  engine::FeedbackPlayer::SetRecording(true);
  engine::FeedbackPlayer::ClearRecording();
  SceneObject* o = tw->CreateObject("Helper");
  // The helper stays off until its state names are filled in, since it plays the first of them
  // when it starts.
  o->SetActive(false);
  auto* anim = o->AddComponent<Anim>();
  for (const char* s : {"Idle", "Wave", "Cheer"})
    anim->AddState({s, 1.0f, true, {}, {}});
  auto* helper = o->AddComponent<AnimPlayHelper>();
  helper->PlayerAnimator = anim;
  helper->AnimationNamePlayOnStart = "Wave";
  helper->AnimationNamePlayOnDemand = "Cheer";
  helper->FeedBackWon = tw->CreateObject("Won", o)->AddComponent<engine::FeedbackPlayer>();
  helper->FeedBackLose = tw->CreateObject("Lose", o)->AddComponent<engine::FeedbackPlayer>();
  int shots = 0;
  helper->EventOnBallShoot.AddListener([&shots] { ++shots; });
  o->SetActive(true);
  tw.Step();
  EXPECT_TRUE(anim->IsInState("Wave"));
  // The demanded state is there right after the call, without a step.
  helper->PlayAnimOnDemand();
  EXPECT_TRUE(anim->IsInState("Cheer"));
  helper->BallShoot();
  EXPECT_EQ(shots, 1);
  // A completed section plays the win effect, and a game over naming the enemy plays the lose
  // effect.
  MMGameEvent::Trigger("SectionCompleted");
  MMGameEvent::Trigger("GameOver", "Enemy");
  std::vector<std::string> played;
  for (const auto& r : engine::FeedbackPlayer::Recording())
    played.push_back(r.player);
  // Compares the whole recording, so an extra effect or a different order would fail as well.
  EXPECT_EQ(played, (std::vector<std::string>{"Won", "Lose"}));
  engine::FeedbackPlayer::SetRecording(false);
}

}  // namespace
