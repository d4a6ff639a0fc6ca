/*
 * Replays recorded input in the turret level and judges the result from the order of lines in the
 * run's log, the tape of game events and the saved progress. The fixture adds the log line that
 * marks a finished level build. The camera test uses the replay just to reach the level, then
 * feeds in touches by hand and measures where the camera ends up.
 */
#include <gtest/gtest.h>

#include <string>

#include "camera/camera_helpers.h"
#include "platform/input/input.h"
#include "platform/settings_store.h"
#include "support/demo_run.h"
#include "support/event_tape.h"

namespace {

constexpr const char* kTurretSections = "TurretSection1@0 GOAL_Turret@9 points 0";

class TurretDemo : public DemoRun {
 protected:
  // The number comes from the fixture's level: with level 3 the text starts "level 3 built:
  // TurretSection1@0".
  std::string Built() const {
    return "level " + std::to_string(level) + " built: " + kTurretSections;
  }
};

TEST_F(TurretDemo, WinKnocksTheCrateOffItsHoverWithTheTurretsShell) {
  GameEventTape events;
  Play("turret_win.txt", 6.0f, "TurretLevel");
  const int won = Find(Of("won"));
  // This position is the base of the order checks below, so a missing line has to stop the test
  // here.
  ASSERT_GE(won, 0);
  EXPECT_LT(Find(Built()), won);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(Count(Of("won")), 1);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_EQ(events.Count("CHECKPINS:1"), 1);
  // A win stores the number after the played level; the losing run below leaves it at 0.
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
}

TEST_F(TurretDemo, LoseBringsTheVaseDownAndTheRetryStartsASecondAttempt) {
  GameEventTape events;
  Play("turret_lose.txt", 10.0f, "TurretLevel");
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(events.Count("CHECKPINS:1"), 0);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);
  ExpectRetried(lost, Built());
}

// The turret turns on the keys; the finger orbits the level's camera about the arena's centre
// and two fingers zoom it. Without a touch it stays where it was authored.
TEST_F(TurretDemo, TheFingerOrbitsAndZoomsTheViewOfTheArena) {
  Play("turret_win.txt", 2.0f, "TurretLevel");
  ZINTRotateAndZoomCam* orbit = engine::FindObjectOfType<ZINTRotateAndZoomCam>();
  ASSERT_NE(orbit, nullptr);
  ASSERT_TRUE(orbit->target);
  engine::SceneObject& cam = orbit->Owner();
  const engine::Vec3 authored = cam.Position();
  tw.StepSeconds(0.5f);
  EXPECT_LT(glm::distance(cam.Position(), authored), 1e-3f);
  const float distance = glm::distance(cam.Position(), orbit->target->Position());
  EXPECT_NEAR(distance, orbit->currentDistance, 1e-3f);

  // One finger dragged right: the camera swings round, keeping its distance.
  engine::Input::TouchBegin(0, engine::Vec2(300.0f, 900.0f));
  tw.Step();
  // Twenty moves of 20 pixels, one per frame, take the finger from x 300 to 700.
  for (int i = 1; i <= 20; ++i) {
    engine::Input::TouchMove(0, engine::Vec2(300.0f + 20.0f * static_cast<float>(i), 900.0f));
    tw.Step();
  }
  engine::Input::TouchEnd(0);
  // Measured after 1.5 s without touches, so leftover motion can settle first.
  tw.StepSeconds(1.5f);
  EXPECT_GT(orbit->xDeg, 2.0f);
  EXPECT_GT(std::abs(cam.Position().x - authored.x), 0.5f);
  EXPECT_NEAR(glm::distance(cam.Position(), orbit->target->Position()), distance, 0.05f);

  // Two fingers spread apart: it closes in on the centre.
  engine::Input::TouchBegin(0, engine::Vec2(500.0f, 900.0f));
  engine::Input::TouchBegin(1, engine::Vec2(580.0f, 900.0f));
  tw.Step();
  // The gap grows from 80 to 480 pixels: at the last step spread is 200, which puts the fingers at
  // 300 and 780.
  for (int i = 1; i <= 20; ++i) {
    const float spread = 10.0f * static_cast<float>(i);
    engine::Input::TouchMove(0, engine::Vec2(500.0f - spread, 900.0f));
    engine::Input::TouchMove(1, engine::Vec2(580.0f + spread, 900.0f));
    tw.Step();
  }
  engine::Input::TouchEnd(0);
  engine::Input::TouchEnd(1);
  tw.StepSeconds(1.5f);
  EXPECT_LT(glm::distance(cam.Position(), orbit->target->Position()), distance - 0.5f);
}

}  // namespace
