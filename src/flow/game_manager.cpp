/*
 * Runs a level attempt as a state machine driven by named game events. SectionStart resets the
 * counters and flags, RAGDOLLDOWN and CHECKPINS feed CountStep, and CountStep raises either a move
 * to the next section or SectionCompleted, which starts the win routine. The flags playerDead and
 * LevelSolved keep the two outcomes exclusive, while pressed blocks a second set-up until
 * SectionStart clears it. The level number and points persist in the settings store. The two small
 * components at the end let buttons start an attempt or pick a level.
 */
#include "flow/game_manager.h"

#include <algorithm>
#include <string>

#include "flow/level_section_spawner.h"
#include "hud/gui_manager.h"
#include "platform/bound_event.h"
#include "platform/camera/camera.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/ui/graphics.h"

namespace Korvani::Tools {
namespace {

namespace names = GameEventNames;

// Holds the level to play next, not a record: winning level 4 stores 5, and PlayLevel overwrites
// it with the chosen number, even a lower one.
constexpr const char* kMaxPassedLevel = "MaxPassedLevel";
constexpr const char* kAllPointsMade = "AllPointsMade";

// Managers placed in the scenes are only looked up: creating one here would build an empty
// copy with side effects.
LevelSectionSpawner* Builder() {
  return LevelSectionSpawner::TryInstance();
}
GUIManager* Hud() {
  return GUIManager::TryInstance();
}

// The level's kill progress bar: `down` of the level's points to solve.
void ShowKillProgress(int down) {
  GUIManager* hud = Hud();
  if (hud == nullptr) return;
  const LevelSectionSpawner* b = Builder();
  const int toSolve = b != nullptr ? b->CurrentLevelData.PointsToSolve : 0;
  hud->UpdateHealthBar(float(down), 0.0f, float(toSolve), "LEVELPROGRESS");
}

}  // namespace

MyGameManager::MyGameManager() {
  ListenTo<MMGameEvent>(this);
}

void MyGameManager::OnCreate() {
  // The wipe has to come before the reads below, so that level and points then start from their
  // default of 0.
  if (DeleteSettingsStore) {
    engine::Log::Info("DeleteSettingsStore is on: every stored key is deleted");
    engine::SettingsStore::DeleteAll();
  }
  // The builder clamps the number into its table when it builds, which comes after the first
  // prices are worked out from it.
  CurLevelNum = ClampLevelNum(engine::SettingsStore::GetInt(kMaxPassedLevel, 0));
  Points = engine::SettingsStore::GetInt(kAllPointsMade, 0);
}

// The HUD belongs to the UI scene, so stacking its camera and raising the first LevelStart wait
// for the load callback. If that scene is already loaded, no LevelStart is raised here.
void MyGameManager::OnFirstFrame() {
  if (!engine::SceneLoader::IsLoaded("UI")) {
    engine::SceneLoader::LoadAsync("UI", engine::LoadMode::Additive, [](engine::AsyncLoad&) {
      engine::Camera* main = engine::Camera::Main();
      GUIManager* hud = GUIManager::TryInstance();
      if (main != nullptr && hud != nullptr) main->AddToStack(hud->UICamera.Get());
      VantorEvent::Trigger(VantorEventTypes::LevelStart);
    });
  }
  InitializeFeedbacks();
}

// Both ends are inclusive: -3 becomes 0 and 2,000,000 becomes 1,000,000.
int MyGameManager::ClampLevelNum(int level) {
  return std::clamp(level, 0, kMaxLevelNum);
}

void MyGameManager::InitializeFeedbacks() {
  if (engine::FeedbackPlayer* f = LoadLevelFeedBack.Get()) f->Prepare(this);
  if (engine::FeedbackPlayer* f = LevelWonFeedBack.Get()) f->Prepare(this);
}

void MyGameManager::PlayFeedback(const engine::Ref<engine::FeedbackPlayer>& feedback) {
  if (engine::FeedbackPlayer* f = feedback.Get()) f->Play();
}

// The event arrives by value and name refers into that copy, so events raised from inside a branch
// cannot change what is being handled.
void MyGameManager::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == names::GameOver) {
    // One outcome per attempt: a fall after the win is not a death of that attempt.
    if (e.EventValue != "Player" || playerDead || LevelSolved) return;
    engine::Log::Info("GAME OVER PLAYER");
    if (LevelSectionSpawner* b = Builder()) b->playerWasDead = true;
    playerDead = true;
    if (GUIManager* hud = Hud()) hud->SetDeathScreen(true, 1.0f);
  } else if (name == names::CHECKPINS) {
    int pins = 0;
    if (!engine::TryParseInt(e.EventValue.str(), pins)) {
      engine::Log::Error("CHECKPINS value is not a whole number: " + e.EventValue);
      return;
    }
    // enemyDown must be raised before CountStep, which reads it for the progress bar and the win
    // check but does not add to it.
    enemyDown += pins;
    CountStep(pins);
  } else if (name == names::RAGDOLLDOWN) {
    if (e.EventValue == "Civil") {
      engine::Log::Info("KILLED CIVIL..");
      // The value is passed explicitly because GameOver is ignored unless it reads "Player"; with
      // the value omitted, the shared record would still hold an earlier one.
      MMGameEvent::Trigger(names::GameOver, "Player");
    } else if (e.EventValue == "Enemy") {
      ++enemyDown;
      engine::Log::Info("Enemy DOWN : " + engine::ToText(enemyDown));
      CountStep(1);
    }
  } else if (name == names::SectionStart) {
    attemptStarted_ = true;
    if (LevelSectionSpawner* b = Builder()) b->CurSectionNum = 0;
    ScoreEnemy = 0;
    pressed = false;
    playerDead = false;
    LevelSolved = false;
    enemyDown = 0;
    GUIManager* hud = Hud();
    // The kill progress shown is this attempt's, from its start.
    ShowKillProgress(enemyDown);
    if (hud != nullptr) hud->SetEnemyScore("0");
    ScorePlayer = 0;
    if (hud != nullptr) hud->SetPlayerScore("0");
  } else if (name == names::SectionCompleted) {
    // The win routine runs once per attempt, and never after the player's death.
    if (LevelSolved || playerDead) {
      // The testing-mode shortcut still opens the level choice, without a second win.
      if (TESTINGMODE && comingFromSelect) ShowLevelSelection(true);
      comingFromSelect = false;
      return;
    }
    // Set before the routine starts, so another SectionCompleted arriving during its wait takes
    // the early return above.
    LevelSolved = true;
    StartRoutine(WinRoutine());
  } else if (name == names::SectionPrepare) {
    if (GUIManager* hud = Hud()) hud->SetLevelScreen(true, 0.2f);
  } else if (name == names::GoToNextLevel) {
    GoToNextLevel();
  } else if (name == names::RestartLevel) {
    RestartLevel();
  }
}

