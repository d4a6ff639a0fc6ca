/*
 * Covers how objects come to life in a world, as copies of templates, singletons or scenes loaded
 * over several frames, and how operations bound by name reach them. Recorded callbacks and
 * counters show that building and waking are separate steps: a copy or a scene may be built first
 * and woken later. Scene builders and operations are registered under string names before the
 * loads and calls that use them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/animation/animation.h"
#include "platform/bound_event.h"
#include "platform/singleton.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

struct Counter : ScriptComponent {
  // Shared by the whole process, so the test that reads it sets it to zero first; it counts
  // OnCreate calls, not constructions.
  static inline int created = 0;
  int hits = 0;
  void OnCreate() override { ++created; }
  void Hit() { ++hits; }
  void Add(int n) { hits += n; }
};

struct Manager : GlobalSingleton<Manager> {
  int value = 0;
};

// The builder puts one Counter on the root and one on the lid, so waking a copy raises created by
// 2.
TemplatePtr TwoLevelTemplate() {
  return MakeTemplate(
      "Crate",
      [](SceneObject& root) {
        root.AddComponent<Counter>();
        SceneObject* lid = World::Get().CreateObject("Lid", &root);
        lid->SetLocalPosition({0, 1, 0});
        lid->AddComponent<Counter>();
      },
      "Obstacle", 3);
}

}  // namespace

TEST(Template, InstantiateNamesPlacesAndHoldsCallbacks) {
  TestWorld w;
  Counter::created = 0;
  const TemplatePtr t = TwoLevelTemplate();
  SceneObject* parent = w->CreateObject("Holder");
  parent->SetPosition({0, 0, 10});

  InstantiateOptions options;
  options.parent = parent;
  // The option is a world position: with the parent at z = 10, the copy ends up at local (1, 0,
  // 0), and its lid one above at (1, 1, 10).
  options.position = Vec3(1, 0, 10);
  SceneObject* copy = Instantiate(t, options);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "Crate(Clone)");
  EXPECT_EQ(copy->Tag(), "Obstacle");
  EXPECT_EQ(copy->Layer(), 3);
  EXPECT_EQ(copy->Parent(), parent);
  EXPECT_EQ(copy->LocalPosition(), Vec3(1, 0, 0));
  EXPECT_EQ(copy->Find("Lid")->Position(), Vec3(1, 1, 10));
  EXPECT_EQ(Counter::created, 2);

  InstantiateOptions pooled;
  pooled.inactive = true;
  pooled.name = "Crate";
  SceneObject* inactive = Instantiate(t, pooled);
  EXPECT_EQ(inactive->Name(), "Crate");
  EXPECT_FALSE(inactive->ActiveSelf());
  EXPECT_EQ(Counter::created, 2);  // nothing runs until the copy is activated
  inactive->SetActive(true);
  EXPECT_EQ(Counter::created, 4);
}

TEST(Singleton, NewestWinsTryNeverCreates) {
  TestWorld w;
  EXPECT_EQ(Manager::TryInstance(), nullptr);
  // Instance makes an object named after the type in a persistent scene when there is none;
  // TryInstance, asked just before, did not.
  Manager* created = Manager::Instance();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Owner().Name(), "Manager");
  EXPECT_EQ(Manager::Instance(), created);
  EXPECT_TRUE(created->Owner().GetScene()->IsPersistent());

  Ref<SceneObject> olderObject(&created->Owner());
  // The newest takes over at once, while the older one's whole object is gone after the next step.
  Manager* newer = w->CreateObject("Second")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), newer);
  w.Step();
  EXPECT_FALSE(olderObject);
  EXPECT_EQ(Manager::TryInstance(), newer);
}

TEST(Scene, AsyncLoadActivatesBeforeFirstFrameAndReportsProgress) {
  std::vector<std::string> calls;
  TestWorld w;
  SceneRegistry::Register("TestUI", [&calls](World& world, Scene&) {
    world.CreateObject("A")->AddComponent<CallbackRecorder>(&calls, "a");
    world.CreateObject("B")->AddComponent<CallbackRecorder>(&calls, "b");
  });
  auto load = SceneLoader::LoadAsync("TestUI", LoadMode::Additive,
                                     [&](AsyncLoad&) { calls.push_back("completed"); });
  w.Step();
  // The first frame brings progress to half of 0.9, and 0.9 is where it waits while activation is
  // held back.
  EXPECT_FLOAT_EQ(load->Progress(), 0.45f);
  EXPECT_FALSE(SceneLoader::IsLoaded("TestUI"));
  load->allowSceneActivation = false;
  w.Step(3);
  EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
  EXPECT_TRUE(calls.empty());
  load->allowSceneActivation = true;
  w.Step();
  EXPECT_TRUE(load->IsDone());
  EXPECT_TRUE(SceneLoader::IsLoaded("TestUI"));
  // Both objects are created and activated before the load reports completion, and their first
  // frames come after it. Only the first seven calls are compared because later ones may follow in
  // the same step.
  const std::vector<std::string> head(calls.begin(), calls.begin() + 7);
  EXPECT_EQ(head,
            (std::vector<std::string>{"a:OnCreate", "a:OnActivate", "b:OnCreate", "b:OnActivate",
                                      "completed", "a:OnFirstFrame", "b:OnFirstFrame"}));

  auto missing = SceneLoader::LoadAsync("NoSuchScene", LoadMode::Additive);
  w.Step(3);
  EXPECT_TRUE(missing->Failed());
  EXPECT_TRUE(w.log().Contains("\"NoSuchScene\" is not registered"));
}

// An added scene is built on the first frame of its load, so that its activation frame does
// not also build it; until then its objects are neither found nor awake.
TEST(Scene, AsyncAddedSceneIsBuiltWhileLoadingAndWokenOnceWhenActivated) {
  std::vector<std::string> calls;
  int builds = 0;
  TestWorld w;
  SceneRegistry::Register("TestHud", [&](World& world, Scene&) {
    ++builds;
    world.CreateObject("Hud")->AddComponent<CallbackRecorder>(&calls, "hud");
  });
  SceneRegistry::Register("TestOther", [](World& world, Scene&) { world.CreateObject("Other"); });

  auto load = SceneLoader::LoadAsync("TestHud", LoadMode::Additive);
  w.Step();
  EXPECT_EQ(builds, 1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(w->FindObjectByName("Hud"), nullptr);
  EXPECT_FALSE(SceneLoader::IsLoaded("TestHud"));
  w.Step();
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(builds, 1);
  EXPECT_NE(w->FindObjectByName("Hud"), nullptr);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "hud:OnCreate"), 1);

  // A replacing load that takes the built scene away meanwhile: the added one is built again.
  auto again = SceneLoader::LoadAsync("TestHud", LoadMode::Additive);
  w.Step();
  EXPECT_EQ(builds, 2);
  calls.clear();
  // Two copies exist here, the woken one from the first load and the sleeping one from the second.
  // A Single load clears both away.
  SceneLoader::LoadNow("TestOther", LoadMode::Single);
  // Only the woken copy hears of its end; the one still loading never woke.
  EXPECT_EQ(calls, (std::vector<std::string>{"hud:OnDeactivate", "hud:OnDestroyed"}));
  EXPECT_EQ(w->FindObjectByName("Hud"), nullptr);
  w.Step();
  EXPECT_TRUE(again->IsDone());
  EXPECT_FALSE(again->Failed());
  // One build for the first load, one lost to the replacing load, and one more when the pending
  // load finishes in the same step.
  EXPECT_EQ(builds, 3);
  EXPECT_NE(w->FindObjectByName("Hud"), nullptr);
  EXPECT_NE(w->FindObjectByName("Other"), nullptr);

  // A scene no builder makes fails its load, said once.
  const int errors = w.log().Count(LogLevel::Error);
  auto missing = SceneLoader::LoadAsync("NoSuchHud", LoadMode::Additive);
  w.Step(3);
  EXPECT_TRUE(missing->Failed());
  // Measured against the count taken before the load, so errors logged earlier do not matter and a
  // repeat during the three steps would show.
  EXPECT_EQ(w.log().Count(LogLevel::Error), errors + 1);
}

TEST(BoundEvents, CallOperationsByName) {
  TestWorld w;
  RegisterOperation<Counter>("Hit", &Counter::Hit);
  RegisterOperation<Counter, int>("Add", &Counter::Add);
  auto* c = w->CreateObject("c")->AddComponent<Counter>();
  BoundEventList list;
  list.Add(c, "Hit");
  list.Add(c, "Add", 5);
  // The unknown name is logged and does not stop the rest: Hit adds 1, Add adds 5, and the
  // listener added after it still runs.
  list.Add(c, "Missing");
  int plain = 0;
  list.AddListener([&] { ++plain; });
  list.Invoke();
  EXPECT_EQ(c->hits, 6);
  EXPECT_EQ(plain, 1);
  EXPECT_TRUE(w.log().Contains("Missing is not an operation of Counter"));
  // The list outlives its target; the call to it must then be logged rather than made.
  w->Destroy(&c->Owner());
  w.Step();
  list.Invoke();
  EXPECT_TRUE(w.log().Contains("bound call Hit has no target"));
}

// A vector and an integer with a flag reach the operations that take them; a name bound in a
// callback list or an animation event that no operation answers to is listed.
TEST(BoundEvents, CarryVectorsAndFlagsAndListNamesNoOperationAnswers) {
  TestWorld w;
  struct Mover : ScriptComponent {
    Vec3 at{0.0f};
    int hit = 0;
    bool animated = false;
    void MoveTo(const Vec3& p) { at = p; }
    void Hit(int amount, bool withAnim) {
      hit = amount;
      animated = withAnim;
    }
  };
  RegisterOperation("MoveTo", &Mover::MoveTo);
  RegisterOperation("HitWith", &Mover::Hit);
  auto* m = w->CreateObject("m")->AddComponent<Mover>();
  BoundEventList list;
  list.Add(m, "MoveTo", Vec3(1.0f, 2.0f, 3.0f));
  list.Add(m, "HitWith", IntAndFlag{4, true});
  // Matches no registered operation, as does HitWth below; HitWith does match one and so must not
  // be listed.
  list.Add(m, "MoveTp");
  list.Invoke();
  EXPECT_EQ(m->at, Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(m->hit, 4);
  EXPECT_TRUE(m->animated);

  auto* anim = w->CreateObject("a")->AddComponent<AnimationController>();
  anim->AddState({"Idle", 1.0f, true, {}, {{0.5f, "HitWth", {}}, {0.6f, "HitWith", {}}}});
  EXPECT_EQ(OperationRegistry::UnresolvedBindings(),
            (std::vector<std::string>{"HitWth", "MoveTp"}));
  TestWorld other;
  EXPECT_TRUE(OperationRegistry::UnresolvedBindings().empty()) << "each world has its own";
}
