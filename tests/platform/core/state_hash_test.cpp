/*
 * Compares hashes of small stepped worlds to fix what the hash must and must not depend on. One
 * test repeats the same play, another changes one thing in a fresh play and hashes again without a
 * step between, and the last works on objects that are switched off.
 */
#include "platform/state_hash.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/physics.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// A small world: a root with a child and a body, stepped a few frames.
struct SmallPlay {
  SmallPlay() {
    root = tw->CreateObject("root");
    child = tw->CreateObject("child", root);
    child->SetLocalPosition({1, 2, 3});
    child->AddComponent<BoxCollider>();
    ball = tw->CreateObject("ball");
    ball->AddComponent<SphereCollider>();
    body = ball->AddComponent<PhysicsBody>();
    tw.Step(3);
  }
  std::uint64_t Hash() { return StateHash(tw.world()); }

  // The default initialiser runs before the constructor's body, which needs the world. The objects
  // below belong to that world, so the pointers are good while this play lives.
  TestWorld tw{1.0f / 60.0f};
  SceneObject* root;
  SceneObject* child;
  SceneObject* ball;
  PhysicsBody* body;
};

}  // namespace

TEST(StateHash, SamePlaySameHash) {
  std::uint64_t first;
  {
    SmallPlay a;
    // The first world is gone before the second is built; only the number is carried over.
    first = a.Hash();
  }
  SmallPlay b;
  EXPECT_EQ(b.Hash(), first);
  EXPECT_EQ(StateHashText(0x12abull), "00000000000012ab");
}

TEST(StateHash, EveryFoldedValueChangesIt) {
  const std::vector<std::pair<const char*, std::function<void(SmallPlay&)>>> changes = {
      {"name", [](SmallPlay& s) { s.child->SetName("other"); }},
      {"active flag", [](SmallPlay& s) { s.child->SetActive(false); }},
      {"position of a parent",
       [](SmallPlay& s) {
         // Only the root is moved, by a thousandth; the child follows through the tree.
         s.root->SetPosition({0, 0, 1e-3f});
       }},
      {"rotation",
       [](SmallPlay& s) {
         s.child->SetEulerAngles({0, 1, 0});
       }},
      {"velocity",
       [](SmallPlay& s) {
         s.body->SetVelocity({0, 0, 1});
       }},
      {"angular velocity",
       [](SmallPlay& s) {
         s.body->SetAngularVelocity({1, 0, 0});
       }},
      {"a new object",
       [](SmallPlay& s) { s.tw->CreateObject("new")->AddComponent<SphereCollider>(); }},
  };
  for (const auto& [what, change] : changes) {
    SmallPlay s;
    const std::uint64_t before = s.Hash();
    change(s);
    EXPECT_NE(s.Hash(), before) << what;
  }
}

// Content that stays switched off (pooled copies, levels not played), and empty groups above
// it, are not play state.
TEST(StateHash, ObjectsThatStayOffLeaveItAlone) {
  SmallPlay s;
  const std::uint64_t before = s.Hash();
  SceneObject* level = s.tw->CreateObject("level root");
  SceneObject* pooled = s.tw->CreateObject("pooled", level);
  SceneObject* inside = s.tw->CreateObject("inside", pooled);
  inside->SetLocalPosition({4, 5, 6});
  inside->AddComponent<BoxCollider>();
  pooled->SetActive(false);
  // The group itself is active, but what hangs under it is off, so none of the three new objects
  // counts.
  EXPECT_EQ(s.Hash(), before);
  s.child->SetActive(false);
  const std::uint64_t withChildOff = s.Hash();
  EXPECT_NE(withChildOff, before);
  s.child->SetName("renamed while off");
  s.child->SetLocalPosition({9, 9, 9});
  // Switching the child off did change the hash, but its name and place no longer count while it
  // is off.
  EXPECT_EQ(s.Hash(), withChildOff);
  pooled->SetActive(true);
  EXPECT_NE(s.Hash(), withChildOff);
}
