#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "flow/game_events.h"
#include "hud/widgets/fill_bars.h"
#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/template.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace engine {
class Camera;
}

namespace Korvani::Tools {

// The input manager's choice of on-screen movement control.
enum class MovementControls { Joystick = 0, Arrows = 1 };

// The one HUD-and-screen manager of the interface scene. A screen is an object with a canvas
// (its drawing switch) and usually a canvas group: showing enables the canvas and fades the
// group's alpha in; hiding fades it out and then disables the canvas.
class GUIManager : public engine::GlobalSingleton<GUIManager>,
                   public engine::IEventListener<MMGameEvent>,
                   public engine::IEventListener<VantorPointEvent> {
 public:
  GUIManager();

  engine::Ref<engine::Canvas> HUDMainCanvas;
  engine::Ref<engine::SceneObject> HUD;
  engine::Ref<engine::CanvasGroup> HUDCVGrp;
  std::vector<engine::Ref<FillBarWidget>> HealthBars;
  std::vector<engine::Ref<RadialFillBarWidget>> DashBars;
  std::vector<engine::Ref<AmmoDisplay>> AmmoDisplays;
  engine::Ref<engine::SceneObject> PauseScreen;
  engine::Ref<engine::CanvasGroup> Buttons;
  engine::Ref<engine::CanvasGroup> Arrows;
  engine::Ref<engine::CanvasGroup> Joystick;
  engine::Ref<engine::TextLabel> PointsText;
  engine::Ref<engine::TextLabel> LevelText;
  engine::Ref<engine::TextLabel> LevelTxtFrom;
  engine::Ref<engine::TextLabel> LevelTxtTo;
  std::vector<engine::Ref<engine::Image>> HudBulletsYellow;
  engine::Ref<engine::Image> BombUIReady;
  engine::Ref<engine::TextLabel> sawsCollected;
  int sawsCollectedInt = 0;
  engine::Ref<engine::TextLabel> coinsValue;
  engine::Ref<engine::CanvasGroup> HudCoinsCanvasGroup;
  int coinsInt = 0;
  engine::Ref<engine::WorldTextLabel> EnemyScore;
  engine::Ref<engine::TextLabel> EnemyScoreUGUI;
  engine::Ref<engine::Image> EnemyScoreBGImg;
  engine::Ref<engine::WorldTextLabel> PlayerScore;
  engine::Ref<engine::TextLabel> PlayerScoreUGUI;
  engine::Ref<engine::Image> PlayerScoreBGImg;
  engine::Ref<engine::WorldTextLabel> LevelScore;
  engine::Ref<engine::Slider> LevelMinWinAmountSlider;
  engine::Ref<engine::SceneObject> DeathScreen;
  engine::Ref<engine::Canvas> DeathScrCvs;
  engine::Ref<engine::CanvasGroup> IncrementalCanvasGrp;
  engine::Ref<engine::TextLabel> IncrementalHealthCost;
  engine::Ref<engine::TextLabel> IncrementalPowerCost;
  engine::Ref<engine::Button> IncrementalCostCoinButton;
  engine::Ref<engine::Button> IncrementalCostCoinButton2;
  engine::Ref<engine::TextLabel> IncrementalCostCoinTextValue;
  engine::Ref<engine::SceneObject> CanvasStartScreen;
  engine::Ref<engine::Canvas> CanvasStartScr;
  engine::Ref<engine::TextLabel> LevelTxt;
  engine::Ref<engine::TextLabel> LevelTxtReady;
  engine::Ref<engine::SceneObject> CanvasWonScreen;
  engine::Ref<engine::Canvas> CanvasWonScr;
  engine::Ref<engine::TextLabel> coinsWonScreen;
  engine::Ref<engine::TextLabel> pointsWonScreen;
  engine::Ref<engine::TextLabel> BonusMultiplier;
  int bonusMultiplInt = 1;
  engine::Ref<engine::SceneObject> CanvasLevelScreen;
  engine::Ref<engine::SceneObject> CanvasBossFight;
  float fadeOutTime = 0.5f;
  float fadeInTime = 0.5f;
  engine::Ref<engine::SceneObject> ComboBoxPanel;
  engine::TemplatePtr prebafComboTxt;
  std::vector<std::string> ComboMotivationTxt;
  engine::Ref<engine::SceneObject> LevelSelection;
  engine::Ref<engine::SceneObject> LevelSelecctBtnInvisible;
  int LevelScoreInt = 0;
  engine::Ref<engine::SceneObject> HIGHSCOREMISSIONCanvas;
  engine::Ref<engine::SceneObject> VOUCHERDLG;
  engine::Ref<engine::TextLabel> VOUCHER_TXT_INFO;
  engine::Ref<engine::TextLabel> VOUCHER_FOOTER_TXT;
  engine::Ref<engine::TextLabel> VOUCHER_NUMBER;
  engine::Ref<engine::TextLabel> RAFTING_LEVEL_FROM;
  engine::Ref<engine::TextLabel> RAFTING_LEVEL_TO;
  engine::Ref<engine::Button> RAFT_UPGRADE_BTN;
  engine::Ref<engine::TextLabel> RAFT_UPGRADE_BTN_MONDEY;
  engine::Ref<engine::Slider> RAFT_LEVEL_SLIDER;
  engine::Ref<engine::TextLabel> ROCKETAVAILABLETEXT;
  engine::Ref<engine::Button> ROCKETADDBTN;
  engine::Ref<engine::Button> ROCKETREMOVEBTN;
  engine::Ref<engine::Button> ROCKETCONFIRMBTN;
  engine::Ref<engine::Button> ROCKETBOOSTBTN;
  engine::Ref<engine::Button> ROCKETRETRYBTN;
  float _initialJoystickAlpha = 1.0f;
  float _initialButtonsAlpha = 1.0f;
  std::map<std::string, engine::Ref<engine::TextLabel>> TxtProgrValues;
  engine::Ref<engine::Canvas> CanvasLvlScr;
  engine::Ref<engine::Camera> UICamera;

  void OnCreate() override;
  void OnFirstFrame() override;

  void SetIncrementScreen(bool state);
  void SetHUDActive(bool state);
  void SetAvatarActive(bool state);
  // Shows the on-screen controls that suit the input mode.
  void SetMobileControlsActive(bool state, MovementControls movementControl);
  void SetStartScreen(bool state);
  void SetWonScreen(bool state, float delay);
  void SetWonScreen(bool state);
  void SetLevelScreen(bool state, float delay);
  void SetBossScreen(bool state);
  void SetPauseScreen(bool state);
  void SetDeathScreen(bool state, float delay);
  void SHOWHIGHSCOREMISSION(bool state);
  void DebugModeWindoOpen();
  void DebugModeWindoClose();
  // Bound in the interface; shows nothing.
  void SetRewardTxt() {}

  // HUD values the level flow writes.
  void RefreshPoints();
  void UpdateHealthBar(float currentHealth, float minHealth, float maxHealth,
                       const std::string& playerID);
  void SetEnemyScore(const std::string& _score);
  void SetPlayerScore(const std::string& _score);
  void UpdatePointsToSolveLevel(float minPoints, float NumOfEnemies);
  void SetDashBar(bool state, const std::string& playerID);
  void UpdateDashBars(float currentFuel, float minFuel, float maxFuel, const std::string& playerID);
  void SetAmmoDisplays(bool state, const std::string& playerID);
  void UpdateAmmoDisplays(bool magazineBased, int totalAmmo, int maxAmmo, int ammoInMagazine,
                          int magazineSize, const std::string& playerID, bool displayTotal);
  void SetLevelName(const std::string& level, const std::string& levelFrom,
                    const std::string& levelTo);
  void SetLevelScore(const std::string& _score);
  std::string GetLevelScore() const;
  void UpdateSawCount(int _score);
  void ResetSawCount(int numToKill);
  void BulletsReset(float _delay, float _delayBetween);
  void BulletUsed(int bulletIndx, float _delay);
  void INCREMENTBONUS() { ++bonusMultiplInt; }
  void DISPLAYINCREMENTBONUS();
  void DISPLAYSCOREBONUS(int pointsToAdd);
  void ShowCombo(const std::string& _text, int scoreEarned, bool useRedColor);
  // `_EndDate` is shown as given (already in the device's date-and-time form).
  void ShowVoucherDlg(const std::string& _infoTxt, const std::string& _EndDate,
                      const std::string& _voucherNum);

  void OnMMEvent(MMGameEvent e) override;
  void OnMMEvent(VantorPointEvent) override {}

  // Fades of a canvas group, run as routines of the manager in game time. A fade never stops
  // another one: two fades of one group both run and the last write of a frame wins.
  engine::TimedRoutine FadeIn(float time, engine::Ref<engine::SceneObject> go,
                              engine::Ref<engine::CanvasGroup> canvasGrp,
                              std::function<void()> onFinishEvent, float delay);
  engine::TimedRoutine FadeOut(float time, engine::Ref<engine::SceneObject> go,
                               engine::Ref<engine::CanvasGroup> canvasGrp,
                               std::function<void()> onFinishEvent, float delay);

  // Makes the screen operations callable from buttons and editor lists by name.
  static void RegisterOperations();

 private:
  // A fading screen: fades its group when it has one, else switches `fallback` at once.
  void Fade(bool state, engine::SceneObject& screen, engine::CanvasGroup* group,
            engine::Canvas* fallback, float delay, std::function<void()> onShown,
            std::function<void()> onHidden);
  // Same, but without a group the screen object itself is switched.
  void FadeOrSwitchObject(bool state, engine::SceneObject& screen, engine::CanvasGroup* group);
  static void SetNavigation(bool state);
  engine::TimedRoutine BulletRefill(float delay, float delayBetween);

  // The voucher footer's authored template, taken before its first filling.
  std::string voucherFooterTemplate_;
  bool voucherFooterTaken_ = false;
};

}  // namespace Korvani::Tools
