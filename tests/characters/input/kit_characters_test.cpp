/*
 * Checks two kinds of player character, one that walks to a target by itself and one steered by
 * the stick, together with the health and input they depend on. The fixture supplies a world, an
 * on-screen input and one body, and each test adds the character under test and steps once before
 * using it. Game events then move the character between phases: prepare restores it, start lets it
 * act, and a completed section or the player's game over stops it. Outcomes are read from public
 * fields, the physics body, the log and the recorded game overs.
 */
#include "characters/input/kit_characters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/control/drag_throw.h"
#include "characters/duel/duel_characters.h"
#include "characters/input/health.h"
#include "characters/input/input_manager.h"
#include "platform/input/input.h"
#include "support/test_world.h"

using namespace engine;
using Korvani::Tools::Health;
using Korvani::Tools::InputManager;
namespace names = GameEventNames;

namespace {

// Subscribed for exactly its own lifetime. The bus is given this object's address, so it has to
// leave the bus before it is destroyed.
struct GameOvers : IEventListener<MMGameEvent> {
  GameOvers() { EventBus<MMGameEvent>::Subscribe(this); }
  ~GameOvers() override { EventBus<MMGameEvent>::Unsubscribe(this); }
  void OnMMEvent(MMGameEvent e) override {
    if (e.EventName == names::GameOver) values.push_back(e.EventValue.str());
  }
  std::vector<std::string> values;
};

// A mobile kit input (the on-screen controls drive it) and one character body without gravity.
class KitCharacterTest : public ::testing::Test {
 protected:
  KitCharacterTest() {
    Input::Reset();
    Physics::ResetSettings();
    tw->SetFixedDeltaTime(0.02f);
    input = tw->CreateObject("Input")->AddComponent<InputManager>();
    input->IsMobile = true;
    body = tw->CreateObject("Character");
    body->AddComponent<SphereCollider>();
    rb = body->AddComponent<PhysicsBody>();
    // Vertical speed then comes from the character alone, which the jump and dash checks rely on.
    rb->SetUseGravity(false);
    // On the model: an animator writes its pose over a kinematic body of its own object.
    anim = tw->CreateObject("Model", body)->AddComponent<AnimationController>();
  }
  ~KitCharacterTest() override { Input::Reset(); }

  // Builds a contact by hand so that a test can call the handler directly, without waiting for
  // physics. Only the other object is filled in, and the tag also serves as its name.
  Contact TouchBy(const char* tag) {
    SceneObject* other = tw->CreateObject(tag);
    other->SetTag(tag);
    Contact c;
    c.gameObject = other;
    return c;
  }

  TestWorld tw{0.02f};
  GameOvers gameOvers;  // after the world: it listens on the world's bus
  // These pointers are borrowed: the world owns the objects behind them.
  InputManager* input;
  SceneObject* body;
  PhysicsBody* rb;
  AnimationController* anim;
};

}  // namespace

TEST_F(KitCharacterTest, EnemyTouchAtOneHitPointEndsTheGameOnceUntilTheNextStart) {
  auto* health = body->AddComponent<Health>();
  // Set before the first step so that the health starts at 1 and a single enemy touch is fatal.
  health->InitialHealth = 1;
  auto* player = body->AddComponent<AutoMovePlayer>();
  tw.Step();
  player->OnContactEnter(TouchBy("Untagged"));
  EXPECT_EQ(health->CurrentHealth, 1) << "only enemies hurt";
  player->OnContactEnter(TouchBy("Enemy"));
  EXPECT_EQ(gameOvers.values, std::vector<std::string>{"Player"});
  EXPECT_TRUE(player->isDeath);
  EXPECT_TRUE(tw.log().Contains("<Color=Blue>Attacked by: Enemy </Color>"));
  player->OnContactEnter(TouchBy("Enemy"));
  player->OnContactEnter(TouchBy("Enemy"));
  EXPECT_EQ(gameOvers.values.size(), 1u);
  EXPECT_TRUE(body->ActiveSelf()) << "the health never kills the player itself";

  MMGameEvent::Trigger(names::SectionPrepare);
  EXPECT_EQ(health->CurrentHealth, 1) << "revived";
  player->OnContactEnter(TouchBy("Enemy"));
  EXPECT_EQ(gameOvers.values.size(), 1u) << "still down until the start";
  // Prepare and start do separate jobs: the first gives the health back, the second makes the
  // player able to die again. A touch between the two must not raise another game over.
  MMGameEvent::Trigger(names::SectionStart);
  player->OnContactEnter(TouchBy("Enemy"));
  EXPECT_EQ(gameOvers.values.size(), 2u);
}

