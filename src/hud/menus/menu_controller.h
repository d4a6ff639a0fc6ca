#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/template.h"

namespace engine {
class CanvasGroup;
class Image;
class Slider;
class TextLabel;
class WorldTextLabel;
}  // namespace engine

// Shows and hides the menu panels by fading their canvas groups (the panel object itself is
// switched on before a fade in and off after a fade out), writes the menu texts, pops combo
// texts and lights a three-step fever bar.
class MenuController : public engine::GlobalSingleton<MenuController> {
 public:
  using Ref = engine::Ref<engine::SceneObject>;
  using Group = engine::Ref<engine::CanvasGroup>;
  using Label = engine::Ref<engine::TextLabel>;

  Ref startMenu;
  Group startCanvasGrp;
  Label totalScore;
  Label curLevel;
  engine::Ref<engine::WorldTextLabel> floorLevelTxt;
  Ref levelPassedMenu;
  Label levelPassedInfo;
  Group levelPassedCanvasGrp;
  Ref imgTransform;
  bool goToNextLevel = false;
  Ref hudMenu;
  Label hudScore;
  Label hudLevel;
  Label hudFromLevel;
  Label hudToLevel;
  engine::Ref<engine::Slider> hudLevelProgress;
  Group hudMenuCanvasGrp;
  Ref BossCanvas;
  engine::Ref<engine::Slider> BossProgressBar;
  Label BossNameTxt;
  engine::Ref<engine::Image> BossFillimg;
  Group BossCanvasGrp;
  Ref LoadingCanvas;
  Group LoadingCanvGrp;
  Ref ComboBoxPanel;
  engine::TemplatePtr prebafComboTxt;
  std::vector<std::string> MotivationString;
  std::vector<std::string> ShortPointCombox;
  std::vector<Ref> feverProgress;
  int numOfActive = 0;
  Ref RewardPanel;
  Group RewardPanelCanvasGrp;
  Ref CharacterPanel;
  Group CharacterCanvasGrp;
  Ref SettingsPanel;
  Group SettingsCanvasGrp;
  Ref ButtonPrivacy;
  bool mIsInEEARegion = false;
  std::string sb = "LEVEL {0}";

  // Invoked when the fever bar fills; callbacks are added and removed under a lock.
  static void AddFeverReached(std::function<void()> callback);
  static void ClearFeverReached();
  static void OnFeverReached();

  void ShowStartMenu();
  void HideStartMenu();
  void HUDMenuShow();
  void HUDMenuHide(float _time, bool showStartMenu);
  void ShowLevelPassMenu(int levelNum, bool autoHide);
  void HideLevelPassMenu(float time, float delay);
  void HideLevelPass();
  void BossCanvasShow(bool show);
  void ShowLoadingScr();
  void HideLoadingScr();
  void SetGotToNextLevel(bool gotonext);
  void HideReward();
  void ShowCharacterMenu();
  void ShowCharacterHideStart();
  void HideCharacterShowStart();
  void ShowSettingsMenu();
  void HideSettingsMenu();

  void SetTotalScoreStart(int val);
  void SetStartLevel(int val);
  void HUDSetLevel(int levelNum);
  void HUDSetLevelProgressMax(float val);
  void HUDUpdateLevelProgress(float val, bool setDirect);
  void UpdateHudScore(int score);
  void BossInitLives(int lives);
  void BossDecreaseCurLive(float value);
  void BossSetName(const std::string& _BossName);
  void ShowCombo(const std::string& _text, int scoreEarned);
  void UpdateFever();
  void DisableFever(float time);

  engine::TimedRoutine FadeIn(float time, Ref go, Group canvasGrp,
                              std::function<void()> onFinishEvent, float delay);
  engine::TimedRoutine FadeOut(float time, Ref go, Group canvasGrp,
                               std::function<void()> onFinishEvent, float delay);

  // Makes the panel operations callable from buttons by name.
  static void RegisterOperations();

 private:
  void Fade(bool in, const Ref& go, const Group& group, float time, std::function<void()> then = {},
            float delay = 0.0f);
  engine::TimedRoutine DisableFeverAfter(float time);
};