// Takes down from the current section, moves on when it is empty, then tests for the win. With
// sections of 2 and 3 enemies and 5 points to solve, the second kill empties section 0 and raises
// GOTONEXTSEC, and the fifth raises SectionCompleted. Surplus is not carried over: 3 pins against
// 2 enemies leave -1 there and the next section at its full 3, though enemyDown counts all 3.
void MyGameManager::CountStep(int down) {
  LevelSectionSpawner* b = Builder();
  ShowKillProgress(enemyDown);
  // A weapon still in the air after the player's death neither moves play on nor wins.
  if (playerDead) return;
  if (b != nullptr) {
    auto& counts = b->EnemiesPerSecion;
    const int sections = static_cast<int>(counts.size());
    if (b->CurSectionNum < sections) {
      auto entry = counts.find(b->CurSectionNum);
      if (entry != counts.end()) {
        entry->second -= down;
        // The last section is excluded because there is nowhere to move on to; the level ends
        // through the win check instead.
        if (entry->second <= 0 && b->CurSectionNum < sections - 1) {
          engine::Log::Info("Go to the Next Section");
          // The number moves first, so the lookup below finds the start of the section being
          // entered.
          b->CurSectionNum += 1;
          // A section without a start only skips the move: the win check below still runs.
          if (auto pos = b->SectionPlayerPos.find(b->CurSectionNum);
              pos != b->SectionPlayerPos.end()) {
            MMGameEvent::Trigger(names::GOTONEXTSEC, pos->second);
          } else {
            engine::Log::Error("Section " + engine::ToText(b->CurSectionNum) +
                               " has no player start");
          }
        }
      }
    }
  }
  if (EnemiesInCurSection() && !LevelSolved) MMGameEvent::Trigger(names::SectionCompleted);
}

