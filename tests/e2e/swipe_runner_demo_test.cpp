#include <gtest/gtest.h>

#include <string>

#include "camera/camera_helpers.h"
#include "characters/runners/swipe_runner.h"
#include "content/swipe_runner_level.h"
#include "platform/camera/rig.h"
#include "platform/settings_store.h"
#include "support/demo_run.h"
#include "support/event_tape.h"

namespace {

constexpr const char* kSwipeSections = "SwipeRoad@0 GOAL_SwipeRunner@45 points 0";

class SwipeRunnerDemo : public DemoRun {
 protected:
  std::string Built() const {
    return "level " + std::to_string(level) + " built: " + kSwipeSections;
  }
};

TEST_F(SwipeRunnerDemo, WinJumpsSlidesAndStepsPastTheObstaclesToTheFinish) {
  GameEventTape events;
  Play("swipe_runner_win.txt", 11.0f, content::kSwipeRunnerLevelName);
  const int won = Find(Of("won"));
  ASSERT_GE(won, 0);
  EXPECT_LT(Find(Built()), won);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_EQ(events.Count("GameOver:Player"), 0);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
  // Past the finish, a lane to the left, on the ground, stopped.
  const SwipeAndRunAction* runner = engine::FindObjectsOfType<SwipeAndRunAction>().front();
  EXPECT_FALSE(runner->isMoving);
  EXPECT_EQ(runner->Owner().Position().y, 0.0f);
  EXPECT_NEAR(runner->Owner().Position().x, -2.0f, 1e-3f);
  EXPECT_GT(runner->Owner().LocalPosition().z, 46.0f);
  EXPECT_EQ(runner->curSwipeDirection, engine::SwipeDirection::Left);
  // The boost pad past the block: one "BOOST" for the runner, which ran on at twice its speed.
  EXPECT_EQ(events.Count("BOOST:" + std::string(content::kSwipeRunnerLevelName)), 1);
  EXPECT_FLOAT_EQ(runner->RunSpeed, 2.0f * runner->initialRunSpeed);
  // The shadow lies on the ground under it; the camera kept to the centre line, a lane away.
  const MoveWithTargetTrans* shadow = engine::FindObjectsOfType<MoveWithTargetTrans>().front();
  EXPECT_NEAR(shadow->Owner().Position().x, runner->Owner().Position().x, 1e-4f);
  EXPECT_NEAR(shadow->Owner().Position().z, runner->Owner().Position().z, 1e-4f);
  EXPECT_NEAR(shadow->Owner().Position().y, 0.02f, 1e-4f);
  engine::CameraShot* shot =
      engine::FindObjectsOfType<LockCameraX>().front()->GetComponent<engine::CameraShot>();
  engine::Vec3 at(0.0f);
  engine::Quat turn = engine::Identity();
  shot->ComputePose(at, turn);
  EXPECT_EQ(at.x, 0.0f);
  EXPECT_GT(at.z, 40.0f);
}

// The shadow stays on the ground while the runner is in the air over the barrier.
TEST_F(SwipeRunnerDemo, TheShadowStaysOnTheGroundUnderTheJump) {
  Play("swipe_runner_win.txt", 3.4f, content::kSwipeRunnerLevelName);
  const SwipeAndRunAction* runner = engine::FindObjectsOfType<SwipeAndRunAction>().front();
  ASSERT_TRUE(runner->isJumping);
  EXPECT_GT(runner->Owner().Position().y, 0.3f);
  const MoveWithTargetTrans* shadow = engine::FindObjectsOfType<MoveWithTargetTrans>().front();
  EXPECT_NEAR(shadow->Owner().Position().y, 0.02f, 1e-4f);
  EXPECT_NEAR(shadow->Owner().Position().z, runner->Owner().Position().z, 1e-4f);
}

TEST_F(SwipeRunnerDemo, LoseRunsIntoTheBarrierAndTheRetryStartsASecondAttempt) {
  GameEventTape events;
  Play("swipe_runner_lose.txt", 9.0f, content::kSwipeRunnerLevelName);
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(events.Count("GameOver:Player"), 1);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);
  ExpectRetried(lost, Built());
  // The new attempt's runner runs from the road's start again.
  const SwipeAndRunAction* runner = nullptr;
  for (const SwipeAndRunAction* r : engine::FindObjectsOfType<SwipeAndRunAction>())
    if (r->Owner().ActiveInHierarchy()) runner = r;
  ASSERT_NE(runner, nullptr);
  EXPECT_TRUE(runner->isMoving);
  EXPECT_FALSE(runner->isDead);
  EXPECT_LT(runner->Owner().LocalPosition().z, 12.0f);
  // It never reached the boost pad.
  EXPECT_EQ(events.CountName("BOOST"), 0);
}

}  // namespace
