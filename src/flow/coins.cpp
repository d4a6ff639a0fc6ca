/*
 * Keeps the player's coin balance, spends it on upgrades and feeds it from pick-ups and level
 * rewards. Coins are earned through a point event: a pick-up or a completed section triggers it,
 * and the wallet's handler adds the amount, stores it and animates the labels. Spending goes
 * through CoinsConsume, which refuses what the balance can't cover. The shop checks the price
 * itself, pays, and then stores the bought amount and plays its feedback. Interface, wallet and
 * player are looked up at the time of use and may be absent, in which case the steps that need
 * them are skipped.
 */
#include "flow/coins.h"

#include <algorithm>

#include "characters/character.h"
#include "characters/duel/duel_characters.h"
#include "characters/input/health.h"
#include "flow/game_manager.h"
#include "hud/gui_manager.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/settings_store.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"

using Korvani::Tools::GUIManager;
using Korvani::Tools::MyGameManager;

namespace {

// Stored values are untrusted: a negative count is read as none.
int ReadCount(const char* key) {
  return std::max(0, engine::SettingsStore::GetInt(key, 0));
}

void CountTo(const engine::Ref<engine::TextLabel>& label, int value, float duration,
             bool scramble) {
  engine::TextLabel* text = label.Get();
  if (text == nullptr) return;
  engine::ValueTween::Text(*text, value, duration, true,
                           scramble ? engine::ScrambleMode::Numerals : engine::ScrambleMode::None);
}

void Punch(const engine::Ref<engine::TextLabel>& label, float amount) {
  engine::TextLabel* text = label.Get();
  if (text == nullptr) return;
  engine::SceneObject& o = text->Owner();
  const engine::Ref<engine::SceneObject> ref(&o);
  engine::ValueTween::PunchScale(o, engine::Vec3(amount), 0.1f).OnComplete([ref] {
    // Overlapping punches could leave the label slightly off size, so its scale is put back to 1;
    // this takes 1 to be the label's normal scale. The Ref covers a label that is destroyed before
    // the tween ends.
    if (ref) ref->SetLocalScale(engine::Vec3(1.0f));
  });
}

void SetInteractable(const engine::Ref<engine::Button>& button, bool on) {
  if (engine::Button* b = button.Get()) b->SetInteractable(on);
}

int CurrentLevel() {
  return MyGameManager::CurLevelNum;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Wallet

CoinManager::CoinManager() {
  ListenTo<MMGameEvent>(this);
  ListenTo<VantorPointEvent>(this);
}

void CoinManager::OnCreate() {
  CoinsAvailable = ReadCount("MyCoins");
  if (MyGameManager* manager = MyGameManager::TryInstance(); manager && manager->TESTINGMODE) {
    // Changes the balance in memory only, but the next gain or purchase writes it to the store.
    CoinsAvailable = 99999;
  }
  levelInPlay_ = CurrentLevel();
}

void CoinManager::OnFirstFrame() {
  // Replaces whatever value the field held before. Section starts above level 0 then add 300, so
  // the first of them raises the price to 500.
  CostPerRth = 200;
}

void CoinManager::StoreBalance() {
  engine::SettingsStore::SetInt("MyCoins", CoinsAvailable);
}

void CoinManager::AddCoin(int coins) {
  CoinsAvailable = engine::SaturatingAdd(CoinsAvailable, coins);
  StoreBalance();
  if (GUIManager* gui = GUIManager::TryInstance()) {
    CountTo(gui->coinsValue, CoinsAvailable, 0.25f, false);
    Punch(gui->coinsValue, 0.1f);
    CountTo(gui->coinsWonScreen, CoinsAvailable, 0.2f, true);
  }
}

void CoinManager::CoinsConsume(int coins) {
  // A negative amount would add coins, so it is refused like a price above the balance. The
  // refusal is silent: callers that hand something out in return must check the balance first, as
  // Pay does.
  if (coins < 0 || CoinsAvailable < coins) return;
  CoinsAvailable -= coins;
  if (GUIManager* gui = GUIManager::TryInstance()) {
    CountTo(gui->coinsValue, CoinsAvailable, 0.1f, true);
    Punch(gui->coinsValue, 0.2f);
    CountTo(gui->coinsWonScreen, CoinsAvailable, 0.2f, true);
    Punch(gui->coinsWonScreen, 0.2f);
  }
  StoreBalance();
  // A purchase is saved at once, whereas AddCoin only sets the stored value.
  engine::SettingsStore::Save();
}

void CoinManager::UpdateUpgradeButton() {
  if (GUIManager* gui = GUIManager::TryInstance()) {
    SetInteractable(gui->RAFT_UPGRADE_BTN, CoinsAvailable >= CostPerRth);
  }
}

void CoinManager::UpdateExtraCoinButtons() {
  if (GUIManager* gui = GUIManager::TryInstance()) {
    const bool affordable = CoinsAvailable >= CostPerRth;
    SetInteractable(gui->IncrementalCostCoinButton, affordable);
    SetInteractable(gui->IncrementalCostCoinButton2, affordable);
  }
}

void CoinManager::DoPayForUpgrade() {
  CoinsConsume(CostPerRth);
  // The balance has just changed, and the button doesn't follow it by itself.
  UpdateUpgradeButton();
}

void CoinManager::ShowBonusAfter(float delay) {
  StartRoutine(BonusRoutine(delay));
}

engine::TimedRoutine CoinManager::BonusRoutine(float delay) {
  co_await engine::WaitSeconds{delay};
  // Looked up after the delay, because the interface may have come or gone while waiting.
  if (GUIManager* gui = GUIManager::TryInstance()) gui->DISPLAYINCREMENTBONUS();
}

void CoinManager::OnMMEvent(VantorPointEvent e) {
  if (e.PointsMethod == PointsMethods::AddCoin) AddCoin(e.Points);
}

void CoinManager::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == GameEventNames::SectionCompleted) {
    // Uses the level remembered at section start, so a level number that has already moved on
    // doesn't change the reward. With 50 coins per level, level 0 pays 50 and level 3 pays 50 * 4
    // = 200; a level below 0 pays like level 0.
    const int reward = engine::SaturatingMul(
        CoinsPerLevel, levelInPlay_ <= 0 ? 1 : engine::SaturatingAdd(levelInPlay_, 1));
    CoinsGotPerLevel = reward;
    // The wallet's own point handler adds the reward to the balance. Calling AddCoin here as well
    // would pay it twice.
    VantorPointEvent::Trigger(PointsMethods::AddCoin, reward);
    StoreBalance();
    UpdateUpgradeButton();
  } else if (name == GameEventNames::SectionStart) {
    levelInPlay_ = CurrentLevel();
    // The price rises before the label is written, so the label shows what the next upgrade costs.
    if (CurrentLevel() > 0) CostPerRth = engine::SaturatingAdd(CostPerRth, 300);
    GUIManager* gui = GUIManager::TryInstance();
    if (gui != nullptr) {
      if (engine::TextLabel* price = gui->RAFT_UPGRADE_BTN_MONDEY.Get()) {
        price->SetText(engine::ToText(CostPerRth) + " $");
      }
    }
    // The callback fetches the interface again instead of capturing gui, which could be stale a
    // second later. It also reads the balance at that moment, so coins earned in between are
    // counted.
    engine::World::Get().CallDelayed(this, 1.0f, [this] {
      if (GUIManager* hud = GUIManager::TryInstance()) {
        CountTo(hud->coinsValue, CoinsAvailable, 2.0f, true);
      }
    });
  } else if (name == GameEventNames::BONUSINCREM) {
    if (GUIManager* gui = GUIManager::TryInstance()) gui->INCREMENTBONUS();
  } else if (name == GameEventNames::ENDREACHED) {
    if (GUIManager* gui = GUIManager::TryInstance()) {
      if (engine::CanvasGroup* group = gui->HudCoinsCanvasGroup.Get()) {
        engine::ValueTween::Fade(*group, 1.0f, 1.0f);
      }
    }
  } else if (name == GameEventNames::MORESTARTCOINS) {
    CoinsConsume(CostPerRth);
    UpdateExtraCoinButtons();
  } else if (name == GameEventNames::SectionPrepare) {
    UpdateExtraCoinButtons();
  }
}

