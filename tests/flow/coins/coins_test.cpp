/*
 * Follows coins from events, pick-ups and level rewards into the wallet, and from there through
 * the shop to the player's health. Wallet and shop read their saved values when they are created,
 * so the tests fill the store first and create the components afterwards. The level number is
 * static and outlives a world, which is why it is set back around the tests. Restarts check what
 * really reached the store.
 */
#include <gtest/gtest.h>

#include "characters/character.h"
#include "characters/input/health.h"
#include "flow/coins.h"
#include "flow/game_manager.h"
#include "platform/settings_store.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;
using Korvani::Tools::MyGameManager;

namespace {

class CoinsTest : public ::testing::Test {
 protected:
  void SetUp() override { MyGameManager::CurLevelNum = 0; }
  void TearDown() override { MyGameManager::CurLevelNum = 0; }

  // Writes the balance before creating the wallet, which takes its coins from the store at
  // creation. It overwrites what was saved, so a test of persistence can't use it to reopen a
  // wallet.
  CoinManager* Wallet(int stored = 0) {
    SettingsStore::SetInt("MyCoins", stored);
    return w->CreateObject("Wallet")->AddComponent<CoinManager>();
  }

  TestWorld w{0.1f};
};

}  // namespace

TEST_F(CoinsTest, RewardPaysForTheLevelJustWonInEitherActivationOrder) {
  struct Case {
    int level;
    bool managerFirst;
    // The reward is 50 coins times the level plus one: 50 at level 0 and 200 at level 3.
    int reward;
  } cases[] = {{0, false, 50}, {0, true, 50}, {3, false, 200}, {3, true, 200}};
  for (const Case& c : cases) {
    // A world per case, so no wallet or manager of an earlier case hears the events.
    TestWorld tw(0.1f);
    // The manager reads the level to play from the store when it is created.
    SettingsStore::SetInt("MaxPassedLevel", c.level);
    SettingsStore::SetInt("MyCoins", 10);
    CoinManager* wallet = nullptr;
    MyGameManager* manager = nullptr;
    if (c.managerFirst) {
      manager = tw->CreateObject("Manager")->AddComponent<MyGameManager>();
      wallet = tw->CreateObject("Wallet")->AddComponent<CoinManager>();
    } else {
      wallet = tw->CreateObject("Wallet")->AddComponent<CoinManager>();
      manager = tw->CreateObject("Manager")->AddComponent<MyGameManager>();
    }
    ASSERT_NE(manager, nullptr);
    MMGameEvent::Trigger(GameEventNames::SectionStart);
    // The newest listener hears an event first, so the creation order decides whether wallet or
    // manager handles the win first. The reward must belong to the level just won either way, even
    // if the manager has already moved on to the next.
    MMGameEvent::Trigger(GameEventNames::SectionCompleted);
    EXPECT_EQ(wallet->CoinsGotPerLevel, c.reward) << c.level << " " << c.managerFirst;
    EXPECT_EQ(wallet->CoinsAvailable, 10 + c.reward);
    EXPECT_EQ(SettingsStore::GetInt("MyCoins"), 10 + c.reward);
    // The static number would otherwise carry over into the next case.
    MyGameManager::CurLevelNum = 0;
  }
}

TEST_F(CoinsTest, UpgradePriceRisesOnEveryStartFromTheSecondLevel) {
  CoinManager* wallet = Wallet();
  w.Step();
  EXPECT_EQ(wallet->CostPerRth, 200);
  for (int i = 0; i < 4; ++i)
    MMGameEvent::Trigger(GameEventNames::SectionStart);
  // At level 0 the four starts leave the price alone.
  EXPECT_EQ(wallet->CostPerRth, 200);
  MyGameManager::CurLevelNum = 2;
  for (int i = 0; i < 4; ++i)
    MMGameEvent::Trigger(GameEventNames::SectionStart);
  // The four starts at level 2 add 1200 to the 200, which is 300 a start on average.
  EXPECT_EQ(wallet->CostPerRth, 1400);
}

TEST_F(CoinsTest, ConsumingMoreThanTheBalanceDoesNothing) {
  CoinManager* wallet = Wallet(500);
  // 600 is more than 500, so the whole request is refused and the balance doesn't drop to zero or
  // below.
  wallet->CoinsConsume(600);
  EXPECT_EQ(wallet->CoinsAvailable, 500);
  wallet->CoinsConsume(200);
  EXPECT_EQ(wallet->CoinsAvailable, 300);
  EXPECT_EQ(SettingsStore::GetInt("MyCoins"), 300);
}

