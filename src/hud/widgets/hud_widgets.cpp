/*
 * Drives small HUD widgets from game events, bound operations and sliders. The boss and miss
 * counters recolour one icon per call and raise an event at the third. The health bar and the bomb
 * count show numbers as text, the slider script passes its value to the camera or raises it as an
 * engine speed, and the cup display picks one cup from a stored setting. References that are not
 * set are skipped, some with an error logged.
 */
#include "hud/widgets/hud_widgets.h"

#include <string>

#include "camera/camera_mgr.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/tween/tween.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"

namespace {

namespace names = GameEventNames;

// The image of child `index` of `panel`; null (with an error) when the panel is missing or
// has no such child.
engine::Image* IconAt(const engine::Ref<engine::SceneObject>& panel, int index, const char* what) {
  const engine::SceneObject* p = panel.Get();
  if (p == nullptr || index < 0 || static_cast<std::size_t>(index) >= p->ChildCount()) {
    engine::Log::Error(engine::Format("GuiHelper: {0} has no icon {1}", what, index));
    return nullptr;
  }
  engine::Image* image = p->Child(static_cast<std::size_t>(index))->GetComponent<engine::Image>();
  if (image == nullptr) {
    engine::Log::Error(engine::Format("GuiHelper: icon {0} of {1} has no image", index, what));
  }
  return image;
}

void ColourAll(const engine::Ref<engine::SceneObject>& panel, const engine::Color& colour) {
  const engine::SceneObject* p = panel.Get();
  if (p == nullptr) return;
  for (engine::Image* image : p->GetComponentsInChildren<engine::Image>())
    image->SetColor(colour);
}

void PunchIcon(engine::Image& icon, float duration) {
  // The strength follows the icon's own scale, so icons of different sizes punch in proportion.
  engine::SceneObject& o = icon.Owner();
  engine::ValueTween::PunchScale(o, o.LocalScale() * 1.1f, duration, 10, 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// GuiHelper

GuiHelper::GuiHelper() {
  ListenTo<MMGameEvent>(this);
  RegisterOperations();
}

// The index names the next icon, 0 to 4, so five calls recolour icons and later ones do nothing
// until ResetBossCnt. The third call moves it from 2 to 3 and raises BOSSFIGHT, once per round.
void GuiHelper::DecrementDisplayedBossCount() {
  if (bossIconIndexToChange > 4) return;
  engine::Image* icon = IconAt(panelCounts, bossIconIndexToChange, "panelCounts");
  if (icon == nullptr) return;
  // Advanced after the icon is found, so a missing icon does not count.
  ++bossIconIndexToChange;
  icon->SetColor(solvedLevelColor);
  PunchIcon(*icon, 0.3f);
  if (bossIconIndexToChange == 3) MMGameEvent::Trigger(names::BOSSFIGHT);
}

// Colours and index go back together; with one alone the icons would not match the count.
void GuiHelper::ResetBossCnt() {
  ColourAll(panelCounts, startColor);
  bossIconIndexToChange = 0;
}

// Icons 0 to 3 can change; the third miss moves the index from 2 to 3 and raises GameOver, and a
// fourth just colours its icon.
void GuiHelper::DecrementDisplayedMissedCount() {
  if (missedIconIndexToChange > 3) return;
  engine::Image* icon = IconAt(panelMissed, missedIconIndexToChange, "panelMissed");
  if (icon == nullptr) return;
  icon->SetColor(missedColor);
  ++missedIconIndexToChange;
  PunchIcon(*icon, 0.5f);
  // With its value: a bare name would carry whatever the last raise left, and only a
  // "Player" loss shows the death screen.
  if (missedIconIndexToChange == 3) MMGameEvent::Trigger(names::GameOver, "Player");
}

void GuiHelper::ResetMissed() {
  ColourAll(panelMissed, notMissed);
  missedIconIndexToChange = 0;
}

void GuiHelper::OnMMEvent(MMGameEvent) {}

void GuiHelper::RegisterOperations() {
  static const bool registered = [] {
    engine::RegisterOperation("DecrementDisplayedBossCount",
                              &GuiHelper::DecrementDisplayedBossCount);
    engine::RegisterOperation("ResetBossCnt", &GuiHelper::ResetBossCnt);
    engine::RegisterOperation("DecrementDisplayedMissedCount",
                              &GuiHelper::DecrementDisplayedMissedCount);
    engine::RegisterOperation("ResetMissed", &GuiHelper::ResetMissed);
    return true;
  }();
  (void)registered;
}

// ---------------------------------------------------------------------------------------------
// CountBombsCtr

CountBombsCtr::CountBombsCtr() {
  ListenTo<MMGameEvent>(this);
}

// No count is kept here: a section starts at "1", and each BOMBCOLLECTED carries the number to
// show as its value.
void CountBombsCtr::OnMMEvent(MMGameEvent e) {
  engine::TextLabel* label = TxtNumOfbombs.Get();
  if (label == nullptr) return;
  if (e.EventName == names::SectionStart) {
    engine::ValueTween::Text(*label, "1", 0.5f, true, engine::ScrambleMode::Numerals);
  } else if (e.EventName == names::BOMBCOLLECTED) {
    engine::ValueTween::Text(*label, e.EventValue.str(), 0.5f, true,
                             engine::ScrambleMode::Numerals);
  }
}

// ---------------------------------------------------------------------------------------------
// ZINTProgressBar

ZINTProgressBar::ZINTProgressBar() {
  ListenTo<MMGameEvent>(this);
}

void ZINTProgressBar::OnFirstFrame() {
  // Remembered for ResetProgress, which restores both health values from it.
  StartHealth = MaxHealth;
  if (engine::Image* fill = FillImage.Get()) {
    fill->SetFillAmount(MaxHealth > 0.0f ? CurHealth / MaxHealth : 0.0f);
  } else {
    engine::Log::Error("Please set the Progressbar Fill Image..");
  }
  ShowHealth();
}

// Health may go below zero, and the text then shows the negative number while the fill stops at 0:
// 20 of 80 fills 0.25, -5 fills 0. Every hit that leaves health at or below zero raises HEALTIS0.
void ZINTProgressBar::Damange(float dmgAmount) {
  CurHealth -= dmgAmount;
  if (engine::Image* fill = FillImage.Get()) {
    fill->SetFillAmount(CurHealth > 0.0f && MaxHealth > 0.0f ? CurHealth / MaxHealth : 0.0f);
  }
  engine::Log::Info("HEALTH: " + engine::ToText(CurHealth));
  if (CurHealth <= 0.0f) MMGameEvent::Trigger("HEALTIS0", "GIANT");
  ShowHealth();
}

void ZINTProgressBar::ResetProgress() {
  if (StartHealth <= 0.0f) return;
  MaxHealth = StartHealth;
  CurHealth = StartHealth;
}

void ZINTProgressBar::ShowHealth() {
  engine::TextLabel* text = HealthTxt.Get();
  if (text == nullptr) {
    engine::Log::Error("ZINTProgressBar on " + Owner().Name() + ": no HealthTxt");
    return;
  }
  text->SetText(engine::ToText(CurHealth));
}

void ZINTProgressBar::OnMMEvent(MMGameEvent) {}

// ---------------------------------------------------------------------------------------------
// SetUiColor

SetUiColor::SetUiColor() {
  RegisterOperations();
}

void SetUiColor::SetActiveColor() {
  if (engine::TextLabel* t = txtUi.Get()) t->SetColor(uiColorActive);
}

void SetUiColor::SetInactiveColor() {
  if (engine::TextLabel* t = txtUi.Get()) t->SetColor(uiColorInactive);
}

void SetUiColor::RegisterOperations() {
  static const bool registered = [] {
    engine::RegisterOperation("SetActiveColor", &SetUiColor::SetActiveColor);
    engine::RegisterOperation("SetInactiveColor", &SetUiColor::SetInactiveColor);
    return true;
  }();
  (void)registered;
}

// ---------------------------------------------------------------------------------------------
// SliderScript

SliderScript::SliderScript() {
  RegisterOperations();
}

void SliderScript::OnFirstFrame() {
  engine::Slider* slider = m_Slider.Get();
  if (isBoatEngineSlider) {
    // The boat belongs to the raid; the slider works without it and binds it once present.
    for (engine::Component* c : engine::World::Get().FindObjectsOfType<engine::Component>()) {
      // Matched by type name, so this code does not depend on the raid's own types; the first
      // match is taken.
      if (c->TypeName() == "BoatController") {
        mBoatCtrl = c;
        break;
      }
    }
    if (slider != nullptr) slider->SetValue(10.0f);
  }
  // The listener is added further down, so the starting value is shown by this direct call.
  ShowValue(Value());
  if (slider == nullptr) return;
  // The listener may outlive this component, so it holds a reference and checks it on each change.
  const engine::Ref<SliderScript> self(this);
  slider->AddValueChangedListener([self](float v) {
    if (SliderScript* s = self.Get()) s->ShowValue(v);
  });
}

float SliderScript::Value() const {
  const engine::Slider* slider = m_Slider.Get();
  return slider != nullptr ? slider->Value() : 0.0f;
}

// A slider of whole numbers shows its value as it is; others, and a missing slider, show two
// decimals: 2.5 reads "2.50".
void SliderScript::ShowValue(float value) {
  engine::TextLabel* label = m_SliderValue.Get();
  if (label == nullptr) return;
  const engine::Slider* slider = m_Slider.Get();
  const bool whole = slider != nullptr && slider->WholeNumbers();
  label->SetText(whole ? engine::ToText(value) : engine::FormatFixed(value, 2));
}

// The camera manager is looked up on each call, and nothing moves while there is none; the Y and Z
// versions work alike.
void SliderScript::SetCamPosX() {
  if (MyCameraMgr* cams = MyCameraMgr::TryInstance()) cams->SetFollowCamPosX(Value());
}

void SliderScript::SetCamPosY() {
  if (MyCameraMgr* cams = MyCameraMgr::TryInstance()) cams->SetFollowCamPosY(Value());
}

void SliderScript::SetCamPosZ() {
  if (MyCameraMgr* cams = MyCameraMgr::TryInstance()) cams->SetFollowCamPosZ(Value());
}

void SliderScript::SetBoatEngineSpeed() {
  // Sent as text to whatever listens for ChangeSpeed, not through mBoatCtrl.
  MMGameEvent::Trigger(names::ChangeSpeed, engine::ToText(Value()));
}

void SliderScript::RegisterOperations() {
  static const bool registered = [] {
    engine::RegisterOperation("SetCamPosX", &SliderScript::SetCamPosX);
    engine::RegisterOperation("SetCamPosY", &SliderScript::SetCamPosY);
    engine::RegisterOperation("SetCamPosZ", &SliderScript::SetCamPosZ);
    engine::RegisterOperation("SetBoatEngineSpeed", &SliderScript::SetBoatEngineSpeed);
    return true;
  }();
  (void)registered;
}

// ---------------------------------------------------------------------------------------------
// Cup

void Cup::OnCreate() {
  // The cups are all switched off first, so that the one chosen below is not shown beside another
  // left on in the scene.
  for (const auto& cup : cups) {
    if (engine::SceneObject* o = cup.Get()) o->SetActive(false);
  }
  if (cups.empty()) {
    engine::Log::Error("Cup on " + Owner().Name() + ": no cups to show");
    return;
  }
  // A stored value below zero still picks a cup.
  const int count = static_cast<int>(cups.size());
  // A C++ remainder keeps the sign of its left side, so `count` is added and the remainder taken
  // again: with 4 cups, -1 gives -1, then 3, and stays 3, while 5 gives 1.
  const int index = ((engine::SettingsStore::GetInt("Tournament", 0) % count) + count) % count;
  if (engine::SceneObject* o = cups[static_cast<std::size_t>(index)].Get()) o->SetActive(true);
}