// ---------------------------------------------------------------------------------------------
// Shop

IncrementalHelper::IncrementalHelper() {
  ListenTo<MMGameEvent>(this);
}

void IncrementalHelper::OnCreate() {
  if (engine::FeedbackPlayer* f = mmFeedbackHealth.Get()) f->Prepare(&Owner());
  if (engine::FeedbackPlayer* f = mmFeedbackPower.Get()) f->Prepare(&Owner());
  CurrentPlayerHealth = ReadCount("IncrementHealth");
  CurrentPlayerPower = ReadCount("IncrementPower");
}

// The player's maximum is always its base maximum plus everything bought, launch after launch.
void IncrementalHelper::RaisePlayerMaximum(int amount) {
  // The amount is added to the current maximum, so it must be the saved total only once, on the
  // first frame, and just the new increment after a purchase. With a base of 100 and 30 saved, the
  // first frame gives 130 and buying 10 more gives 140. The reset comes last because it has to see
  // the raised maximum; it also means that buying health refills the player.
  const engine::SceneObject* player = engine::World::Get().FindWithTag("Player");
  auto* health = player != nullptr ? player->GetComponent<Korvani::Tools::Health>() : nullptr;
  if (health == nullptr) return;
  health->MaximumHealth = engine::SaturatingAdd(health->MaximumHealth, amount);
  health->InitialHealth = health->MaximumHealth;
  health->ResetHealthToMaxHealth();
}

