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

// The carrier picks its plates up and the bars knock some off; it stops at the end line still
// carrying some, and the level ends by its timer: the won line comes the timer's twelve seconds
// after the start.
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
  EXPECT_EQ(plates->PlatesCarried(), 6 - lost);
  EXPECT_EQ(events->CountName("ENDREACHED"), 1);
  EXPECT_FLOAT_EQ(plates->Owner().Position().x, 0.0f);
  EXPECT_NEAR(plates->Owner().Position().z, 46.0f, 0.5f) << "stopped at the end line";
  const auto* timer = engine::World::Get().FindObjectOfType<TimerWithProgress>();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->TimeTxtUI->GetText(), "00:00");
  EXPECT_FLOAT_EQ(timer->ProgressImg->FillAmount(), 0.0f);
  const auto* chest = engine::World::Get().FindObjectOfType<ChestHelper>();
  ASSERT_NE(chest, nullptr);
  EXPECT_TRUE(chest->chestAnim->IsInState("Open"));
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
}

// Steered into the beam from the road's right side, the carrier loses its right row there, the
// left one gone to the first bar: with its last plate knocked off the level is lost at once, short
// of the end line, the timer stops where it was and the chest stays shut. The retry puts the
// carrier back at the start, in the middle and without plates, under a new count.
TEST_F(PlatesDemo, SteeredIntoTheBeamTheCarrierLosesItsLastPlateAndTheLevel) {
  Play("plates_lose.txt", 0.5f, content::kPlatesLevelName);
  auto* events = tw->CreateObject("Events")->AddComponent<GameEventLog>();
  const auto* plates = engine::World::Get().FindObjectOfType<PlateHolderMgr>();
  ASSERT_NE(plates, nullptr);
  tw.StepSeconds(10.5f);  // through both bars, steered right
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_NEAR(plates->Owner().Position().x, 1.0f, 0.01f);
  const int kept = plates->PlatesCarried();
  EXPECT_GE(kept, 1);
  EXPECT_LT(kept, 6);
  tw.StepSeconds(1.5f);
  EXPECT_EQ(Count(Of("lost")), 1);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(events->CountName("PLATEADDED"), 6);
  EXPECT_EQ(events->CountName("PLATELOST"), 6);
  EXPECT_EQ(events->Count("GameOver:Player"), 1);
  EXPECT_EQ(events->CountName("ENDREACHED"), 0);
  EXPECT_EQ(plates->PlatesCarried(), 0);
  EXPECT_NEAR(plates->Owner().Position().z, 43.0f, 0.5f) << "stopped at the beam";
  const auto* timer = engine::World::Get().FindObjectOfType<TimerWithProgress>();
  ASSERT_NE(timer, nullptr);
  tw.StepSeconds(2.0f);  // past the timer's end
  EXPECT_EQ(Count("screen death shown"), 1);
  EXPECT_EQ(events->CountName("SectionCompleted"), 0);
  EXPECT_NE(timer->TimeTxtUI->GetText(), "00:00");
  EXPECT_GT(timer->ProgressImg->FillAmount(), 0.0f);
  const auto* chest = engine::World::Get().FindObjectOfType<ChestHelper>();
  ASSERT_NE(chest, nullptr);
  EXPECT_FALSE(chest->chestAnim->IsInState("Open"));
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);

  tw.StepSeconds(2.5f);  // the retry and play buttons, and half a second of the new attempt
  ExpectRetried(Find(Of("lost")), lines.front());
  EXPECT_NEAR(plates->Owner().Position().x, 0.0f, 1e-4f);
  EXPECT_LT(plates->Owner().Position().z, 3.0f);
  EXPECT_EQ(plates->PlatesCarried(), 0);
  EXPECT_GT(timer->ProgressImg->FillAmount(), 0.9f);
}

}  // namespace
