#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/template.h"
#include "platform/ui/graphics.h"

// One praise level: its words, its colour and its lower threshold on the 0..1 scale.
struct TextState {
  std::vector<std::string> texts;
  engine::Color color = engine::Color::White();
  float min = 0.0f;
};

// Praise words graded by a 0..1 value, the sad emoticon and the shared bomb feedback. Found in
// the loaded scenes: it is not registered on creation and not kept across scene loads.
class EncouragingText : public engine::GlobalSingleton<EncouragingText> {
 public:
  std::vector<TextState> states;  // ascending `min`
  engine::Ref<engine::AnimationController> anim;
  engine::Ref<engine::TextLabel> label;
  float duration = 1.0f;
  engine::Ref<engine::TextLabel> emoticonLabel;
  engine::Ref<engine::FeedbackPlayer> BombExplFeedBack;

  EncouragingText();
  void OnCreate() override;

  void ShowText(float fillAmount);
  void ShowTextNoAnimator(float fillAmount);
  void ShowEmotiConSad();
  void PlayBombExplFeedBack();

  // The level ShowText / ShowTextNoAnimator would pick for `v`, or -1.
  int ChooseLevel(float v) const;
  int ChooseLevelStrict(float v) const;

 protected:
  void PreCreate() override {}

 private:
  engine::TimedRoutine ShowRoutine(TextState level);
};

// A world text that rises and fades, then is destroyed.
class DamagePopup : public engine::ScriptComponent {
 public:
  std::string displayText;
  float DelayFade = 1.5f;
  float FadeOutTime = 1.0f;
  float MoveUpTime = 1.0f;
  float FontSize = 10.0f;
  int EndPosMultip = 1;

  void OnActivate() override;
};

// Short-lived texts in the scene (from `templateFloating`) and on the interface (from
// `templateUIFloating`), taken from the section pool.
class FloatingTextManager : public engine::GlobalSingleton<FloatingTextManager> {
 public:
  engine::TemplatePtr templateFloating;
  engine::TemplatePtr templateUIFloating;
  engine::Ref<engine::SceneObject> parentPlayer;
  engine::Ref<engine::SceneObject> parentEnemy;

  void DoFloatingText(engine::Vec3 position, std::string text, engine::Color c, float FontSize,
                      int EndPosMultiplikator, float FadeOutTime, float FadeOutDelay,
                      float MoveUpTime);
  void DoFloatingUI(std::string text, engine::Color c, bool parentP);

 private:
  engine::SceneObject* TakeFromPool(const engine::TemplatePtr& t, const char* what);
};
