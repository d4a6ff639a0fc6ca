/*
 * Checks the order and number of the callbacks a world gives its components: activation, frames,
 * fixed steps, destruction and scene loads. In most tests recorders append "label:callback" to one
 * shared list, which is cleared after the setup so that the comparison sees just the step under
 * test. The list is declared before the world, because components may still write to it while the
 * world is torn down.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

using Calls = std::vector<std::string>;

// Keeps the entries that contain the text, in their order. "OnUpdate" does not pick up
// "OnLateUpdate", as the match needs the letters side by side.
Calls Only(const Calls& calls, const std::string& what) {
  Calls out;
  for (const auto& c : calls) {
    if (c.find(what) != std::string::npos) out.push_back(c);
  }
  return out;
}

// Counts before it throws, so the count shows that the callback was entered even though it never
// finishes.
struct Thrower : ScriptComponent {
  int updates = 0;
  void OnUpdate() override {
    ++updates;
    throw std::runtime_error("boom");
  }
};

struct Spawner : ScriptComponent {
  Calls* calls = nullptr;
  bool done = false;
  void OnUpdate() override {
    if (done) return;
    // Set before the component is added, so one recorder is made however many frames run.
    done = true;
    Owner().AddComponent<CallbackRecorder>(calls, "late");
  }
};

// Overrides nothing itself: its callbacks are the recorder's.
struct InheritingRecorder : CallbackRecorder {
  using CallbackRecorder::CallbackRecorder;
};

}  // namespace

TEST(Lifecycle, ActivationRunsDepthFirstInAttachOrder) {
  Calls calls;
  TestWorld w;
  SceneObject* root = w->CreateObject("root");
  root->SetActive(false);
  SceneObject* child = w->CreateObject("child", root);
  root->AddComponent<CallbackRecorder>(&calls, "r1");
  root->AddComponent<CallbackRecorder>(&calls, "r2");
  child->AddComponent<CallbackRecorder>(&calls, "c");
  EXPECT_TRUE(calls.empty());  // created inactive: nothing until activated

  root->SetActive(true);
  // Each component is created and activated before the next one is touched, and the parent's
  // components all come before the child's.
  EXPECT_EQ(calls, (Calls{"r1:OnCreate", "r1:OnActivate", "r2:OnCreate", "r2:OnActivate",
                          "c:OnCreate", "c:OnActivate"}));
  calls.clear();
  root->SetActive(false);
  root->SetActive(true);
  // Creation happens once in a component's life: the second activation brings no OnCreate.
  // Deactivation walks in the same order as activation, not in reverse.
  EXPECT_EQ(calls, (Calls{"r1:OnDeactivate", "r2:OnDeactivate", "c:OnDeactivate", "r1:OnActivate",
                          "r2:OnActivate", "c:OnActivate"}));
}

TEST(Lifecycle, FrameOrderAndFirstFrame) {
  Calls calls;
  TestWorld w(0.02f);
  SceneObject* o = w->CreateObject("o");
  o->AddComponent<CallbackRecorder>(&calls, "a");
  calls.clear();
  w.Step();
  EXPECT_EQ(calls, (Calls{"a:OnFirstFrame", "a:OnPhysicsStep", "a:OnUpdate", "a:OnLateUpdate"}));
  calls.clear();
  w.Step();
  EXPECT_EQ(Only(calls, "OnFirstFrame").size(), 0u);
}

TEST(Lifecycle, FrameCallbacksReachOverridesOfABaseClass) {
  Calls calls;
  TestWorld w(0.02f);
  SceneObject* o = w->CreateObject("o");
  o->AddComponent<ScriptComponent>();  // answers nothing, so the frame skips it
  o->AddComponent<InheritingRecorder>(&calls, "b");
  w.Step();
  EXPECT_EQ(calls, (Calls{"b:OnCreate", "b:OnActivate", "b:OnFirstFrame", "b:OnPhysicsStep",
                          "b:OnUpdate", "b:OnLateUpdate"}));
}

TEST(Lifecycle, ComponentAddedDuringUpdateJoinsAtTheNextPhase) {
  Calls calls;
  TestWorld w;
  SceneObject* o = w->CreateObject("o");
  // The list is handed over after the component is attached, which is early enough because it is
  // first read in OnUpdate.
  o->AddComponent<Spawner>()->calls = &calls;
  w.Step();
  // Created and activated at once; its first frame and updates wait for the next frame.
  EXPECT_EQ(calls, (Calls{"late:OnCreate", "late:OnActivate"}));
  calls.clear();
  w.Step();
  EXPECT_EQ(calls[0], "late:OnFirstFrame");
  EXPECT_EQ(Only(calls, "OnUpdate").size(), 1u);
}

TEST(Lifecycle, DisabledComponentGetsFirstFrameWhenEnabled) {
  Calls calls;
  TestWorld w;
  SceneObject* o = w->CreateObject("o");
  auto* r = o->AddComponent<CallbackRecorder>(&calls, "a");
  r->SetEnabled(false);
  calls.clear();
  // Frames passed while disabled do not use up the first frame; it is still owed when the
  // component is enabled.
  w.Step(3);
  EXPECT_TRUE(calls.empty());
  r->SetEnabled(true);
  w.Step();
  EXPECT_EQ(calls[0], "a:OnActivate");
  EXPECT_EQ(calls[1], "a:OnFirstFrame");
}

TEST(Lifecycle, DestroyDeactivatesThenDestroysAtFrameEnd) {
  Calls calls;
  TestWorld w;
  SceneObject* root = w->CreateObject("root");
  root->AddComponent<CallbackRecorder>(&calls, "r");
  w->CreateObject("child", root)->AddComponent<CallbackRecorder>(&calls, "c");
  w.Step();
  calls.clear();
  w->Destroy(root);
  EXPECT_TRUE(calls.empty());
  w.Step();
  // Destroy only marks the object, so the step may still run its frame callbacks first. The last
  // four entries are the destruction itself: the whole tree is deactivated before any part of it
  // is destroyed.
  const Calls tail(calls.end() - 4, calls.end());
  EXPECT_EQ(tail, (Calls{"r:OnDeactivate", "c:OnDeactivate", "r:OnDestroyed", "c:OnDestroyed"}));
}

TEST(Lifecycle, ExceptionEndsOnlyThatCallback) {
  Calls calls;
  TestWorld w;
  SceneObject* o = w->CreateObject("o");
  auto* t = o->AddComponent<Thrower>();
  o->AddComponent<CallbackRecorder>(&calls, "after");
  w.Step(2);
  EXPECT_EQ(t->updates, 2);
  // The recorder sits behind the thrower on the same object and still gets both of its updates;
  // the thrower is called again in the second frame too.
  EXPECT_EQ(Only(calls, "OnUpdate").size(), 2u);
  EXPECT_TRUE(w.log().Contains("Thrower.OnUpdate on o failed: boom"));
}

TEST(Lifecycle, FixedStepsFollowTheAccumulatorAndTimeScale) {
  // A fixed step is 0.02 s of scaled time. Ten frames of 0.01 s make 0.1 s and so 5 steps; four of
  // 0.05 s make 10. At scale 0.5, ten frames of 0.02 s also give 5. One frame of 1 s would need 50
  // steps but is cut to 8.
  struct Case {
    float dt;
    float scale;
    int frames;
    int steps;
  } cases[] = {
      {0.02f, 1.0f, 10, 10}, {0.01f, 1.0f, 10, 5}, {0.05f, 1.0f, 4, 10},
      {0.02f, 0.0f, 10, 0},  {0.02f, 0.5f, 10, 5}, {1.0f, 1.0f, 1, 8},  // clamped
  };
  for (const Case& c : cases) {
    Calls calls;
    TestWorld w(c.dt);
    w->CreateObject("o")->AddComponent<CallbackRecorder>(&calls, "a");
    w->SetTimeScale(c.scale);
    w.Step(c.frames);
    EXPECT_EQ(Only(calls, "OnPhysicsStep").size(), static_cast<std::size_t>(c.steps))
        << "dt " << c.dt << " scale " << c.scale;
  }
}

TEST(Lifecycle, TimeScaleScalesGameTimeOnly) {
  TestWorld w(0.1f);
  w->SetTimeScale(0.5f);
  w.Step(10);
  EXPECT_NEAR(w->Time(), 0.5, 1e-6);
  EXPECT_NEAR(w->UnscaledTime(), 1.0, 1e-6);
  w->SetTimeScale(-1.0f);
  // A negative scale is refused and the earlier value stays.
  EXPECT_FLOAT_EQ(w->TimeScale(), 0.5f);
}

TEST(Lifecycle, PersistentObjectsSurviveSingleLoads) {
  TestWorld w;
  SceneRegistry::Register("LifecycleEmpty", [](World&, Scene&) {});
  Ref<SceneObject> kept(w->CreateObject("kept"));
  Ref<SceneObject> lost(w->CreateObject("lost"));
  w->MarkPersistent(kept.Get());
  w->LoadSceneNow("LifecycleEmpty", LoadMode::Single);
  w.Step();
  // A Ref turns false once its object is gone, so it can be asked after the load where a raw
  // pointer could not.
  EXPECT_TRUE(kept);
  EXPECT_FALSE(lost);
}
