#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/camera_mgr.h"
#include "characters/raid/raid_manager.h"
#include "content/throw_level.h"
#include "flow/level_reactions.h"
#include "hud/gui_manager.h"
#include "platform/camera/rig.h"
#include "platform/ui/canvas.h"
#include "platform/world.h"
#include "support/demo_run.h"
#include "support/event_tape.h"
#include "weapons/throw/throw_controller.h"

namespace {

struct WinDemo {
  const char* level;
  const char* script;
  float seconds;
};

// Every level's winning demo, played from that level of the default table (the throw level's
// up to its won screen, before its button builds the next level).
const WinDemo kWinDemos[] = {
    {"ThrowLevel", "win.txt", 19.5f},
    {"BossLevel", "boss_win.txt", 14.0f},
    {"GunLevel", "gun_win.txt", 7.0f},
    {"SwerveLevel", "swerve_win.txt", 9.0f},
    {"RunnerLevel", "runner_win.txt", 12.0f},
    {"BombLevel", "bomb_win.txt", 14.0f},
    {"DuelLevel", "duel_win.txt", 12.0f},
    {"LiftLevel", "lift_win.txt", 7.0f},
    {"RocketRingLevel", "rocket_ring_win.txt", 14.0f},
    {"BowlingLevel", "bowling_win.txt", 12.0f},
    {"TurretLevel", "turret_win.txt", 6.0f},
    {"CrashLevel", "crash_win.txt", 12.0f},
    {"SawLevel", "saw_win.txt", 15.0f},
    {"PickupLevel", "pickup_win.txt", 18.0f},
    {"ArcheryLevel", "archery_win.txt", 9.0f},
    {"RocketLevel", "rocket_win.txt", 16.0f},
    {"PlatesLevel", "plates_win.txt", 14.0f},
    {"TubeRaceLevel", "tube_race_win.txt", 22.0f},
    {"PuffBallLevel", "puffball_win.txt", 16.0f},
    {"BipedLevel", "biped_win.txt", 8.0f},
    {"RaidLevel", "raid_win.txt", 23.5f},
    {"AimLevel", "aim_win.txt", 7.0f},
    {"CrowdLevel", "crowd_win.txt", 16.0f},
    {"BotsLevel", "bots_win.txt", 16.5f},
    {"KitLevel", "kit_win.txt", 14.0f},
    {"SwipeRunnerLevel", "swipe_runner_win.txt", 11.0f},
};

class LevelScope : public DemoRun, public ::testing::WithParamInterface<WinDemo> {
 protected:
  // Every live `T` lies under the played level's root.
  template <class T>
  void ExpectAllLiveUnder(const engine::SceneObject& root, const char* what) const {
    for (const T* t : engine::FindObjectsOfType<T>())
      EXPECT_TRUE(t->Owner().IsChildOf(&root)) << what << " " << t->Owner().Name();
  }
};

// Only the played level's player, listeners and camera shots are live: no other level's player
// stands in it or answers its input, no other level's reaction reports a loss or a section,
// and the camera frames the level's own shots.
TEST_P(LevelScope, OnlyThePlayedLevelsObjectsAreLiveThroughItsWinDemo) {
  const WinDemo& demo = GetParam();
  GameEventTape events;
  Play(demo.script, demo.seconds, demo.level);
  EXPECT_EQ(Count(Of("won")), 1);
  EXPECT_EQ(events.Count("GameOver:Player"), 0);
  for (const std::string& line : lines) {
    if (line.rfind("level ", 0) == 0 && line.find(" built:") != std::string::npos) {
      EXPECT_EQ(line.rfind("level " + std::to_string(level) + " built:", 0), 0u) << line;
    }
  }

  const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
  ASSERT_NE(builder, nullptr);
  const engine::SceneObject* root = builder->levelsData[level].rootLevel.Get();
  ASSERT_NE(root, nullptr);
  for (std::size_t i = 0; i < builder->levelsData.size(); ++i) {
    const engine::SceneObject* env = builder->levelsData[i].Enviroment.Get();
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->ActiveInHierarchy(), static_cast<int>(i) == level)
        << builder->levelsData[i].rootLevel->Name();
  }
  // The throw-mechanic levels' throwers stay scene roots, switched with their level; so do the
  // players a level's spawner places.
  const auto ownedByLevel = [&](const engine::SceneObject& o) {
    if (o.IsChildOf(root)) return true;
    for (const PlayerSpawnerControl* s : engine::FindObjectsOfType<PlayerSpawnerControl>()) {
      for (const auto& ref : s->allPlayers) {
        if (&o == ref.Get() && s->Owner().IsChildOf(root)) return true;
      }
    }
    for (const SwitchWithLevel* s : engine::FindObjectsOfType<SwitchWithLevel>()) {
      for (const auto& ref : s->Objects) {
        if (o.IsChildOf(ref.Get()) && s->Owner().IsChildOf(root)) return true;
      }
    }
    return false;
  };
  for (const engine::SceneObject* player : tw->FindAllWithTag("Player"))
    EXPECT_TRUE(ownedByLevel(*player)) << "Player " << player->Name();
  ExpectAllLiveUnder<LevelReaction>(*root, "reaction");
  ExpectAllLiveUnder<engine::CameraShot>(*root, "shot");
  ExpectAllLiveUnder<LevelCameraShots>(*root, "shots");

  // The won screen covers the level's own interface: it draws later and takes the presses
  // there, so no level button shows through it or answers a press meant for it.
  const auto* gui = Korvani::Tools::GUIManager::TryInstance();
  ASSERT_NE(gui, nullptr);
  const engine::SceneObject* won = gui->CanvasWonScreen.Get();
  ASSERT_NE(won, nullptr);
  const engine::Canvas* wonCanvas = engine::Canvas::Of(*won);
  ASSERT_NE(wonCanvas, nullptr);
  for (const engine::Canvas* c : engine::FindObjectsOfType<engine::Canvas>(true)) {
    const engine::SceneObject* parent = c->Owner().Parent();
    if (!c->Owner().IsChildOf(root) || (parent != nullptr && engine::Canvas::Of(*parent))) continue;
    EXPECT_LT(c->SortingOrder(), wonCanvas->SortingOrder()) << c->Owner().Name();
  }

  // The throw level's thrower is live only in the throw level.
  const int throwLevel = LevelIndex("ThrowLevel");
  const engine::SceneObject* throwRoot = builder->levelsData[throwLevel].rootLevel.Get();
  ASSERT_NE(throwRoot, nullptr);
  const engine::SceneObject* throwPlayer = nullptr;
  for (const SwitchWithLevel* s : engine::FindObjectsOfType<SwitchWithLevel>(true)) {
    if (s->Owner().IsChildOf(throwRoot) && !s->Objects.empty()) throwPlayer = s->Objects[0].Get();
  }
  ASSERT_NE(throwPlayer, nullptr);
  EXPECT_EQ(throwPlayer->ActiveInHierarchy(), level == throwLevel);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelScope, ::testing::ValuesIn(kWinDemos),
                         [](const auto& info) { return std::string(info.param.level); });

}  // namespace

namespace {

// A fall on the swerve road is the swerve runner's loss alone: the throw level's reaction to a
// fallen player does not raise a second one.
TEST_F(DemoRun, ASwerveFallRaisesOneLossOnly) {
  GameEventTape events;
  Play("swerve_lose.txt", 5.0f, "SwerveLevel");
  EXPECT_EQ(Count(Of("lost")), 1);
  EXPECT_GE(events.Count("RAGDOLLDOWN:Player"), 1);
  EXPECT_EQ(events.Count("GameOver:Player"), 1);
}

}  // namespace
