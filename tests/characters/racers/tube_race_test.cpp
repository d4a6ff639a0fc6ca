/*
 * Races small tube-stacking racers and checks how towers grow and shrink, how speed follows, and
 * how boosts, crashes, the finish and restarts work. A racer's movement, tower and collision parts
 * react to game events that carry a racer's name, so many tests add a second racer or name to show
 * that it is left alone. The usual order is to build the racers, step once, raise SectionStart and
 * then act, with SectionPrepare bringing back the authored state. Tubes come from a shared pool,
 * and the tape records the events raised along the way.
 */
#include "characters/racers/tube_race.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flow/game_event_names.h"
#include "flow/object_pooler.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "props/contact/contact_props.h"
#include "support/event_tape.h"
#include "support/test_world.h"

namespace {

using engine::Input;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
namespace names = GameEventNames;

engine::TemplatePtr TubeTemplate() {
  return engine::MakeTemplate("Tube", [](SceneObject& root) {
    // A touch by an object with this tag is no crash, as the crash test shows with its "Friend",
    // so a racer can stand on its own tubes.
    root.SetTag("Player");
    root.AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    // The height of 0.5 is also the distance between tower levels in the expected positions below.
    root.AddComponent<engine::BoxCollider>()->SetSize(Vec3(1.0f, 0.5f, 1.0f));
    root.AddComponent<RemoveParentOnColl>()->RootTrans = &root;
  });
}

// Pointers into one racer's object tree, which the world owns. Copying a Racer copies the pointers
// and not the racer.
struct Racer {
  SceneObject* root = nullptr;
  PlayerMove* move = nullptr;
  PlayerAddNewTube* tower = nullptr;
  PlayerCheckCol* check = nullptr;
  SceneObject* tubes = nullptr;
  SceneObject* body = nullptr;
};

class TubeRace : public ::testing::Test {
 protected:
  void SetUp() override {
    tape = std::make_unique<GameEventTape>();
    auto* pool = tw->CreateObject("Pool")->AddComponent<ObjectPooler>();
    // Twelve tubes are enough for one full tower of ten with two to spare.
    pool->itemsToPool.push_back({tube, 12, true, true});
    tw.StepSeconds(0.2f);
    // Racers sit under a level's root, as in a section.
    level = tw->CreateObject("Level");
  }

  // The name is more than a label: it is the value in this racer's events, such as "ADDTUBE:Hero",
  // so racers in one test need different names.
  Racer MakeRacer(const std::string& name, bool ai, float x = 0.0f) {
    Racer r;
    r.root = tw->CreateObject(name, level);
    // Built inactive, as a template is, so that creation sees the authored values.
    r.root->SetActive(false);
    r.root->SetPosition(Vec3(x, 0.0f, 0.0f));
    r.root->AddComponent<RacerRoot>();
    r.move = r.root->AddComponent<PlayerMove>();
    r.move->isAI = ai;
    r.move->Speed = 3.0f;
    r.tubes = tw->CreateObject("Tubes", r.root);
    r.body = tw->CreateObject("Body", r.root);
    // Half the body's height of 0.5, so its underside starts at height 0. The first tube takes
    // this place and lifts the body to 0.75.
    r.body->SetLocalPosition(Vec3(0.0f, 0.25f, 0.0f));
    r.body->SetTag("Player");
    auto* b = r.body->AddComponent<engine::PhysicsBody>();
    b->SetUseGravity(false);
    r.body->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f, 0.5f, 0.8f));
    auto* hit = r.body->AddComponent<engine::SphereCollider>();
    hit->SetTrigger(true);
    hit->SetRadius(0.3f);
    r.check = r.body->AddComponent<PlayerCheckCol>();
    r.check->Iks.emplace_back(r.body->AddComponent<engine::IkChainSolver>());
    r.tower = r.root->AddComponent<PlayerAddNewTube>();
    // The movement and the tower each have their own flag, and the two must agree.
    r.tower->isAI = ai;
    // Despite the member's name this is the racer's own body, which rides on top of the tubes.
    r.tower->mainTubeTrans = b;
    r.tower->prefabTube = tube;
    r.tower->parentTubes = r.tubes;
    r.root->SetActive(true);
    return r;
  }

  // The press is held over one step so that an update can see it. The release is seen in the
  // caller's next step, so a tap costs one step of the test's time.
  void Tap() {
    Input::PointerDown(Vec2(540.0f, 900.0f));
    tw.Step();
    Input::PointerUp(Vec2(540.0f, 900.0f));
  }

  TestWorld tw;
  // Declared after the world and therefore destroyed before it.
  std::unique_ptr<GameEventTape> tape;
  // The pool and every racer's tower use this same template, so the tower asks for what the pool
  // holds.
  engine::TemplatePtr tube = TubeTemplate();
  SceneObject* level = nullptr;
};