// Despite its name, this is true once the kills of the whole attempt reach the level's target. The
// current section's alive count only goes to the log.
bool MyGameManager::EnemiesInCurSection() {
  const LevelSectionSpawner* b = Builder();
  const int toSolve = b != nullptr ? b->CurrentLevelData.PointsToSolve : 0;
  int alive = 0;
  if (b != nullptr) {
    if (auto it = b->EnemiesPerSecion.find(b->CurSectionNum); it != b->EnemiesPerSecion.end()) {
      alive = it->second;
    }
  }
  engine::Log::Info(
      engine::Format("<Color=GREEN> ENEMY DOWN: {0} LEVEL HAS: {1} or {2} alive</Color>", enemyDown,
                     toSolve, alive));
  return enemyDown >= toSolve;
}

// The next level number is stored before the first wait, so closing the game while the win screen
// is pending keeps the progress. It is also why GoToNextLevel does not add to the number. At the
// top of the range the number stays at kMaxLevelNum.
engine::TimedRoutine MyGameManager::WinRoutine() {
  CurLevelNum = ClampLevelNum(engine::SaturatingAdd(CurLevelNum, 1));
  engine::SettingsStore::SetInt(kMaxPassedLevel, CurLevelNum);
  engine::SettingsStore::Save();
  co_await engine::WaitSeconds{0.2f};
  PlayFeedback(LevelWonFeedBack);
  if (LevelSectionSpawner* b = Builder()) b->playerWasDead = false;
  if (TESTINGMODE && comingFromSelect) {
    ShowLevelSelection(true);
  } else if (GUIManager* hud = Hud()) {
    hud->SetWonScreen(true, 1.3f);
  }
  comingFromSelect = false;
}

// Scores are compared after the delay, so late points still count. A tie is a win: 3 against 3
// raises SectionCompleted, 2 against 3 raises GameOver. A forced loss ignores the scores.
engine::TimedRoutine MyGameManager::LevelCheck(float delay, bool forcedLoss) {
  co_await engine::WaitSeconds{delay};
  if (forcedLoss || ScorePlayer < ScoreEnemy) {
    MMGameEvent::Trigger(names::GameOver, "Player");
  } else if (!playerDead) {
    MMGameEvent::Trigger(names::SectionCompleted, "Player");
  }
}

// Clearing attemptStarted_ lets the start screen's button accept a tap for the new attempt.
void MyGameManager::RaiseLevelStart() {
  attemptStarted_ = false;
  VantorEvent::Trigger(VantorEventTypes::LevelStart);
}

void MyGameManager::GoToNextLevel() {
  if (pressed) return;
  PlayFeedback(LoadLevelFeedBack);
  MMGameEvent::Trigger(names::RESETCAM);
  pressed = true;
  RaiseLevelStart();
  MMGameEvent::Trigger(names::SectionPrepare, "RESTART");
}

// Replays the same level after a loss, since CurLevelNum only moves on in the win routine or by an
// explicit choice.
void MyGameManager::RestartLevel() {
  if (pressed) return;
  pressed = true;
  MMGameEvent::Trigger(names::RESETCAM);
  PlayFeedback(LoadLevelFeedBack);
  RaiseLevelStart();
  MMGameEvent::Trigger(names::SectionPrepare, "RESTART");
}

// Goes straight into play: it raises SectionStart, whose handler clears pressed again, instead of
// SectionPrepare, which brings up the level screen.
void MyGameManager::GoToNextLevel_Start() {
  if (pressed) return;
  MMGameEvent::Trigger(names::RESETCAM);
  pressed = true;
  PlayFeedback(LoadLevelFeedBack);
  RaiseLevelStart();
  MMGameEvent::Trigger(names::SectionStart);
}

void MyGameManager::StartNextLevel() {
  if (!pressed && !attemptStarted_) MMGameEvent::Trigger(names::SectionStart);
}

// The number is set before GoToNextLevel raises LevelStart, so listeners already see the chosen
// level.
void MyGameManager::PlayLevel(int level) {
  CurLevelNum = level;
  engine::SettingsStore::SetInt(kMaxPassedLevel, level);
  engine::SettingsStore::Save();
  if (LevelSectionSpawner* b = Builder()) b->playerWasDead = false;
  GoToNextLevel();
  ShowLevelSelection(false);
}

