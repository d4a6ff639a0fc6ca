/*
 * Plays feedback bundles in a test world and watches them through a step that counts its plays and
 * stops and keeps the position it was given. One test takes a prepared bundle through a play that
 * runs out, a play that is stopped and the recording of both; the other plays a bundle nobody
 * prepared. The recording is static, so it is cleared before and after use to keep plays from
 * leaking between tests.
 */
#include <gtest/gtest.h>

#include "platform/feedback.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

struct TimedStep : FeedbackStep {
  explicit TimedStep(float seconds) : seconds_(seconds) {}
  const char* Kind() const override { return "Timed"; }
  void Play(FeedbackPlayer&, const Vec3& position) override {
    ++plays;
    at = position;
  }
  void Stop(FeedbackPlayer&) override { ++stops; }
  float Duration() const override { return seconds_; }
  int plays = 0;
  int stops = 0;
  Vec3 at{0.0f};

 private:
  float seconds_;
};

}  // namespace

TEST(Feedback, PlaysActiveStepsRecordsAndStops) {
  TestWorld w(0.1f);
  FeedbackPlayer::SetRecording(true);
  FeedbackPlayer::ClearRecording();
  SceneObject* owner = w->CreateObject("Owner");
  SceneObject* o = w->CreateObject("Bundle");
  o->SetPosition({1, 2, 3});
  auto* player = o->AddComponent<FeedbackPlayer>();
  auto* timed = player->AddStep<TimedStep>(0.3f);
  player->AddStep<TimedStep>(5.0f)->Active = false;

  player->Prepare(owner);
  EXPECT_EQ(player->OwnerId(), owner->InstanceId());
  player->Play();
  EXPECT_EQ(timed->at, Vec3(1, 2, 3));
  EXPECT_TRUE(player->IsPlaying());
  // Three frames of 0.1 s use up the 0.3 s step. The inactive 5 s step must not prolong the
  // playing.
  w.Step(3);
  EXPECT_FALSE(player->IsPlaying());

  player->PlayAt({7, 0, 0});
  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(timed->plays, 2);
  // Only the explicit Stop counts: the first play ran out without one.
  EXPECT_EQ(timed->stops, 1);

  const auto& rec = FeedbackPlayer::Recording();
  ASSERT_EQ(rec.size(), 2u);
  EXPECT_EQ(rec[0].player, "Bundle");
  EXPECT_EQ(rec[0].steps, std::vector<std::string>{"Timed"});
  EXPECT_FALSE(rec[0].atPosition);
  EXPECT_TRUE(rec[1].atPosition);
  EXPECT_EQ(rec[1].position, Vec3(7, 0, 0));
  FeedbackPlayer::SetRecording(false);
  FeedbackPlayer::ClearRecording();
}

TEST(Feedback, UnpreparedBundleOwnsItself) {
  TestWorld w;
  auto* player = w->CreateObject("Self")->AddComponent<FeedbackPlayer>();
  EXPECT_FALSE(player->IsPrepared());
  player->Play();
  EXPECT_TRUE(player->IsPrepared());
  EXPECT_EQ(player->OwnerId(), player->Owner().InstanceId());
}
