/*
 * Runs the runner, mover, follower and fade components in a simulated world with a fixed 0.02 s
 * frame and checks speeds, positions, blend values and raised events. Tests that raise events step
 * the world once first, then drive the components through the event bus, mostly with SectionStart.
 * Some results are checked straight after the trigger, because the handlers work inside that call;
 * others need further steps. The fixture's tape counts raised events by name, which shows how
 * often a section change was announced.
 */
#include "characters/runners/runners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/ragdoll/ragdoll.h"
#include "characters/runners/start_fade.h"
#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "support/test_world.h"

using namespace engine;
namespace names = GameEventNames;

namespace {

// Keeps the name of each event raised while it lives, repeats included. The event's text is
// dropped, so Count cannot tell two events apart that differ only in it. Subscribing in the
// constructor and unsubscribing in the destructor keeps the bus from holding a pointer to a dead
// listener.
class Tape : public IEventListener<MMGameEvent> {
 public:
  Tape() { EventBus<MMGameEvent>::Subscribe(this); }
  ~Tape() override { EventBus<MMGameEvent>::Unsubscribe(this); }
  void OnMMEvent(MMGameEvent e) override { names.push_back(e.EventName.str()); }
  int Count(const std::string& n) const {
    return static_cast<int>(std::count(names.begin(), names.end(), n));
  }
  std::vector<std::string> names;
};

class RunnerTest : public ::testing::Test {
 protected:
  // Frame and physics step are both 0.02 s, so step counts in the tests can be read as either. The
  // physics settings are global and could carry over from another test.
  RunnerTest() : tw_(0.02f) {
    tw_->SetFixedDeltaTime(0.02f);
    Physics::ResetSettings();
  }

  // T needs the members UseRgbMove and CharAnim. Gravity is off because no ground is built and the
  // runner would otherwise drop.
  template <class T>
  T* Runner(const Vec3& at) {
    SceneObject* o = tw_->CreateObject("Runner");
    o->SetPosition(at);
    o->AddComponent<SphereCollider>();
    auto* body = o->AddComponent<PhysicsBody>();
    body->SetUseGravity(false);
    auto* r = o->AddComponent<T>();
    r->UseRgbMove = true;
    r->CharAnim = o->AddComponent<AnimationController>();
    return r;
  }