TEST_F(CoinsTest, BalancePersistsAcrossARestartAndTestingModeOverridesIt) {
  CoinManager* wallet = Wallet(7);
  VantorPointEvent::Trigger(PointsMethods::AddCoin, 5);
  EXPECT_EQ(wallet->CoinsAvailable, 12);
  w.Restart();
  ASSERT_TRUE(w.settings().Reopen());  // the store went through a save and a reload
  // Added directly and not through Wallet(), which would write a new balance over the saved 12.
  auto* again = w->CreateObject("Wallet")->AddComponent<CoinManager>();
  EXPECT_EQ(again->CoinsAvailable, 12);

  w.Restart();
  SceneObject* m = w->CreateObject("Manager");
  // Testing mode has to be set before the manager becomes active, and the manager has to exist
  // before the wallet, which takes its balance of 99999 at creation.
  m->SetActive(false);
  m->AddComponent<MyGameManager>()->TESTINGMODE = true;
  m->SetActive(true);
  EXPECT_EQ(w->CreateObject("Wallet")->AddComponent<CoinManager>()->CoinsAvailable, 99999);
}

TEST_F(CoinsTest, ShopPaysFirstAndGivesOnlyWhenPaid) {
  CoinManager* wallet = Wallet(120);
  SettingsStore::SetInt("IncrementHealth", 25);
  auto* shop = w->CreateObject("Shop")->AddComponent<IncrementalHelper>();
  EXPECT_EQ(shop->CurrentPlayerHealth, 25);
  // The price is read after the shop's first frame.
  w.Step();
  EXPECT_EQ(shop->curCostHealth, 50);
  EXPECT_TRUE(w.log().Contains("HEALTH SAVED 25 & POWER SAVED 0"));

  shop->BuyHealth();
  shop->BuyHealth();
  // One purchase costs 50 coins and gives 25 health: two of them take health from 25 to 75 and
  // coins from 120 to 20.
  EXPECT_EQ(shop->CurrentPlayerHealth, 75);
  EXPECT_EQ(wallet->CoinsAvailable, 20);
  shop->BuyHealth();  // short: nothing given, nothing paid
  shop->BuyPower();
  EXPECT_EQ(shop->CurrentPlayerHealth, 75);
  EXPECT_EQ(shop->CurrentPlayerPower, 0);
  EXPECT_EQ(wallet->CoinsAvailable, 20);
  EXPECT_EQ(SettingsStore::GetInt("IncrementHealth"), 75);
}

TEST_F(CoinsTest, BoughtHealthRaisesThePlayersMaximumAndRefillsIt) {
  CoinManager* wallet = Wallet(120);
  SceneObject* player = w->CreateObject("Player");
  player->SetTag("Player");
  auto* health = player->AddComponent<Korvani::Tools::Health>();
  auto* shop = w->CreateObject("Shop")->AddComponent<IncrementalHelper>();
  w.Step();
  // Hurts the player, so that the refill can be told from a mere change of the maximum.
  health->CurrentHealth = 4;

  shop->BuyHealth();
  // The component's own maximum is 10, and the first purchase adds 25.
  EXPECT_EQ(health->MaximumHealth, 35);
  EXPECT_EQ(health->InitialHealth, 35);
  EXPECT_EQ(health->CurrentHealth, 35);
  shop->BuyHealth();
  // Worked out from the base each time: 10 + 50 = 60. Adding the total of 50 to the raised maximum
  // of 35 would give 85.
  EXPECT_EQ(health->MaximumHealth, 60) << "base maximum plus everything bought";
  EXPECT_EQ(wallet->CoinsAvailable, 20);
  shop->BuyHealth();  // short of coins: the player gets nothing
  EXPECT_EQ(health->MaximumHealth, 60);

  // The shop finds the player by tag, so taking the tag away hides the player from the next
  // purchase.
  player->SetTag("Untagged");
  wallet->AddCoin(100);
  shop->BuyHealth();  // no player: only the stored total grows
  EXPECT_EQ(shop->CurrentPlayerHealth, 75);
  EXPECT_EQ(health->MaximumHealth, 60);
}

