#pragma once

#include "flow/game_events.h"
#include "platform/feedback.h"
#include "platform/routine.h"
#include "platform/singleton.h"

namespace engine {
class TextLabel;
}

namespace Korvani::Tools {

// The level and section state machine: counts the fallen enemies against the current
// section and the level, moves play on, decides win and loss, and sets up every new attempt.
class MyGameManager : public engine::GlobalSingleton<MyGameManager>,
                      public engine::IEventListener<MMGameEvent> {
 public:
  MyGameManager();

  bool DeleteSettingsStore = false;
  // The 0-based number of the level to play.
  static inline int CurLevelNum = 0;
  // Level numbers from outside (the store, the command line) are untrusted: far past any
  // level table, and small enough that prices per level stay whole 32-bit numbers.
  static constexpr int kMaxLevelNum = 1'000'000;
  static int ClampLevelNum(int level);
  bool TESTINGMODE = false;
  engine::Ref<engine::FeedbackPlayer> LoadLevelFeedBack;
  engine::Ref<engine::FeedbackPlayer> LevelWonFeedBack;
  bool LevelSolved = false;
  int Points = 0;
  int ScoreEnemy = 0;
  int ScorePlayer = 0;
  bool playerDead = false;
  int enemyDown = 0;
  bool comingFromSelect = false;
  bool pressed = false;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;
  void InitializeFeedbacks();

  void GoToNextLevel();
  void RestartLevel();
  void GoToNextLevel_Start();
  void StartNextLevel();
  void PlayLevel(int level);
  void GameOverManual();
  void ShowLevelSelect();
  void CheckIfLevelSolved();
  void AddPoint(int amount);
  void SavePoints(int amount);
  bool EnemiesInCurSection();
  // From "SectionStart" until the next attempt is set up: the start tap is taken once.
  bool AttemptStarted() const { return attemptStarted_; }

  // Makes the operations above callable from buttons and editor lists by name.
  static void RegisterOperations();

 private:
  void CountStep(int down);
  void PlayFeedback(const engine::Ref<engine::FeedbackPlayer>& feedback);
  void ShowLevelSelection(bool state);
  engine::TimedRoutine WinRoutine();
  engine::TimedRoutine LevelCheck(float delay, bool forcedLoss);
  void RaiseLevelStart();

  bool attemptStarted_ = false;
};

}  // namespace Korvani::Tools

// The start screen's button: its tap starts every attempt.
class FadeOutScreenButton : public engine::ScriptComponent {
 public:
  void ButtonAction(bool state);
};

// One button of the level-choice panel: shows and plays the level of its sibling index.
class LevelSiblingIdx : public engine::ScriptComponent {
 public:
  engine::Ref<engine::TextLabel> mLevelTxt;
  int mLevelNum = 0;

  void OnFirstFrame() override;
  void CallLevel();
};