  TestWorld tw_;
  // Declared after the world, so it is destroyed first and records nothing raised while the world
  // is torn down.
  Tape tape_;
};

TEST_F(RunnerTest, SpeedEasesUpAndDropsAtOnce) {
  auto* r = Runner<AutoMove>(Vec3(0));
  tw_.Step();
  EXPECT_TRUE(r->stopMe);
  MMGameEvent::Trigger(names::SectionStart);
  EXPECT_FLOAT_EQ(r->CharAnim->GetFloat("Blend"), 0.5f);
  // A known start value makes the next step's result exact.
  r->m_Speed = 0.0f;
  tw_.Step();  // one step: 0 + (7 - 0) × clamp(0.02 × 10) = 1.4
  EXPECT_NEAR(r->m_Speed, 1.4f, 1e-4f);
  // Each step leaves 0.8 of the gap to 7, so after 101 steps it is about 7 × 0.8^101, near 1e-9.
  tw_.Step(100);
  EXPECT_FLOAT_EQ(r->m_Speed, 7.0f);
  EXPECT_GT(r->Owner().Position().z, 5.0f);
  MMGameEvent::Trigger(names::StopRotation,
                       engine::Text(std::to_string(r->Owner().InstanceId() + 1)));
  tw_.Step();
  EXPECT_FLOAT_EQ(r->m_Speed, 7.0f);  // another runner's id
  MMGameEvent::Trigger(names::StopRotation, engine::Text(r->m_instanceId));
  tw_.Step();
  EXPECT_FLOAT_EQ(r->m_Speed, 4.0f);  // slowing down is immediate
  // Speeding up eases again: one step from 4 gives about 4 + 3 × 0.2 = 4.6, still below 7.
  MMGameEvent::Trigger(names::StartRotation, engine::Text(r->m_instanceId));
  tw_.Step();
  EXPECT_LT(r->m_Speed, 7.0f);
}

// Each bonus event multiplies the current speed, so two give 7 × 3 × 3 = 63. No step runs between
// the triggers and the checks: the handlers change speed and blend themselves.
TEST_F(RunnerTest, DashTriplesPerEventAndStopRestores) {
  auto* r = Runner<AutoMoveRgb>(Vec3(0));
  tw_.Step();
  MMGameEvent::Trigger(names::SectionStart);
  EXPECT_FLOAT_EQ(r->CharAnim->GetFloat("Blend"), 1.0f);
  MMGameEvent::Trigger(names::INBONUSSECTION);
  MMGameEvent::Trigger(names::INBONUSSECTION);
  EXPECT_FLOAT_EQ(r->runSpeed, 63.0f);
  EXPECT_TRUE(r->isInDashMode);
  MMGameEvent::Trigger(names::SectionCompleted);
  EXPECT_TRUE(r->stopMe);
  EXPECT_FLOAT_EQ(r->runSpeed, 7.0f);
  EXPECT_FLOAT_EQ(r->m_Speed, 0.0f);
  EXPECT_FLOAT_EQ(r->CharAnim->GetFloat("Blend"), 0.0f);
}

TEST_F(RunnerTest, BodyRunnerHoldsItsStartingX) {
  auto* held = Runner<AutoMoveRgb>(Vec3(2, 5, 0));
  auto* free = Runner<AutoMoveRgb>(Vec3(0, 0, 0));
  tw_.Step();
  MMGameEvent::Trigger(names::SectionStart);
  for (auto* r : {held, free})
    r->localRgb->SetVelocity(Vec3(5, 0, 0));
  tw_.Step(20);
  // Each step starts back at x = 2; only that step's own drift (5 × 0.02) shows.
  EXPECT_NEAR(held->Owner().Position().x, 2.0f, 0.1f + 1e-3f);
  // The free runner is the control: 20 steps × 0.02 s × 5 = 2 units of drift, which the held one
  // must not show.
  EXPECT_GT(free->Owner().Position().x, 1.5f);
  EXPECT_GT(held->Owner().Position().z, 1.0f);
}

TEST_F(RunnerTest, TransformModeAddsForwardEveryFrame) {
  SceneObject* o = tw_->CreateObject("T");
  auto* r = o->AddComponent<AutoMove>();
  // Choosing both movements is only logged; the transform movement still runs, as the positions
  // below show.
  r->UseTransMove = true;
  r->UseRgbMove = true;
  tw_.Step();
  EXPECT_TRUE(tw_.log().Contains("Please choose from one of the movement on AutoMove"));
  MMGameEvent::Trigger(names::SectionStart);
  // The velocity grows by 1 each frame, so the moves are 0.02, 0.04 and 0.06, together 0.12.
  tw_.Step(3);
  EXPECT_EQ(r->AutoMoveVelocity, Vec3(0, 0, 3));
  EXPECT_NEAR(o->Position().z, (1 + 2 + 3) * 0.02f, 1e-5f);
}

// A level of two sections: the enemy of section 0 falls, the real game manager moves on.
TEST_F(RunnerTest, RunnerCarriedToTheNextSectionOnGoToNextSec) {
  auto* builder = tw_->CreateObject("Builder")->AddComponent<LevelSectionSpawner>();
  auto* gm = tw_->CreateObject("GM")->AddComponent<Korvani::Tools::MyGameManager>();
  SceneObject* player = tw_->CreateObject("Player");
  auto* mover = player->AddComponent<MoveToPos>();
  mover->Rgb_Ref = player->AddComponent<PhysicsBody>();
  mover->Rgb_Ref->SetKinematic(true);
  SceneObject* enemy = tw_->CreateObject("Enemy");
  SceneObject* limb = tw_->CreateObject("Limb", enemy);
  limb->AddComponent<SphereCollider>();
  limb->AddComponent<PhysicsBody>();
  auto* rag = enemy->AddComponent<RagdollScript>();
  rag->parentRagdoll = enemy;
  rag->mRagDollType = RagDollType::Enemy;
  // The ragdoll already collected no limbs (it was created before parentRagdoll was set).
  rag->rbs = {limb->GetComponent<PhysicsBody>()};
  tw_.Step();
  // One enemy in each section, so a single fall completes section 0.
  builder->EnemiesPerSecion = {{0, 1}, {1, 1}};
  builder->SectionPlayerPos = {{0, Vec3(0, 0, 0)}, {1, Vec3(0, 0, 30)}};
  builder->CurrentLevelData.PointsToSolve = 2;
  MMGameEvent::Trigger(names::SectionStart);
  EXPECT_EQ(tape_.Count(names::GOTONEXTSEC), 1);  // section 0's start
  tw_.StepSeconds(3.0f);
  EXPECT_EQ(tape_.Count(names::SECTIONREACHED), 1);
  // No step follows before the checks: the fall, the count, the new section number, the event and
  // the mover's new end position all happen inside this call.
  rag->ShootMeRandom();
  EXPECT_EQ(gm->enemyDown, 1);
  EXPECT_EQ(builder->CurSectionNum, 1);
  EXPECT_EQ(tape_.Count(names::GOTONEXTSEC), 2);
  EXPECT_EQ(mover->endPos, Vec3(0, 0, 30));
  tw_.StepSeconds(0.4f);
  EXPECT_NEAR(player->Position().z, 0.0f, 1e-4f);  // the start delay
  tw_.StepSeconds(2.2f);
  EXPECT_NEAR(player->Position().z, 30.0f, 1e-3f);
  EXPECT_EQ(tape_.Count(names::SECTIONREACHED), 2);
}

TEST_F(RunnerTest, NoPlayerPositionForTheSectionRaisesNothing) {
  auto* builder = tw_->CreateObject("Builder")->AddComponent<LevelSectionSpawner>();
  SceneObject* player = tw_->CreateObject("Player");
  // Away from the origin, so that falling back to a zero position would show as movement.
  player->SetPosition(Vec3(0, 0, 12));
  player->AddComponent<PlayerMoveForward>()->SetStopMe(true);
  tw_.Step();
  builder->CurSectionNum = 3;
  MMGameEvent::Trigger(names::SectionStart);
  EXPECT_EQ(tape_.Count(names::GOTONEXTSEC), 0);
  EXPECT_TRUE(tw_.log().Contains("no player position for section 3"));
  tw_.Step(10);
  EXPECT_NEAR(player->Position().z, 12.0f, 1e-4f);
}

TEST_F(RunnerTest, FollowerStopsOnlyAfterHavingBeenFar) {
  SceneObject* player = tw_->CreateObject("Hero");
  player->SetTag("Player");
  // Starts nearer than the 0.5 at which the follower later stops; having never been far, it must
  // walk all the way.
  player->SetPosition(Vec3(0, 0, 0.3f));
  SceneObject* o = tw_->CreateObject("Dog");
  auto* f = o->AddComponent<PlayerFollow>();
  f->Speed = 1.0f;
  tw_.Step(30);
  EXPECT_NEAR(Distance(o->Position(), player->Position()), 0.0f, 1e-4f);  // walked onto it
  player->SetPosition(Vec3(0, 0, 3));
  // Now 3 units away, it has been far, so it halts about 0.5 short.
  tw_.Step(200);
  EXPECT_FALSE(f->nearPlayer);
  EXPECT_TRUE(f->stopMovement);
  EXPECT_NEAR(Distance(o->Position(), player->Position()), 0.5f, 0.05f);
}

// Offers the three calls the fade needs and records their effect. Being a script component, it can
// also run the routine itself.
struct FakeAudio : engine::ScriptComponent {
  float Volume() const { return volume; }
  void SetVolume(float v) { volume = v; }
  void Stop() { stopped = true; }
  float volume = 1.0f;
  bool stopped = false;
};

TEST_F(RunnerTest, StartFadeReachesTheTargetAndStops) {
  auto* audio = tw_->CreateObject("Audio")->AddComponent<FakeAudio>();
  audio->StartRoutine(StartFade(engine::Ref<FakeAudio>(audio), 0.1f, 0.0f));
  EXPECT_FALSE(audio->stopped);
  // The fade lasts five steps of 0.02 s; the sixth leaves room for rounding and for the final
  // stop.
  tw_.Step(6);
  EXPECT_TRUE(audio->stopped);
  EXPECT_FLOAT_EQ(audio->volume, 0.0f);
}

}  // namespace
