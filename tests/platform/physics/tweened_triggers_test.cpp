#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/tween/tween.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// Notes each trigger entry and, like a unit that falls on touching, switches its own volume off.
class SwitchOffOnEnter : public engine::ScriptComponent {
 public:
  explicit SwitchOffOnEnter(std::vector<std::string>* heard) : heard_(heard) {}
  void OnTriggerEnter(engine::Collider& other) override {
    heard_->push_back(Owner().Name() + ":" + other.Owner().Name());
    GetComponent<engine::SphereCollider>()->SetEnabled(false);
  }

 private:
  std::vector<std::string>* heard_;
};

// Two volumes on bodies that follow their transforms, moved at each other by position tweens:
// both sides hear the entry in the same step, even though the first to hear it switches its
// volume off.
TEST(TweenedTriggers, BothKinematicSidesHearTheEntryWhenTheFirstSwitchesOff) {
  TestWorld tw;
  engine::Physics::ResetSettings();
  std::vector<std::string> heard;
  auto unit = [&](const char* name, float z) {
    SceneObject* o = tw->CreateObject(name);
    o->SetPosition(Vec3(0, 0, z));
    o->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    auto* volume = o->AddComponent<engine::SphereCollider>();
    volume->SetRadius(0.5f);
    volume->SetTrigger(true);
    o->AddComponent<SwitchOffOnEnter>(&heard);
    return o;
  };
  SceneObject* a = unit("A", 0.0f);
  SceneObject* b = unit("B", 10.0f);
  tw.Step();
  engine::ValueTween::Move(*a, Vec3(0, 0, 5), 1.0f);
  engine::ValueTween::Move(*b, Vec3(0, 0, 5), 1.0f);
  int frame = -1;
  for (int i = 0; i < 90 && heard.empty(); ++i) {
    tw.Step();
    frame = tw->FrameCount();
  }
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(tw->FrameCount(), frame);
  EXPECT_NE(std::find(heard.begin(), heard.end(), "A:B"), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), "B:A"), heard.end());
  // They met before the ends of their runs.
  EXPECT_LT(a->Position().z, 5.0f);
  tw.StepSeconds(1.0f);
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