TEST_F(TubeRace, TapsBuildTheTowerUpToTenAndEveryTubeSlowsTheRacer) {
  Racer r = MakeRacer("Hero", false);
  tw.Step();
  MMGameEvent::Trigger(names::SectionStart);
  tw.StepSeconds(0.6f);
  // The eleventh round shows that a full tower takes no more. Each round lasts a little over 0.55
  // s, beyond the half-second delay, while its second tap falls inside that delay.
  for (int n = 1; n <= 11; ++n) {
    Tap();
    // A tap 0.3 s after a tube is lost, not queued.
    tw.StepSeconds(0.3f);
    Tap();
    tw.StepSeconds(0.25f);
    ASSERT_EQ(r.tower->numOfTubes, std::min(n, 10)) << "after tap " << n;
    if (n <= 10) {
      // The newest tube is the first child, so the front is the top of the tower and the back is
      // the bottom.
      SceneObject* top = r.tubes->Children().front();
      // Tube n has its centre at 0.25 + 0.5 x (n - 1): 0.25 for the first and 4.75 for the tenth,
      // which puts the body at 5.25.
      EXPECT_NEAR(top->LocalPosition().y, 0.25f + 0.5f * float(n - 1), 1e-5f) << n;
      EXPECT_NEAR(r.body->LocalPosition().y, top->LocalPosition().y + 0.5f, 1e-5f) << n;
      EXPECT_TRUE(top->ActiveSelf());
    }
  }
  EXPECT_EQ(tape->Count("ADDTUBE:Hero"), 10);
  // Each tube costs 0.2 of speed: 3.0 - 10 x 0.2 = 1.0.
  EXPECT_NEAR(r.move->Speed, 1.0f, 1e-4f);
  EXPECT_TRUE(r.tower->mainTubeTrans->DetectCollisions());
  EXPECT_FALSE(r.tower->mainTubeTrans->IsKinematic());

  // Again from a bare tower, one tap every 30 frames at 60 frames a second: the frame that ends
  // the half-second delay takes the press, so every tap adds a tube.
  MMGameEvent::Trigger(names::SectionPrepare, "RESTART");
  MMGameEvent::Trigger(names::SectionStart);
  tw.StepSeconds(0.6f);
  for (int n = 1; n <= 11; ++n) {
    Tap();
    // The tap has already taken one step, so 29 more make up the 30 frames.
    tw.Step(29);
  }
  EXPECT_EQ(r.tower->numOfTubes, 10);
  EXPECT_EQ(tape->Count("ADDTUBE:Hero"), 20);
  EXPECT_NEAR(r.move->Speed, 1.0f, 1e-4f);
}

