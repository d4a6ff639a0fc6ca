/*
 * Shows short feedback: graded praise words, a sad emoticon, and texts that float in the scene or
 * on the interface. For praise, a value picks a level from `states`, and a routine writes one of
 * its words and holds the animator's Show flag on for `duration`. For floating texts, the manager
 * takes an object from the pool by template name, fills it in and activates it last.
 */
#include "hud/praise/praise.h"

#include <string>

#include "flow/multi_object_pooler.h"
#include "platform/bound_event.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/tween/tween.h"
#include "platform/world.h"

EncouragingText::EncouragingText() {
  static const bool registered =
      (engine::RegisterOperation("ShowEmotiConSad", &EncouragingText::ShowEmotiConSad), true);
  (void)registered;
}

void EncouragingText::OnCreate() {
  if (BombExplFeedBack) BombExplFeedBack->Prepare();
}

// There is no early exit: with ascending thresholds the last match wins, also when two levels
// share one. With thresholds 0, 0.5 and 0.8, a value of 0.5 gives level 1 and 0.9 gives level 2; a
// value below the first threshold gives -1.
int EncouragingText::ChooseLevel(float v) const {
  int chosen = -1;
  for (std::size_t i = 0; i < states.size(); ++i) {
    const bool last = i + 1 == states.size();
    if (v == states[i].min || (v > states[i].min && (last || v < states[i + 1].min))) {
      chosen = static_cast<int>(i);
    }
  }
  return chosen;
}

// A value equal to a threshold matches no level here: with 0, 0.5 and 0.8, a value of 0.5 gives
// -1, being neither below level 1's threshold nor above it.
int EncouragingText::ChooseLevelStrict(float v) const {
  int chosen = -1;
  for (std::size_t i = 0; i < states.size(); ++i) {
    const bool last = i + 1 == states.size();
    if (v > states[i].min && (last || v < states[i + 1].min)) chosen = static_cast<int>(i);
  }
  return chosen;
}

void EncouragingText::ShowText(float fillAmount) {
  if (const int level = ChooseLevel(fillAmount); level >= 0) {
    StartRoutine(ShowRoutine(states[static_cast<std::size_t>(level)]));
  }
}

void EncouragingText::ShowTextNoAnimator(float fillAmount) {
  if (label) label->Owner().SetActive(true);
  if (const int level = ChooseLevelStrict(fillAmount); level >= 0) {
    StartRoutine(ShowRoutine(states[static_cast<std::size_t>(level)]));
  }
}

// The level is taken by value, so the routine keeps its own copy through the wait even if `states`
// changes meanwhile.
engine::TimedRoutine EncouragingText::ShowRoutine(TextState level) {
  label->SetColor(level.color);
  if (level.texts.empty()) {
    engine::Log::Error("EncouragingText: a praise level has no text");
    co_return;
  }
  // The upper bound is excluded, so the last word of a level is never drawn.
  const int pick = engine::Random::Range(0, static_cast<int>(level.texts.size()) - 1);
  label->SetText(level.texts[static_cast<std::size_t>(pick)]);
  if (!anim) {
    engine::Log::Error("EncouragingText: no animation controller");
    co_return;
  }
  anim->SetBool("Show", true);
  co_await engine::WaitSeconds{duration};
  if (anim) anim->SetBool("Show", false);
}

void EncouragingText::ShowEmotiConSad() {
  if (!emoticonLabel) return;
  engine::SceneObject& o = emoticonLabel->Owner();
  o.SetActive(true);
  // The draw gives 0 or 1: 1 picks sprite 10, 0 picks sprite 15.
  const int sprite = engine::Random::Range(0, 2) == 1 ? 10 : 15;
  emoticonLabel->SetText("<sprite=" + std::to_string(sprite) + ">");
  // The reference is tested when the punch ends, as the object may be gone by then.
  engine::Ref<engine::SceneObject> target(&o);
  engine::ValueTween::PunchScale(o, engine::Vec3(0.05f), 1.0f, 2, 0.3f).OnComplete([target] {
    if (target) target->SetActive(false);
  });
}

