// Callbacks that change what the world is walking: routines, activation passes, scene unloads.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/singleton.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// Records, when the routine's frame goes, whether its owner was still alive.
struct FrameProbe {
  std::vector<bool>* sink;
  int ownerId;
  ~FrameProbe() { sink->push_back(Object::IsAlive(ownerId)); }
};

struct ProbedRunner : ScriptComponent {
  explicit ProbedRunner(std::vector<bool>* sink) : sink_(sink) {}
  TimedRoutine Wait() {
    const FrameProbe probe{sink_, InstanceId()};
    co_await WaitSeconds{100.0f};
  }
  void OnActivate() override { StartRoutine(Wait()); }
  std::vector<bool>* sink_;
};

TEST(RoutineFrames, GoBeforeTheirOwnerWhenTheObjectIsDestroyed) {
  std::vector<bool> ownerAlive;
  TestWorld tw;
  SceneObject* o = tw->CreateObject("o");
  o->AddComponent<ProbedRunner>(&ownerAlive);
  tw.Step();
  tw->Destroy(o);
  tw.Step();
  ASSERT_EQ(ownerAlive.size(), 1u);
  EXPECT_TRUE(ownerAlive[0]);
}

TEST(RoutineFrames, GoBeforeTheirOwnerWhenTheComponentIsDestroyed) {
  std::vector<bool> ownerAlive;
  TestWorld tw;
  SceneObject* o = tw->CreateObject("o");
  auto* runner = o->AddComponent<ProbedRunner>(&ownerAlive);
  tw.Step();
  tw->Destroy(runner);
  tw.Step();
  ASSERT_EQ(ownerAlive.size(), 1u);
  EXPECT_TRUE(ownerAlive[0]);
}

struct Conditioned : ScriptComponent {
  RoutineHandle self;
  bool stopFirst = false;
  TimedRoutine WaitOnBadCondition() {
    co_await WaitUntil{[this]() -> bool {
      if (!stopFirst) throw 7;
      StopRoutine(self);
      throw std::runtime_error("stopped, then failed");
    }};
  }
  TimedRoutine Forever() {
    for (;;)
      co_await NextFrame{};
  }
};

TEST(RoutineConditions, AConditionThrowingAnythingEndsOnlyItsRoutine) {
  TestWorld tw;
  auto* c = tw->CreateObject("o")->AddComponent<Conditioned>();
  const RoutineHandle h = c->StartRoutine(c->WaitOnBadCondition());
  EXPECT_NO_THROW(tw.Step());
  EXPECT_FALSE(tw->IsRoutineRunning(h));
  EXPECT_NO_THROW(tw.Step());
}

TEST(RoutineConditions, AConditionThatStopsItsRoutineAndThrowsStillLetsDeactivationEndTheRest) {
  TestWorld tw;
  SceneObject* o = tw->CreateObject("o");
  auto* c = o->AddComponent<Conditioned>();
  c->stopFirst = true;
  c->self = c->StartRoutine(c->WaitOnBadCondition());
  tw.Step();
  const RoutineHandle forever = c->StartRoutine(c->Forever());
  o->SetActive(false);
  EXPECT_FALSE(tw->IsRoutineRunning(forever));
}

struct Reviver : ScriptComponent {
  bool revived = false;
  void OnDeactivate() override {
    if (revived) return;
    revived = true;
    Owner().SetActive(true);
  }
};

struct Looper : ScriptComponent {
  TimedRoutine Forever() {
    for (;;)
      co_await NextFrame{};
  }
};

TEST(Deactivation, ReactivatedFromOnDeactivateLeavesTheObjectWhole) {
  TestWorld tw;
  SceneObject* o = tw->CreateObject("o");
  o->AddComponent<Reviver>();
  auto* later = o->AddComponent<Looper>();
  const RoutineHandle h = later->StartRoutine(later->Forever());
  o->SetActive(false);
  EXPECT_TRUE(o->ActiveInHierarchy());
  EXPECT_TRUE(later->IsLive());
  EXPECT_TRUE(tw->IsRoutineRunning(h));
}

struct Unparenter : ScriptComponent {
  SceneObject* child = nullptr;
  void OnDestroyed() override { child->SetParent(nullptr); }
};

TEST(SceneUnload, AChildUnparentedByADestroyCallbackGoesWithTheScene) {
  TestWorld tw;
  Scene& extra = tw->CreateScene("Extra");
  SceneObject* root = tw->CreateObjectIn(extra, "root");
  const Ref<SceneObject> child(tw->CreateObject("child", root));
  root->AddComponent<Unparenter>()->child = child.Get();
  tw->UnloadScene(extra);
  EXPECT_FALSE(child);
}

struct Spawner : ScriptComponent {
  Ref<SceneObject>* spawned;
  explicit Spawner(Ref<SceneObject>* out) : spawned(out) {}
  void OnDestroyed() override { *spawned = World::Get().CreateObject("spawn"); }
};

TEST(SceneUnload, AnObjectCreatedInTheDyingActiveSceneGoesWithIt) {
  Ref<SceneObject> spawned;
  TestWorld tw;
  Scene& main = *tw->ActiveScene();
  tw->CreateObject("o")->AddComponent<Spawner>(&spawned);
  tw->UnloadScene(main);
  EXPECT_TRUE(spawned.Id() != 0);
  EXPECT_FALSE(spawned);
}

struct Adopter : ScriptComponent {
  SceneObject* other = nullptr;
  void OnDestroyed() override { other->SetParent(&Owner()); }
};

TEST(SceneUnload, ARootAdoptedByADyingRootIsNotDestroyedTwice) {
  TestWorld tw;
  Scene& extra = tw->CreateScene("Extra");
  SceneObject* first = tw->CreateObjectIn(extra, "first");
  const Ref<SceneObject> second(tw->CreateObjectIn(extra, "second"));
  first->AddComponent<Adopter>()->other = second.Get();
  tw->UnloadScene(extra);
  EXPECT_FALSE(second);
}

TEST(SceneLoad, ASingleLoadOverTwoScenesGivesCallbacksAnActiveScene) {
  Ref<SceneObject> spawned;
  SceneRegistry::Register("MutationEmpty", [](World&, Scene&) {});
  TestWorld tw;
  Scene& extra = tw->CreateScene("Extra");
  tw->CreateObjectIn(extra, "o")->AddComponent<Spawner>(&spawned);
  ASSERT_NE(tw->LoadSceneNow("MutationEmpty", LoadMode::Single), nullptr);
  EXPECT_TRUE(spawned.Id() != 0);
  EXPECT_FALSE(spawned);
  EXPECT_EQ(tw->ActiveScene()->Name(), "MutationEmpty");
}

}  // namespace

namespace {

struct Keeper : GlobalSingleton<Keeper> {};

TEST(Singleton, InstanceDoesNotHandOutOneThatIsBeingDestroyed) {
  TestWorld tw;
  Keeper* first = Keeper::Instance();
  tw->Destroy(&first->Owner());
  EXPECT_EQ(Keeper::TryInstance(), nullptr);
  Keeper* second = Keeper::Instance();
  EXPECT_NE(second, first);
  tw.Step();
  EXPECT_EQ(Keeper::TryInstance(), second);
}

}  // namespace
