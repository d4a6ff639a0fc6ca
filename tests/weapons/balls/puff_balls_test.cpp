/*
 * Follows puff balls from the runner's stack to the blower, through their inflation and shot, to
 * their burst. Game events link the parts: CollectPuffBall adds to the stack, STOPPLAYER moves a
 * ball from it to the blower, and touch input then grows and shoots that ball. Stack and blower
 * share one count of held balls, and running out of them loses the run. Handlers run inside
 * Trigger, so many checks follow an event without a step, while growth and shots need stepped
 * time. The later tests call contact handlers directly, with contacts that carry just the object
 * touched.
 */
#include "weapons/balls/puff_balls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "flow/multi_object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphics.h"
#include "support/event_tape.h"
#include "support/test_world.h"
#include "weapons/guns/guns.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// A ball whose mesh is child `meshChild`; shot balls carry the push.
engine::TemplatePtr BallTemplate(const char* name, int meshChild, bool shot) {
  // The settings are captured by value because the template builds its balls long after this
  // function has returned.
  return engine::MakeTemplate(name, [meshChild, shot](SceneObject& root) {
    engine::World& w = engine::World::Get();
    root.SetTag("PuffBall");
    // Makes meshChild + 1 children and gives the renderer to the last. With 1, Part0 is bare and
    // Part1 is the mesh. The index matters because the tests look for the ball's material on that
    // very child.
    for (int i = 0; i <= meshChild; ++i) {
      SceneObject* c = w.CreateObject("Part" + std::to_string(i), &root);
      if (i == meshChild) c->AddComponent<engine::Renderer>();
    }
    if (!shot) return;
    auto* body = root.AddComponent<engine::PhysicsBody>();
    // Kinematic without gravity, so the ball rests on the blower; the shot switches kinematic off.
    body->SetKinematic(true);
    body->SetUseGravity(false);
    auto* collider = root.AddComponent<engine::SphereCollider>();
    collider->SetRadius(0.2f);
    auto* push = root.AddComponent<ConstantForceInDir>();
    // A burst switches off this collider and the mesh object below while the ball itself stays
    // active.
    push->CollBall = collider;
    push->MeshObject = root.Child(static_cast<std::size_t>(meshChild));
  });
}

// One runner carries the stack, the blower and the weapon holder. The two pools use different
// templates, so a ball's name and its mesh child tell a stacked ball from a shot one.
class PuffBalls : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    engine::Input::Reset();
    tape = std::make_unique<GameEventTape>();
    SceneObject* pools = tw->CreateObject("SectionPool");
    pools->SetActive(false);
    pools->AddComponent<ZINTMultiObjectPooler>()->Pool = {{stackBall, 4, true, true},
                                                          {shotBall, 4, true, true}};
    pools->SetActive(true);
    // A collected ball names its material by index in this list, so "1" is Red and "2" is Blue.
    for (const char* m : {"Unused", "Red", "Blue"})
      materials.push_back(engine::MakeMaterial(m));

    runner = tw->CreateObject("Runner");
    // Kept inactive until the references between the components are set, then switched on as a
    // whole.
    runner->SetActive(false);
    stack = runner->AddComponent<BallStacking>();
    stack->BallPrefab = stackBall;
    stack->BallHolderTransform = tw->CreateObject("Holder", runner);
    stack->FirstBallPosAndRot = tw->CreateObject("First", runner);
    // The height of 9 is there to be ignored: the stack takes x and z from this point but starts
    // at height 0.
    stack->FirstBallPosAndRot->SetLocalPosition(Vec3(0.1f, 9.0f, -0.2f));
    stack->TargetEndLocation = tw->CreateObject("End");
    // Not a child of the runner; a ball knocked off the stack travels here.
    stack->TargetEndLocation->SetPosition(Vec3(0.0f, 0.0f, 5.0f));
    stack->BallMat = materials;
    stack->TxtBallSize = tw->CreateObject("Count", runner)->AddComponent<engine::WorldTextLabel>();

    holder = runner->AddComponent<TargetIKHandler>();
    blowerGun = tw->CreateObject("Blower", runner);
    // The order counts: the ball holder must be child 2, and its own first child gives the ball's
    // pose on the blower.
    for (const char* c : {"Grips", "Nozzle", "BallHolder"})
      tw->CreateObject(c, blowerGun);
    tw->CreateObject("BallPose", blowerGun->Child(2))->SetLocalPosition(Vec3(0.0f, 0.0f, 0.3f));
    aim = tw->CreateObject("Aim", runner);
    blower = runner->AddComponent<BallShooting>();
    blower->ParentTrans = aim;
    blower->BallStackingScript = stack;
    blower->TargetIKH = holder;
    blower->PrefabBall = shotBall;
    blower->TxtBallSize = tw->CreateObject("Size", runner)->AddComponent<engine::WorldTextLabel>();
    runner->SetActive(true);
    tw.Step();
    // The holder found no blower in the pool; it holds this one.
    holder->CurWeapon = blowerGun;
  }
  void TearDown() override { engine::Input::Reset(); }

  // The material travels as text, the way the event carries it; a text that names no usable entry
  // adds no ball.
  void Collect(int n, const char* material = "1") {
    for (int i = 0; i < n; ++i)
      MMGameEvent::Trigger("CollectPuffBall", material);
  }
  // A reference whose ball is gone counts as not shown, just like an inactive ball.
  int ShownStackBalls() const {
    int n = 0;
    for (const auto& b : stack->BallsHolding)
      n += b && b->ActiveSelf() ? 1 : 0;
    return n;
  }

  TestWorld tw{1.0f / 50.0f};
  engine::TemplatePtr stackBall = BallTemplate("StackBall", 0, false);
  engine::TemplatePtr shotBall = BallTemplate("ShotBall", 1, true);
  std::vector<engine::MaterialPtr> materials;
  std::unique_ptr<GameEventTape> tape;
  SceneObject* runner = nullptr;
  SceneObject* blowerGun = nullptr;
  SceneObject* aim = nullptr;
  BallStacking* stack = nullptr;
  TargetIKHandler* holder = nullptr;
  BallShooting* blower = nullptr;
};

