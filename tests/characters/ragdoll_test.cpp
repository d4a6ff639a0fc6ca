/*
 * Checks characters that fall as ragdolls, from the first hit to the reset, along with the parts
 * that pass hits on and those that react to a fall. A living character has an animator and
 * kinematic limbs. Hits use up its lives, and when none are left the animator goes off and, except
 * after a kick from the ship, a RAGDOLLDOWN event is raised once. Other components use the same
 * events: the game manager counts falls, and SectionPrepare undoes them for the next attempt.
 * Characters are built by the fixture, which also records the events.
 */
#include "characters/ragdoll/ragdoll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "flow/multi_object_pooler.h"
#include "platform/hit_popup.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// Every game event raised while alive, as "Name" or "Name=Value".
class EventTape : public IEventListener<MMGameEvent> {
 public:
  EventTape() { EventBus<MMGameEvent>::Subscribe(this); }
  ~EventTape() override { EventBus<MMGameEvent>::Unsubscribe(this); }
  void OnMMEvent(MMGameEvent e) override {
    lines.push_back(e.EventValue.empty() ? e.EventName.str()
                                         : e.EventName.str() + "=" + e.EventValue.str());
  }
  int Count(const std::string& line) const {
    // Compares whole lines, so "RAGDOLLDOWN" alone would not count an entry "RAGDOLLDOWN=Enemy".
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  std::vector<std::string> lines;
};

class RagdollTest : public ::testing::Test {
 protected:
  RagdollTest() : tw_(0.02f) {
    // The same as the frame step, so that physics keeps pace with the frames a test counts.
    tw_->SetFixedDeltaTime(0.02f);
    Physics::ResetSettings();
  }

  // A character with `limbs` limb bodies under a "Hips" root.
  RagdollScript* Character(const std::string& tag, RagDollType type, int lives, int limbs = 3,
                           const Vec3& at = Vec3(0, 5, 0)) {
    SceneObject* root = tw_->CreateObject("Char");
    root->SetTag(tag);
    root->SetPosition(at);
    // Stays inactive until the limbs and fields are in place, so the script wakes with a complete
    // character.
    root->SetActive(false);
    SceneObject* hips = tw_->CreateObject("Hips", root);
    for (int i = 0; i < limbs; ++i) {
      SceneObject* limb = tw_->CreateObject("Limb" + std::to_string(i), hips);
      // Limbs are 0.6 apart with a radius of 0.25, which leaves a gap of 0.1, so they do not push
      // each other apart when they become dynamic.
      limb->SetLocalPosition(Vec3(0, 0.6f * i, 0));
      limb->AddComponent<SphereCollider>()->SetRadius(0.25f);
      limb->AddComponent<PhysicsBody>();
    }
    root->AddComponent<AnimationController>();
    auto* r = root->AddComponent<RagdollScript>();
    r->mRagDollType = type;
    r->Lives = lives;
    // The limbs are looked for under this object, which has no body of its own. The tests rely on
    // rbs keeping the order of creation, so rbs[1] is "Limb1".
    r->parentRagdoll = hips;
    r->DmgNumberPrefab = popup_;
    root->SetActive(true);
    return r;
  }

  // True for an empty list with either argument, so it proves something only for a character that
  // has limbs.
  static bool AllKinematic(const RagdollScript& r, bool kinematic) {
    for (const auto& b : r.rbs) {
      if (b->IsKinematic() != kinematic) return false;
    }
    return true;
  }

  std::vector<std::string> Popups() {
    std::vector<std::string> out;
    for (HitNumberPopup* p : tw_->FindObjectsOfType<HitNumberPopup>())
      out.push_back(p->Text);
    return out;
  }

