/*
 * Sets a sleeping enemy at the origin, 30 units from a player, and checks what wakes it, how fast
 * it runs and what brings it down. Its trigger sphere opens at the section start, detection makes
 * it run in place, and the path status then lets it move. Falls are read from an event log, so
 * each scene must be fresh: an enemy that is down stays down, and the log keeps its counts.
 */
#include "characters/chase/chase.h"

#include <gtest/gtest.h>

#include <string>

#include "characters/ragdoll/ragdoll.h"
#include "flow/game_manager.h"
#include "platform/physics/physics.h"
#include "platform/world.h"
#include "support/game_event_log.h"
#include "support/test_world.h"
#include "weapons/throw/pickup.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// A sleeping enemy with one limb under its ragdoll root, and the player.
struct ChaseScene {
  explicit ChaseScene(float frameDt) : tw(frameDt) {
    engine::Physics::ResetSettings();
    // A fixed step of 20 ms at every frame rate means a 30 fps frame can hold two steps and a 144
    // fps frame often none.
    tw->SetFixedDeltaTime(0.02f);
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
    player = tw->CreateObject("Player");
    player->SetTag("Player");
    player->SetPosition(Vec3(0, 0, 30));
    player->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    player->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);

    SceneObject* e = tw->CreateObject("Chaser");
    // Stays inactive until its references are set, so that no component starts on a half-built
    // enemy.
    e->SetActive(false);
    e->SetTag("Enemy");
    auto* body = e->AddComponent<engine::PhysicsBody>();
    body->SetKinematic(true);
    e->AddComponent<engine::SphereCollider>()->SetTrigger(true);
    e->AddComponent<engine::BoxCollider>();
    SceneObject* hips = tw->CreateObject("Hips", e);
    SceneObject* limb = tw->CreateObject("Spine", hips);
    limb->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    limb->AddComponent<engine::PhysicsBody>();
    anim = e->AddComponent<engine::AnimationController>();
    ragdoll = e->AddComponent<RagdollScript>();
    ragdoll->mRagDollType = RagDollType::Enemy;
    ragdoll->parentRagdoll = hips;
    chaser = e->AddComponent<ChaseScript>();
    chaser->CharAnim = anim;
    chaser->RagDollScr = ragdoll;
    // The scene has no floor, so with the check on the enemy would count as ungrounded and fall by
    // itself.
    chaser->m_DisableGroundCheck = true;
    // Reaches past the player at 30, so detection depends on the section start and not on
    // distance.
    chaser->TriggerRadius = 40.0f;
    e->SetActive(true);
    tw.Step();
  }

  TestWorld tw;
  GameEventLog* log = nullptr;
  SceneObject* player = nullptr;
  engine::AnimationController* anim = nullptr;
  RagdollScript* ragdoll = nullptr;
  ChaseScript* chaser = nullptr;
};

TEST(ChaseTest, WakesOnThePlayerAndRunsAtItsSpeedAtAnyFrameRate) {
  for (float fps : {30.0f, 60.0f, 144.0f}) {
    SCOPED_TRACE(fps);
    ChaseScene s(1.0f / fps);
    s.tw.Step(5);
    EXPECT_FALSE(s.chaser->detected);  // the trigger sphere waits for the section start
    MMGameEvent::Trigger(GameEventNames::SectionStart);
    s.tw.StepSeconds(1.2f);
    ASSERT_TRUE(s.chaser->detected);
    EXPECT_TRUE(s.anim->GetBool("Running"));
    // Without the end of its approach path it stays put.
    EXPECT_LT(engine::Magnitude(s.chaser->Owner().Position()), 1e-3f);
    s.chaser->SetPathMoveStatus(true);
    s.tw.Step();
    const float z0 = s.chaser->Owner().Position().z;
    const double t0 = s.tw->Time();
    s.tw.StepSeconds(2.0f);
    // Divides by the time that really passed, since stepping covers whole frames. About 10 units
    // are run, which leaves the player well out of contact.
    const float speed = (s.chaser->Owner().Position().z - z0) / float(s.tw->Time() - t0);
    EXPECT_NEAR(speed, 5.0f, 0.35f);
    EXPECT_FALSE(s.anim->GetBool("Jumping"));
    // A solved level freezes it.
    Korvani::Tools::MyGameManager::Instance()->LevelSolved = true;
    // Gives the enemy time to notice the flag before its position is sampled.
    s.tw.Step(2);
    const Vec3 frozen = s.chaser->Owner().Position();
    s.tw.Step(10);
    EXPECT_EQ(s.chaser->Owner().Position(), frozen);
    EXPECT_FALSE(s.anim->GetBool("Running"));
  }
}