TEST_F(PuffBalls, CollectedBallsStackUpAndObstaclesKnockTheTopOneOff) {
  // Of the four events just "2" and "1" add a ball, in that order, so the bottom ball is Blue and
  // the top one Red.
  Collect(1, "2");
  Collect(1, "0");  // entry 0 is never a ball
  Collect(1, "x");
  Collect(1, "1");
  ASSERT_EQ(stack->BallsHolding.size(), 2u);
  EXPECT_EQ(stack->NumOfBallsHolding, 2);
  EXPECT_EQ(stack->TxtBallSize->GetText(), "2");
  const SceneObject* bottom = stack->BallsHolding[0].Get();
  const SceneObject* top = stack->BallsHolding[1].Get();
  EXPECT_EQ(bottom->Parent(), stack->BallHolderTransform.Get());
  EXPECT_EQ(bottom->LocalPosition(), Vec3(0.1f, 0.0f, -0.2f));
  // Balls stand 0.35 apart, so the second is at height 0.35.
  EXPECT_NEAR(top->LocalPosition().y, 0.35f, 1e-5f);
  EXPECT_EQ(bottom->Child(0)->GetComponent<engine::Renderer>()->SharedMaterial(),
            materials[2].get());

  MMGameEvent::Trigger("LOSEBALL");
  // Long enough for the lost ball, which no longer has a parent, to reach the end location at z 5.
  tw.StepSeconds(0.3f);
  EXPECT_EQ(stack->NumOfBallsHolding, 1);
  EXPECT_EQ(top->Parent(), nullptr);
  EXPECT_NEAR(top->Position().z, 5.0f, 1e-3f);
  MMGameEvent::Trigger("LOSEBALL");
  // One more loss than there are balls: the count goes from 2 to 1 to 0 and then stays at 0.
  MMGameEvent::Trigger("LOSEBALL");
  EXPECT_EQ(stack->NumOfBallsHolding, 0);
  EXPECT_TRUE(stack->BallsHolding.empty());
}

