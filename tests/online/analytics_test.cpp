/*
 * Checks which calls the analytics and social components make on their sinks, by recording each
 * call as a text and comparing the whole sequence. The fixture installs one recorder in both roles
 * before a test adds a component, so calls made while a component is being added are captured too.
 * Game events raised by name then travel over the event bus to the component, which turns them
 * into recorder entries. A test that wants only later calls clears the list first.
 */
#include "online/analytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/event_bus.h"
#include "platform/settings_store.h"
#include "support/test_world.h"

namespace {

class RecordingSinks : public AnalyticsSink, public SocialSink {
 public:
  void Initialize() override { calls.push_back("init"); }
  void Progression(ProgressionStatus status, std::string_view name) override {
    const char* s = status == ProgressionStatus::Start      ? "start "
                    : status == ProgressionStatus::Complete ? "complete "
                                                            : "fail ";
    calls.push_back(s + std::string(name));
  }
  bool IsInitialized() const override { return initialized; }
  // Sets `initialized` before running the callbacks, because the component asks about it to choose
  // between activating the app and logging a failure. Both callbacks run inside this call, so a
  // test can compare the recorded calls as soon as the component has been added.
  void Init(std::function<void()> onInit, std::function<void(bool)> onShown) override {
    calls.push_back("social init");
    initialized = initWorks;
    onInit();
    onShown(false);
  }
  void ActivateApp() override { calls.push_back("activate"); }

  std::vector<std::string> calls;
  bool initialized = false;
  bool initWorks = true;
};

class AnalyticsTest : public ::testing::Test {
 protected:
  AnalyticsTest() {
    // One object serves both interfaces, so calls from either side land in the same list in the
    // order they happen.
    SetAnalyticsSink(&sinks_);
    SetSocialSink(&sinks_);
  }
  ~AnalyticsTest() override {
    // `sinks_` is declared after `world_` and so is destroyed first. Clearing the pointers here
    // keeps them from outliving the recorder.
    SetAnalyticsSink(nullptr);
    SetSocialSink(nullptr);
  }
  void Raise(const char* name, const char* value = "") { MMGameEvent::Trigger(name, value); }

  TestWorld world_;
  RecordingSinks sinks_;
};

TEST_F(AnalyticsTest, LevelsAreNamedByTheirOwnCounter) {
  world_->CreateObject("GameAnal")->AddComponent<GameAnal>();
  Raise("SectionStart");
  Raise("GameOver", "Player");
  Raise("SectionStart");
  Raise("GameOver", "Enemy");  // any value is a failure
  Raise("SectionStart");
  Raise("SectionCompleted");
  Raise("SectionStart");
  // This event adds no entry: the expected list ends with "start Level 2".
  Raise("RAGDOLLDOWN", "Enemy");
  EXPECT_EQ(sinks_.calls,
            (std::vector<std::string>{"init", "start Level 1", "fail Level 1", "start Level 1",
                                      "fail Level 1", "start Level 1", "complete Level 1",
                                      "start Level 2"}));
  // Only the completed section moves the counter, from 1 to 2. The two failures before it leave it
  // at 1, which is why "start Level 1" appears three times.
  EXPECT_EQ(engine::SettingsStore::GetInt("TrackedLevel"), 2);

  // A new start of the game goes on from the stored counter.
  world_.Restart();
  sinks_.calls.clear();
  world_->CreateObject("GameAnal")->AddComponent<GameAnal>();
  Raise("SectionStart");
  EXPECT_EQ(sinks_.calls, (std::vector<std::string>{"init", "start Level 2"}));
}

TEST_F(AnalyticsTest, TheSocialWrapperReportsActivationOnce) {
  world_->CreateObject("FaceBookMgr")->AddComponent<FaceBookMgr>();
  EXPECT_EQ(sinks_.calls, (std::vector<std::string>{"social init", "activate"}));
  EXPECT_TRUE(world_.log().Contains("Game is shown: False"));
  sinks_.calls.clear();
  // The recorder still reports itself initialized from the first component, so this one skips the
  // init step and goes straight to activation.
  world_->CreateObject("FaceBookMgr2")->AddComponent<FaceBookMgr>();
  EXPECT_EQ(sinks_.calls, (std::vector<std::string>{"activate"}));

  // Both flags are needed: the first makes the component try to initialize again, the second makes
  // that attempt fail.
  sinks_.initialized = false;
  sinks_.initWorks = false;
  sinks_.calls.clear();
  world_->CreateObject("FaceBookMgr3")->AddComponent<FaceBookMgr>();
  EXPECT_EQ(sinks_.calls, (std::vector<std::string>{"social init"}));
  EXPECT_TRUE(world_.log().Contains("failed to initialise"));
}

}  // namespace
