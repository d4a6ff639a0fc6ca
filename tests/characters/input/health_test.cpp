/*
 * Checks the life cycle of a character's health: taking hits, dying, reviving, healing and filling
 * the HUD bar. The first world step initialises the component, so starting values are set before
 * it and hits are dealt after it. Results are read from three places: the component's fields,
 * counters fed by its callbacks, and a listener that records what it raises on the event buses.
 * The last argument of Damage, skipKill, lets a test bring health to zero without running the
 * death.
 */
#include "characters/input/health.h"

#include <gtest/gtest.h>

#include <vector>

#include "characters/character.h"
#include "flow/game_events.h"
#include "hud/gui_manager.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "support/test_world.h"

using namespace engine;
using Korvani::Tools::FillBarWidget;
using Korvani::Tools::GUIManager;
using Korvani::Tools::Health;

namespace {

// Records player deaths and points from the two buses. It subscribes with its own address, so the
// destructor has to unsubscribe before that address goes stale.
struct Heard : IEventListener<VantorEvent>, IEventListener<VantorPointEvent> {
  Heard() {
    EventBus<VantorEvent>::Subscribe(this);
    EventBus<VantorPointEvent>::Subscribe(this);
  }
  ~Heard() override {
    EventBus<VantorEvent>::Unsubscribe(this);
    EventBus<VantorPointEvent>::Unsubscribe(this);
  }
  void OnMMEvent(VantorEvent e) override {
    if (e.EventType == VantorEventTypes::PlayerDeath) deaths.push_back(e.OriginCharacter.Get());
  }
  // Keeps even a value of 0, so an empty list means that no points event was raised.
  void OnMMEvent(VantorPointEvent e) override { points.push_back(e.Points); }
  std::vector<Character*> deaths;
  std::vector<int> points;
};

// Builds a player with a collider and a child model, the two things a death switches off, and
// counts the three callbacks.
class HealthTest : public ::testing::Test {
 protected:
  HealthTest() {
    player = tw->CreateObject("Player");
    player->SetPosition(Vec3(1, 0, 2));
    character = player->AddComponent<Character>();
    character->CharacterType = Character::CharacterTypes::Player;
    collider = player->AddComponent<SphereCollider>();
    model = tw->CreateObject("Model", player);
    health = player->AddComponent<Health>();
    health->Model = model;
    health->OnHit.AddListener([this] { ++hits; });
    health->OnDeath.AddListener([this] { ++deathCallbacks; });
    health->OnRevive.AddListener([this] { ++revives; });
  }

  // The counters are declared before the world and so outlive it, which keeps the listeners'
  // captured pointer usable while the world is torn down.
  int hits = 0;
  int deathCallbacks = 0;
  int revives = 0;
  TestWorld tw{0.1f};
  Heard heard;  // after the world: it listens on the world's bus
  SceneObject* player;
  Character* character;
  SphereCollider* collider;
  SceneObject* model;
  Health* health;
};

}  // namespace

// InitialHealth is changed before the first step because that step copies it into CurrentHealth.
TEST_F(HealthTest, StartsAtInitialHealth) {
  health->InitialHealth = 7;
  tw.Step();
  EXPECT_EQ(health->CurrentHealth, 7);
  EXPECT_FALSE(health->Invulnerable);
}

TEST_F(HealthTest, DamageTable) {
  struct Case {
    int start;
    bool invulnerable;
    int damage;
    int expected;
    int hits;
  };
  const Case cases[] = {
      {10, false, 3, 7, 1},
      {10, false, 15, 0, 1},  // never below zero
      {10, true, 3, 10, 0},   // invulnerable: nothing at all
      {0, false, 3, 0, 0},    // already dead
  };
  tw.Step();
  // Each row sets health and invulnerability directly, so no row depends on the one before. In the
  // second, 10 - 15 stops at 0 and still counts as one hit.
  for (const Case& c : cases) {
    hits = 0;
    health->CurrentHealth = c.start;
    health->Invulnerable = c.invulnerable;
    health->Damage(c.damage, player, true);
    EXPECT_EQ(health->CurrentHealth, c.expected) << c.start << " " << c.damage;
    EXPECT_EQ(hits, c.hits) << c.start << " " << c.damage;
  }
  EXPECT_TRUE(heard.deaths.empty()) << "skipKill never kills";
  EXPECT_TRUE(player->ActiveSelf());
  EXPECT_EQ(deathCallbacks, 0);
}

// Zero health alone does not mean dead. The table's last row refuses the hit because its character
// started with health; this one started with none, so the hit still counts.
TEST_F(HealthTest, CharacterWithoutInitialHealthCanStillBeHit) {
  health->InitialHealth = 0;
  tw.Step();
  health->Damage(2, player, true);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(health->CurrentHealth, 0);
}

TEST_F(HealthTest, KillingBlowWithoutSkipKillRunsTheDeath) {
  health->PointsWhenDestroyed = 30;
  tw.Step();
  // With skipKill false, 10 - 15 goes on into the death within the same call, so the checks need
  // no further step.
  health->Damage(15, player, false);
  EXPECT_EQ(health->CurrentHealth, 0);
  ASSERT_EQ(heard.deaths.size(), 1u);
  EXPECT_EQ(heard.deaths[0], character);
  EXPECT_EQ(heard.points, std::vector<int>{30});
  EXPECT_EQ(deathCallbacks, 1);
  EXPECT_FALSE(collider->Enabled());
  EXPECT_FALSE(model->ActiveSelf());
  EXPECT_FALSE(player->ActiveSelf()) << "switched off, not destroyed";
  EXPECT_FALSE(player->IsDestroyPending());
}