TEST(ChaseTest, LostGroundFellsItOnceAndAMovingAxeSticksInIt) {
  {
    ChaseScene s(1.0f / 60.0f);
    // No ground rays: ungrounded after its first frame, down at the next step.
    SceneObject* other = s.tw->CreateObject("Other");
    other->SetActive(false);
    auto* c = other->AddComponent<ChaseScript>();
    // Shares the scene's ragdoll, so the fall of this second chaser is logged as the enemy's. The
    // first one has its ground check off and cannot cause it.
    c->RagDollScr = s.ragdoll;
    other->SetActive(true);
    s.tw.Step(3);
    EXPECT_EQ(s.log->Count("RAGDOLLDOWN:Enemy"), 1);
    ASSERT_TRUE(s.ragdoll->GotAimed);
    // Cleared on purpose: another death call would fill it in again.
    s.ragdoll->shooter = {};
    s.tw.Step(5);
    EXPECT_FALSE(s.ragdoll->shooter);  // no more death calls once down
  }
  {
    ChaseScene s(1.0f / 60.0f);
    SceneObject* axe = s.tw->CreateObject("Axe");
    axe->SetTag("Weapon");
    axe->SetPosition(Vec3(0, 0, 3));
    axe->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.3f));
    auto* body = axe->AddComponent<engine::PhysicsBody>();
    body->SetUseGravity(false);
    axe->AddComponent<BombSettings>()->WeaponType = WeaponType::Axe;
    s.tw.Step();
    body->SetVelocity(Vec3(0, 0, -20));
    // Twenty frames at speed 20 allow over 6 units, enough to cross the 3 to the enemy. The axe
    // ends up on the limb, not on the enemy's root.
    s.tw.Step(20);
    EXPECT_EQ(s.log->Count("RAGDOLLDOWN:Enemy"), 1);
    EXPECT_EQ(axe->Parent()->Name(), "Spine");
    EXPECT_TRUE(body->IsKinematic());
  }
}

TEST(ChaseTest, OnlyAMovingWeaponWithSettingsOrASpikeFellsIt) {
  struct Case {
    const char* tag;
    bool settings;
    float speed;
    bool falls;
  } cases[] = {{"Weapon", true, 20.0f, true},
               {"Weapon", false, 20.0f, false},
               {"Spike", false, 20.0f, true},
               {"Ground", true, 20.0f, false}};
  // All rows move at the same speed, so the tag and the settings decide. "Ground" with settings
  // shows that settings alone are not enough, and "Spike" shows that it needs none.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.settings ? " with settings" : ""));
    ChaseScene s(1.0f / 60.0f);
    SceneObject* thing = s.tw->CreateObject("Thing");
    thing->SetTag(c.tag);
    thing->SetPosition(Vec3(0, 0, 3));
    thing->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.3f));
    auto* body = thing->AddComponent<engine::PhysicsBody>();
    body->SetUseGravity(false);
    if (c.settings) thing->AddComponent<BombSettings>();
    s.tw.Step();
    body->SetVelocity(Vec3(0, 0, -c.speed));
    s.tw.Step(20);
    EXPECT_EQ(s.log->Count("RAGDOLLDOWN:Enemy"), c.falls ? 1 : 0);
  }
}

}  // namespace
