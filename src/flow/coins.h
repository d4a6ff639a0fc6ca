#pragma once

#include <string>

#include "flow/game_events.h"
#include "platform/bound_event.h"
#include "platform/feedback.h"
#include "platform/singleton.h"

namespace engine {
class Renderer;
}

// The coin wallet: the balance, the level reward, payments and the price of the next paid
// upgrade, shown on the HUD. Every balance change is written to the store at once.
class CoinManager : public engine::GlobalSingleton<CoinManager>,
                    public engine::IEventListener<MMGameEvent>,
                    public engine::IEventListener<VantorPointEvent> {
 public:
  CoinManager();

  int CoinsPerLevel = 50;
  int CostPerRth = 500;
  int CoinsAvailable = 0;
  int CoinsGotPerLevel = 0;

  void AddCoin(int coins);
  void CoinsConsume(int coins);
  void ConsumeCoin(int coins) { CoinsConsume(coins); }
  bool CanConsumeCoin() const { return CoinsAvailable >= CostPerRth; }
  void DoPayForUpgrade();
  // Asks the HUD to show the level bonus after `delay` seconds.
  void ShowBonusAfter(float delay);

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;
  void OnMMEvent(VantorPointEvent e) override;

 private:
  void StoreBalance();
  void UpdateUpgradeButton();
  void UpdateExtraCoinButtons();
  engine::TimedRoutine BonusRoutine(float delay);

  // The level being played, taken at its start: the reward pays for this level whichever of
  // the wallet and the game manager hears the win first.
  int levelInPlay_ = 0;
};

// The start screen's shop: permanent health and power bonuses at a price that grows with the
// level number.
class IncrementalHelper : public engine::GlobalSingleton<IncrementalHelper>,
                          public engine::IEventListener<MMGameEvent> {
 public:
  IncrementalHelper();

  int AddHealthPlayer = 25;
  int AddPowerPlayer = 9;
  int CurrentPlayerHealth = 0;
  int CurrentPlayerPower = 0;
  engine::Ref<engine::FeedbackPlayer> mmFeedbackHealth;
  engine::Ref<engine::FeedbackPlayer> mmFeedbackPower;
  int curCostHealth = 0;
  int curCostPower = 0;

  void BuyHealth();
  void BuyPower();
  void UpdateBtnState();
  void DisableBtn();

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  void RaisePlayerMaximum(int amount);
  engine::TimedRoutine ButtonWatch();
  // Pays `price` when the balance covers it; false (nothing paid) otherwise.
  static bool Pay(int price);
  static void PlayOnPlayer(const engine::Ref<engine::FeedbackPlayer>& feedback);
};

namespace Korvani::Tools {

class PickableItem;

struct PickableItemEvent {
  engine::Ref<engine::SceneObject> Picker;
  engine::Ref<PickableItem> PickedItem;

  static void Trigger(engine::SceneObject* picker, PickableItem* item);
};

// Something lying in a section that is picked up when a collider enters it.
class PickableItem : public engine::ScriptComponent {
 public:
  engine::Ref<engine::FeedbackPlayer> PickedMMFeedbacks;
  bool DisableObjectOnPick = true;
  engine::Ref<engine::SceneObject> _collider;
  engine::Ref<Character> _character;
  bool _pickable = false;

  virtual bool CheckIfPickable();
  virtual void Effects();
  virtual void Pick() {}

  // The pick-up for an entering object (the trigger entry calls it).
  void PickBy(engine::SceneObject* picker);

  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Korvani::Tools

// A coin: any object entering it picks it up and the wallet adds `CoinToGive`.
class CoinPick : public Korvani::Tools::PickableItem {
 public:
  engine::Ref<engine::Renderer> MeshToDisable;
  int CoinToGive = 1;
  engine::BoundEventList DoActionOnPick;

  CoinPick();
  void PickCoinNow() { Pick(); }
  void Pick() override;
  bool CheckIfPickable() override { return true; }
};
