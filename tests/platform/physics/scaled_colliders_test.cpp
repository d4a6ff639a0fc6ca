#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

class NoteTriggers : public engine::ScriptComponent {
 public:
  explicit NoteTriggers(std::vector<std::string>* heard) : heard_(heard) {}
  void OnTriggerEnter(engine::Collider& other) override {
    heard_->push_back("enter " + other.Owner().Name());
  }
  void OnTriggerExit(engine::Collider& other) override {
    heard_->push_back("exit " + other.Owner().Name());
  }

 private:
  std::vector<std::string>* heard_;
};

// A volume grows and shrinks with its object's scale, its own or a parent's: a ball blown up
// reaches the wall it did not touch at its first size, and lets go of it when it shrinks back.
TEST(ScaledColliders, AVolumeFollowsItsObjectsScaleAndItsParents) {
  for (const bool viaParent : {false, true}) {
    SCOPED_TRACE(viaParent ? "parent scaled" : "own scale");
    TestWorld tw;
    engine::Physics::ResetSettings();
    std::vector<std::string> heard;
    SceneObject* holder = tw->CreateObject("Holder");
    SceneObject* ball = tw->CreateObject("Ball", holder);
    ball->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    auto* volume = ball->AddComponent<engine::SphereCollider>();
    volume->SetRadius(0.5f);
    volume->SetTrigger(true);
    ball->AddComponent<NoteTriggers>(&heard);
    SceneObject* wall = tw->CreateObject("Wall");
    wall->SetPosition(Vec3(0.0f, 0.0f, 2.5f));
    wall->AddComponent<engine::BoxCollider>()->SetSize(Vec3(4.0f, 4.0f, 1.0f));
    SceneObject* scaled = viaParent ? holder : ball;
    tw.StepSeconds(0.1f);
    EXPECT_TRUE(heard.empty());
    scaled->SetLocalScale(Vec3(5.0f));
    tw.StepSeconds(0.1f);
    ASSERT_EQ(heard, std::vector<std::string>{"enter Wall"});
    EXPECT_NEAR(volume->WorldBounds().max.z, 2.5f, 0.05f);
    scaled->SetLocalScale(Vec3(1.0f));
    tw.StepSeconds(0.1f);
    EXPECT_EQ(heard, (std::vector<std::string>{"enter Wall", "exit Wall"}));
  }
}

// A scaled centre moves the volume: pivoted at its lowest point, a growing ball rises.
TEST(ScaledColliders, TheCentreScalesWithTheObject) {
  TestWorld tw;
  engine::Physics::ResetSettings();
  SceneObject* ball = tw->CreateObject("Ball");
  auto* volume = ball->AddComponent<engine::SphereCollider>();
  volume->SetRadius(0.5f);
  volume->SetCenter(Vec3(0.0f, 0.5f, 0.0f));
  tw.Step();
  ball->SetLocalScale(Vec3(3.0f));
  tw.Step();
  EXPECT_NEAR(volume->WorldBounds().min.y, 0.0f, 1e-3f);
  EXPECT_NEAR(volume->WorldBounds().max.y, 3.0f, 1e-3f);
}

}  // namespace