void EncouragingText::PlayBombExplFeedBack() {
  if (BombExplFeedBack) BombExplFeedBack->Play();
}

// The fields and the position are read here, so they must be set before the object is activated.
void DamagePopup::OnActivate() {
  engine::SceneObject& o = Owner();
  if (auto* label = GetComponent<engine::WorldTextLabel>()) {
    label->SetAlpha(1.0f);
    label->SetFontSize(FontSize);
    label->SetText(displayText);
    engine::ValueTween::Fade(*label, 0.0f, FadeOutTime).SetDelay(DelayFade);
  } else {
    engine::Log::Error("DamagePopup: no world text label on " + o.Name());
  }
  engine::Ref<engine::SceneObject> self(&o);
  // The end of the rise destroys the object, whatever the fade has reached: with the default
  // MoveUpTime of 1 second that is 0.2 + 1.0 = 1.2 seconds after activation.
  engine::ValueTween::Move(o, o.Position() + engine::kUp * static_cast<float>(EndPosMultip),
                           MoveUpTime)
      .SetDelay(0.2f)
      .SetEase(engine::TweenEase::OutCubic)
      .OnComplete([self] {
        if (self) engine::Destroy(self.Get());
      });
}

// Returns null, with an error logged, when there is no pool, no template or no object under the
// template's name, so callers just leave.
engine::SceneObject* FloatingTextManager::TakeFromPool(const engine::TemplatePtr& t,
                                                       const char* what) {
  MMObjectPooler* pool = MMObjectPooler::Instance.Get();
  engine::SceneObject* o = pool != nullptr && t ? pool->GetPooledByName(t->name) : nullptr;
  if (o == nullptr) {
    engine::Log::Error(std::string("FloatingTextManager: the pool has no ") + what + " text" +
                       (t ? " \"" + t->name + "\"" : std::string()));
  }
  return o;
}

void FloatingTextManager::DoFloatingText(engine::Vec3 position, std::string text, engine::Color c,
                                         float FontSize, int EndPosMultiplikator, float FadeOutTime,
                                         float FadeOutDelay, float MoveUpTime) {
  engine::SceneObject* o = TakeFromPool(templateFloating, "world");
  if (o == nullptr) return;
  auto* label = o->GetComponent<engine::WorldTextLabel>();
  auto* popup = o->GetComponent<DamagePopup>();
  if (label == nullptr || popup == nullptr) {
    engine::Log::Error("FloatingTextManager: the world text needs a label and a popup");
    return;
  }
  label->SetColor(c);
  popup->displayText = std::move(text);
  popup->DelayFade = FadeOutDelay;
  popup->FadeOutTime = FadeOutTime;
  popup->MoveUpTime = MoveUpTime;
  popup->FontSize = FontSize;
  popup->EndPosMultip = EndPosMultiplikator;
  o->SetPosition(position);
  // Last, since activation runs DamagePopup::OnActivate, which starts the move from the position
  // set above.
  o->SetActive(true);
}

void FloatingTextManager::DoFloatingUI(std::string text, engine::Color c, bool parentP) {
  engine::SceneObject* o = TakeFromPool(templateUIFloating, "interface");
  if (o == nullptr) return;
  auto* label = o->GetComponent<engine::TextLabel>();
  if (label == nullptr) {
    engine::Log::Error("FloatingTextManager: the interface text needs a label");
    return;
  }
  label->SetColor(c);
  label->SetText(text);
  // `parentP` selects alignment and parent together: left under parentPlayer, or right under
  // parentEnemy.
  label->SetAlignment(parentP ? engine::TextAlignment::MiddleLeft
                              : engine::TextAlignment::MiddleRight);
  o->SetParent((parentP ? parentPlayer : parentEnemy).Get(), false);
  o->SetActive(true);
  // Without an animator nothing would ever remove the text.
  if (o->GetComponentInChildren<engine::AnimationController>(true) == nullptr)
    engine::Destroy(o, 0.5f);
}
