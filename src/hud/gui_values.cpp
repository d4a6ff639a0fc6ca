// The value side of the HUD manager: texts, bars, combos, bullets, bonuses, the voucher dialog.
// GCC 12 at -O3 reports a false overlap in std::string::assign of short literals here.
#pragma GCC diagnostic ignored "-Wrestrict"
#include <cstdio>

#include "flow/coins.h"
#include "flow/game_manager.h"
#include "hud/gui_manager.h"
#include "platform/animation/animation.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/tween/delayed_callback.h"
#include "platform/tween/tween.h"
#include "platform/world.h"

namespace Korvani::Tools {
namespace {

using engine::ScrambleMode;
using engine::ValueTween;

// Pads with zeros to at least six digits: 420 becomes "000420", while 1234567 keeps all seven
// digits. The 16-byte buffer holds any 32-bit int with its sign and terminator.
std::string SixDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", value);
  return text;
}

}  // namespace

GUIManager::GUIManager() {
  ListenTo<MMGameEvent>(this);
  ListenTo<VantorPointEvent>(this);
}

void GUIManager::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == GameEventNames::GOODFLY || name == GameEventNames::SHOWMOTIVATION) {
    if (ComboMotivationTxt.empty()) return;
    const int count = static_cast<int>(ComboMotivationTxt.size());
    // The upper bound is excluded, so the last text is never drawn (with one text, that one).
    const int index = engine::Random::Range(0, count - 1);
    ShowCombo(ComboMotivationTxt[index], 0, false);
  } else if (name == GameEventNames::STARTMISSLE) {
    ShowCombo("WASTED", 0, true);
  } else if (name == GameEventNames::SectionStart) {
    const int level = MyGameManager::CurLevelNum;
    // The two outer labels show the current level and the one after it, so level 7 gives "7" and
    // "8".
    SetLevelName("LEVEL", engine::ToText(level), engine::ToText(level + 1));
  }
}

// The slider runs from 0 to NumOfEnemies and shows the part of that range not covered by
// minPoints: 10 enemies with minPoints 7 put it at 3. Without a slider the call does nothing.
void GUIManager::UpdatePointsToSolveLevel(float minPoints, float NumOfEnemies) {
  engine::Slider* slider = LevelMinWinAmountSlider.Get();
  if (slider == nullptr) return;
  slider->SetMinValue(0.0f);
  slider->SetMaxValue(NumOfEnemies);
  slider->SetValue(NumOfEnemies - minPoints);
}

// One list holds the bars of all players, so playerID selects which ones react. Several bars may
// carry the same id, and each match has its whole owner object switched, not just the widget.
void GUIManager::SetDashBar(bool state, const std::string& playerID) {
  for (const auto& ref : DashBars) {
    if (RadialFillBarWidget* bar = ref.Get(); bar != nullptr && bar->PlayerID == playerID) {
      bar->Owner().SetActive(state);
    }
  }
}

void GUIManager::UpdateDashBars(float currentFuel, float minFuel, float maxFuel,
                                const std::string& playerID) {
  for (const auto& ref : DashBars) {
    RadialFillBarWidget* bar = ref.Get();
    if (bar == nullptr) break;
    if (bar->PlayerID == playerID) bar->UpdateBar(currentFuel, minFuel, maxFuel);
  }
}

void GUIManager::SetAmmoDisplays(bool state, const std::string& playerID) {
  for (const auto& ref : AmmoDisplays) {
    if (AmmoDisplay* display = ref.Get(); display != nullptr && display->PlayerID == playerID) {
      display->Owner().SetActive(state);
    }
  }
}

void GUIManager::UpdateAmmoDisplays(bool magazineBased, int totalAmmo, int maxAmmo,
                                    int ammoInMagazine, int magazineSize,
                                    const std::string& playerID, bool displayTotal) {
  for (const auto& ref : AmmoDisplays) {
    AmmoDisplay* display = ref.Get();
    if (display == nullptr) break;
    // The same id filter as in SetAmmoDisplays: the numbers are passed on unchanged, and the
    // display itself decides how to show them.
    if (display->PlayerID == playerID) {
      display->UpdateAmmoDisplays(magazineBased, totalAmmo, maxAmmo, ammoInMagazine, magazineSize,
                                  displayTotal);
    }
  }
}

void GUIManager::SetLevelName(const std::string& level, const std::string& levelFrom,
                              const std::string& levelTo) {
  if (engine::TextLabel* l = LevelText.Get()) l->SetText(level);
  if (engine::TextLabel* l = LevelTxtFrom.Get()) l->SetText(levelFrom);
  if (engine::TextLabel* l = LevelTxtTo.Get()) l->SetText(levelTo);
}