TEST_F(PuffBalls, HoldingInflatesTheBallStepByStepAndReleasingShootsIt) {
  Collect(3);
  MMGameEvent::Trigger("STOPPLAYER");
  ASSERT_TRUE(blower->CurrentBall);
  SceneObject* ball = blower->CurrentBall.Get();
  EXPECT_EQ(ball->Parent(), blowerGun->Child(2));
  EXPECT_EQ(ball->LocalPosition(), Vec3(0.0f, 0.0f, 0.3f));
  // The ball on the blower has already left the stack, so three collected leave two both in the
  // count and on show.
  EXPECT_EQ(stack->NumOfBallsHolding, 2);
  EXPECT_EQ(ShownStackBalls(), 2);
  EXPECT_EQ(ball->Child(1)->GetComponent<engine::Renderer>()->SharedMaterial(), materials[1].get());

  engine::Input::TouchBegin(0, engine::Vec2(500.0f, 500.0f));
  tw.Step();  // the touch begins: nothing yet
  EXPECT_EQ(blower->ballSize, 0);
  tw.Step();  // first held frame: the first growth step
  EXPECT_EQ(blower->ballSize, 1);
  EXPECT_TRUE(ball->GetComponent<ConstantForceInDir>()->IsInGrowMode);
  // The second growth step comes later than 0.45 s after the first, and the third has come by 1.05
  // s, which puts the steps about half a second apart.
  tw.StepSeconds(0.45f);
  EXPECT_EQ(blower->ballSize, 1);
  tw.StepSeconds(0.6f);
  EXPECT_EQ(blower->ballSize, 3);
  EXPECT_GT(ball->LocalScale().x, 1.2f);

  engine::Input::TouchEnd(0);
  tw.Step();
  EXPECT_FALSE(blower->blowingUp);
  // The shot runs in stages: first the ball is let go and becomes dynamic, and a little later the
  // push is set and the next ball taken.
  tw.StepSeconds(0.15f);
  EXPECT_EQ(ball->Parent(), nullptr);
  EXPECT_FALSE(ball->GetComponent<engine::PhysicsBody>()->IsKinematic());
  tw.StepSeconds(0.25f);
  const auto* push = ball->GetComponent<ConstantForceInDir>();
  EXPECT_EQ(push->DirTrans.Get(), aim);
  // For a ball of size 3 this is 20 / 3, about 6.67.
  EXPECT_NEAR(push->Force, 10.0f * 2.0f / 3.0f, 1e-4f);
  EXPECT_EQ(push->BallSize, 3);
  EXPECT_GT(ball->Position().z, 0.5f);
  // The next ball is on the blower.
  ASSERT_TRUE(blower->CurrentBall);
  EXPECT_NE(blower->CurrentBall.Get(), ball);
  // The next ball is taken without another STOPPLAYER, which brings the stack from 2 to 1.
  EXPECT_EQ(stack->NumOfBallsHolding, 1);
}

TEST_F(PuffBalls, TheScaleStopsPastItsLimitButTheSizeCountsOn) {
  Collect(1);
  MMGameEvent::Trigger("STOPPLAYER");
  SceneObject* ball = blower->CurrentBall.Get();
  // Starts beyond the limit, so no growth step may enlarge the ball further.
  ball->SetLocalScale(Vec3(3.6f));
  engine::Input::TouchBegin(0, engine::Vec2(500.0f, 500.0f));
  // Covers the frame in which the touch begins and three growth steps, the last about 1 s after
  // the first.
  tw.StepSeconds(1.1f);
  EXPECT_EQ(blower->ballSize, 3);
  EXPECT_FLOAT_EQ(ball->LocalScale().x, 3.6f);
}

TEST_F(PuffBalls, AnEmptyStackLosesTheRun) {
  MMGameEvent::Trigger("STOPPLAYER");
  // The tape keeps counting over the whole test, so the later checks expect 2 in total and not 1
  // each.
  EXPECT_EQ(tape->Count("GameOver:Player"), 1);
  EXPECT_TRUE(tw.log().Contains("NO MORE BALLS"));
  // A shot ball that burst with the stack below zero, while stopped, loses too.
  stack->NumOfBallsHolding = -1;
  MMGameEvent::Trigger("CHECKBALLS");
  EXPECT_EQ(tape->Count("GameOver:Player"), 2);
  // While the runner is moving, the same negative stack is no loss and the total stays at 2.
  blower->isRunning = true;
  MMGameEvent::Trigger("CHECKBALLS");
  EXPECT_EQ(tape->Count("GameOver:Player"), 2);
}