TEST_F(TubeRace, AnObstacleKnocksATubeOffAndOnlyItsRacerSpeedsUpAgain) {
  Racer hero = MakeRacer("Hero", false);
  Racer other = MakeRacer("Other", true, 5.0f);
  tw.Step();
  MMGameEvent::Trigger(names::SectionStart);
  // Direct calls are not held to the delay between taps, so two tubes can be added in the same
  // frame.
  ASSERT_TRUE(hero.tower->AddTube());
  ASSERT_TRUE(hero.tower->AddTube());
  ASSERT_TRUE(other.tower->AddTube());
  // Read after the tubes were added: 3.0 - 0.4 = 2.6 for the hero and 2.8 for the other. Losing
  // one tube must bring the hero back to 2.8.
  const float heroSpeed = hero.move->Speed;
  const float otherSpeed = other.move->Speed;
  // Fetched before the hit, because a tube that was knocked off is no longer among these children.
  SceneObject* bottom = hero.tubes->Children().back();
  SceneObject* wall = tw->CreateObject("Wall");
  wall->SetPosition(bottom->Position());
  auto* box = wall->AddComponent<engine::BoxCollider>();
  box->SetTrigger(true);
  // Only 0.2 high and centred on the bottom tube, which spans 0 to 0.5, so the wall covers 0.15 to
  // 0.35 and does not reach the tube above.
  box->SetSize(Vec3(0.5f, 0.2f, 0.5f));
  tw.Step(3);
  EXPECT_EQ(tape->Count("LostTube:Hero"), 1);
  EXPECT_EQ(bottom->Parent(), nullptr);
  EXPECT_EQ(hero.tower->numOfTubes, 1);
  EXPECT_NEAR(hero.move->Speed, heroSpeed + 0.2f, 1e-5f);
  EXPECT_EQ(other.tower->numOfTubes, 1);
  EXPECT_NEAR(other.move->Speed, otherSpeed, 1e-5f);

  // A retry starts from a bare tower: kept and knocked-off tubes go back to the pool.
  MMGameEvent::Trigger(names::SectionPrepare, "RESTART");
  EXPECT_EQ(hero.tubes->ChildCount(), 0u);
  EXPECT_FALSE(bottom->ActiveSelf());
  EXPECT_NEAR(hero.body->LocalPosition().y, 0.25f, 1e-5f);
  EXPECT_TRUE(hero.tower->mainTubeTrans->IsKinematic());
  EXPECT_NEAR(hero.move->Speed, 3.0f, 1e-5f);
}

TEST_F(TubeRace, ATubeBackFromThePoolIsLostForTheRacerNowCarryingIt) {
  Racer hero = MakeRacer("Hero", false);
  Racer other = MakeRacer("Other", true, 5.0f);
  tw.Step();
  MMGameEvent::Trigger(names::SectionStart);
  SceneObject* wall = tw->CreateObject("Wall");
  auto* box = wall->AddComponent<engine::BoxCollider>();
  box->SetTrigger(true);
  box->SetSize(Vec3(0.5f, 0.2f, 0.5f));
  // Moves the shared wall into the racer's top tube and then parks it far below, so that it cannot
  // strike again. The tube is fetched first because the hit takes it out of the tower.
  const auto knockOffTop = [&](const Racer& r) {
    SceneObject* top = r.tubes->Children().front();
    wall->SetPosition(top->Position());
    tw.Step(3);
    wall->SetPosition(Vec3(0.0f, -50.0f, 0.0f));
    tw.Step(2);
    return top;
  };
  ASSERT_TRUE(hero.tower->AddTube());
  tw.Step(2);
  // Hides the fixture's template of the same name for the rest of this test.
  SceneObject* tube = knockOffTop(hero);
  ASSERT_EQ(tape->Count("LostTube:Hero"), 1);
  // Back in the pool, the same tube is the next one handed out, now to the other racer.
  tube->SetActive(false);
  ASSERT_TRUE(other.tower->AddTube());
  // A precondition for the checks below: with a different tube they would say nothing about reuse.
  ASSERT_EQ(other.tubes->Children().front(), tube);
  tw.Step(2);
  const float otherSpeed = other.move->Speed;
  const float heroSpeed = hero.move->Speed;
  knockOffTop(other);
  EXPECT_EQ(tape->Count("LostTube:Other"), 1);
  // A tube that still remembered its first racer would bring this count to 2.
  EXPECT_EQ(tape->Count("LostTube:Hero"), 1);
  EXPECT_EQ(other.tower->numOfTubes, 0);
  EXPECT_NEAR(other.move->Speed, otherSpeed + 0.2f, 1e-5f);
  EXPECT_NEAR(hero.move->Speed, heroSpeed, 1e-5f);
}