TEST_F(KitCharacterTest, TheWalkerSwitchesTheDragHandAndMarksTheDuelPlayerDown) {
  // Neither the hand nor the duel player is handed to the walker, which has to find both in the
  // world.
  auto* hand = tw->CreateObject("Hand")->AddComponent<TouchAndDrag>();
  auto* duel = tw->CreateObject("Duel")->AddComponent<PlayerSwipeMove>();
  auto* health = body->AddComponent<Health>();
  health->InitialHealth = 1;
  auto* player = body->AddComponent<AutoMovePlayer>();
  tw.Step();
  MMGameEvent::Trigger(names::SectionCompleted);
  EXPECT_TRUE(hand->ControlDisabled) << "no throwing after the section is won";
  MMGameEvent::Trigger(names::SectionStart);
  EXPECT_FALSE(hand->ControlDisabled);
  // Fatal at one hit point. The death must also reach the duel player, which sits on another
  // object.
  player->TakeDamange(1, false);
  EXPECT_TRUE(player->isDeath);
  EXPECT_TRUE(duel->isDeath);

  // Another level's hand, switched off with its level, is left alone: nothing here would give
  // it back.
  MMGameEvent::Trigger(names::SectionPrepare);
  MMGameEvent::Trigger(names::SectionStart);
  // The hand is enabled at this point, so a flag that is still false after the event shows that it
  // was passed over.
  hand->Owner().SetActive(false);
  MMGameEvent::Trigger(names::SectionCompleted);
  EXPECT_FALSE(hand->ControlDisabled);
}

TEST_F(KitCharacterTest, DamageThatLeavesHealthOnlyHurts) {
  auto* health = body->AddComponent<Health>();
  auto* player = body->AddComponent<AutoMovePlayer>();
  tw.Step();
  player->TakeDamange(3, false);
  player->TakeDamange(2, true);
  // The health keeps its default here. Losing 3 and then 2 to leave 5 fits a default of 10, with
  // the full amount taken whatever the second argument is.
  EXPECT_EQ(health->CurrentHealth, 5);
  EXPECT_TRUE(gameOvers.values.empty());
  EXPECT_FALSE(player->isDeath);
}

TEST_F(KitCharacterTest, WalksToItsTargetKinematicallyThenStops) {
  auto* player = body->AddComponent<AutoMovePlayer>();
  SceneObject* look = tw->CreateObject("LookHere");
  look->SetPosition(Vec3(10, 0, 0));
  tw.Step();
  player->target = Vec3(0, 0, 1);
  player->LookAtTrans = look;
  tw.Step();
  EXPECT_TRUE(player->moving);
  EXPECT_TRUE(rb->IsKinematic());
  // One step at 5 units a second is 5 x 0.02 = 0.1. The whole unit takes about ten steps, well
  // within the half second stepped below.
  EXPECT_NEAR(body->Position().z, 5.0f * 0.02f, 1e-4f);
  EXPECT_GT(body->Forward().x, 0.0f) << "turning towards the looked-at object";
  tw.StepSeconds(0.5f);
  EXPECT_FALSE(player->moving);
  // The body is kinematic for the walk only and goes back to physics on arrival. The 0.1 allowed
  // on the position below is one step of travel.
  EXPECT_FALSE(rb->IsKinematic());
  EXPECT_NEAR(body->Position().z, 1.0f, 0.1f);
  EXPECT_FALSE(player->LookAtTrans) << "cleared once there";

  // Winning clears the target and makes the body kinematic again, but it keeps detecting
  // collisions.
  MMGameEvent::Trigger(names::SectionCompleted);
  EXPECT_EQ(player->target, Vec3(0.0f));
  EXPECT_TRUE(rb->IsKinematic());
  EXPECT_TRUE(rb->DetectCollisions());
}

TEST_F(KitCharacterTest, SetTargetTurnsOverASecondAndSetsTheTarget) {
  auto* player = body->AddComponent<AutoMovePlayer>();
  tw.Step();
  // The one vector is used in two ways: stored at once as the target, and taken as Euler angles
  // that the body reaches over a second.
  player->SetTarget(Vec3(0, 90, 0));
  EXPECT_EQ(player->target, Vec3(0, 90, 0));
  tw.StepSeconds(1.1f);
  EXPECT_NEAR(body->EulerAngles().y, 90.0f, 0.5f);
}

