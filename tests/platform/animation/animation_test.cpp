/*
 * Tests the animation controller as a state machine driven by parameters: transitions, timed
 * events, the jump made by `Play`, real-time updates and the poses written to limbs. Tests add
 * states, transitions and parameters, change a parameter and then step the world, since
 * transitions are taken during the frame update and not inside the setters. Several tests guard
 * the update's shortcuts, which must notice later additions and changes. The pose tests check
 * which objects the controller moves and which it leaves to physics or to a mover.
 */
#include "platform/animation/animation.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/bound_event.h"
#include "platform/physics/physics.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// Receives the animation events. The counts show how often an event fired, and `thrown` adds up
// the arguments, so a doubled event shows as 6 instead of 3.
class Footsteps : public ScriptComponent {
 public:
  void Step() { ++steps; }
  void Throw(int power) { thrown += power; }
  int steps = 0;
  int thrown = 0;
};

using Mode = AnimationController::ConditionMode;

AnimationController* MakeController(SceneObject& o) {
  auto* a = o.AddComponent<AnimationController>();
  // A state is given as name, length in seconds, whether it loops, clip name and events, each
  // event with its time, operation name and argument.
  a->AddState({"Idle", 1.0f, true, "", {}});
  a->AddState({"Run", 0.5f, true, "RunClip", {{0.25f, "Step", {}}}});
  a->AddState({"Throw", 1.0f, false, "", {{0.5f, "Throw", 3}}});
  a->AddParameter("Fire", AnimationController::ParameterType::Trigger);
  // A transition is given as source, target, conditions and exit time. An exit time of -1 means it
  // doesn't wait for the state to play, and an empty source means it can start from any state.
  a->AddTransition({"Idle", "Run", {{"Speed", Mode::Greater, 0.5f}}, -1.0f});
  a->AddTransition({"", "Throw", {{"Fire", Mode::If, 0}}, -1.0f});
  // With no conditions and an exit time of 1, this one leaves as soon as Throw has played through
  // once.
  a->AddTransition({"Throw", "Idle", {}, 1.0f});
  return a;
}

TEST(AnimationController, TransitionsEventsAndClipInfo) {
  // Events name their target by text, so the names have to be registered before an event can reach
  // a method. The second registration also fixes the argument type as int.
  RegisterOperation<Footsteps>("Step", &Footsteps::Step);
  RegisterOperation<Footsteps, int>("Throw", &Footsteps::Throw);
  TestWorld tw(0.1f);
  SceneObject* o = tw->CreateObject("Hero");
  auto* feet = o->AddComponent<Footsteps>();
  AnimationController* a = MakeController(*o);
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  // `Speed` is not among the parameters declared in `MakeController`. Setting it creates it.
  a->SetFloat("Speed", 1.0f);
  tw.Step();
  EXPECT_EQ(a->CurrentStateName(), "Run");
  EXPECT_EQ(a->CurrentClipName(), "RunClip");
  EXPECT_FLOAT_EQ(a->CurrentClipLength(), 0.5f);
  tw.Step(10);  // 1 s of a 0.5 s loop: the event at 0.25 s fires twice
  EXPECT_EQ(feet->steps, 2);

  // Without this, Idle would be free to leave for Run again after the throw, as Speed would still
  // be above 0.5.
  a->SetFloat("Speed", 0.0f);
  // The trigger is raised by its hash while the transition names it by text, so both must lead to
  // the same parameter.
  a->SetTrigger(AnimationController::StringToHash("Fire"));
  tw.Step();
  EXPECT_EQ(a->CurrentStateName(), "Throw");
  tw.Step(10);
  EXPECT_EQ(feet->thrown, 3);  // once: the state does not loop
  tw.Step();
  EXPECT_EQ(a->CurrentStateName(), "Idle");  // exit time reached; the trigger was consumed

  // The second argument is a fraction of the state's length, not seconds: 0.5 starts Run halfway,
  // at 0.25 seconds.
  a->Play("Run", 0.5f);
  EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.5f);
  a->Play("Nowhere");
  EXPECT_TRUE(tw.log().Contains("Nowhere"));
}