TEST_F(TubeRace, TheComputerRacerStacksByItselfOnlyWhileRacing) {
  Racer bot = MakeRacer("Bot", true);
  tw.Step();
  tw.StepSeconds(3.0f);
  EXPECT_EQ(bot.tower->numOfTubes, 0);
  // Out of the race by its crash or by the ranking's elimination, it stacks no more.
  for (const char* out : {names::GameOver, names::ELEMINATE}) {
    SCOPED_TRACE(out);
    // Empties the tower, so the second pass also counts its tubes from zero.
    MMGameEvent::Trigger(names::SectionPrepare, "RESTART");
    MMGameEvent::Trigger(names::SectionStart);
    tw.StepSeconds(6.0f);
    EXPECT_GE(bot.tower->numOfTubes, 3);
    MMGameEvent::Trigger(out, "Other");
    MMGameEvent::Trigger(out, "Bot");
    const int stopped = bot.tower->numOfTubes;
    tw.StepSeconds(4.0f);
    // One more tube is allowed for a wait that may already have been running when the racer went
    // out. After that the count must stand still.
    EXPECT_LE(bot.tower->numOfTubes, stopped + 1);
    const int after = bot.tower->numOfTubes;
    tw.StepSeconds(4.0f);
    EXPECT_EQ(bot.tower->numOfTubes, after);
  }
}

TEST_F(TubeRace, TheRacerRunsToItsTrackEndAndReportsIt) {
  Racer r = MakeRacer("Hero", false);
  tw.Step();
  // This event carries a position where most others here carry a name. It is raised before the
  // start so that the racer sets off with its goal known.
  MMGameEvent::Trigger(names::TargetPos, Vec3(0.0f, 0.0f, 8.0f));
  MMGameEvent::Trigger(names::SectionStart);
  tw.StepSeconds(1.0f);
  EXPECT_NEAR(r.root->Position().z, 3.0f, 0.06f);
  tw.StepSeconds(1.5f);
  // At speed 3 the 2.5 s stepped would reach 7.5, but the racer stops at 6, which is 2 short of
  // the given position, and raises LASTHOLE there.
  EXPECT_NEAR(r.root->Position().z, 6.0f, 1e-4f);
  // The body rides along over its tower.
  EXPECT_NEAR(r.body->Position().z, 6.0f, 0.1f);
  EXPECT_EQ(tape->Count("LASTHOLE:Hero"), 1);
  EXPECT_TRUE(r.move->Stop);
  MMGameEvent::Trigger(names::SectionPrepare, "RESTART");
  EXPECT_EQ(r.root->Position(), Vec3(0.0f));
}

TEST_F(TubeRace, ABoostAddsSpeedOnceAndAPrepareEndsIt) {
  Racer r = MakeRacer("Hero", false);
  tw.Step();
  MMGameEvent::Trigger(names::SectionStart);
  MMGameEvent::Trigger(names::BOOST, "Hero");
  EXPECT_NEAR(r.move->Speed, 7.0f, 1e-5f);
  MMGameEvent::Trigger(names::BOOST, "Hero");
  MMGameEvent::Trigger(names::BOOST, "Other");
  // 3 + 4 = 7. A second boost taken while the first one runs would give 11, and one for another
  // racer is ignored.
  EXPECT_NEAR(r.move->Speed, 7.0f, 1e-5f);
  MMGameEvent::Trigger(names::ADDTUBE, "Hero");
  tw.StepSeconds(2.0f);
  tw.StepSeconds(0.6f);
  // The boost is subtracted again and the old speed is not simply put back: 3 + 4 - 0.2 for the
  // tube - 4 = 2.8. Restoring the old speed would lose the tube's cost and give 3.0.
  EXPECT_NEAR(r.move->Speed, 2.8f, 1e-4f);
  EXPECT_FALSE(r.move->inBoostMode);

  MMGameEvent::Trigger(names::BOOST, "Hero");
  tw.StepSeconds(2.1f);
  // The slow-down would otherwise take the boost from the reset speed.
  MMGameEvent::Trigger(names::SectionPrepare, "RESTART");
  tw.StepSeconds(1.0f);
  EXPECT_NEAR(r.move->Speed, 3.0f, 1e-5f);
  MMGameEvent::Trigger(names::SectionStart);
  EXPECT_FALSE(r.move->inBoostMode);
}