  TestWorld tw_;
  EventTape tape_;
  // The long lifetime keeps the numbers alive until a test has read them.
  TemplatePtr popup_ = MakeTemplate(
      "HitNumber", [](SceneObject& o) { o.AddComponent<HitNumberPopup>()->Lifetime = 10.0f; });
};

TEST_F(RagdollTest, LivesNumbersLimbsAndOneReportPerFall) {
  RagdollScript* r = Character("Enemy", RagDollType::Enemy, 3);
  tw_.Step();
  ASSERT_EQ(r->rbs.size(), 3u);
  EXPECT_TRUE(AllKinematic(*r, true));
  EXPECT_TRUE(r->anim->Enabled());
  SceneObject* limb = r->rbs[1]->OwnerPtr();
  r->ShootMe(limb, 1);
  EXPECT_EQ(r->Lives, 2);
  EXPECT_TRUE(AllKinematic(*r, false));  // kept as stated: a non-fatal hit leaves limbs dynamic
  EXPECT_FALSE(r->GotAimed);
  r->ShootMe(limb, 1);
  EXPECT_EQ(tape_.Count("RAGDOLLDOWN=Enemy"), 0);
  r->ShootMe(limb, 1);
  EXPECT_EQ(r->Lives, 0);
  EXPECT_TRUE(r->GotAimed);
  EXPECT_FALSE(r->anim->Enabled());
  EXPECT_EQ(tape_.Count("RAGDOLLDOWN=Enemy"), 1);
  r->ShootMe(limb, 1);  // dead: ignored
  r->ShootMeRandom();
  tw_.Step();
  EXPECT_EQ(tape_.Count("RAGDOLLDOWN=Enemy"), 1);
  // Three hits counted, three numbers shown. The two calls made after death add none.
  EXPECT_EQ(Popups(), (std::vector<std::string>{"1", "1", "1"}));
}

TEST_F(RagdollTest, HitPowerSticksAndRandomHitsSkipTheLastLimb) {
  RagdollScript* r = Character("Enemy", RagDollType::Enemy, 12, 3);
  tw_.Step();
  r->ShootMe(r->rbs[0]->OwnerPtr(), 5);
  // Takes no power of its own and uses the 5 of the previous hit: 12 - 5 - 5 = 2.
  r->ShootMeRandom();
  EXPECT_EQ(r->Lives, 2);
  EXPECT_EQ(Popups(), (std::vector<std::string>{"5", "5"}));
  for (int i = 0; i < 40; ++i) {
    // Each hit takes 5 and a dead ragdoll ignores hits, so without this refill the first round
    // would be the last one to choose a limb.
    r->Lives = 100;
    r->ShootMeRandom();
    EXPECT_NE(r->pointRgb.Get(), r->rbs[2].Get());
  }
  // A point without a body does nothing.
  const int lives = r->Lives;
  // The hips object has no physics body, so there is nothing to hit.
  r->ShootMe(r->parentRagdoll.Get(), 1);
  EXPECT_EQ(r->Lives, lives);
}

TEST_F(RagdollTest, KickFromShipIsSilentAndMayPickTheLastLimb) {
  bool last = false;
  // The choice is random and a kick is fatal, so each round needs a new character. The loop ends
  // as soon as the last limb is picked; with even odds, missing it 30 times has a chance of about
  // one in a billion.
  for (int i = 0; i < 30 && !last; ++i) {
    RagdollScript* r = Character("Crew", RagDollType::Attacker, 1, 2);
    tw_.Step();
    r->KickMeFromShip();
    EXPECT_TRUE(r->GotAimed);
    last = r->pointRgb.Get() == r->rbs[1].Get();
    tw_->Destroy(r->OwnerPtr());
    tw_.Step();
  }
  EXPECT_TRUE(last);
  EXPECT_EQ(tape_.Count("RAGDOLLDOWN=Attacker"), 0);
  EXPECT_TRUE(tw_.log().Contains("KICK ME FROM THE SHIP"));
}

TEST_F(RagdollTest, DestroyWinsOverDisableAndTheEventComesAtOnce) {
  RagdollScript* r = Character("Enemy", RagDollType::Enemy, 1);
  r->destroyOnDead = true;
  r->disableOnDead = true;
  // The reference turns empty when the object is destroyed, which a raw pointer could not show.
  const Ref<SceneObject> obj(r->OwnerPtr());
  tw_.Step();
  r->ShootMeRandom();
  // No step lies between the hit and this check, so the event does not wait for the removal.
  EXPECT_EQ(tape_.Count("RAGDOLLDOWN=Enemy"), 1);
  tw_.StepSeconds(2.9f);
  ASSERT_TRUE(obj);
  EXPECT_TRUE(obj->ActiveSelf());
  // Alive at 2.9 s and gone at 3.1 s. If disabling had won, the object would still exist, only
  // inactive.
  tw_.StepSeconds(0.2f);
  EXPECT_FALSE(obj);
}

TEST_F(RagdollTest, ReportedKinds) {
  // A hit on the Player kind reports the object's tag, such as "Runner2", while MakeRagDoll
  // reports plain "Player". The Civil and Enemy rows report their kind whatever the tag is.
  struct Case {
    RagDollType type;
    const char* tag;
    bool make;  // MakeRagDoll instead of a hit
    const char* expected;
  };
  const Case cases[] = {
      {RagDollType::Player, "Player", false, "RAGDOLLDOWN=Player"},
      {RagDollType::Player, "Runner2", false, "RAGDOLLDOWN=Runner2"},
      {RagDollType::Player, "Runner2", true, "RAGDOLLDOWN=Player"},
      {RagDollType::Civil, "Untagged", false, "RAGDOLLDOWN=Civil"},
      {RagDollType::Enemy, "Untagged", true, "RAGDOLLDOWN=Enemy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Two rows expect the same text, so entries left from an earlier row would spoil the count.
    tape_.lines.clear();
    RagdollScript* r = Character(c.tag, c.type, 1);
    tw_.Step();
    if (c.make) {
      r->MakeRagDoll();
    } else {
      r->ShootMeRandom();
    }
    EXPECT_EQ(tape_.Count(c.expected), 1);
    tw_->Destroy(r->OwnerPtr());
    tw_.Step();
  }
}

TEST_F(RagdollTest, ResetOnSectionPrepareAndExplosionPushSticks) {
  RagdollScript* r = Character("Enemy", RagDollType::Enemy, 3);
  tw_.Step();
  // The centre is at the origin and the character stands at height 5, so a push away from it has
  // to point upwards.
  r->SetBombParam(Vec3(0, 0, 0), 50.0f, 0.0f, 100.0f);
  r->bombExpl = true;
  // Matches the three lives, so that the random hit below is fatal.
  r->EnemyHitPower = 3;
  r->ShootMeRandom();
  ASSERT_TRUE(r->GotAimed);
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  tw_.Step(2);
  EXPECT_FALSE(r->GotAimed);
  EXPECT_EQ(r->Lives, 1);  // kept as stated: the constant 1
  EXPECT_TRUE(AllKinematic(*r, true));
  EXPECT_TRUE(r->anim->Enabled());
  // Dies again by a plain hit: still pushed away from the old centre, upwards here.
  PhysicsBody* limb = r->rbs[0].Get();
  // After the reset there is one life, so a hit of 1 is enough for a second death.
  r->ShootMe(limb->OwnerPtr(), 1);
  EXPECT_GT(limb->Velocity().y, 0.0f);
}

TEST_F(RagdollTest, RandomEntriesWithoutLimbsDoNothing) {
  RagdollScript* r = Character("Enemy", RagDollType::Enemy, 1, 0);
  tw_.Step();
  r->ShootMeRandom();
  r->BombShootMeRandom();
  // Without a limb to choose, the call ends before it can touch the lives, so even a character
  // with one life stays up.
  EXPECT_FALSE(r->GotAimed);
  EXPECT_TRUE(tw_.log().Contains("no limbs"));
  EXPECT_EQ(tape_.Count("RAGDOLLDOWN=Enemy"), 0);
}

TEST_F(RagdollTest, RelaysFromTriggersAndFeet) {
  // At height 0.25 the foot, with its radius of 0.25, just touches height 0, where the floor added
  // later has its top.
  RagdollScript* r = Character("Enemy", RagDollType::Enemy, 2, 2, Vec3(0, 0.25f, 0));
  SceneObject* head = r->rbs[1]->OwnerPtr();
  head->AddComponent<HelperRagdollRef>()->RagDollScrRef = r;
  head->GetComponent<Collider>()->SetTrigger(true);
  SceneObject* foot = r->rbs[0]->OwnerPtr();
  auto* feet = foot->AddComponent<CheckRagdollFeet>();
  feet->rgl = r;
  feet->TagsToCheck = {"Ground"};
  tw_.Step();
  // A dynamic box tagged "Ground" dropped onto the head trigger: one hit through the relay.
  SceneObject* axe = tw_->CreateObject("Axe");
  // The box starts inside the head trigger and has no gravity, so it stays there. That one entry
  // takes the lives from 2 to 1 and makes the limbs dynamic.
  axe->SetPosition(head->Position());
  axe->AddComponent<BoxCollider>()->SetSize(Vec3(0.2f));
  axe->AddComponent<PhysicsBody>()->SetUseGravity(false);
  tw_.Step(2);
  EXPECT_EQ(r->Lives, 1);
  EXPECT_EQ(r->shooter.Get(), axe);
  EXPECT_TRUE(tw_.log().Contains("Limb1 has Triggered with Axe"));
  // The foot, now dynamic, touches a static "Ground": the second hit kills.
  SceneObject* ground = tw_->CreateObject("Floor");
  ground->SetTag("Ground");
  ground->SetPosition(Vec3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>()->SetSize(Vec3(10, 1, 10));
  // Removed first, so that the second life can only be lost through the foot and not through
  // another touch on the head.
  tw_->Destroy(axe);
  tw_.Step(30);
  EXPECT_TRUE(r->GotAimed);
  EXPECT_EQ(tape_.Count("RAGDOLLDOWN=Enemy"), 1);
}

// Hands out inactive copies of its one template.
class TestPool : public MMObjectPooler {
 public:
  TemplatePtr tmpl;
  // Makes a new copy on each call and reuses none. An unset template or a different name gives
  // null.
  SceneObject* GetPooledByName(std::string_view name) override {
    if (!tmpl || tmpl->name != name) return nullptr;
    InstantiateOptions o;
    o.inactive = true;
    return Instantiate(tmpl, o);
  }
};

TEST_F(RagdollTest, PlayerDeathRagdollOncePerAttempt) {
  auto* pool = tw_->CreateObject("Pool")->AddComponent<TestPool>();
  pool->tmpl = MakeTemplate("DeadPlayer", [](SceneObject& o) {
    o.AddComponent<SphereCollider>();
    auto* b = o.AddComponent<PhysicsBody>();
    auto* kick = o.AddComponent<RagDollRef>();
    kick->mRgbToKick = b;
    kick->ModeF = ForceMode::Impulse;
  });
  SceneObject* player = tw_->CreateObject("Player");
  SceneObject* model = tw_->CreateObject("Model", player);
  model->SetPosition(Vec3(2, 0, 7));
  auto* death = player->AddComponent<PlayerCtrlDeath>();
  // The same template that the pool holds, so a lookup by its name succeeds.
  death->mRagdollPrefab = pool->tmpl;
  death->mCurrentCharTrans = model;
  tw_.Step();
  MMGameEvent::Trigger(GameEventNames::GameOver, "Player");
  // A game over for someone else must not add a second ragdoll.
  MMGameEvent::Trigger(GameEventNames::GameOver, "Enemy");
  tw_.Step();
  EXPECT_FALSE(model->ActiveSelf());
  ASSERT_EQ(tw_->FindObjectsOfType<RagDollRef>().size(), 1u);
  SceneObject* ragdoll = death->mRagdoll.Get();
  ASSERT_NE(ragdoll, nullptr);
  // The impulse was given to the copy's own body, so the ragdoll is already moving after one step.
  EXPECT_NE(ragdoll->GetComponent<PhysicsBody>()->Velocity(), Vec3(0.0f));
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  tw_.Step();
  EXPECT_TRUE(model->ActiveSelf());
  EXPECT_FALSE(death->mRagdoll);
  MMGameEvent::Trigger(GameEventNames::GameOver, "Player");
  tw_.Step();
  // Still one: the ragdoll of the first attempt has gone, and the new death has produced its own.
  EXPECT_EQ(tw_->FindObjectsOfType<RagDollRef>().size(), 1u);
}

TEST_F(RagdollTest, FallsCountedByTheGameManager) {
  auto* gm = tw_->CreateObject("GM")->AddComponent<Korvani::Tools::MyGameManager>();
  RagdollScript* a = Character("Enemy", RagDollType::Enemy, 1);
  RagdollScript* b = Character("Enemy", RagDollType::Enemy, 1);
  RagdollScript* civil = Character("Civ", RagDollType::Civil, 1);
  tw_.Step();
  a->ShootMeRandom();
  b->MakeRagDoll();
  a->ShootMeRandom();  // already down: not counted again
  // Both ways of falling count once each, a fatal hit and a direct MakeRagDoll.
  EXPECT_EQ(gm->enemyDown, 2);
  // Without a level builder the first fall won that attempt; the civil falls in a new one.
  ASSERT_TRUE(gm->LevelSolved);
  MMGameEvent::Trigger("SectionStart");
  civil->ShootMeRandom();
  // The fall of a civilian costs the player the game, so the event names the player and not the
  // civilian.
  EXPECT_EQ(tape_.Count("GameOver=Player"), 1);
  EXPECT_TRUE(gm->playerDead);
}

TEST_F(RagdollTest, MarkersAndTargets) {
  SceneObject* boss = tw_->CreateObject("Boss");
  boss->AddComponent<MainEnemy>()->TriggerWallDown();
  // Name-only raises: the value is whatever the previous raise left.
  ASSERT_EQ(tape_.lines.size(), 2u);
  // Tests for a prefix, because an old value may follow the name.
  EXPECT_EQ(tape_.lines[0].rfind("WALLEXLODED", 0), 0u);
  EXPECT_EQ(tape_.lines[1].rfind("SHOWMOTIVATION", 0), 0u);
  SceneObject* section = tw_->CreateObject("Section");
  SceneObject* part = tw_->CreateObject("Part", section);
  auto* marker = tw_->CreateObject("Marker", part)->AddComponent<CheckParent>();
  tw_.Step();
  // The parent found is the section two levels up and not "Part", the marker's direct parent.
  EXPECT_EQ(marker->MyParent.Get(), section);
  auto* targets = boss->AddComponent<MyTargets>();
  auto* renderer = boss->AddComponent<Renderer>();
  targets->playerRendere = {renderer};
  targets->DeathMat = MakeMaterial("Death");
  targets->SetAimed();
  EXPECT_TRUE(targets->Aimed);
  EXPECT_EQ(renderer->MaterialCount(), 2u);
  targets->ResetMe();
  EXPECT_FALSE(targets->Aimed);
}

}  // namespace
