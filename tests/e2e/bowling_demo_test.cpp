#include <string>
#include <vector>

#include "content/bowling_level.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "platform/world.h"
#include "support/demo_run.h"
#include "support/game_event_log.h"
#include "weapons/bowling/bowling.h"

namespace {

using engine::SceneObject;

class BowlingDemo : public DemoRun {
 protected:
  // Starts the script, then listens to the game events for the rest of the run.
  void PlayListening(const char* script, float seconds) {
    Play(script, 0.5f, content::kBowlingLevelName);
    events = tw->CreateObject("Events")->AddComponent<GameEventLog>();
    tw.StepSeconds(seconds - 0.5f);
  }
  std::string Built() const {
    return "level " + std::to_string(level) + " built: BowlingLane@0 GOAL_Bowling@40 points 10";
  }
  static StrikeShoot* Bowler() { return engine::World::Get().FindObjectOfType<StrikeShoot>(); }
  static std::vector<SceneObject*> Pins() {
    std::vector<SceneObject*> pins;
    for (TypeStrikePin* pin : engine::World::Get().FindObjectsOfType<TypeStrikePin>())
      pins.push_back(pin->OwnerPtr());
    return pins;
  }

  GameEventLog* events = nullptr;
};

TEST_F(BowlingDemo, AStrikeAtTheMiddleOfTheSwingKnocksAllTenPinsOutAndWins) {
  PlayListening("bowling_win.txt", 12.0f);
  ASSERT_GE(Find(Built()), 0);
  const int won = Find(Of("won"));
  ASSERT_GT(won, Find("SectionStart"));
  EXPECT_EQ(events->Count("CHECKPINS:10"), 1);
  EXPECT_EQ(Bowler()->ConsecutiveStrikes, 1);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
  for (SceneObject* pin : Pins())
    EXPECT_LT(pin->Position().y, 0.4f) << pin->Name();
}

// A miss counts no pin and brings the ball back for another throw; bowling has no loss of its
// own, so the level stays unwon. The restart button builds it again, with every pin standing
// where it stood and the ball hanging on its launcher.
TEST_F(BowlingDemo, AMissLeavesTheLevelUnwonAndTheRestartPutsPinsAndBallBack) {
  Play("bowling_lose.txt", 2.0f, content::kBowlingLevelName);
  events = tw->CreateObject("Events")->AddComponent<GameEventLog>();
  struct Pose {
    std::string name;
    engine::Vec3 position;
    engine::Quat rotation;
  };
  std::vector<Pose> start;
  for (SceneObject* pin : Pins())
    start.push_back({pin->Name(), pin->Position(), pin->Rotation()});
  ASSERT_EQ(start.size(), 10u);
  const SceneObject& ball = Bowler()->BowlingBallRb->Owner();
  const engine::Vec3 ballLocal = ball.LocalPosition();
  const engine::Quat ballRotation = ball.LocalRotation();

  tw.StepSeconds(7.5f);  // the miss has been counted and the ball is back
  EXPECT_EQ(events->CountName("CHECKPINS"), 1);
  EXPECT_EQ(events->Count("CHECKPINS:0"), 1);
  EXPECT_FALSE(Bowler()->BallThrown());
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(Count(Of("lost")), 0);

  tw.StepSeconds(4.0f);  // restart, and the new attempt started
  const int rebuilt = Find(Built(), Find(Built()) + 1);
  ASSERT_GT(rebuilt, 0);
  EXPECT_GT(Find("SectionStart", rebuilt), rebuilt);
  tw.StepSeconds(0.5f);
  std::vector<SceneObject*> pins = Pins();
  ASSERT_EQ(pins.size(), 10u);
  for (const Pose& p : start) {
    const auto it = std::find_if(pins.begin(), pins.end(),
                                 [&](const SceneObject* o) { return o->Name() == p.name; });
    ASSERT_NE(it, pins.end()) << p.name;
    EXPECT_NEAR(glm::distance((*it)->Position(), p.position), 0.0f, 0.02f) << p.name;
    EXPECT_NEAR(std::abs(glm::dot((*it)->Rotation(), p.rotation)), 1.0f, 1e-3f) << p.name;
  }
  const SceneObject& again = Bowler()->BowlingBallRb->Owner();
  EXPECT_NEAR(glm::distance(again.LocalPosition(), ballLocal), 0.0f, 1e-4f);
  EXPECT_NEAR(std::abs(glm::dot(again.LocalRotation(), ballRotation)), 1.0f, 1e-4f);
  EXPECT_TRUE(Bowler()->BowlingBallRb->IsKinematic());
  EXPECT_FALSE(Bowler()->BallThrown());
  EXPECT_LE(engine::SettingsStore::GetInt("MaxPassedLevel"), level);
}

}  // namespace