TEST_F(TubeRace, ACrashBringsTheRacerDownButRacersAndTheFinishDoNot) {
  Racer r = MakeRacer("Hero", false);
  auto obstacle = [&](const char* name, const char* tag, const Vec3& at) {
    SceneObject* o = tw->CreateObject(name);
    o->SetTag(tag);
    o->SetPosition(at);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetTrigger(true);
    box->SetSize(Vec3(0.4f));
    return o;
  };
  tw.Step();
  MMGameEvent::Trigger(names::SectionStart);
  // The position is read at the moment of the call. In three frames the racer moves about 0.15, so
  // it still overlaps the box.
  obstacle("Friend", "Player", r.body->Position());
  tw.Step(3);
  EXPECT_FALSE(r.check->isDead);
  SceneObject* spike = obstacle("Spike", "Obstacle", r.body->Position());
  tw.Step(3);
  EXPECT_TRUE(r.check->isDead);
  EXPECT_EQ(tape->Count("GameOver:Hero"), 1);
  EXPECT_FALSE(r.check->Iks[0]->SolverOn);
  EXPECT_TRUE(r.move->Stop);
  EXPECT_TRUE(r.tower->notReady);
  obstacle("Finish", "Finish", r.body->Position());
  tw.Step(3);
  // A racer that has crashed no longer crosses the line, even when it touches the finish.
  EXPECT_EQ(tape->CountName("CROSSEDLINE"), 0);

  // Switched off before the restart, so that it cannot bring the revived racer down again.
  spike->SetActive(false);
  MMGameEvent::Trigger(names::SectionPrepare, "RESTART");
  EXPECT_FALSE(r.check->isDead);
  EXPECT_TRUE(r.check->Iks[0]->SolverOn);
}

TEST_F(TubeRace, TheFinishIsCrossedAndOnlyTheFirstNamedRacerCelebrates) {
  Racer r = MakeRacer("Hero", false);
  SceneObject* finish = tw->CreateObject("Finish");
  finish->SetTag("Finish");
  auto* box = finish->AddComponent<engine::BoxCollider>();
  box->SetTrigger(true);
  box->SetSize(Vec3(2.0f));
  // Builds the smallest animator that can show a celebration: it leaves Run for Victory when the
  // "victory" trigger is set.
  auto anim = [&](SceneObject& root) {
    auto* a = tw->CreateObject("Model", &root)->AddComponent<engine::AnimationController>();
    using Anim = engine::AnimationController;
    a->AddParameter("victory", Anim::ParameterType::Trigger);
    a->AddState({"Run", 1.0f, true, {}, {}});
    a->AddState({"Victory", 1.0f, true, {}, {}});
    a->AddTransition({"Run", "Victory", {{"victory", Anim::ConditionMode::If, 0.0f}}});
    auto* h = a->Owner().AddComponent<AnimHelper>();
    h->anim = a;
    return h;
  };
  AnimHelper* hero = anim(*r.root);
  Racer bot = MakeRacer("Bot", true, 5.0f);
  AnimHelper* botAnim = anim(*bot.root);
  tw.Step();
  MMGameEvent::Trigger(names::SectionStart);
  MMGameEvent::Trigger(names::LASTHOLE, "Hero");
  finish->SetPosition(r.body->Position());
  tw.Step(3);
  // The same flag is set by a crash and by finishing. CROSSEDLINE is what tells them apart.
  EXPECT_TRUE(r.check->isDead);
  EXPECT_EQ(tape->CountName("CROSSEDLINE"), 1);
  // hasWon is set on both helpers, so it marks that the race is decided and not who won. Only the
  // racer named in LASTHOLE goes into the Victory state.
  EXPECT_TRUE(hero->hasWon);
  EXPECT_TRUE(botAnim->hasWon);
  // Gives the animator an update in which to act on the trigger.
  tw.Step();
  EXPECT_TRUE(hero->anim->IsInState("Victory"));
  EXPECT_FALSE(botAnim->anim->IsInState("Victory"));
}

TEST_F(TubeRace, TheEliminatedPlayerFalls) {
  auto* go = tw->CreateObject("Hero")->AddComponent<PlayerCheckGO>();
  (void)go;
  tw.Step();
  MMGameEvent::Trigger(names::ELEMINATE, "B1");
  EXPECT_EQ(tape->Count("GameOver:Player"), 0);
  // The match is on the event's value and not on the object's name, which is "Hero". The game over
  // that follows says "Player", without the number.
  MMGameEvent::Trigger(names::ELEMINATE, "Player1");
  EXPECT_EQ(tape->Count("GameOver:Player"), 1);
  EXPECT_TRUE(tw.log().Contains("Player Death:"));
}

}  // namespace