TEST_F(HealthTest, DeathOfANonPlayerRaisesNoPlayerDeathAndWaitsForTheDelay) {
  character->CharacterType = Character::CharacterTypes::AI;
  health->DelayBeforeDestruction = 0.5f;
  health->DisableModelOnDeath = false;
  tw.Step();
  health->Kill();
  EXPECT_TRUE(heard.deaths.empty());
  EXPECT_TRUE(heard.points.empty());
  // Between the death and the delayed switch-off, the character must not take more damage.
  EXPECT_TRUE(health->Invulnerable);
  // The delay is 0.5 s: at 0.3 s the object is still active, at 0.6 s it is off.
  tw.StepSeconds(0.3f);
  EXPECT_TRUE(player->ActiveSelf());
  tw.StepSeconds(0.3f);
  EXPECT_FALSE(player->ActiveSelf());
}

TEST_F(HealthTest, InvincibilityAfterAHitLastsItsDuration) {
  tw.Step();
  // The fourth argument is how long the hit protects, here 0.5 s. The second hit falls inside that
  // time and health stays at 9.
  health->Damage(1, player, 1.0f, 0.5f, true);
  EXPECT_TRUE(health->Invulnerable);
  health->Damage(1, player, 1.0f, 0.5f, true);
  EXPECT_EQ(health->CurrentHealth, 9);
  tw.StepSeconds(0.6f);
  EXPECT_FALSE(health->Invulnerable);
  // A duration of 0 must leave no protection behind, not one that never ends.
  health->Damage(1, player, 1.0f, 0.0f, true);
  EXPECT_EQ(health->CurrentHealth, 8);
  EXPECT_FALSE(health->Invulnerable);
}

TEST_F(HealthTest, FiveArgumentDamageTriggersTheAnimation) {
  auto* anim = model->AddComponent<AnimationController>();
  anim->AddParameter("Damage", AnimationController::ParameterType::Trigger);
  tw.Step();
  health->Damage(1, player, true);
  // Checked before the longer overload is called, since that one sets the trigger. The short
  // overload takes health without asking for the animation.
  EXPECT_FALSE(anim->GetBool("Damage"));
  health->Damage(1, player, 1.0f, 0.0f, true);
  EXPECT_TRUE(anim->GetBool("Damage"));
}

TEST_F(HealthTest, GetHealthStopsAtTheMaximum) {
  tw.Step();
  health->CurrentHealth = 8;
  // 8 + 5 would be 13, so it is held at 10; from 3 the full 5 fits.
  health->GetHealth(5);
  EXPECT_EQ(health->CurrentHealth, 10);
  health->CurrentHealth = 3;
  health->GetHealth(5);
  EXPECT_EQ(health->CurrentHealth, 8);
}

TEST_F(HealthTest, ReviveRestoresEverything) {
  auto material = MakeMaterial("Body");
  const int colorId = ShaderProperty::PropertyToID("_DiffuseColor");
  material->SetColor(colorId, Color::Green());
  auto* renderer = player->AddComponent<Renderer>(std::vector<MaterialPtr>{material});
  health->RespawnAtInitialLocation = true;
  health->DestroyOnDeath = false;
  // The start position is taken up to this step, so the later move to (5, 0, 5) gives Revive
  // something to undo.
  tw.Step();
  PropertyBlock flash;
  flash.SetColor(colorId, Color::Red());
  // The red lies over the material's green as an override. Revive has to clear it for the green to
  // show again.
  renderer->SetPropertyBlock(flash, 0);
  player->SetPosition(Vec3(5, 0, 5));
  health->Damage(20, player, false);
  // Without a real death first, the checks after Revive would prove nothing.
  ASSERT_FALSE(collider->Enabled());

  health->Revive();
  EXPECT_EQ(health->CurrentHealth, 10);
  EXPECT_TRUE(collider->Enabled());
  EXPECT_TRUE(model->ActiveSelf());
  EXPECT_EQ(player->Position(), Vec3(1, 0, 2));
  EXPECT_EQ(renderer->ShownColor(0, colorId), Color::Green());
  EXPECT_EQ(revives, 1);
  health->Damage(1, player, true);
  EXPECT_EQ(health->CurrentHealth, 9) << "damage enabled again";
}

// There is no step here, so nothing has been initialised and no revive callback may fire.
TEST_F(HealthTest, ReviveBeforeInitialisationDoesNothing) {
  health->Revive();
  EXPECT_EQ(revives, 0);
}

TEST_F(HealthTest, ReactivationRestoresInitialHealth) {
  tw.Step();
  health->Damage(4, player, true);
  // Health is 6 at this point; switching the object off and on brings back 10 without a call to
  // Revive.
  player->SetActive(false);
  player->SetActive(true);
  EXPECT_EQ(health->CurrentHealth, 10);
}

TEST_F(HealthTest, PlayerHealthFillsItsHudBar) {
  SceneObject* ui = tw->CreateObject("UI");
  // Kept inactive while it is put together, so the bar is already in the list when the manager
  // wakes.
  ui->SetActive(false);
  auto* gui = ui->AddComponent<GUIManager>();
  auto* bar = tw->CreateObject("Bar", ui)->AddComponent<FillBarWidget>();
  gui->HealthBars.push_back(bar);
  ui->SetActive(true);
  tw.Step();
  health->Damage(3, player, true);
  // 10 - 3 leaves 7 of 10, a fill of 0.7.
  EXPECT_FLOAT_EQ(bar->BarProgress(), 0.7f);
  character->PlayerID = "Player2";
  // Health is full again, but the changed PlayerID no longer matches the bar, so the bar keeps its
  // old fill.
  health->GetHealth(3);
  EXPECT_FLOAT_EQ(bar->BarProgress(), 0.7f) << "another player's bar";
}