TEST_F(PuffBalls, WithoutABlowerInHandNoBallIsTaken) {
  Collect(2);
  holder->CurWeapon = nullptr;
  // With no weapon held there is nowhere to put a ball, so the blower logs it and leaves its own
  // list empty.
  MMGameEvent::Trigger("STOPPLAYER");
  EXPECT_FALSE(blower->CurrentBall);
  EXPECT_TRUE(blower->allBallsShooted.empty());
  EXPECT_TRUE(tw.log().Contains("no ball holder"));
  // A blower with too few children is no better.
  holder->CurWeapon = tw->CreateObject("ShortBlower");
  // This blower has no children at all, so there is no child 2 to hold a ball.
  MMGameEvent::Trigger("STOPPLAYER");
  EXPECT_FALSE(blower->CurrentBall);
}

TEST_F(PuffBalls, AShotWhoseBallGoesMeanwhileStopsQuietly) {
  Collect(2);
  MMGameEvent::Trigger("STOPPLAYER");
  // A reference, not a pointer, since it turns empty when the ball is destroyed and can still be
  // tested then.
  const engine::Ref<SceneObject> ball = blower->CurrentBall;
  blower->ThrowBall();
  MMGameEvent::Trigger("GameOver", "Player");  // destroys the shot balls
  // Runs past the moments at which the shot would let go of the ball and push it, so both stages
  // meet a ball that is gone.
  tw.StepSeconds(0.5f);
  EXPECT_FALSE(ball);
  EXPECT_TRUE(blower->allBallsShooted.empty());
  EXPECT_EQ(stack->NumOfBallsHolding, 0);
}

TEST_F(PuffBalls, ABallReportsOneChainedDoorAndBurstsOnSpikesOnlyWhileGrowing) {
  // Pooled balls are handed out inactive, so the test switches this one on itself.
  SceneObject* o = MMObjectPooler::Instance->GetPooledByName("ShotBall");
  o->SetActive(true);
  tw.Step();
  auto* push = o->GetComponent<ConstantForceInDir>();
  push->BallSize = 4;
  SceneObject* spike = tw->CreateObject("Spike");
  spike->SetTag("Spike");
  SceneObject* chain = tw->CreateObject("Chain");
  chain->SetTag("Chain");
  engine::Contact withSpike;
  withSpike.gameObject = spike;
  engine::Contact withChain;
  withChain.gameObject = chain;
  // The ball is not growing, so the spike leaves it whole.
  push->OnContactEnter(withSpike);
  EXPECT_FALSE(push->hasExploded);
  push->OnContactEnter(withChain);
  push->OnContactEnter(withChain);
  // Two touches make one report, and the report carries the ball's size of 4.
  EXPECT_EQ(tape->Count("ChainDoor:4"), 1);

  // Back in the pool and out again, it is a new ball: it can burst and report a door again.
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_FALSE(push->TouchedChain);
  // Being switched on again is what clears the size, the chain flag and the burst state, so a
  // reused ball keeps nothing from its last use.
  EXPECT_EQ(push->BallSize, 0);
  push->IsInGrowMode = true;
  push->OnContactEnter(withSpike);
  EXPECT_TRUE(push->hasExploded);
  EXPECT_FALSE(push->CollBall->Enabled());
  EXPECT_FALSE(push->MeshObject->ActiveSelf());
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_FALSE(push->hasExploded);
  EXPECT_TRUE(push->CollBall->Enabled());
  EXPECT_TRUE(push->MeshObject->ActiveSelf());
}