TEST_F(CoinsTest, CoinPickedUpByAnythingThatEnters) {
  CoinManager* wallet = Wallet(0);
  SceneObject* coinObject = w->CreateObject("Coin");
  auto* coin = coinObject->AddComponent<CoinPick>();
  coin->CoinToGive = 5;
  int actions = 0;
  coin->DoActionOnPick.AddListener([&] { ++actions; });
  // The crate has no Character component, and the coin accepts it all the same.
  coin->PickBy(w->CreateObject("Crate"));
  EXPECT_EQ(wallet->CoinsAvailable, 5);
  EXPECT_FALSE(coinObject->ActiveSelf());
  EXPECT_EQ(actions, 1);

  // The kit's own pick-up takes players only.
  auto* kit = w->CreateObject("Item")->AddComponent<Korvani::Tools::PickableItem>();
  kit->PickBy(w->CreateObject("Crate"));
  EXPECT_TRUE(kit->Owner().ActiveSelf());
  SceneObject* player = w->CreateObject("Player");
  // The character type decides here; the object carries no player tag.
  player->AddComponent<Character>()->CharacterType = Character::CharacterTypes::Player;
  kit->PickBy(player);
  EXPECT_FALSE(kit->Owner().ActiveSelf());
}

TEST_F(CoinsTest, BoughtHealthIsTheMaximumAgainAfterARelaunch) {
  CoinManager* wallet = Wallet(1000);
  (void)wallet;
  // Gives the player a base of 100 at every launch, as authored data would. The bought health
  // isn't part of it and must be added again from the store.
  auto makePlayer = [this] {
    SceneObject* player = w->CreateObject("Player");
    player->SetTag("Player");
    auto* health = player->AddComponent<Korvani::Tools::Health>();
    health->MaximumHealth = health->InitialHealth = 100;
    return health;
  };
  Korvani::Tools::Health* health = makePlayer();
  auto* shop = w->CreateObject("Shop")->AddComponent<IncrementalHelper>();
  w.Step();
  shop->BuyHealth();
  shop->BuyHealth();
  ASSERT_EQ(health->MaximumHealth, 150);

  w.Restart();
  ASSERT_TRUE(w.settings().Reopen());
  health = makePlayer();
  // Rewrites the coin balance only; the bought health is saved under its own key and survives.
  Wallet(1000);
  w->CreateObject("Shop")->AddComponent<IncrementalHelper>();
  w.Step();
  // 100 + 25 + 25 again: the saved bonus is applied once, without a new purchase.
  EXPECT_EQ(health->MaximumHealth, 150);
  EXPECT_EQ(health->InitialHealth, 150);
  EXPECT_EQ(health->CurrentHealth, 150);
}

// A level number from outside far past any table: clamped where it is read, and every price
// and reward worked out from it stays a whole 32-bit number.
TEST_F(CoinsTest, HugeLevelNumbersKeepPricesWhole) {
  SettingsStore::SetInt("MaxPassedLevel", 2'000'000'000);
  w->CreateObject("Manager")->AddComponent<MyGameManager>();
  EXPECT_EQ(MyGameManager::CurLevelNum, MyGameManager::kMaxLevelNum);
  EXPECT_EQ(MyGameManager::ClampLevelNum(-4), 0);
  CoinManager* wallet = Wallet(0);
  auto* shop = w->CreateObject("Shop")->AddComponent<IncrementalHelper>();
  w.Step();
  // The price follows the clamped level: 50 at level 0, and 50 more for each level after it.
  EXPECT_EQ(shop->curCostHealth, 50 * (MyGameManager::kMaxLevelNum + 1));

  wallet->CoinsPerLevel = 1'000'000;
  // This price is 147 below the largest int, so the rise at the next start would run past it.
  wallet->CostPerRth = 2'147'483'500;
  shop->UpdateBtnState();
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  MMGameEvent::Trigger(GameEventNames::SectionCompleted);
  constexpr int kMax = 2'147'483'647;
  EXPECT_EQ(shop->curCostHealth, kMax);
  EXPECT_EQ(wallet->CostPerRth, kMax);
  EXPECT_EQ(wallet->CoinsGotPerLevel, kMax);
  // The wallet already holds the largest int after the reward, so these 100 coins must leave it
  // there and not wrap to a negative balance.
  wallet->AddCoin(100);
  EXPECT_EQ(wallet->CoinsAvailable, kMax);
}
