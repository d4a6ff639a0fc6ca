/*
 * Starts a component's coroutines by a registered name and checks what the component logged. A
 * name is tied to one member of one component type, so the same name on another type starts
 * nothing, and a started routine lives by the rules of its component.
 */
#include "platform/named_routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

struct Waiter : ScriptComponent {
  std::vector<std::string> log;
  TimedRoutine Tick() {
    log.push_back("tick");
    co_return;
  }
  TimedRoutine WaitThenMark(float seconds) {
    co_await WaitSeconds{seconds};
    log.push_back("after " + std::to_string(World::Get().Time()).substr(0, 3));
  }
};

struct Other : ScriptComponent {};

// A static local runs its initialiser once per process, so both tests can call this first without
// registering the names twice.
void RegisterOnce() {
  static const bool done = [] {
    RegisterRoutine("NamedTick", &Waiter::Tick);
    RegisterRoutine("NamedWait", &Waiter::WaitThenMark);
    return true;
  }();
  (void)done;
}

TEST(NamedRoutines, StartByNameRunsTheComponentsRoutineWithItsArgument) {
  RegisterOnce();
  TestWorld tw(0.1f);
  SceneObject* o = tw->CreateObject("O");
  auto* w = o->AddComponent<Waiter>();
  EXPECT_TRUE(NamedRoutines::Start(*w, "NamedTick"));
  EXPECT_EQ(w->log, std::vector<std::string>{"tick"});
  const RoutineHandle h = NamedRoutines::Start(*w, "NamedWait", 0.3f);
  ASSERT_TRUE(h);
  // At 0.1 s a step, two steps reach 0.2 s and the 0.3 s wait still holds; the next two take it
  // past its end, logged at time 0.3.
  tw.Step(2);
  EXPECT_EQ(w->log.size(), 1u);
  tw.Step(2);
  ASSERT_EQ(w->log.size(), 2u);
  EXPECT_EQ(w->log[1], "after 0.3");
  // Deactivation ends it as any routine of the component.
  NamedRoutines::Start(*w, "NamedWait", 0.1f);
  o->SetActive(false);
  tw.Step(3);
  EXPECT_EQ(w->log.size(), 2u);
}

TEST(NamedRoutines, UnknownNameOrOtherTypeLogsAndStartsNothing) {
  RegisterOnce();
  TestWorld tw;
  auto* other = tw->CreateObject("O")->AddComponent<Other>();
  EXPECT_FALSE(NamedRoutines::Start(*other, "NamedTick"));
  EXPECT_FALSE(NamedRoutines::Start(*other, "NoSuchRoutine"));
  EXPECT_TRUE(tw.log().Contains("No routine named NoSuchRoutine"));
  EXPECT_TRUE(NamedRoutines::Has("NamedTick"));
  EXPECT_FALSE(NamedRoutines::Has("NoSuchRoutine"));
}

}  // namespace
