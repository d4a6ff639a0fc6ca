/*
 * Drives MyGameManager with game events and checks what it does to the builder, the screens, the
 * stored progress and the other events. Falls come in as "RAGDOLLDOWN"; the manager counts them,
 * moves play on by "GOTONEXTSEC" when a section is done and raises "SectionCompleted" at the win.
 * A level start builds the level and "SectionStart" opens the attempt, clearing the outcome of the
 * last one, so tests raise them in that order. Event counts can be read at once, while the death
 * and won screens need stepped time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/level_flow.h"
#include "flow/level_flow/flow_fixture.h"
#include "hud/gui_manager.h"
#include "platform/feedback.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"

namespace flow_test {
namespace {

using Korvani::Tools::GUIManager;
using Korvani::Tools::MyGameManager;

// A builder level of sections with 2, 3 and 1 enemies and an empty goal, a game manager and a
// HUD with a death, won and level screen.
class GameManagerTest : public FlowTest {
 protected:
  GameManagerTest() {
    tw->CreateScene("UI");  // already there: the manager loads nothing
    hud = MakeHud();
    managerObject = tw->CreateObject("GameManager");
    // Stays inactive until a test has set up the stored values and levels the manager is to read
    // when it wakes.
    managerObject->SetActive(false);
    manager = managerObject->AddComponent<MyGameManager>();
  }

  GUIManager* MakeHud() {
    engine::SceneObject* o = tw->CreateObject("GUIManager");
    o->SetActive(false);
    auto* gui = o->AddComponent<GUIManager>();
    auto screen = [&](const char* name) {
      engine::SceneObject* s = tw->CreateObject(name, o);
      s->AddComponent<engine::Canvas>()->SetEnabled(false);
      s->AddComponent<engine::CanvasGroup>(0.0f);
      return s;
    };
    gui->DeathScreen = screen("Death");
    gui->CanvasWonScreen = screen("Won");
    gui->CanvasLevelScreen = screen("Level");
    gui->LevelSelection = tw->CreateObject("LevelSelection", o);
    gui->LevelSelection->SetActive(false);
    o->SetActive(true);
    return gui;
  }

  // The last entry becomes the goal, the others the sections. Row 0 of the table has that goal and
  // row 1 has none. Templates must be added before Start(), which pools them. The spawn x of 1 to
  // 4 later tells which section a move leads to.
  void StartLevel(std::vector<SectionSpec> specs = {{"A", 2, true, 1},
                                                    {"B", 3, true, 2},
                                                    {"C", 1, true, 3},
                                                    {"Goal", 0, true, 4}}) {
    std::vector<engine::TemplatePtr> sections;
    for (std::size_t i = 0; i + 1 < specs.size(); ++i)
      sections.push_back(Add(specs[i]));
    builder->levelsData.push_back(Level(sections, Add(specs.back())));
    builder->levelsData.push_back(Level(sections, nullptr));
    Start();
    managerObject->SetActive(true);
    tw.Step();
    // The UI scene exists already, so the manager raises no level start of its own and the test
    // does.
    LevelStart();
    MMGameEvent::Trigger(GameEventNames::SectionStart);
  }

  void Kill(const char* value = "Enemy") { MMGameEvent::Trigger("RAGDOLLDOWN", value); }
  // Looks at the canvas switch alone; a faded screen with its canvas on still counts as shown.
  bool Shown(engine::Ref<engine::SceneObject> screen) {
    return screen->GetComponent<engine::Canvas>()->Enabled();
  }

  GUIManager* hud;
  engine::SceneObject* managerObject;
  MyGameManager* manager;
};

TEST_F(GameManagerTest, CountsKillsSectionBySectionAndWins) {
  StartLevel();
  ASSERT_EQ(builder->CurrentLevelData.PointsToSolve, 6);
  struct Step {
    int gotoNext;
    int section;
    int completed;
  };
  // Rows are the totals after kill 1 to 6. Sections hold 2, 3 and 1 enemies, so moves fall on kill
  // 2, kill 5 (2 + 3) and kill 6 (2 + 3 + 1), which also wins. The inactive last enemy of a
  // section counts too.
  const Step expected[] = {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 1}};
  for (int i = 0; i < 6; ++i) {
    Kill();
    EXPECT_EQ(log->Count("GOTONEXTSEC"), expected[i].gotoNext) << "kill " << i + 1;
    EXPECT_EQ(builder->CurSectionNum, expected[i].section) << "kill " << i + 1;
    EXPECT_EQ(log->Count("SectionCompleted"), expected[i].completed) << "kill " << i + 1;
    if (i == 1) {
      EXPECT_EQ(log->Last("GOTONEXTSEC")->EventPos.x, 2.0f);
    }
  }
  EXPECT_EQ(log->Last("GOTONEXTSEC")->EventPos.x, 4.0f) << "the last move goes to the goal";
  EXPECT_TRUE(manager->LevelSolved);
  EXPECT_EQ(MyGameManager::CurLevelNum, 1);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 1);

  // A late fall (a chain of explosions) wins nothing more.
  Kill();
  EXPECT_EQ(log->Count("SectionCompleted"), 1);
  EXPECT_EQ(log->Count("GOTONEXTSEC"), 3);
  EXPECT_EQ(MyGameManager::CurLevelNum, 1);
}

TEST_F(GameManagerTest, ShowsTheWonScreenAfterTheWinDelays) {
  StartLevel({{"A", 1}, {"Goal", 0}});
  Kill();
  tw.StepSeconds(1.4f);
  EXPECT_FALSE(Shown(hud->CanvasWonScreen));
  tw.StepSeconds(0.2f);
  EXPECT_TRUE(Shown(hud->CanvasWonScreen));
  EXPECT_FALSE(builder->playerWasDead);
}

TEST_F(GameManagerTest, ShowsTheLevelSelectionInTestingMode) {
  StartLevel();
  manager->TESTINGMODE = true;
  // Raises the completion as a win does, but ends in the panel: 2.3 s later, well past the usual
  // win delay, the won screen is still off.
  manager->ShowLevelSelect();
  EXPECT_EQ(log->Count("SectionCompleted"), 1);
  tw.StepSeconds(0.3f);
  EXPECT_TRUE(hud->LevelSelection->ActiveSelf());
  EXPECT_FALSE(manager->comingFromSelect);
  tw.StepSeconds(2.0f);
  EXPECT_FALSE(Shown(hud->CanvasWonScreen));
}

TEST_F(GameManagerTest, MissingPlayerStartSkipsTheMoveButStillWins) {
  // The goal has no spawn marker, so the move after the only kill has nowhere to go. The goal is
  // section 1 in the warning, as counting starts at 0.
  StartLevel({{"A", 1}, {"Goal", 0, false}});
  Kill();
  EXPECT_TRUE(tw.log().Contains("Section 1 has no player start"));
  EXPECT_EQ(log->Count("GOTONEXTSEC"), 0);
  EXPECT_EQ(log->Count("SectionCompleted"), 1);
}

TEST_F(GameManagerTest, CountsPinsAndIgnoresBadValues) {
  StartLevel();
  MMGameEvent::Trigger("CHECKPINS", "many");
  EXPECT_EQ(manager->enemyDown, 0);
  // One event can carry several falls: 10 at once pass the 6 needed and still complete the level
  // once. The unreadable value before left the count at 0.
  MMGameEvent::Trigger("CHECKPINS", "10");
  EXPECT_EQ(manager->enemyDown, 10);
  EXPECT_EQ(log->Count("SectionCompleted"), 1);
}

TEST_F(GameManagerTest, CountsOnlyTheBossWithOnlyCountBossEnemies) {
  // Set before the level is built. One fall then wins although section A holds two enemies.
  builder->OnlyCountBossEnemies = true;
  StartLevel({{"A", 2}, {"Goal", 1}});
  Kill();
  EXPECT_EQ(log->Count("GOTONEXTSEC"), 0);
  EXPECT_EQ(log->Count("SectionCompleted"), 1);
}

TEST_F(GameManagerTest, IgnoresOtherFalls) {
  StartLevel();
  for (const char* value : {"Attacker", "Player", "enemy"})
    Kill(value);
  EXPECT_EQ(manager->enemyDown, 0);
  EXPECT_EQ(log->Count("GameOver"), 0);
}

TEST_F(GameManagerTest, ACivilFallOrTwoGameOversShowOneDeathScreen) {
  StartLevel();
  Kill("Civil");
  MMGameEvent::Trigger("GameOver", "Player");
  MMGameEvent::Trigger("GameOver", "Enemy");
  // The civil's fall raises a "GameOver" itself, which with the two raised here makes 3; only the
  // first one is acted on.
  EXPECT_EQ(log->Count("GameOver"), 3);
  EXPECT_TRUE(manager->playerDead);
  EXPECT_TRUE(builder->playerWasDead);
  int deaths = 0;
  for (const auto& line : tw.log().lines())
    deaths += line.text == "GAME OVER PLAYER" ? 1 : 0;
  EXPECT_EQ(deaths, 1);
  tw.StepSeconds(0.9f);
  EXPECT_FALSE(Shown(hud->DeathScreen));
  tw.StepSeconds(0.2f);
  EXPECT_TRUE(Shown(hud->DeathScreen));
}

TEST_F(GameManagerTest, OneAttemptEndsInOneOutcome) {
  struct Case {
    const char* name;
    std::function<void()> play;
    int completed;  // "SectionCompleted" raised in the attempt
    int level;      // level number afterwards
    bool dead;      // `playerDead` afterwards
  };
  const auto killAll = [this] {
    for (int i = 0; i < 6; ++i)
      Kill();
  };
  // In the third case the count of 3 is the win's own event, the one raised by hand and the one
  // from CheckIfLevelSolved; the extra two don't move the level on again, so it stays at 1.
  const Case cases[] = {
      // A weapon still in the air brings the enemies down after the player's death.
      {"death then kills",
       [&] {
         MMGameEvent::Trigger("GameOver", "Player");
         killAll();
       },
       0, 0, true},
      {"death then a level check",
       [this] {
         MMGameEvent::Trigger("GameOver", "Player");
         manager->CheckIfLevelSolved();
       },
       0, 0, true},
      {"win then a second completion",
       [&] {
         killAll();
         MMGameEvent::Trigger("SectionCompleted");
         manager->CheckIfLevelSolved();
       },
       3, 1, false},
      {"win then a death",
       [&] {
         killAll();
         MMGameEvent::Trigger("GameOver", "Player");
         Kill("Civil");
       },
       1, 1, false},
  };
  StartLevel();
  for (const Case& c : cases) {
    // Puts number and store back to 0 before the level start, so each case plays row 0. The log is
    // cleared after the start events, so it holds only the case's own.
    MyGameManager::CurLevelNum = 0;
    engine::SettingsStore::SetInt("MaxPassedLevel", 0);
    LevelStart();
    MMGameEvent::Trigger(GameEventNames::SectionStart);
    log->events.clear();
    c.play();
    // Passes both the death delay of about 1 s and the win delay of about 1.5 s, so a wrong screen
    // would have shown by now.
    tw.StepSeconds(2.0f);
    EXPECT_EQ(log->Count("SectionCompleted"), c.completed) << c.name;
    EXPECT_EQ(MyGameManager::CurLevelNum, c.level) << c.name;
    EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), c.level) << c.name;
    EXPECT_EQ(manager->playerDead, c.dead) << c.name;
    EXPECT_EQ(builder->playerWasDead, c.dead)
        << c.name << ": the next build replays only after a death";
    EXPECT_EQ(Shown(hud->DeathScreen), c.dead) << c.name;
    EXPECT_EQ(Shown(hud->CanvasWonScreen), !c.dead) << c.name;
    if (c.dead) {
      EXPECT_EQ(log->Count("GOTONEXTSEC"), 0) << c.name << ": play stays in the section";
      EXPECT_EQ(builder->CurSectionNum, 0) << c.name;
    }
    // Later cases expect the death screen off, so the screens are hidden and given a second to go.
    hud->SetDeathScreen(false, 0.0f);
    hud->SetWonScreen(false, 0.0f);
    tw.StepSeconds(1.0f);
  }
}

TEST_F(GameManagerTest, TheLevelChoiceShortcutAfterAWinOnlyOpensThePanel) {
  StartLevel();
  manager->TESTINGMODE = true;
  for (int i = 0; i < 6; ++i)
    Kill();
  tw.StepSeconds(2.0f);
  ASSERT_EQ(MyGameManager::CurLevelNum, 1);
  // The level is solved already, so the panel opens at once, without a completion that would raise
  // the level number to 2.
  manager->ShowLevelSelect();
  EXPECT_TRUE(hud->LevelSelection->ActiveSelf());
  EXPECT_FALSE(manager->comingFromSelect);
  tw.StepSeconds(1.0f);
  EXPECT_EQ(MyGameManager::CurLevelNum, 1) << "no level is skipped";
}

// Records the manager's `pressed` latch whenever "RESETCAM" is heard.
class PressedAtResetCam : public engine::ScriptComponent,
                          public engine::IEventListener<MMGameEvent> {
 public:
  PressedAtResetCam() { ListenTo<MMGameEvent>(this); }
  void OnMMEvent(MMGameEvent e) override {
    if (e.EventName == "RESETCAM") seen.push_back(manager->pressed);
  }
  MyGameManager* manager = nullptr;
  std::vector<bool> seen;
};

TEST_F(GameManagerTest, SetsUpANewAttemptOncePerScreen) {
  struct Case {
    const char* name;
    std::function<void()> request;
    std::vector<std::string> order;
    bool pressedAtResetCam;
    bool pressedAfter;
  };
  const auto raise = [](const char* name) { return [name] { MMGameEvent::Trigger(name, "1"); }; };
  const Case cases[] = {
      {"RestartLevel",
       raise("RestartLevel"),
       {"RESETCAM", "LOADFEEDBACK", "SectionCreated", "SectionPrepare"},
       true,
       true},
      {"GoToNextLevel",
       raise("GoToNextLevel"),
       {"LOADFEEDBACK", "RESETCAM", "SectionCreated", "SectionPrepare"},
       false,
       true},
      // Its own "SectionStart" clears the latch again.
      {"GoToNextLevel_Start",
       [&] { manager->GoToNextLevel_Start(); },
       {"RESETCAM", "LOADFEEDBACK", "SectionCreated", "SectionStart"},
       false,
       false},
  };
  auto* feedback = tw->CreateObject("LoadFeedback")->AddComponent<engine::FeedbackPlayer>();
  feedback->AddStep<GameEventFeedback>("LOADFEEDBACK");
  manager->LoadLevelFeedBack = feedback;
  auto* recorder = tw->CreateObject("Recorder")->AddComponent<PressedAtResetCam>();
  recorder->manager = manager;
  StartLevel();
  for (const Case& c : cases) {
    // Clears the latch the former case left, without which the next request would be ignored. The
    // records are emptied afterwards to keep this event out.
    MMGameEvent::Trigger(GameEventNames::SectionStart);
    log->events.clear();
    log->levelStarts = 0;
    recorder->seen.clear();
    c.request();
    // The repeat meets the set latch and must add nothing. "GoToNextLevel_Start" has cleared it by
    // its end, so a repeat there would be a new attempt.
    if (c.pressedAfter) c.request();
    EXPECT_EQ(log->levelStarts, 1) << c.name;
    std::vector<std::string> seen;
    for (const auto& e : log->events) {
      // Leaves out the request event itself, which is heard twice where the request is repeated.
      if (e.EventName != c.name) seen.push_back(e.EventName.str());
    }
    EXPECT_EQ(seen, c.order) << c.name;
    EXPECT_EQ(recorder->seen, std::vector<bool>{c.pressedAtResetCam}) << c.name;
    if (const MMGameEvent* prepare = log->Last("SectionPrepare")) {
      EXPECT_EQ(prepare->EventValue, "RESTART") << c.name;
    }
    EXPECT_EQ(manager->pressed, c.pressedAfter) << c.name;
  }
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_FALSE(manager->pressed);
}

TEST_F(GameManagerTest, ReplaysARandomLevelAfterADeathAndNotAfterAWin) {
  StartLevel();
  builder->levelsData[0].randomCreation = true;
  builder->levelsData[0].numOfSections = 3;
  // Rebuilds row 0 with the random settings; 4 names are 3 drawn sections and the goal.
  LevelStart();
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  const auto drawn = SectionNames();
  ASSERT_EQ(drawn.size(), 4u);

  MMGameEvent::Trigger("GameOver", "Player");
  // A new seed, so that equal names speak for a replay and not for a repeated draw.
  engine::Random::Seed(99);
  MMGameEvent::Trigger("RestartLevel");
  EXPECT_TRUE(builder->playerWasDead);
  EXPECT_EQ(MyGameManager::CurLevelNum, 0);
  EXPECT_EQ(SectionNames(), drawn) << "the same sections come back";
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_FALSE(manager->playerDead);
  for (int i = 0; i < builder->CurrentLevelData.PointsToSolve; ++i)
    Kill();
  ASSERT_TRUE(manager->LevelSolved);
  EXPECT_TRUE(builder->playerWasDead) << "cleared 0.2 s after the win";
  tw.StepSeconds(0.3f);
  EXPECT_FALSE(builder->playerWasDead);
}

TEST_F(GameManagerTest, ChoosingALevelCanLowerTheLevelReached) {
  engine::SettingsStore::SetInt("MaxPassedLevel", 7);
  StartLevel();
  hud->LevelSelection->SetActive(true);
  // Set to show that choosing a level drops the replay of the last death.
  builder->playerWasDead = true;
  manager->PlayLevel(1);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 1);
  EXPECT_EQ(MyGameManager::CurLevelNum, 1);
  EXPECT_FALSE(builder->playerWasDead);
  EXPECT_FALSE(hud->LevelSelection->ActiveSelf());
  EXPECT_EQ(log->levelStarts, 2);
  EXPECT_EQ(builder->listSections.size(), 3u) << "row 1 has no goal";
}

TEST_F(GameManagerTest, ReadsAndClampsTheStoredProgress) {
  // The stored -3 is read on activation and clamps to level 0.
  engine::SettingsStore::SetInt("MaxPassedLevel", -3);
  engine::SettingsStore::SetInt("AllPointsMade", 42);
  managerObject->SetActive(true);
  EXPECT_EQ(MyGameManager::CurLevelNum, 0);
  EXPECT_EQ(manager->Points, 42);
  // Adds 8 to the 42 points and stores the 50; AddPoint then raises only the value in memory, to
  // 55.
  manager->SavePoints(8);
  EXPECT_EQ(engine::SettingsStore::GetInt("AllPointsMade"), 50);
  manager->AddPoint(5);
  EXPECT_EQ(manager->Points, 55);
  EXPECT_EQ(engine::SettingsStore::GetInt("AllPointsMade"), 50);
}

TEST_F(GameManagerTest, LevelCheckAndManualGameOver) {
  StartLevel();
  manager->CheckIfLevelSolved();
  tw.StepSeconds(1.1f);
  ASSERT_EQ(log->Count("SectionCompleted"), 1);
  EXPECT_EQ(log->Last("SectionCompleted")->EventValue, "Player");
  manager->GameOverManual();
  EXPECT_EQ(log->Count("GameOver"), 0) << "the level is solved";
  // A new attempt clears the solved state, so the first manual call counts and the second adds
  // nothing.
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  manager->GameOverManual();
  manager->GameOverManual();
  EXPECT_EQ(log->Count("GameOver"), 1);
}

TEST_F(GameManagerTest, LevelSiblingButtonsShowAndPlayTheirIndex) {
  StartLevel();
  engine::SceneObject* panel = tw->CreateObject("Panel");
  std::vector<LevelSiblingIdx*> buttons;
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject* b = tw->CreateObject("Button", panel);
    b->AddComponent<engine::TextLabel>();
    buttons.push_back(b->AddComponent<LevelSiblingIdx>());
  }
  tw.Step();
  EXPECT_EQ(buttons[2]->mLevelNum, 2);
  EXPECT_EQ(buttons[2]->GetComponent<engine::TextLabel>()->GetText(), "2");
  EXPECT_EQ(buttons[0]->GetComponent<engine::TextLabel>()->GetText(), "0");
  // Index 2 is stored as it is, while the level built is clamped to min(2, 1) = 1 in the two-row
  // table.
  buttons[2]->CallLevel();
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 2);
  EXPECT_EQ(MyGameManager::CurLevelNum, 1) << "row 1 is the last of the table";
}

TEST_F(GameManagerTest, StartButtonTapStartsTheAttemptOnce) {
  StartLevel();
  // Arms the start: a tap acts only while `pressed` is set, and the "SectionStart" it raises
  // clears it. The 2 below are StartLevel's event and this tap's.
  MMGameEvent::Trigger("RestartLevel");
  ASSERT_TRUE(manager->pressed);
  auto* tap = tw->CreateObject("Tap")->AddComponent<FadeOutScreenButton>();
  tap->ButtonAction(false);
  EXPECT_EQ(log->Count("SectionStart"), 2);
  EXPECT_FALSE(manager->pressed);
  // A second tap while the start screen fades out, or the editor's start binding.
  tap->ButtonAction(false);
  manager->StartNextLevel();
  EXPECT_EQ(log->Count("SectionStart"), 2);
  MMGameEvent::Trigger("GoToNextLevel");
  tap->ButtonAction(false);
  EXPECT_EQ(log->Count("SectionStart"), 3) << "the next attempt starts again";
}

// Has no UI scene at the outset, so the manager must load it itself.
class GameManagerLoad : public FlowTest {};

TEST_F(GameManagerLoad, LoadsTheInterfaceSceneThenStartsTheLevel) {
  int built = 0;
  engine::SceneRegistry::Register("UI", [&built](engine::World&, engine::Scene&) { ++built; });
  builder->levelsData.push_back(Level({Add({"A", 1})}, nullptr));
  Start();
  tw->CreateObject("GameManager")->AddComponent<MyGameManager>();
  tw.Step();
  // The load takes more than one frame, and the level start waits for it.
  EXPECT_EQ(log->levelStarts, 0);
  tw.Step(3);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(log->levelStarts, 1);
  EXPECT_EQ(log->Count("SectionCreated"), 1);
  EXPECT_TRUE(engine::SceneLoader::IsLoaded("UI"));

  // Finds the scene loaded, so it neither loads it again nor starts the level again.
  tw->CreateObject("SecondManager")->AddComponent<MyGameManager>();
  tw.Step(4);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(log->levelStarts, 1);
  // Replaces the builder registered above, which refers to this test's `built`.
  content::RegisterUiScene();
}

}  // namespace
}  // namespace flow_test