TEST(AnimationController, TransitionsSeeStatesAndParametersAddedAfterTheyFirstRan) {
  // The update looks transitions' states and parameters up once: an addition must be seen.
  TestWorld tw(0.1f);
  SceneObject* o = tw->CreateObject("Hero");
  auto* a = o->AddComponent<AnimationController>();
  a->AddState({"Idle", 1.0f, true, "", {}});
  a->AddTransition({"Idle", "Jump", {{"Height", Mode::Greater, 1.0f}}, -1.0f});
  a->AddTransition({"Jump", "Idle", {{"Land", Mode::If, 0}}, -1.0f});
  // Runs an update while both the `Height` parameter and the state Jump are still unknown. A
  // lookup that remembered this as final would fail the steps below.
  tw.Step();
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  a->SetFloat("Height", 2.0f);  // a new parameter
  tw.Step();
  EXPECT_EQ(a->CurrentStateName(), "Idle");  // no state Jump yet
  a->AddState({"Jump", 1.0f, true, "", {}});
  tw.Step();
  EXPECT_EQ(a->CurrentStateName(), "Jump");
  // From Jump, a transition to Jump itself is passed over for the next one that may leave it.
  a->AddTransition({"", "Jump", {}, -1.0f});
  a->AddTransition({"Jump", "Idle", {{"Height", Mode::Less, 1.0f}}, -1.0f});
  a->SetFloat("Height", 0.0f);
  tw.Step();
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  // `Height` is raised again so that the transition added for low values doesn't hold. Only the
  // `Land` trigger can then lead out of Jump.
  a->Play("Jump");
  a->SetFloat("Height", 2.0f);
  a->AddParameter("Land", AnimationController::ParameterType::Trigger);
  a->SetTrigger("Land");
  tw.Step();
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  EXPECT_FALSE(a->GetBool("Land"));  // the transition consumed its trigger
  // A second state of a name counts as the first for transitions from it.
  a->AddState({"Idle", 2.0f, true, "", {}});
  a->Play("Jump");
  a->SetTrigger("Land");
  tw.Step();
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  // Length 1 belongs to the first Idle and length 2 to the one just added, so this tells which of
  // them was entered.
  EXPECT_FLOAT_EQ(a->CurrentClipLength(), 1.0f);
}

