#include <string>

#include "content/plates_level.h"
#include "platform/animation/animation.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "platform/world.h"
#include "props/level_props/event_props.h"
#include "props/plates/plate_stack.h"
#include "props/timer/timer_with_progress.h"
#include "support/demo_run.h"
#include "support/game_event_log.h"

namespace {

class PlatesDemo : public DemoRun {};

// The carrier picks its plates up and the bars knock some off; the level ends only by its
// timer: the won line comes the timer's twelve seconds after the start.
TEST_F(PlatesDemo, TheTimedRoadEndsByItsTimerWithPlatesCarriedAndLost) {
  Play("plates_win.txt", 0.5f, content::kPlatesLevelName);
  auto* events = tw->CreateObject("Events")->AddComponent<GameEventLog>();
  tw.StepSeconds(12.0f);
  EXPECT_EQ(Count(Of("won")), 0);
  const int start = Find("SectionStart");
  ASSERT_GE(start, 0);
  tw.StepSeconds(1.5f);
  const int won = Find(Of("won"), start);
  ASSERT_GT(won, start);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_EQ(events->CountName("PLATEADDED"), 6);
  const int lost = events->CountName("PLATELOST");
  EXPECT_GE(lost, 1);
  EXPECT_LT(lost, 6);
  const auto* plates = engine::World::Get().FindObjectOfType<PlateHolderMgr>();
  ASSERT_NE(plates, nullptr);
  EXPECT_EQ(plates->NumOfPlatesAdded(), 6 - lost);
  const auto* timer = engine::World::Get().FindObjectOfType<TimerWithProgress>();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->TimeTxtUI->GetText(), "00:00");
  EXPECT_FLOAT_EQ(timer->ProgressImg->FillAmount(), 0.0f);
  const auto* chest = engine::World::Get().FindObjectOfType<ChestHelper>();
  ASSERT_NE(chest, nullptr);
  EXPECT_TRUE(chest->chestAnim->IsInState("Open"));
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
}

}  // namespace
