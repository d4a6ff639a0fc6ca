/*
 * Pins down how the scene tree, transforms, typed component lookups and destruction behave, each
 * test in a world of its own. Objects and components are reached through raw pointers while they
 * live and through Ref handles across their end: Destroy marks an object, and a later frame step
 * takes it away with its components and children. Several tests change the tree in the middle of
 * such work, since caches, remembered casts, object lists and reused memory must stay right
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

struct Marker : ScriptComponent {
  int value = 0;
};
struct OtherMarker : ScriptComponent {};
struct DerivedMarker : Marker {};
// An interface beside the component base, so that its part sits away from the Component part.
struct Hittable {
  virtual ~Hittable() = default;
  int hits = 0;
};
struct Target : ScriptComponent, Hittable {};
struct DerivedTarget : Target {};

void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(SceneObject, HierarchyAndActiveFlags) {
  TestWorld w;
  SceneObject* root = w->CreateObject("root");
  SceneObject* a = w->CreateObject("a", root);
  SceneObject* b = w->CreateObject("b", root);
  SceneObject* leaf = w->CreateObject("leaf", a);

  EXPECT_EQ(root->ChildCount(), 2u);
  EXPECT_EQ(root->Child(1), b);
  EXPECT_EQ(root->Child(5), nullptr);
  EXPECT_EQ(b->SiblingIndex(), 1);
  b->SetSiblingIndex(0);
  EXPECT_EQ(root->Child(0), b);
  EXPECT_EQ(leaf->Root(), root);
  EXPECT_EQ(root->Find("a/leaf"), leaf);
  EXPECT_EQ(root->Find("a/none"), nullptr);

  root->SetActive(false);
  // ActiveSelf is the object's own flag and ignores its ancestors, so it stays true while the root
  // is off; ActiveInHierarchy needs the whole chain on.
  EXPECT_TRUE(leaf->ActiveSelf());
  EXPECT_FALSE(leaf->ActiveInHierarchy());
  root->SetActive(true);
  EXPECT_TRUE(leaf->ActiveInHierarchy());

  // Parenting under an inactive object deactivates; a cycle is refused.
  a->SetActive(false);
  b->SetParent(a);
  EXPECT_FALSE(b->ActiveInHierarchy());
  root->SetParent(leaf);
  EXPECT_EQ(root->Parent(), nullptr);
}

TEST(SceneObject, TransformKeepsOrDropsWorldPlacement) {
  TestWorld w;
  SceneObject* parent = w->CreateObject("parent");
  parent->SetPosition({10, 0, 0});
  parent->SetRotation(Euler(0, 90, 0));
  parent->SetLocalScale({2, 2, 2});
  SceneObject* child = w->CreateObject("child");
  child->SetPosition({10, 0, 4});

  child->SetParent(parent, true);
  ExpectNear(child->Position(), {10, 0, 4});
  // The child lies 4 along world z from the parent. Undoing the parent's 90 degree yaw, which
  // turns z into x, gives (-4, 0, 0), and undoing its scale of 2 gives (-2, 0, 0).
  ExpectNear(child->LocalPosition(), {-2, 0, 0});
  ExpectNear(child->LossyScale(), {1, 1, 1});

  SceneObject* other = w->CreateObject("other");
  other->SetLocalPosition({0, 0, 1});
  // Without keeping the world placement the local values stay and the object moves: (0, 0, 1)
  // scaled by 2 and yawed becomes (2, 0, 0), and adding the parent's 10 gives x = 12.
  other->SetParent(parent, false);
  ExpectNear(other->LocalPosition(), {0, 0, 1});
  ExpectNear(other->Position(), {12, 0, 0});
  ExpectNear(parent->InverseTransformPoint(other->Position()), {0, 0, 1});
  ExpectNear(other->Forward(), {1, 0, 0});
}

// World values are cached: every change below a read must reach the cached values of the whole
// subtree. The expected values are recomputed from the local values up the chain.
TEST(SceneObject, CachedWorldValuesFollowEveryLocalChange) {
  TestWorld w;
  SceneObject* a = w->CreateObject("a");
  SceneObject* b = w->CreateObject("b", a);
  SceneObject* c = w->CreateObject("c", b);
  SceneObject* other = w->CreateObject("other");
  c->SetLocalPosition({0, 1, 2});
  // Starts from the object's local values and climbs the chain, at each ancestor scaling first,
  // then rotating, then adding the offset. It reads no world value, so a stale cache cannot slip
  // into the expectation.
  const auto expected = [](const SceneObject* o) {
    Vec3 p = o->LocalPosition();
    Quat q = o->LocalRotation();
    for (const SceneObject* up = o->Parent(); up != nullptr; up = up->Parent()) {
      p = up->LocalPosition() + up->LocalRotation() * (up->LocalScale() * p);
      q = up->LocalRotation() * q;
    }
    return std::pair{p, q};
  };
  // The changes pile up on one tree in this order, so each starts from the placement the ones
  // before it left; the reparenting cases depend on where b hangs at that point.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"root position",
       [&] {
         a->SetLocalPosition({3, 0, 0});
       }},
      {"root rotation",
       [&] {
         a->SetLocalEulerAngles({0, 90, 0});
       }},
      {"middle scale",
       [&] {
         b->SetLocalScale({2, 1, 1});
       }},
      {"middle world position",
       [&] {
         b->SetPosition({0, 5, 0});
       }},
      {"middle world rotation", [&] { b->SetRotation(Euler(30, 0, 0)); }},
      {"translate",
       [&] {
         a->Translate({1, 0, 0});
       }},
      {"rotate",
       [&] {
         b->Rotate({0, 0, 45});
       }},
      {"reparent keeping world", [&] { b->SetParent(other); }},
      {"moved new parent",
       [&] {
         other->SetLocalPosition({0, 0, -7});
       }},
      {"reparent dropping world", [&] { b->SetParent(a, false); }},
      {"unparent", [&] { b->SetParent(nullptr); }},
  };
  for (const auto& [what, change] : changes) {
    (void)c->Position();  // fills the caches before the change
    change();
    const auto [p, q] = expected(c);
    ExpectNear(c->Position(), p);
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared with 1 rather than the components one by one.
    EXPECT_NEAR(std::abs(glm::dot(c->Rotation(), glm::normalize(q))), 1.0f, 1e-5f) << what;
  }
}

TEST(SceneObject, TypeLookupsAnswerAsACastForEveryPairOfTypes) {
  // Lookups remember each cast per pair of types: asked again, and for other pairs in between,
  // they must keep answering what a cast answers (and find the interface part where it is).
  TestWorld w;
  SceneObject* o = w->CreateObject("o");
  auto* other = o->AddComponent<OtherMarker>();
  auto* derived = o->AddComponent<DerivedMarker>();
  auto* target = o->AddComponent<DerivedTarget>();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(o->GetComponent<OtherMarker>(), other);
    // No plain Marker was added: the derived component answers for its base type.
    EXPECT_EQ(o->GetComponent<Marker>(), derived);
    EXPECT_EQ(o->GetComponent<DerivedMarker>(), derived);
    EXPECT_EQ(o->GetComponent<Target>(), target);
    Hittable* hittable = o->GetComponent<Hittable>();
    ASSERT_EQ(hittable, static_cast<Hittable*>(target));
    // Hittable is the second base of Target, so its part starts at another address than the
    // component. A lookup that merely reinterpreted the component pointer would fail here.
    EXPECT_NE(static_cast<void*>(hittable), static_cast<void*>(target));
    ++hittable->hits;
    EXPECT_EQ(o->GetComponents<ScriptComponent>().size(), 3u);
    EXPECT_EQ(o->GetComponents<Marker>(), std::vector<Marker*>{derived});
    int seen = 0;
    o->ForEachComponent<const Target>([&](const Target& t) { seen += t.hits; });
    // Each round adds one hit through the interface pointer and reads it back through Target, so
    // the sum in round 2 is 3.
    EXPECT_EQ(seen, round + 1);
  }
  // A new object of a type already seen answers from what was learnt, with its own address.
  SceneObject* p = w->CreateObject("p");
  auto* second = p->AddComponent<DerivedTarget>();
  EXPECT_EQ(p->GetComponent<Hittable>(), static_cast<Hittable*>(second));
  EXPECT_EQ(p->GetComponent<Marker>(), nullptr);
}

TEST(SceneObject, ComponentLookups) {
  TestWorld w;
  SceneObject* root = w->CreateObject("root");
  SceneObject* child = w->CreateObject("child", root);
  SceneObject* hidden = w->CreateObject("hidden", root);
  auto* onRoot = root->AddComponent<OtherMarker>();
  auto* onChild = child->AddComponent<Marker>();
  auto* onHidden = hidden->AddComponent<Marker>();
  hidden->SetActive(false);

  EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), onChild);
  // Inactive objects are left out unless the argument asks for them: one Marker is on the active
  // child, the second on the hidden one.
  EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
  EXPECT_EQ(hidden->GetComponentInParent<OtherMarker>(), onRoot);
  EXPECT_EQ(onHidden->GetComponent<Marker>(), onHidden);
  EXPECT_EQ(w->FindObjectsOfType<Marker>().size(), 1u);
  EXPECT_EQ(w->FindObjectsOfType<Marker>(true).size(), 2u);
  EXPECT_EQ(w->FindObjectByName("hidden"), nullptr);
  child->SetTag("Player");
  EXPECT_EQ(w->FindWithTag("Player"), child);
  // Switched-off objects with the tag are skipped, whether off themselves or under a parent
  // that is off.
  hidden->SetTag("Player");
  SceneObject* off = w->CreateObject("off");
  off->SetTag("Player");
  off->SetActive(false);
  SceneObject* under = w->CreateObject("under", off);
  under->SetTag("Player");
  EXPECT_EQ(w->FindWithTag("Player"), child);
  EXPECT_EQ(w->FindAllWithTag("Player"), std::vector<SceneObject*>{child});
  // Bringing back the parent brings back under as well, whose own flag was never cleared.
  off->SetActive(true);
  EXPECT_EQ(w->FindAllWithTag("Player"), (std::vector<SceneObject*>{child, off, under}));
  off->SetActive(false);
  // The child is now off through its root and hidden through both, while off and under were just
  // switched off, so no tagged object is left to find.
  root->SetActive(false);
  EXPECT_EQ(w->FindWithTag("Player"), nullptr);
}

TEST(Ref, ReadsEmptyOnceTargetIsDestroyed) {
  TestWorld w;
  SceneObject* o = w->CreateObject("o");
  auto* m = o->AddComponent<Marker>();
  Ref<SceneObject> ref(o);
  Ref<Marker> mref(m);
  const int id = o->InstanceId();

  w->Destroy(o);
  EXPECT_TRUE(ref);  // readable until the end of the frame
  EXPECT_TRUE(o->IsDestroyPending());
  w.Step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(mref);
  // Going through an emptied Ref throws instead of touching the component, which went with its
  // owner.
  EXPECT_THROW(mref->value = 1, MissingReference);
  EXPECT_FALSE(Object::IsAlive(id));
  // Ids are never reused.
  SceneObject* next = w->CreateObject("next");
  EXPECT_GT(next->InstanceId(), id);
  EXPECT_FALSE(ref);
}

TEST(Ref, ChildrenGoWithTheirParentAndSecondDestroyIsHarmless) {
  TestWorld w;
  SceneObject* root = w->CreateObject("root");
  Ref<SceneObject> child(w->CreateObject("child", root));
  w->Destroy(root);
  w->Destroy(root);
  w.Step();
  EXPECT_FALSE(child);
  EXPECT_EQ(w->ObjectCount(), 0u);
}

TEST(Ref, DestroyingSomeObjectsLeavesTheOthersAlive) {
  TestWorld w;
  std::vector<Ref<SceneObject>> refs;
  for (int i = 0; i < 6; ++i)
    refs.emplace_back(w->CreateObject("o" + std::to_string(i)));
  // First, middle and last, out of order: the world's list fills each gap from its end.
  for (int i : {3, 0, 5})
    w->Destroy(refs[i].Get());
  w.Step();
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(static_cast<bool>(refs[i]), i == 1 || i == 2 || i == 4) << i;
  // Six less three leaves 1, 2 and 4. With late added and 1 and 4 destroyed, 3 + 1 - 2 gives the 2
  // counted at the end, which also shows that entries moved within the list can still be removed.
  EXPECT_EQ(w->ObjectCount(), 3u);
  Ref<SceneObject> late(w->CreateObject("late"));
  w->Destroy(refs[1].Get());
  w->Destroy(refs[4].Get());
  w.Step();
  EXPECT_TRUE(refs[2]);
  EXPECT_TRUE(late);
  EXPECT_EQ(w->FindObjectByName("late"), late.Get());
  EXPECT_EQ(w->ObjectCount(), 2u);
}

// Fills its payload with its own byte, so that two components sharing memory would show.
template <std::size_t N>
struct Payload : ScriptComponent {
  explicit Payload(unsigned char fill) : fill(fill) { std::memset(bytes, fill, N); }
  bool Whole() const {
    return std::all_of(bytes, bytes + N, [this](unsigned char b) { return b == fill; });
  }
  unsigned char fill;
  unsigned char bytes[N];
};

TEST(Ref, ObjectsAndComponentsOfEverySizeKeepTheirOwnMemoryThroughReuse) {
  TestWorld w;
  std::vector<Ref<SceneObject>> objects;
  // Four components per object and 60 objects use the bytes 1 to 240, so the counter does not wrap
  // and no two components share a fill.
  unsigned char fill = 1;
  auto make = [&] {
    SceneObject* o = w->CreateObject("o");
    o->AddComponent<Payload<1>>(fill++);
    o->AddComponent<Payload<200>>(fill++);
    o->AddComponent<Payload<1000>>(fill++);  // past the largest slab class
    o->AddComponent<Payload<3000>>(fill++);
    objects.emplace_back(o);
  };
  auto check = [&] {
    for (const auto& ref : objects) {
      if (!ref) continue;
      for (const auto& c : ref->Components()) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c.get()) % 16, 0u);
      }
      EXPECT_TRUE(ref->GetComponent<Payload<1>>()->Whole());
      EXPECT_TRUE(ref->GetComponent<Payload<200>>()->Whole());
      EXPECT_TRUE(ref->GetComponent<Payload<1000>>()->Whole());
      EXPECT_TRUE(ref->GetComponent<Payload<3000>>()->Whole());
    }
  };
  for (int i = 0; i < 40; ++i)
    make();
  // Indices 0, 3 and so on up to 39 are 14 objects; 40 - 14 + 20 gives the 46 counted at the end.
  for (std::size_t i = 0; i < objects.size(); i += 3)
    w->Destroy(objects[i].Get());
  w.Step();
  for (int i = 0; i < 20; ++i)  // these take the freed blocks
    make();
  check();
  EXPECT_EQ(w->ObjectCount(), 46u);
}

TEST(Ref, DelayedDestroyWaitsForGameTime) {
  TestWorld w(0.1f);
  Ref<SceneObject> o(w->CreateObject("o"));
  w->Destroy(o.Get(), 0.25f);
  // Two steps of 0.1 s reach 0.2 s, short of the 0.25 s delay; the third passes it.
  w.Step(2);
  EXPECT_TRUE(o);
  w.Step(1);
  EXPECT_FALSE(o);
}

namespace {

// On its destruction moves one child away and adds another.
struct Rearranger : ScriptComponent {
  SceneObject* keep = nullptr;
  SceneObject* shelter = nullptr;
  // Runs while the tree is being torn down: keep must leave the dying parent before its own turn,
  // and LateChild joins a parent that is already going and so must go with it.
  void OnDestroyed() override {
    keep->SetParent(shelter);
    World::Get().CreateObject("LateChild", &Owner());
  }
};

}  // namespace

TEST(Ref, DestroyCallbacksThatRearrangeTheTree) {
  std::vector<std::string> calls;
  TestWorld w;
  SceneObject* root = w->CreateObject("root");
  SceneObject* shelter = w->CreateObject("shelter");
  auto* r = root->AddComponent<Rearranger>();
  r->keep = w->CreateObject("keep", root);
  r->shelter = shelter;
  r->keep->AddComponent<CallbackRecorder>(&calls, "keep");
  Ref<SceneObject> keep(r->keep);
  w->Destroy(root);
  w.Step();
  ASSERT_TRUE(keep);
  EXPECT_EQ(keep->Parent(), shelter);
  EXPECT_TRUE(keep->ActiveInHierarchy());
  EXPECT_EQ(w->FindObjectByName("LateChild"), nullptr);
  // Shelter and keep remain; root and LateChild are gone within the same step.
  EXPECT_EQ(w->ObjectCount(), 2u);
  // Moved away before its turn: deactivated with the tree, never destroyed, live again.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "keep:OnDestroyed"), 0);
  EXPECT_EQ(calls.back(), "keep:OnActivate");
}