TEST(AnimationController, AStateHeldByItsConditionsSeesEveryWayAParameterChanges) {
  // Transitions that did not hold are not checked again until a parameter changes: every
  // setter must count as a change, and a write of the same value must not hide a later one.
  using Type = AnimationController::ParameterType;
  const int hash = AnimationController::StringToHash("P");
  struct Case {
    const char* what;
    Type type;
    AnimationController::Condition condition;
    std::function<void(AnimationController&)> write;
  };
  // Each condition is false at the parameter's starting value and becomes true through exactly one
  // write. That is why Less compares with -0.5: a fresh value of 0 must not satisfy it.
  const std::vector<Case> cases = {
      {"bool by name", Type::Bool, {"P", Mode::If, 0}, [](auto& a) { a.SetBool("P", true); }},
      {"bool by id", Type::Bool, {"P", Mode::If, 0}, [&](auto& a) { a.SetBool(hash, true); }},
      {"trigger by name", Type::Trigger, {"P", Mode::If, 0}, [](auto& a) { a.SetTrigger("P"); }},
      {"trigger by id", Type::Trigger, {"P", Mode::If, 0}, [&](auto& a) { a.SetTrigger(hash); }},
      {"float by name",
       Type::Float,
       {"P", Mode::Greater, 0.5f},
       [](auto& a) { a.SetFloat("P", 1.0f); }},
      {"float by id",
       Type::Float,
       {"P", Mode::Less, -0.5f},
       [&](auto& a) { a.SetFloat(hash, -1.0f); }},
      {"int by name", Type::Int, {"P", Mode::Equals, 2.0f}, [](auto& a) { a.SetInteger("P", 2); }},
      {"int by id",
       Type::Int,
       {"P", Mode::NotEqual, 0.0f},
       [&](auto& a) { a.SetInteger(hash, 3); }},
      {"trigger reset", Type::Trigger, {"P", Mode::IfNot, 0}, [](auto& a) { a.ResetTrigger("P"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld tw(0.1f);
    auto* a = tw->CreateObject("Hero")->AddComponent<AnimationController>();
    a->AddState({"Idle", 1.0f, true, "", {}});
    a->AddState({"Go", 1.0f, true, "", {}});
    a->AddParameter("P", c.type);
    // This condition holds while the trigger is down, so the trigger has to be raised first or
    // Idle would be left on the first frame.
    if (c.condition.mode == Mode::IfNot) a->SetTrigger("P");
    a->AddTransition({"Idle", "Go", {c.condition}, -1.0f});
    // The frames let the controller check the transition and find that it doesn't hold, which puts
    // it in the waiting state the test is about.
    tw.Step(2);
    // The same value again changes nothing.
    if (c.condition.mode == Mode::IfNot)
      a->SetTrigger("P");
    else
      a->SetFloat("P", 0.0f);
    tw.Step(2);
    ASSERT_EQ(a->CurrentStateName(), "Idle");
    c.write(*a);
    // One frame must be enough, as a missed change would leave the controller in Idle.
    tw.Step();
    EXPECT_EQ(a->CurrentStateName(), "Go");
  }
}

TEST(AnimationController, AHeldStateSeesPlayAndNewTransitions) {
  TestWorld tw(0.1f);
  auto* a = tw->CreateObject("Hero")->AddComponent<AnimationController>();
  a->AddState({"Idle", 1.0f, true, "", {}});
  a->AddState({"Run", 1.0f, true, "", {}});
  a->AddState({"Stop", 1.0f, true, "", {}});
  a->AddTransition({"Idle", "Run", {{"Speed", Mode::Greater, 0.5f}}, -1.0f});
  a->AddTransition({"Run", "Stop", {{"Speed", Mode::Less, 0.5f}}, -1.0f});
  // Settles the controller in Idle with its transition checked and not holding, so the jump below
  // has to end that wait.
  tw.Step(2);
  ASSERT_EQ(a->CurrentStateName(), "Idle");
  a->Play("Run");  // Speed is 0: Run leaves for Stop at once
  tw.Step();
  EXPECT_EQ(a->CurrentStateName(), "Stop");
  tw.Step(2);
  // No parameter changes here. The new transition alone must make the resting controller check
  // again, and without conditions it holds at once.
  a->AddTransition({"Stop", "Idle", {}, -1.0f});
  tw.Step();
  EXPECT_EQ(a->CurrentStateName(), "Idle");
}

TEST(AnimationController, RealTimeUpdateRunsWhileTimeIsStopped) {
  TestWorld tw(0.1f);
  SceneObject* o = tw->CreateObject("Hero");
  AnimationController* a = MakeController(*o);
  a->Play("Idle");
  tw->SetTimeScale(0.0f);
  tw.Step(2);
  // The position stays at 0 because two frames of scaled time add nothing at time scale 0.
  EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.0f);
  a->updateMode = AnimationController::UpdateMode::UnscaledTime;
  tw.Step(2);
  // Two frames of 0.1 seconds are a fifth of the one-second Idle. Real time counts only from the
  // switch, so the two stopped frames before it are not made up.
  EXPECT_NEAR(a->NormalizedTime(), 0.2f, 1e-5f);
}

TEST(AnimationController, WritesPosesOnlyToKinematicLimbs) {
  TestWorld tw(0.02f);
  SceneObject* o = tw->CreateObject("Hero");
  SceneObject* arm = tw->CreateObject("Arm", o);
  arm->SetLocalPosition(Vec3(1, 2, 0));
  auto* body = arm->AddComponent<PhysicsBody>();
  body->SetKinematic(true);
  arm->AddComponent<SphereCollider>();
  // Added while the arm is at (1, 2, 0), so that is the pose written back later. The move to (5,
  // 5, 5) below comes after and is overwritten by the next frame.
  auto* a = MakeController(*o);
  arm->SetLocalPosition(Vec3(5, 5, 5));
  tw.Step();
  EXPECT_EQ(arm->LocalPosition(), Vec3(1, 2, 0));
  // From here physics owns the limb. If the controller kept writing, the arm would be put back at
  // height 2 in each frame and could never fall.
  body->SetKinematic(false);
  tw.Step(10);
  EXPECT_LT(arm->LocalPosition().y, 2.0f);  // falls; the animation leaves it alone
  body->SetKinematic(true);
  tw.Step();
  EXPECT_EQ(arm->LocalPosition(), Vec3(1, 2, 0));  // the animated pose is back
  // A disabled controller writes no poses, so the arm stays where it is put.
  a->SetEnabled(false);
  arm->SetLocalPosition(Vec3(0));
  tw.Step();
  EXPECT_EQ(arm->LocalPosition(), Vec3(0));
}

// Separates the controller's own object from its limbs. Both bodies are kinematic, but only the
// limb's pose belongs to the animation, while the root is moved by whoever steers the character.
TEST(AnimationController, LeavesItsOwnKinematicBodyToItsMover) {
  TestWorld tw(0.02f);
  SceneObject* o = tw->CreateObject("Runner");
  auto* body = o->AddComponent<PhysicsBody>();
  body->SetKinematic(true);
  SceneObject* arm = tw->CreateObject("Arm", o);
  arm->AddComponent<PhysicsBody>()->SetKinematic(true);
  MakeController(*o);
  for (int i = 1; i <= 5; ++i) {
    body->MovePosition(Vec3(0.0f, 0.0f, float(i)));
    tw.Step();
  }
  // After five moves the root stands at the last target. A controller that also wrote the pose of
  // its own object would pull it back to the start.
  EXPECT_EQ(o->Position(), Vec3(0.0f, 0.0f, 5.0f));
  EXPECT_EQ(arm->LocalPosition(), Vec3(0.0f));
}

}  // namespace