void IncrementalHelper::OnFirstFrame() {
  engine::Log::Info(engine::Format("HEALTH SAVED {0} & POWER SAVED {1}", CurrentPlayerHealth,
                                   CurrentPlayerPower));
  RaisePlayerMaximum(CurrentPlayerHealth);
  if (PlayerSwipeMove* duel = PlayerSwipeMove::TryInstance()) {
    // Runs after the maximum was raised. The argument says whether the object tagged as the player
    // is the duel character itself.
    duel->TakeBoughtHealth(engine::World::Get().FindWithTag("Player") == duel->OwnerPtr());
  }
  UpdateBtnState();
  StartRoutine(ButtonWatch());
}

void IncrementalHelper::OnMMEvent(MMGameEvent e) {
  if (e.EventName == GameEventNames::SectionPrepare) UpdateBtnState();
}

void IncrementalHelper::UpdateBtnState() {
  const CoinManager* wallet = CoinManager::TryInstance();
  // Both upgrades cost the same: with 50 coins per level, level 2 gives 50 * 3 = 150. Without a
  // wallet 50 is used, so the labels still get a price.
  const int perLevel = wallet != nullptr ? wallet->CoinsPerLevel : 50;
  curCostHealth = curCostPower =
      engine::SaturatingMul(perLevel, engine::SaturatingAdd(CurrentLevel(), 1));
  if (GUIManager* gui = GUIManager::TryInstance()) {
    if (engine::TextLabel* t = gui->IncrementalHealthCost.Get()) {
      t->SetText(engine::ToText(curCostHealth));
    }
    if (engine::TextLabel* t = gui->IncrementalPowerCost.Get()) {
      t->SetText(engine::ToText(curCostPower));
    }
  }
}

// Coins can be earned without the shop being told, so affordability is checked again every 5
// seconds. A purchase attempt refreshes the buttons straight away.
engine::TimedRoutine IncrementalHelper::ButtonWatch() {
  co_await engine::NextFrame{};
  for (;;) {
    DisableBtn();
    co_await engine::WaitSeconds{5.0f};
  }
}

void IncrementalHelper::DisableBtn() {
  GUIManager* gui = GUIManager::TryInstance();
  const CoinManager* wallet = CoinManager::TryInstance();
  if (gui == nullptr || wallet == nullptr) return;
  auto update = [wallet](engine::TextLabel* price, int cost) {
    if (price == nullptr) return;
    // The button is expected two levels above the price label, and the holder's first child is
    // shown only while the price is affordable. Regrouping the labels or reordering the children
    // in the scene would switch the wrong object, or nothing.
    engine::SceneObject* parent = price->Owner().Parent();
    engine::SceneObject* holder = parent != nullptr ? parent->Parent() : nullptr;
    if (holder == nullptr) return;
    const bool affordable = wallet->CoinsAvailable >= cost;
    if (auto* button = holder->GetComponent<engine::Button>()) button->SetInteractable(affordable);
    if (engine::SceneObject* first = holder->ChildCount() > 0 ? holder->Child(0) : nullptr) {
      first->SetActive(affordable);
    }
  };
  update(gui->IncrementalHealthCost.Get(), curCostHealth);
  update(gui->IncrementalPowerCost.Get(), curCostPower);
}

