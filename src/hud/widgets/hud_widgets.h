#pragma once

#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"
#include "platform/instance_list.h"
#include "platform/math.h"
#include "platform/singleton.h"

namespace engine {
class Image;
class Slider;
class TextLabel;
}  // namespace engine

// The icon counters of the boss progress and of the missed throws.
class GuiHelper : public engine::GlobalSingleton<GuiHelper>,
                  public engine::IEventListener<MMGameEvent> {
 public:
  GuiHelper();

  engine::Ref<engine::SceneObject> panelCounts;
  engine::Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color solvedLevelColor{0.0f, 1.0f, 0.0f, 1.0f};
  engine::Ref<engine::SceneObject> panelMissed;
  engine::Color missedColor{1.0f, 0.0f, 0.0f, 1.0f};
  engine::Color notMissed{0.0f, 0.0f, 0.0f, 1.0f};
  int bossIconIndexToChange = 0;
  int missedIconIndexToChange = 0;

  void DecrementDisplayedBossCount();
  void ResetBossCnt();
  void DecrementDisplayedMissedCount();
  void ResetMissed();

  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();
};

// The collected-bombs counter.
class CountBombsCtr : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  CountBombsCtr();

  engine::Ref<engine::TextLabel> TxtNumOfbombs;

  void OnMMEvent(MMGameEvent e) override;
};

// The boss giant's health bar, listed so that finding the live ones needs no walk of the world.
class ZINTProgressBar : public engine::ScriptComponent,
                        public engine::IEventListener<MMGameEvent>,
                        public engine::InstanceList<ZINTProgressBar> {
 public:
  ZINTProgressBar();

  engine::Ref<engine::Image> FillImage;
  float MaxHealth = 100.0f;
  float CurHealth = 100.0f;
  engine::Ref<engine::TextLabel> HealthTxt;
  float StartHealth = 0.0f;

  void Damange(float dmgAmount);
  void ResetProgress();
  float GetCurHealth() const { return CurHealth; }

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  void ShowHealth();
};

// Switches a label between two colours.
class SetUiColor : public engine::ScriptComponent {
 public:
  SetUiColor();

  engine::Ref<engine::TextLabel> txtUi;
  engine::Color uiColorActive = engine::Color::White();
  engine::Color uiColorInactive = engine::Color::White();

  void SetActiveColor();
  void SetInactiveColor();

  static void RegisterOperations();
};

// A tuning slider for the follow camera's offset or the boat's engine.
class SliderScript : public engine::ScriptComponent {
 public:
  SliderScript();

  engine::Ref<engine::Slider> m_Slider;
  engine::Ref<engine::TextLabel> m_SliderValue;
  bool isBoatEngineSlider = false;
  // The boat controller, once the raid's boat exists in the loaded scenes.
  engine::Ref<engine::Component> mBoatCtrl;

  void SetCamPosX();
  void SetCamPosY();
  void SetCamPosZ();
  void SetBoatEngineSpeed();

  void OnFirstFrame() override;

  static void RegisterOperations();

 private:
  float Value() const;
  void ShowValue(float value);
};

// Shows the cup of the current tournament.
class Cup : public engine::ScriptComponent {
 public:
  std::vector<engine::Ref<engine::SceneObject>> cups;

  void OnCreate() override;
};