// The text is parsed before anything is changed, so a malformed score leaves both the label and
// LevelScoreInt at their previous values. Zero and negative scores are written as "0" without
// animation and stored as 0, so "-5" ends as 0 in both places.
void GUIManager::SetLevelScore(const std::string& _score) {
  int number = 0;
  if (!engine::TryParseInt(_score, number)) {
    engine::Log::Error(
        engine::Format("GUIManager: level score \"{0}\" is not a whole number", _score));
    return;
  }
  if (engine::WorldTextLabel* l = LevelScore.Get()) {
    if (number <= 0) {
      l->SetText("0");
    } else {
      // The tween receives the original string, not a reformatted number, so the caller's spelling
      // is what ends up on the label.
      ValueTween::Text(*l, _score, 0.7f, false, ScrambleMode::Numerals);
    }
  }
  LevelScoreInt = number < 0 ? 0 : number;
}

// Reads the label, not LevelScoreInt. During the 0.7 second scramble the label can hold text in
// transition, whereas LevelScoreInt already has the new number. Without a label the result is an
// empty string.
std::string GUIManager::GetLevelScore() const {
  const engine::WorldTextLabel* l = LevelScore.Get();
  return l != nullptr ? l->GetText() : std::string();
}

void GUIManager::UpdateSawCount(int _score) {
  // Negative counts are stored as 0, and the label is fed from the stored field so that both
  // agree.
  sawsCollectedInt = _score < 0 ? 0 : _score;
  if (engine::TextLabel* l = sawsCollected.Get()) {
    ValueTween::Text(*l, engine::ToText(sawsCollectedInt), 0.2f, false);
  }
}

void GUIManager::ResetSawCount(int numToKill) {
  sawsCollectedInt = numToKill;
  if (engine::TextLabel* l = sawsCollected.Get()) {
    // The custom scramble draws its passing characters from "1234" only; the final text is still
    // numToKill.
    ValueTween::Text(*l, engine::ToText(numToKill), 0.5f, false, ScrambleMode::Custom, "1234");
  }
}

void GUIManager::BulletsReset(float _delay, float _delayBetween) {
  StartRoutine(BulletRefill(_delay, _delayBetween));
}

engine::TimedRoutine GUIManager::BulletRefill(float delay, float delayBetween) {
  co_await engine::NextFrame{};
  // The loop uses an index and reads the size again on each pass, because the list may change
  // while the routine is suspended and an iterator would not survive that.
  for (std::size_t i = 0; i < HudBulletsYellow.size(); ++i) {
    if (engine::Image* icon = HudBulletsYellow[i].Get()) {
      ValueTween::Fade(*icon, 1.0f, delay).SetRealTime();
    }
    // The gap is also waited after an empty reference, which keeps the rhythm of the remaining
    // icons. A gap of 0 or less starts all fades in one go.
    if (delayBetween > 0.0f) co_await engine::WaitSeconds{delayBetween};
  }
  engine::Log::Info("All Bullets reseted");
}

// The index is checked before use, as it comes straight from the caller; a bad one is logged and
// changes nothing. The second parameter is ignored.
void GUIManager::BulletUsed(int bulletIndx, float) {
  if (bulletIndx < 0 || bulletIndx >= static_cast<int>(HudBulletsYellow.size())) {
    engine::Log::Error(engine::Format("GUIManager: no bullet icon {0}", bulletIndx));
    return;
  }
  if (engine::Image* icon = HudBulletsYellow[bulletIndx].Get()) {
    ValueTween::Fade(*icon, 0.0f, 0.5f).SetRealTime();
  }
  engine::Log::Info("One Bullet Used");
}

void GUIManager::DISPLAYINCREMENTBONUS() {
  engine::TextLabel* label = BonusMultiplier.Get();
  const engine::Ref<GUIManager> self(this);
  // Runs when the multiplier text has finished, or at once without a label. The weak reference is
  // tested first because the manager may be gone by then. Coins and multiplier are read at this
  // moment, not when the tween starts: 40 coins at x3 trigger AddCoin with 120. Without a coin
  // manager the amount is 0.
  auto pay = [self] {
    if (!self) return;
    const CoinManager* wallet = CoinManager::TryInstance();
    const int won = wallet != nullptr ? wallet->CoinsGotPerLevel : 0;
    VantorPointEvent::Trigger(PointsMethods::AddCoin, won * self->bonusMultiplInt);
    // The multiplier is used up by the payout. DISPLAYSCOREBONUS shares this field and resets it
    // too, so whichever finishes first leaves 1 for the other.
    self->bonusMultiplInt = 1;
  };
  if (label == nullptr) {
    pay();
    return;
  }
  ValueTween::Text(*label, engine::Format("x {0}", bonusMultiplInt), 0.5f, false,
                   ScrambleMode::Numerals)
      .OnComplete(pay);
}