bool IncrementalHelper::Pay(int price) {
  CoinManager* wallet = CoinManager::TryInstance();
  // Checked here because CoinsConsume doesn't report a refusal; without it an upgrade could be
  // given for nothing. A balance equal to the price is enough.
  if (wallet == nullptr || price < 0 || wallet->CoinsAvailable < price) return false;
  wallet->CoinsConsume(price);
  return true;
}

void IncrementalHelper::PlayOnPlayer(const engine::Ref<engine::FeedbackPlayer>& feedback) {
  engine::FeedbackPlayer* f = feedback.Get();
  if (f == nullptr) return;
  engine::SceneObject* player = engine::World::Get().FindWithTag("Player");
  // Prepared again before each play, since the player object may differ from last time. Without a
  // player the feedback plays on its own object.
  f->Prepare(player != nullptr ? player : &f->Owner());
  f->Play();
}

void IncrementalHelper::BuyHealth() {
  // Paid first, at the price shown when the buttons were last set; nothing is given unpaid.
  if (Pay(curCostHealth)) {
    CurrentPlayerHealth = engine::SaturatingAdd(CurrentPlayerHealth, AddHealthPlayer);
    engine::SettingsStore::SetInt("IncrementHealth", CurrentPlayerHealth);
    // Passes the increment, not CurrentPlayerHealth, whose earlier part is already in the maximum.
    RaisePlayerMaximum(AddHealthPlayer);
    PlayOnPlayer(mmFeedbackHealth);
  }
  DisableBtn();
}

void IncrementalHelper::BuyPower() {
  if (Pay(curCostPower)) {
    // Unlike health, power is only counted and stored here; nothing on the player object is
    // changed.
    CurrentPlayerPower = engine::SaturatingAdd(CurrentPlayerPower, AddPowerPlayer);
    engine::SettingsStore::SetInt("IncrementPower", CurrentPlayerPower);
    PlayOnPlayer(mmFeedbackPower);
  }
  DisableBtn();
}

// ---------------------------------------------------------------------------------------------
// Pick-ups

namespace Korvani::Tools {

void PickableItemEvent::Trigger(engine::SceneObject* picker, PickableItem* item) {
  // Works on a reference to the current event state, so both fields are set before publishing; one
  // left out would keep its earlier value.
  PickableItemEvent& current = engine::CurrentState<PickableItemEvent>();
  current.Picker = picker;
  current.PickedItem = item;
  engine::EventBus<PickableItemEvent>::Publish(current);
}

bool PickableItem::CheckIfPickable() {
  const Character* c = _character.Get();
  // An object without a Character component can't pick anything up, and neither can a character of
  // another type.
  return c != nullptr && c->CharacterType == Character::CharacterTypes::Player;
}

void PickableItem::Effects() {
  if (engine::FeedbackPlayer* f = PickedMMFeedbacks.Get()) f->Play();
}

void PickableItem::OnFirstFrame() {
  if (engine::FeedbackPlayer* f = PickedMMFeedbacks.Get()) f->Prepare(&Owner());
}

void PickableItem::OnTriggerEnter(engine::Collider& other) {
  PickBy(&other.Owner());
}

void PickableItem::PickBy(engine::SceneObject* picker) {
  if (picker == nullptr) return;
  _collider = picker;
  _character = picker->GetComponent<Character>();
  // CheckIfPickable reads _character, so the picker has to be stored first. A refused picker stays
  // stored too.
  _pickable = CheckIfPickable();
  if (!_pickable) return;
  Effects();
  PickableItemEvent::Trigger(picker, this);
  Pick();
  // Disabled last, so the effects, the event's listeners and Pick still work with an active
  // object.
  if (DisableObjectOnPick) Owner().SetActive(false);
}

}  // namespace Korvani::Tools

CoinPick::CoinPick() {
  // Registration happens when the first coin is constructed; the comma expression gives the static
  // its value, and later coins skip it.
  static const bool registered =
      (engine::RegisterOperation("PickCoinNow", &CoinPick::PickCoinNow), true);
  (void)registered;
}

void CoinPick::Pick() {
  DoActionOnPick.Invoke();
  // Hides the coin's mesh separately, which also covers coins whose object stays active because
  // DisableObjectOnPick is off.
  if (engine::Renderer* mesh = MeshToDisable.Get()) mesh->SetEnabled(false);
  PickableItem::Pick();
  // The coin doesn't touch the wallet itself: the wallet receives this event and adds the amount.
  VantorPointEvent::Trigger(PointsMethods::AddCoin, CoinToGive);
}