TEST_F(PuffBalls, ABurstPointMakesRingsOfBallsOnceAndClearsThemAfterward) {
  SceneObject* point = tw->CreateObject("BurstPoint");
  point->SetActive(false);
  point->SetPosition(Vec3(2.0f, 1.0f, 3.0f));
  auto* burst = point->AddComponent<BallExplode>();
  burst->BallPrefabs = {shotBall, stackBall};  // the last one is never drawn
  burst->TxtMultiplyInfo = tw->CreateObject("Info", point)->AddComponent<engine::WorldTextLabel>();
  point->SetActive(true);
  tw.Step();
  EXPECT_EQ(burst->TxtMultiplyInfo->GetText(), "10x");
  SceneObject* ball = tw->CreateObject("Ball");
  ball->SetTag("PuffBall");
  engine::Contact hit;
  hit.gameObject = ball;
  burst->OnContactEnter(hit);
  // The second hit must add nothing, or the list below would hold more than ten balls.
  burst->OnContactEnter(hit);
  // The pool entry was set up with 4 balls, so a burst of ten asks for more than that.
  ASSERT_EQ(burst->BallsCreatedOnRuntime.size(), 10u);
  EXPECT_FALSE(burst->TxtMultiplyInfo->Owner().ActiveSelf());
  for (std::size_t i = 0; i < 10; ++i) {
    const SceneObject* b = burst->BallsCreatedOnRuntime[i].Get();
    EXPECT_EQ(b->Name(), "ShotBall");
    // Ten balls share 360 degrees, 36 apart, starting straight ahead. Ball 0 is offset by (0, 0,
    // 1) and ball 1 by about (0.59, 0, 0.81), as the sine goes to x and the cosine to z.
    const float a = glm::radians(36.0f * static_cast<float>(i));
    const Vec3 expected = Vec3(2.0f, 1.0f, 3.0f) + Vec3(std::sin(a), 0.0f, std::cos(a));
    EXPECT_LT(engine::Magnitude(b->Position() - expected), 1e-4f) << i;
  }
  // Seven balls a ring step 51 degrees, not 51.43.
  EXPECT_LT(engine::Magnitude(BallExplode::RandomCircle(Vec3(0.0f), 2.0f, 51) -
                              Vec3(2.0f * std::sin(glm::radians(51.0f)), 0.0f,
                                   2.0f * std::cos(glm::radians(51.0f)))),
            1e-5f);
  // Taken before the list is emptied; the ball is switched off, not destroyed, so it can still be
  // asked.
  const engine::Ref<SceneObject> first = burst->BallsCreatedOnRuntime[0];
  MMGameEvent::Trigger("SectionCompleted");
  EXPECT_TRUE(burst->BallsCreatedOnRuntime.empty());
  EXPECT_FALSE(first->ActiveSelf());
}

TEST_F(PuffBalls, TheRunnerFollowsItsPathUnderTheEndRule) {
  SceneObject* track = tw->CreateObject("Track");
  auto* path = track->AddComponent<engine::SplinePath>();
  path->SetPoints({Vec3(0.0f), Vec3(0.0f, 0.0f, 20.0f)});
  SceneObject* o = tw->CreateObject("PathRunner");
  o->SetActive(false);
  auto* follower = o->AddComponent<PathFollower>();
  auto* anim = o->AddComponent<engine::AnimationController>();
  anim->AddState({"Run", 1.0f, true, {}, {}});
  follower->CharAnimator = anim;
  follower->pathCreator = path;
  follower->endOfPathInstruction = engine::EndOfPathInstruction::Stop;
  o->SetActive(true);
  tw.Step();
  // The runner does not start at the beginning of its path but 5 m along it.
  EXPECT_EQ(follower->distanceTravelled, 5.0f);
  MMGameEvent::Trigger("GOPLAYER");
  EXPECT_EQ(anim->GetFloat("Blend"), 0.5f);
  tw.StepSeconds(1.0f);
  // From 5 m to 10 m in one second is 5 m/s, or 0.1 m a frame; the tolerance leaves room for a
  // frame more or less.
  EXPECT_NEAR(o->Position().z, 10.0f, 0.15f);
  // Three more seconds would carry the runner to 25 m, past the 20 m path, so the Stop rule has to
  // hold it at the end.
  tw.StepSeconds(3.0f);
  EXPECT_NEAR(o->Position().z, 20.0f, 1e-4f);  // stops at the end
  MMGameEvent::Trigger("STOPPLAYER");
  EXPECT_FALSE(follower->canRun);
  EXPECT_EQ(anim->GetFloat("Blend"), 0.0f);

  // A changed path puts the runner at its closest distance on it.
  o->SetPosition(Vec3(1.0f, 0.0f, 3.0f));
  path->SetPoints({Vec3(0.0f, 0.0f, 2.0f), Vec3(0.0f, 0.0f, 12.0f)});
  // The point of the new path closest to (1, 0, 3) is (0, 0, 3), 1 m from its start at z 2.
  // Keeping the old distance would make the runner jump.
  EXPECT_NEAR(follower->distanceTravelled, 1.0f, 1e-4f);

  SceneObject* rock = tw->CreateObject("Rock");
  rock->SetTag("Obstacle");
  engine::Contact hit;
  hit.gameObject = rock;
  follower->OnContactEnter(hit);
  // Counted by name alone, whatever argument the event carries.
  EXPECT_EQ(tape->CountName("LOSEBALL"), 1);
}

}  // namespace
