#include <gtest/gtest.h>

#include <string>

#include "characters/runners/swipe_runner.h"
#include "content/swipe_runner_level.h"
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
}

}  // namespace
