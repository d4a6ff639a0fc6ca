/*
 * Checks how the camera manager switches between a follow shot, a steady shot and a game-over
 * shot, and how it moves the follow shot's offset. The fixture builds the shots, a tagged player
 * and a section spawner, then brings the manager to life last. Tests call the manager directly or
 * send MMGameEvent triggers, and let time pass where a routine has to finish. The last test
 * replaces the fixture's shots with those of a level whose environment is switched on.
 */
#include <gtest/gtest.h>

#include "camera/camera_mgr.h"
#include "characters/character.h"
#include "flow/level_section_spawner.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

class CameraMgrTest : public ::testing::Test {
 protected:
  // Steps of 0.05 s let the tests stop one step past a time limit.
  CameraMgrTest() : w(0.05f) {
    auto shot = [this](const char* name, bool active) {
      SceneObject* o = w->CreateObject(name);
      o->SetActive(active);
      return o;
    };
    follow = shot("followCam1", false);
    followShot = follow->AddComponent<CameraShot>();
    // Priority 12 and offset (0, 3, -20) are the start values that later tests expect to get back.
    followShot->Priority = 12;
    followShot->HasFollowBody = true;
    followShot->Body.CameraFollowOffset = {0, 3, -20};
    steady = shot("stadyCam", true);
    steady->SetPosition({1, 8, 0});
    gameOver = shot("camGameOver", false);
    player = w->CreateObject("Player");
    player->SetTag("Player");
    player->AddComponent<Character>()->CharacterType = Character::CharacterTypes::Player;

    spawner = w->CreateObject("Builder")->AddComponent<LevelSectionSpawner>();
    for (int i = 0; i < 3; ++i)
      spawner->listSections.emplace_back(w->CreateObject("S"));

    SceneObject* m = w->CreateObject("Cameras");
    // The manager stays inactive until its shots are assigned, so its activation already sees them
    // and can record their start values.
    m->SetActive(false);
    mgr = m->AddComponent<MyCameraMgr>();
    mgr->followCam1 = follow;
    mgr->stadyCam = steady;
    mgr->camGameOver = gameOver;
    m->SetActive(true);
    w.Step();
  }

  CameraFollowBody& Body() { return followShot->Body; }

  TestWorld w;
  SceneObject* follow;
  CameraShot* followShot;
  SceneObject* steady;
  SceneObject* gameOver;
  SceneObject* player;
  LevelSectionSpawner* spawner;
  MyCameraMgr* mgr;
};

}  // namespace

TEST_F(CameraMgrTest, FollowsForAWhileThenHandsOverToTheSteadyShot) {
  follow->SetActive(false);
  mgr->MoveCamFollow(2.0f);
  EXPECT_TRUE(follow->ActiveSelf());
  // Moves the follow shot so the handover shows: the steady shot takes over z 30 and keeps its own
  // x 1 and y 8.
  follow->SetPosition({0, 0, 30});
  mgr->MoveCamFollow(2.0f);  // already following: nothing more
  w.StepSeconds(1.0f);
  EXPECT_TRUE(follow->ActiveSelf());
  // Together 2.05 s have passed, just beyond the 2 s asked for. The routine count then shows that
  // neither call left a routine running.
  w.StepSeconds(1.05f);
  EXPECT_FALSE(follow->ActiveSelf());
  EXPECT_EQ(steady->Position(), Vec3(1, 8, 30));
  EXPECT_EQ(w->RoutineCount(), 0u);
}

TEST_F(CameraMgrTest, NoFollowInTheLastSectionOrWithoutAPlayer) {
  // The spawner holds three sections, so 3 stands for the last one.
  spawner->CurSectionNum = 3;
  mgr->MoveCamFollow(2.0f);
  EXPECT_FALSE(follow->ActiveSelf());

  // Back in an early section, only the missing player can prevent the follow. The stored character
  // is dropped as well as the object destroyed, so the manager has neither to fall back on.
  spawner->CurSectionNum = 0;
  mgr->plCharacter.Reset();
  w->Destroy(player);
  w.Step();
  mgr->MoveCamFollow(2.0f);
  EXPECT_FALSE(follow->ActiveSelf());
  EXPECT_TRUE(w.log().Contains("no player character"));
}

