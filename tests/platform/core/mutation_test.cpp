// Callbacks that change what the world is walking: routines, activation passes, scene unloads.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

#include "platform/singleton.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// Records, when the routine's frame goes, whether its owner was still alive.
struct FrameProbe {
  std::vector<bool>* sink;
  int ownerId;
  // Runs when the coroutine frame that holds the probe is destroyed. The id is looked up instead
  // of a pointer, so asking about a dead owner is harmless.
  ~FrameProbe() { sink->push_back(Object::IsAlive(ownerId)); }
};

struct ProbedRunner : ScriptComponent {
  explicit ProbedRunner(std::vector<bool>* sink) : sink_(sink) {}
  TimedRoutine Wait() {
    // A local of the coroutine lives in its frame. The 100 s wait outlasts the test, so the probe
    // can go only when the world discards the suspended routine.
    const FrameProbe probe{sink_, InstanceId()};
    co_await WaitSeconds{100.0f};
  }
  void OnActivate() override { StartRoutine(Wait()); }
  std::vector<bool>* sink_;
};

TEST(RoutineFrames, GoBeforeTheirOwnerWhenTheObjectIsDestroyed) {
  // Declared before the world, so that it outlives any routine frame that still writes to it.
  std::vector<bool> ownerAlive;
  TestWorld tw;
  SceneObject* o = tw->CreateObject("o");
  o->AddComponent<ProbedRunner>(&ownerAlive);
  tw.Step();
  tw->Destroy(o);
  tw.Step();
  // One entry means the frame was destroyed once, and during this step rather than at the world's
  // teardown.
  ASSERT_EQ(ownerAlive.size(), 1u);
  EXPECT_TRUE(ownerAlive[0]);
}

TEST(RoutineFrames, GoBeforeTheirOwnerWhenTheComponentIsDestroyed) {
  std::vector<bool> ownerAlive;
  TestWorld tw;
  SceneObject* o = tw->CreateObject("o");
  auto* runner = o->AddComponent<ProbedRunner>(&ownerAlive);
  tw.Step();
  // Here the object stays and just the component goes, a separate path on which the routine must
  // also end first.
  tw->Destroy(runner);
  tw.Step();
  ASSERT_EQ(ownerAlive.size(), 1u);
  EXPECT_TRUE(ownerAlive[0]);
}