void GUIManager::DISPLAYSCOREBONUS(int pointsToAdd) {
  const engine::Ref<GUIManager> self(this);
  // Waits two seconds, then scrambles in the multiplier and books the bonus when that text is
  // done, about 2.5 seconds after the call. If pointsWonScreen is empty when the wait ends,
  // nothing is booked and the multiplier stays as it is.
  engine::World::Get().CallDelayed(this, 2.0f, [self, pointsToAdd] {
    if (!self || !self->pointsWonScreen) return;
    auto addBonus = [self, pointsToAdd] {
      if (!self) return;
      const int bonus = pointsToAdd * self->bonusMultiplInt;
      MyGameManager* manager = MyGameManager::TryInstance();
      // The total is built from the points held before SavePoints is called. With 1200 points,
      // pointsToAdd 300 and x2, the bonus is 600, the label shows "001800" and SavePoints receives
      // 600.
      const int points = manager != nullptr ? manager->Points : 0;
      if (engine::TextLabel* won = self->pointsWonScreen.Get()) {
        ValueTween::Text(*won, SixDigits(points + bonus), 1.0f, true);
      }
      self->bonusMultiplInt = 1;
      if (manager != nullptr) manager->SavePoints(bonus);
    };
    engine::TextLabel* label = self->BonusMultiplier.Get();
    if (label == nullptr) {
      addBonus();
      return;
    }
    ValueTween::Text(*label, engine::Format("x {0}", self->bonusMultiplInt), 0.5f, false,
                     ScrambleMode::Numerals)
        .OnComplete(addBonus);
  });
}

void GUIManager::ShowCombo(const std::string& _text, int, bool useRedColor) {
  engine::SceneObject* panel = ComboBoxPanel.Get();
  if (!prebafComboTxt || panel == nullptr) {
    engine::Log::Error("GUIManager: no combo text template or panel");
    return;
  }
  float x;
  float y;
  // The integer range excludes its upper bound, so this is an even choice between 0 and 1. Both
  // offsets are then negative or both positive, at least 50 across and 100 up or down, which keeps
  // the middle of the panel free.
  if (engine::Random::Range(0, 2) == 1) {
    x = static_cast<float>(engine::Random::Range(-150, -50));
    y = static_cast<float>(engine::Random::Range(-420, -100));
  } else {
    x = static_cast<float>(engine::Random::Range(50, 150));
    y = static_cast<float>(engine::Random::Range(100, 420));
  }
  engine::InstantiateOptions options;
  // Created inactive so that parent and position are in place before the text can appear; the
  // template's own active flag is applied afterwards.
  options.inactive = true;
  engine::SceneObject* combo = engine::Instantiate(prebafComboTxt, options);
  if (combo == nullptr) return;
  const engine::Vec3 authored = combo->LocalPosition();
  combo->SetParent(panel, false);
  combo->SetLocalPosition({x, y, authored.z});
  combo->SetActive(prebafComboTxt->active);
  if (engine::TextLabel* label = combo->GetComponentInChildren<engine::TextLabel>(true)) {
    label->SetColor(useRedColor ? engine::Color(1, 0, 0, 1)
                                : engine::HsvToColor(engine::Random::Range(0.0f, 0.5f), 0.5f,
                                                     engine::Random::Range(0.8f, 1.0f)));
    // An empty text keeps the one authored in the template.
    if (!_text.empty()) label->SetText(_text);
  }
  // The text lives as long as its show clip, or a second without one.
  float lifetime = 1.0f;
  if (auto* anim = combo->GetComponentInChildren<engine::AnimationController>(true)) {
    if (!anim->CurrentClipName().empty() && anim->CurrentClipLength() > 0.0f) {
      lifetime = anim->CurrentClipLength();
    }
  }
  engine::World::Get().Destroy(combo, lifetime);
}

void GUIManager::ShowVoucherDlg(const std::string& _infoTxt, const std::string& _EndDate,
                                const std::string& _voucherNum) {
  engine::SceneObject* dialog = VOUCHERDLG.Get();
  // A dialog that is already visible is left alone, so the texts of a second voucher are dropped,
  // not swapped in under the reader.
  if (dialog == nullptr || dialog->ActiveInHierarchy()) return;
  dialog->SetActive(true);
  // The texts come from the score server: shown as typed, never as markup.
  if (engine::TextLabel* l = VOUCHER_TXT_INFO.Get()) {
    l->SetRichText(false);
    l->SetText(_infoTxt);
  }
  if (engine::TextLabel* l = VOUCHER_FOOTER_TXT.Get()) {
    // The authored footer is saved once, on first use. After the first replacement the label no
    // longer contains "{0}", so later vouchers need the saved copy.
    if (!voucherFooterTaken_) {
      voucherFooterTemplate_ = l->GetText();
      voucherFooterTaken_ = true;
    }
    // A plain replace: the template is authored text, not a format of ours to interpret.
    std::string footer = voucherFooterTemplate_;
    // The search resumes behind the inserted text. For "{0} - {0}" and "soon", the first pass
    // gives "soon - {0}" and continues from position 4. Starting again at the insertion would
    // never end if the inserted text itself contained "{0}".
    for (auto at = footer.find("{0}"); at != std::string::npos;
         at = footer.find("{0}", at + _EndDate.size()))
      footer.replace(at, 3, _EndDate);
    l->SetText(footer);
  }
  if (engine::TextLabel* l = VOUCHER_NUMBER.Get()) {
    l->SetRichText(false);
    l->SetText("Nr: " + _voucherNum);
  }
}

}  // namespace Korvani::Tools