void MyGameManager::ShowLevelSelection(bool state) {
  if (GUIManager* hud = Hud()) {
    if (engine::SceneObject* panel = hud->LevelSelection.Get()) panel->SetActive(state);
  }
}

void MyGameManager::GameOverManual() {
  if (playerDead || LevelSolved) return;
  engine::Log::Info("Manual Game Over Triggered");
  MMGameEvent::Trigger(names::GameOver, "Player");
}

// The flag must be set before the event, because the handler reads it to open the level choice. In
// an undecided attempt this runs the full win routine and advances the level; otherwise only the
// panel opens.
void MyGameManager::ShowLevelSelect() {
  if (!TESTINGMODE) return;
  comingFromSelect = true;
  MMGameEvent::Trigger(names::SectionCompleted);
}

void MyGameManager::CheckIfLevelSolved() {
  StartRoutine(LevelCheck(1.0f, false));
}

void MyGameManager::AddPoint(int amount) {
  Points += amount;
  if (GUIManager* hud = Hud()) hud->RefreshPoints();
}

// Writes the whole total, including earlier AddPoint amounts that were only in memory: from 10,
// AddPoint(5) then SavePoints(3) stores 18.
void MyGameManager::SavePoints(int amount) {
  Points += amount;
  engine::SettingsStore::SetInt(kAllPointsMade, Points);
  if (GUIManager* hud = Hud()) hud->RefreshPoints();
}

void MyGameManager::RegisterOperations() {
  // The static's initializer runs once, so repeated calls register nothing twice. The strings are
  // the keys that buttons and editor lists use, so renaming one breaks its bindings.
  static const bool registered = [] {
    engine::RegisterOperation("GoToNextLevel", &MyGameManager::GoToNextLevel);
    engine::RegisterOperation("RestartLevel", &MyGameManager::RestartLevel);
    engine::RegisterOperation("GoToNextLevel_Start", &MyGameManager::GoToNextLevel_Start);
    engine::RegisterOperation("StartNextLevel", &MyGameManager::StartNextLevel);
    engine::RegisterOperation("PlayLevel", &MyGameManager::PlayLevel);
    engine::RegisterOperation("GameOverManual", &MyGameManager::GameOverManual);
    engine::RegisterOperation("ShowLevelSelect", &MyGameManager::ShowLevelSelect);
    engine::RegisterOperation("CheckIfLevelSolved", &MyGameManager::CheckIfLevelSolved);
    engine::RegisterOperation("ButtonAction", &FadeOutScreenButton::ButtonAction);
    engine::RegisterOperation("CallLevel", &LevelSiblingIdx::CallLevel);
    return true;
  }();
  (void)registered;
}

}  // namespace Korvani::Tools

void FadeOutScreenButton::ButtonAction(bool state) {
  // A second tap while the start screen fades out would start the attempt again.
  if (const auto* manager = Korvani::Tools::MyGameManager::TryInstance();
      manager != nullptr && manager->AttemptStarted()) {
    return;
  }
  if (Korvani::Tools::GUIManager* hud = Korvani::Tools::GUIManager::TryInstance()) {
    // The start and upgrade screens follow state and the HUD takes the opposite, so false hides
    // both and shows the HUD. SectionStart is raised for either value.
    hud->SetStartScreen(state);
    hud->SetIncrementScreen(state);
    hud->SetHUDActive(!state);
  }
  MMGameEvent::Trigger(GameEventNames::SectionStart);
}

void LevelSiblingIdx::OnFirstFrame() {
  // Order in the panel decides the level: the first child shows 0 and plays level 0, matching the
  // 0-based CurLevelNum. The index is read once, so moving buttons later does not renumber them.
  mLevelNum = Owner().SiblingIndex();
  if (!mLevelTxt) mLevelTxt = GetComponent<engine::TextLabel>();
  if (engine::TextLabel* label = mLevelTxt.Get()) label->SetText(engine::ToText(mLevelNum));
}

void LevelSiblingIdx::CallLevel() {
  if (auto* manager = Korvani::Tools::MyGameManager::TryInstance()) manager->PlayLevel(mLevelNum);
}