// Its wait condition fails in one of two ways: at once, or after stopping the very routine that is
// being tested.
struct Conditioned : ScriptComponent {
  RoutineHandle self;
  bool stopFirst = false;
  TimedRoutine WaitOnBadCondition() {
    co_await WaitUntil{[this]() -> bool {
      // An int is not a std::exception, so a handler for that type alone would let it through.
      if (!stopFirst) throw 7;
      // The routine is already stopped when the exception leaves the condition, so the world has
      // to handle a failure of a routine it has just been told to end.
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
  // A second frame shows that the ended routine left nothing behind to be evaluated again.
  EXPECT_NO_THROW(tw.Step());
}

TEST(RoutineConditions, AConditionThatStopsItsRoutineAndThrowsStillLetsDeactivationEndTheRest) {
  TestWorld tw;
  SceneObject* o = tw->CreateObject("o");
  auto* c = o->AddComponent<Conditioned>();
  // Set before the routine starts, so that the condition takes the stopping branch from its first
  // evaluation.
  c->stopFirst = true;
  c->self = c->StartRoutine(c->WaitOnBadCondition());
  tw.Step();
  // Started after the failure: if that had upset the record of the component's routines,
  // deactivation would miss this one.
  const RoutineHandle forever = c->StartRoutine(c->Forever());
  o->SetActive(false);
  EXPECT_FALSE(tw->IsRoutineRunning(forever));
}

struct Reviver : ScriptComponent {
  bool revived = false;
  void OnDeactivate() override {
    if (revived) return;
    // Set before the object is switched on again, so a later deactivation is left alone.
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
  // Attached after the reviver, so the deactivation pass has not reached it when the object comes
  // back on. It must stay live and its routine must run on, as if nothing had happened.
  auto* later = o->AddComponent<Looper>();
  const RoutineHandle h = later->StartRoutine(later->Forever());
  o->SetActive(false);
  EXPECT_TRUE(o->ActiveInHierarchy());
  EXPECT_TRUE(later->IsLive());
  EXPECT_TRUE(tw->IsRoutineRunning(h));
}

// Changes the hierarchy once, from its first deactivation.
struct Rearranger : ScriptComponent {
  std::function<void(SceneObject&)> change;
  void OnDeactivate() override {
    // The function is moved out before it is called, so a deactivation caused by the change itself
    // finds it empty and does not repeat it.
    if (auto f = std::exchange(change, nullptr)) f(Owner());
  }
};

// Counts both directions, so a doubled or a missing callback shows even when the final state is
// right.
struct LiveCount : ScriptComponent {
  int activations = 0, deactivations = 0;
  void OnActivate() override { ++activations; }
  void OnDeactivate() override { ++deactivations; }
};

// A parent switched off while one of its components rearranges the hierarchy under it (or
// moves itself): every object ends switched on or off as its new place says, and each
// component saw exactly the activations that match.
TEST(Deactivation, HierarchyChangesInsideOnDeactivateLeaveEveryObjectAsItsPlaceSays) {
  struct Case {
    const char* what;
    std::function<void(SceneObject& parent, SceneObject& child, SceneObject& elsewhere)> change;
    bool childLive;   // the first child after the parent went off
    bool parentLive;  // the parent itself
    bool childGone;
    int childDeactivations;
  };
  const Case cases[] = {
      {"a child not reached yet moves to a live root",
       [](SceneObject&, SceneObject& child, SceneObject& elsewhere) {
         child.SetParent(&elsewhere);
       },
       true, false, false, 0},
      {"a child not reached yet is destroyed",
       [](SceneObject&, SceneObject& child, SceneObject&) { World::Get().Destroy(&child); }, false,
       false, true, 1},
      {"the parent moves itself under a live root",
       [](SceneObject& parent, SceneObject&, SceneObject& elsewhere) {
         parent.SetParent(&elsewhere);
       },
       true, true, false, 0},
      {"a new child is created under the parent",
       [](SceneObject& parent, SceneObject&, SceneObject&) {
         World::Get().CreateObject("late", &parent)->AddComponent<LiveCount>();
       },
       false, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld tw;
    // The holder is switched off, not the parent, so the parent's own switch stays on. That is why
    // it is live again as soon as it moves under another root.
    SceneObject* holder = tw->CreateObject("holder");
    SceneObject* parent = tw->CreateObject("parent", holder);
    SceneObject* elsewhere = tw->CreateObject("elsewhere");
    SceneObject* child = tw->CreateObject("child", parent);
    const Ref<SceneObject> childRef(child);
    auto* count = child->AddComponent<LiveCount>();
    // A sibling that no case touches directly: it simply has to follow the parent.
    SceneObject* second = tw->CreateObject("second", parent);
    auto* secondCount = second->AddComponent<LiveCount>();
    // A parent's components are deactivated before its children, so neither child has been reached
    // when the change runs.
    parent->AddComponent<Rearranger>()->change = [&](SceneObject& p) {
      c.change(p, *child, *elsewhere);
    };
    tw.Step();
    holder->SetActive(false);
    // Destroy waits for the end of a frame, so the destroyed child is gone only after this step.
    tw.Step();
    EXPECT_EQ(parent->ActiveInHierarchy(), c.parentLive);
    EXPECT_EQ(secondCount->IsLive(), c.parentLive);
    // When the parent moves to a live root its children never went off, so no deactivation may be
    // seen.
    EXPECT_EQ(secondCount->deactivations, c.parentLive ? 0 : 1);
    EXPECT_EQ(!childRef, c.childGone);
    // The counter dies with its child, so it is read only while the child exists.
    if (childRef) {
      EXPECT_EQ(childRef->ActiveInHierarchy(), c.childLive);
      EXPECT_EQ(count->IsLive(), c.childLive);
      EXPECT_EQ(count->activations, 1);
      // Zero for a child that was moved away before the pass came to it, one for a child that went
      // off with its parent.
      EXPECT_EQ(count->deactivations, c.childDeactivations);
    }
    // Switched on again, the parent brings its children back, the late one included.
    holder->SetActive(true);
    tw.Step();
    for (const LiveCount* live : parent->GetComponentsInChildren<LiveCount>(true))
      EXPECT_TRUE(live->IsLive()) << live->Owner().Name();
  }
}

struct Unparenter : ScriptComponent {
  SceneObject* child = nullptr;
  // Takes the child out of the tree that is being destroyed, so destroying the root's children no
  // longer covers it.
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

// Creates an object while its own is being destroyed and reports it through the test's Ref.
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
  // The id proves that the callback ran and made an object. Without this check, a Ref that was
  // never filled would pass the next line as well.
  EXPECT_TRUE(spawned.Id() != 0);
  EXPECT_FALSE(spawned);
}

struct Adopter : ScriptComponent {
  SceneObject* other = nullptr;
  // Puts another object under the one that is dying.
  void OnDestroyed() override { other->SetParent(&Owner()); }
};

TEST(SceneUnload, ARootAdoptedByADyingRootIsNotDestroyedTwice) {
  TestWorld tw;
  Scene& extra = tw->CreateScene("Extra");
  SceneObject* first = tw->CreateObjectIn(extra, "first");
  // A root of the scene at first, then a child of the dying root: it can be reached both ways, yet
  // may be destroyed once only.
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
  // This object sits in the extra scene, so its callback creates something while the load is
  // removing both old scenes. It needs an active scene to do so, and what it makes must not
  // survive into the new one.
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
  // The first instance still exists until the frame ends, but from here on it must not be handed
  // out.
  tw->Destroy(&first->Owner());
  EXPECT_EQ(Keeper::TryInstance(), nullptr);
  Keeper* second = Keeper::Instance();
  EXPECT_NE(second, first);
  // The first one is really destroyed in this step, and its going must not clear the second one's
  // place as the instance.
  tw.Step();
  EXPECT_EQ(Keeper::TryInstance(), second);
}

}  // namespace