TEST_F(CameraMgrTest, OffsetMovesStayWithinTheirLimits) {
  struct Case {
    bool y;
    float start;
    float by;
    float expected;
  } cases[] = {
      {true, 3.0f, 100.0f, 11.5f},
      {true, 11.5f, -100.0f, 3.0f},
      {false, -20.0f, 5.0f, -15.0f},
      {false, -15.0f, -5.0f, -20.0f},
  };
  for (const Case& c : cases) {
    // Sets the offset afresh for each case, with the other axis at its start value. For y, 3 + 100
    // stops at 11.5 and 11.5 - 100 stops at 3; the z moves from -20 to -15 and back land exactly
    // on their sums.
    Body().CameraFollowOffset = {0, c.y ? c.start : 3.0f, c.y ? -20.0f : c.start};
    if (c.y) {
      mgr->AddFollowCamPosY(c.by);
    } else {
      mgr->AddFollowCamPosZ(c.by);
    }
    // The offset moves over time, so the wait lets it arrive before the exact comparison.
    w.StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(c.y ? Body().CameraFollowOffset.y : Body().CameraFollowOffset.z, c.expected);
  }
  mgr->ResetFollowCamOffset();
  EXPECT_EQ(Body().CameraFollowOffset, Vec3(0, 3, -20));
}

TEST_F(CameraMgrTest, FlowEventsSwitchTheShots) {
  MMGameEvent::Trigger(GameEventNames::SectionPrepare, "RESTART");
  EXPECT_FALSE(follow->ActiveSelf());
  EXPECT_TRUE(steady->ActiveSelf());

  mgr->FollowCamSetPrio(15);
  EXPECT_EQ(followShot->Priority, 15);
  // A section start also undoes the raised priority: 15 goes back to 12.
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_TRUE(follow->ActiveSelf());
  EXPECT_FALSE(steady->ActiveSelf());
  EXPECT_EQ(followShot->Priority, 12);

  MMGameEvent::Trigger(GameEventNames::GameOver, "Player");
  EXPECT_TRUE(follow->ActiveSelf());
  EXPECT_FALSE(gameOver->ActiveSelf());

  mgr->ResetToStartCamPos();  // no orbit camera: logged, nothing else
  EXPECT_TRUE(w.log().Contains("no orbit camera"));
}

namespace {

// Two levels' own shots under their environments: the one switched on hands its shots and
// player to the manager, with their start values, and the section start switches only those.
TEST_F(CameraMgrTest, ALevelsOwnShotsBecomeTheManagersWhenItsEnvironmentGoesLive) {
  struct Level {
    SceneObject* env;
    SceneObject* follow;
    SceneObject* steady;
    Character* player;
  };
  auto level = [this](const char* name, int priority, float y) {
    SceneObject* env = w->CreateObject(name);
    // The environment is off while its children are built, because the shots are handed over when
    // it goes live and must be filled in by then.
    env->SetActive(false);
    SceneObject* cams = w->CreateObject("CameraShots", env);
    auto* shots = cams->AddComponent<LevelCameraShots>();
    SceneObject* f = w->CreateObject("FollowCam", cams);
    f->SetActive(false);
    auto* shot = f->AddComponent<CameraShot>();
    shot->Priority = priority;
    shot->HasFollowBody = true;
    shot->Body.CameraFollowOffset = {0, y, -8};
    SceneObject* s = w->CreateObject("SteadyCam", cams);
    s->SetPosition({0, y, -23});
    SceneObject* p = w->CreateObject("PlayerThrower", env);
    auto* character = p->AddComponent<Character>();
    // No game-over shot is given here, and the manager's own is expected to become null: the whole
    // set is replaced, not just the filled fields.
    shots->followCam1 = f;
    shots->stadyCam = s;
    shots->plCharacter = character;
    return Level{env, f, s, character};
  };
  const Level a = level("EnvA", 20, 9.0f);
  const Level b = level("EnvB", 30, 5.0f);
  a.env->SetActive(true);
  EXPECT_EQ(mgr->followCam1.Get(), a.follow);
  EXPECT_EQ(mgr->stadyCam.Get(), a.steady);
  EXPECT_EQ(mgr->camGameOver.Get(), nullptr);
  EXPECT_EQ(mgr->plCharacter.Get(), a.player);
  EXPECT_EQ(mgr->mfollowCamPrioInit, 20);
  EXPECT_FLOAT_EQ(mgr->transponserOffsetInit.y, 9.0f);

  a.env->SetActive(false);
  b.env->SetActive(true);
  EXPECT_EQ(mgr->followCam1.Get(), b.follow);
  EXPECT_EQ(mgr->plCharacter.Get(), b.player);
  EXPECT_EQ(mgr->mfollowCamPrioInit, 30);
  EXPECT_FLOAT_EQ(mgr->StandByCamStartPos.y, 5.0f);
  MMGameEvent::Trigger("SectionStart");
  // The follow shot must be live through its parents too, since its environment was switched off
  // at first. Level A's shot has to stay untouched.
  EXPECT_TRUE(b.follow->ActiveInHierarchy());
  EXPECT_FALSE(a.follow->ActiveSelf());
}

}  // namespace