TEST_F(KitCharacterTest, ButtonsShootJumpAndDash) {
  // The dash speed depends on the drag. With a drag of 0 the logarithm in the expected value below
  // would be ln 1 = 0 and there would be no dash to measure.
  rb->SetDrag(1.0f);
  auto* player = body->AddComponent<AutoMovePlayer>();
  player->CharAnim = anim;
  tw.Step();
  input->ShootButtonDown();
  input->JumpButtonDown();
  tw.Step();
  EXPECT_TRUE(anim->GetBool("ShootBall"));
  // The launch speed that rises JumpHeight against a gravity of 9.81; a height of 1 would need
  // about 4.43. The tolerance leaves room for one step of drag.
  const float jump = std::sqrt(2.0f * 9.81f * player->JumpHeight);
  EXPECT_NEAR(rb->Velocity().y, jump, 0.2f);

  // Removes the jump's speed, so that the values read next belong to the dash alone.
  rb->SetVelocity(Vec3(0.0f));
  input->DashButtonDown();
  tw.Step();
  const float dt = 0.02f;
  // With a step of 0.02 and a drag of 1 this is 5 x ln(1 / 1.02) / -0.02, about 4.95, along z
  // because the body has not turned.
  const float dash = 5.0f * std::log(1.0f / (dt * 1.0f + 1.0f)) / -dt;
  EXPECT_NEAR(rb->Velocity().z, dash, 0.3f);
  EXPECT_NEAR(rb->Velocity().y, 0.0f, 1e-4f);
  EXPECT_TRUE(tw.log().Contains("OPPONENT: Character is Dashing"));
}

TEST_F(KitCharacterTest, DeadWalkerReadsNoButtons) {
  auto* player = body->AddComponent<AutoMovePlayer>();
  player->CharAnim = anim;
  tw.Step();
  // Up to here the set-up matches the shooting test, so the missing ShootBall below can be put
  // down to the death.
  player->SetDeath();
  input->ShootButtonDown();
  tw.Step();
  EXPECT_FALSE(anim->GetBool("ShootBall"));
}

TEST_F(KitCharacterTest, StickCharacterVelocityModeMovesAtSpeedTimesTheStep) {
  auto* c = body->AddComponent<PhysicsBodyCharacter>();
  c->rgbMoveType = PhysicsBodyCharacter::RGBMoveType::RGBVelocity;
  c->CharAnim = anim;
  tw.Step();
  input->SetMovement(Vec2(0.0f, 1.0f));
  tw.Step(3);
  EXPECT_EQ(rb->Velocity(), Vec3(0.0f)) << "stopped until the level starts";
  MMGameEvent::Trigger(names::SectionStart);
  tw.Step(3);
  // The velocity itself is the speed times the step, 5 x 0.02 = 0.1, and not 5 units a second.
  EXPECT_NEAR(Magnitude(rb->Velocity()), 0.1f, 1e-4f);
  EXPECT_TRUE(anim->GetBool("Running"));

  input->SetMovement(Vec2(0.0f));
  tw.Step();
  EXPECT_EQ(rb->Velocity(), Vec3(0.0f));
  EXPECT_FALSE(anim->GetBool("Running"));
}

TEST_F(KitCharacterTest, StickCharacterStopsOnThePlayersGameOverOrAWin) {
  // A game over counts only with the value "Player", while a completed section stops the character
  // without one. A prepare after the start leaves it moving.
  struct Case {
    const char* event;
    const char* value;
    bool stops;
  };
  const Case cases[] = {
      {names::GameOver, "Player", true},
      {names::GameOver, "Enemy", false},
      {names::SectionCompleted, "", true},
      {names::SectionPrepare, "", false},
  };
  auto* c = body->AddComponent<PhysicsBodyCharacter>();
  tw.Step();
  for (const Case& k : cases) {
    // Clears the stop left by the previous row, which the rows expecting false would otherwise
    // inherit.
    MMGameEvent::Trigger(names::SectionStart);
    MMGameEvent::Trigger(k.event, k.value);
    EXPECT_EQ(c->stopMoving, k.stops) << k.event << " " << k.value;
  }
}

TEST_F(KitCharacterTest, StickCharacterMovesInTheCamerasFrame) {
  SceneObject* cam = tw->CreateObject("Camera");
  // The turn makes stick forward point along world x. The tilt must drop out without shortening
  // the input: the length stays 0.5 and does not shrink to 0.5 x cos 30 = 0.43.
  cam->SetEulerAngles(Vec3(30, 90, 0));  // tilted and turned right
  auto* c = body->AddComponent<PhysicsBodyCharacter>();
  c->CamTrans = cam;
  tw.Step();
  MMGameEvent::Trigger(names::SectionStart);
  input->SetMovement(Vec2(0.0f, 0.5f));
  tw.Step();
  EXPECT_NEAR(c->_inputs.x, 0.5f, 1e-4f);
  EXPECT_NEAR(c->_inputs.y, 0.0f, 1e-6f);
  EXPECT_NEAR(c->_inputs.z, 0.0f, 1e-4f);
  // Taking the difference over a single step leaves out earlier movement: 0.5 x 5 x 0.02 = 0.05.
  const float x = body->Position().x;
  tw.Step();
  EXPECT_NEAR(body->Position().x - x, 0.5f * 5.0f * 0.02f, 1e-3f);

  c->CameraBased = false;
  tw.Step();
  EXPECT_NEAR(c->_inputs.z, 0.5f, 1e-6f);
}
