/*
 * Runs the guns inside a small simulated world and checks magazine, fire rate, bullet life and
 * game events after chosen amounts of stepped time. The fixture prepares a pool and an inactive
 * player; a test adds a gun to that player, wires it, activates it and steps once. Sections are
 * then driven by events, SectionCreated before SectionStart, and results are read from the gun's
 * fields, the pooled bullets, the stored Bullets setting and the recorded events.
 */
#include "weapons/guns/guns.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/level_section_spawner.h"
#include "flow/multi_object_pooler.h"
#include "hud/praise/praise.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/settings_store.h"
#include "platform/ui/graphics.h"
#include "support/event_tape.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// Gravity is off so that a shot flies level and its arrival time is distance over speed. The trail
// starts inactive, so a test can see whether the shot switched it on.
engine::TemplatePtr BulletTemplate(const char* name) {
  return engine::MakeTemplate(name, [](SceneObject& root) {
    root.AddComponent<engine::PhysicsBody>()->SetUseGravity(false);
    root.AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    auto* bullet = root.AddComponent<Bullet>();
    SceneObject* trail = engine::World::Get().CreateObject("Trail", &root);
    trail->SetActive(false);
    bullet->_trail = trail;
  });
}

// A gun model: grips as the first two children of its first child, the bullet on the gun.
engine::TemplatePtr GunTemplate() {
  return engine::MakeTemplate("Pistol", [](SceneObject& root) {
    engine::World& w = engine::World::Get();
    SceneObject* grips = w.CreateObject("Grips", &root);
    w.CreateObject("GripL", grips)->SetLocalPosition(Vec3(-0.1f, 0.0f, 0.0f));
    w.CreateObject("GripR", grips)->SetLocalPosition(Vec3(0.1f, 0.0f, 0.0f));
    SceneObject* muzzle = w.CreateObject("BulletOnGun", &root);
    muzzle->SetLocalPosition(Vec3(0.0f, 0.0f, 0.5f));
    root.AddComponent<WeaponCtrl>()->BulletAttachedOnWeapon = muzzle;
  });
}

class Guns : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    engine::Input::Reset();
    recorder = std::make_unique<GameEventTape>();
    SceneObject* pools = tw->CreateObject("SectionPool");
    pools->SetActive(false);
    floating = engine::MakeTemplate("FloatingText", [](SceneObject& root) {
      root.AddComponent<engine::WorldTextLabel>();
      root.AddComponent<DamagePopup>();
    });
    pools->AddComponent<ZINTMultiObjectPooler>()->Pool = {{bullet, 4, true, true},
                                                          {strong, 2, true, true},
                                                          {slot, 8, true, true},
                                                          {gun, 1, true, true},
                                                          {floating, 2, true, true}};
    pools->SetActive(true);
    tw->CreateObject("FloatingTexts")->AddComponent<FloatingTextManager>()->templateFloating =
        floating;

    player = tw->CreateObject("Player");
    // Stays inactive until a helper has added and wired a gun, so the holder does not start before
    // its gun, hands and targets are set.
    player->SetActive(false);
    holder = player->AddComponent<TargetIKHandler>();
    holder->CurWeaponPrefab = gun;
    holder->WeaponParentTrans = tw->CreateObject("Hands", player);
    holder->LHTarget = tw->CreateObject("LH", player);
    holder->RHTarget = tw->CreateObject("RH", player);
    holder->RIGArms = player->AddComponent<engine::IkRigLayer>();
    slots = tw->CreateObject("Slots", player);
    counter = tw->CreateObject("Counter", player)->AddComponent<engine::WorldTextLabel>();
  }
  void TearDown() override { engine::Input::Reset(); }

  void Wire(GunBase& g) {
    g.targetIkH = holder;
    g.BulletSlotParent = slots;
    g.BulletSlotPrefab = slot;
    g.RayLength = 20.0f;
    g._targetLayer = engine::Physics::kAllLayers;
    g._txtNumOfBullets = counter;
  }
  // Returns a gun that has already run one step. A setting that must be in place at activation
  // comes too late after this call, so the unlimited-ammo test builds its own gun.
  GunAutoShoot* AutoGun(int bullets) {
    auto* g = player->AddComponent<GunAutoShoot>();
    Wire(*g);
    g->_NumOfBullets = bullets;
    g->_BulletPrefabs = {bullet, strong};
    player->SetActive(true);
    tw.Step();
    return g;
  }
  // The order matters: SectionCreated reloads the magazine and the base values, SectionStart lets
  // the auto gun begin firing.
  void StartSection() {
    MMGameEvent::Trigger("SectionCreated");
    MMGameEvent::Trigger("SectionStart");
  }
  // Bullets out of the pool right now.
  int Flying() {
    int n = 0;
    for (Bullet* b : tw.world().FindObjectsOfType<Bullet>())
      n += b->Owner().ActiveInHierarchy() ? 1 : 0;
    return n;
  }
  int ShownSlots() const {
    int n = 0;
    for (SceneObject* s : slots->Children())
      n += s->ActiveSelf() ? 1 : 0;
    return n;
  }
  // The box is 0.5 deep, so its near face lies 0.25 in front of the given point. The tag decides
  // how a bullet reacts: Untagged holds it, Breakable lets it drop.
  SceneObject* Wall(const Vec3& at, const char* tag) {
    SceneObject* wall = tw->CreateObject("Wall");
    wall->SetTag(tag);
    wall->SetPosition(at);
    wall->AddComponent<engine::BoxCollider>()->SetSize(Vec3(4.0f, 4.0f, 0.5f));
    return wall;
  }

  TestWorld tw{1.0f / 50.0f};
  engine::TemplatePtr bullet = BulletTemplate("Bullet");
  engine::TemplatePtr strong = BulletTemplate("StrongBullet");
  engine::TemplatePtr slot = engine::MakeTemplate("Slot", nullptr);
  engine::TemplatePtr gun = GunTemplate();
  engine::TemplatePtr floating;
  std::unique_ptr<GameEventTape> recorder;
  SceneObject* player = nullptr;
  SceneObject* slots = nullptr;
  TargetIKHandler* holder = nullptr;
  engine::WorldTextLabel* counter = nullptr;
};

TEST_F(Guns, TheHolderTakesAPooledGunIntoBothHands) {
  AutoGun(5);
  SceneObject* held = holder->CurWeapon.Get();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->Parent(), holder->WeaponParentTrans.Get());
  EXPECT_EQ(holder->RIGArms->Weight, 1.0f);
  // With the gun at x = 1 the grips, 0.1 to either side, are at 0.9 and 1.1. The hand targets are
  // brought there during the step.
  held->SetPosition(Vec3(1.0f, 2.0f, 3.0f));
  tw.Step();
  EXPECT_EQ(holder->LHTarget->Position(), Vec3(0.9f, 2.0f, 3.0f));
  EXPECT_EQ(holder->RHTarget->Position(), Vec3(1.1f, 2.0f, 3.0f));
  // A Ref becomes empty once its object is destroyed, so it can still be tested later, where the
  // raw pointer could not.
  const engine::Ref<SceneObject> first(held);
  MMGameEvent::Trigger("GameOver", "Player");
  EXPECT_FALSE(holder->CurWeapon);
  EXPECT_EQ(holder->RIGArms->Weight, 0.0f);
  tw.Step();
  // A new attempt hands out a fresh gun.
  MMGameEvent::Trigger("SectionPrepare");
  EXPECT_FALSE(first);
  ASSERT_TRUE(holder->CurWeapon);
  EXPECT_TRUE(holder->CurWeapon->ActiveInHierarchy());
}

TEST_F(Guns, TheAutoGunFiresAtItsRateAndGatesChangeItForTheSectionOnly) {
  GunAutoShoot* g = AutoGun(20);
  EXPECT_EQ(engine::SettingsStore::GetInt("Bullets"), 20);
  StartSection();
  EXPECT_EQ(g->_spawnPoint.Get(), holder->CurWeapon->Find("BulletOnGun"));
  // The first shot comes a full interval after SectionStart: none by 0.99 s, one by 1.02 s, a
  // second by 2.02 s.
  tw.StepSeconds(0.99f);
  EXPECT_EQ(g->_NumOfBullets, 20);
  tw.StepSeconds(0.03f);
  EXPECT_EQ(g->_NumOfBullets, 19);
  EXPECT_EQ(Flying(), 1);
  tw.StepSeconds(1.0f);
  EXPECT_EQ(g->_NumOfBullets, 18);
  EXPECT_EQ(ShownSlots(), 18);

  struct Gate {
    const char* name;
    const char* value;
    float fireRate;
  };
  // Each gate adds its value to the rate left by the one before, and the result is kept from 1 to
  // 4: 1 + 10 gives 4, 4 - 5 gives 1, 1 + 0.5 gives 1.5.
  for (const Gate& gate : std::vector<Gate>{
           {"FireRate", "10", 4.0f}, {"FireRate", "-5", 1.0f}, {"FireRate", "0.5", 1.5f}}) {
    MMGameEvent::Trigger(gate.name, gate.value);
    EXPECT_EQ(g->FireRate, gate.fireRate) << gate.value;
  }
  MMGameEvent::Trigger("BulletSpeed", "3");
  MMGameEvent::Trigger("BulletPower", "2");
  MMGameEvent::Trigger("BulletPower", "lots");
  MMGameEvent::Trigger("FireBullet");
  EXPECT_EQ(g->_bulletSpeed, 15.0f);
  EXPECT_EQ(g->bulletDmgAmount, 2);
  EXPECT_EQ(g->_bulletPrefab, strong);
  // A new section puts the editor values back and reads the bonus that was bought.
  engine::SettingsStore::SetInt("PlayerUpgradeLevel", 1);
  MMGameEvent::Trigger("SectionCreated");
  EXPECT_EQ(g->FireRate, 1.0f);
  EXPECT_EQ(g->_bulletSpeed, 12.0f);
  EXPECT_EQ(g->bulletDmgAmount, 1);
  EXPECT_EQ(g->_bulletPrefab, bullet);
  // Firing lowered the gun's own count to 18 but not the stored 20, so the new section fills the
  // magazine again.
  EXPECT_EQ(g->_NumOfBullets, 20);
  MMGameEvent::Trigger("SectionCompleted");
  tw.StepSeconds(2.0f);
  EXPECT_EQ(g->_NumOfBullets, 20);
}

TEST_F(Guns, TheMagazineIsKeptUnderBulletsAndReadAtEverySection) {
  // A value stored before the gun starts is overwritten by the gun's own 7; one stored later is
  // taken over at the next SectionCreated.
  engine::SettingsStore::SetInt("Bullets", 2);
  GunAutoShoot* g = AutoGun(7);
  EXPECT_EQ(engine::SettingsStore::GetInt("Bullets"), 7);
  engine::SettingsStore::SetInt("Bullets", 3);
  MMGameEvent::Trigger("SectionCreated");
  EXPECT_EQ(g->_NumOfBullets, 3);
  EXPECT_EQ(g->numOfBulletsStart, 3);
  EXPECT_EQ(ShownSlots(), 3);
  tw.StepSeconds(0.3f);
  EXPECT_EQ(counter->GetText(), "3");
  // An empty magazine only warns.
  MMGameEvent::Trigger("SectionStart");
  // Three shots go at 1, 2 and 3 s; the extra time covers a fourth attempt at 4 s, which finds the
  // magazine empty.
  tw.StepSeconds(4.1f);
  EXPECT_EQ(g->_NumOfBullets, 0);
  EXPECT_TRUE(tw.log().Contains("No More Bullets"));
  EXPECT_EQ(recorder->CountName("GameOver"), 0);
}

TEST_F(Guns, UnlimitedAmmoKeepsTheMagazineFull) {
  auto* g = player->AddComponent<GunAutoShoot>();
  Wire(*g);
  g->_NumOfBullets = 4;
  g->_BulletPrefabs = {bullet};
  g->UnlimitedAmmo = true;
  player->SetActive(true);
  tw.Step();
  StartSection();
  tw.StepSeconds(3.1f);
  EXPECT_EQ(g->_NumOfBullets, 4);
  EXPECT_EQ(ShownSlots(), 4);
  // Shots left at 1, 2 and 3 s, and all are still out at 3.1 s: the oldest has used 2.1 s of its 3
  // s life.
  EXPECT_EQ(Flying(), 3);
}

TEST_F(Guns, AddedBulletsStackUpWithAGreenCount) {
  GunAutoShoot* g = AutoGun(2);
  MMGameEvent::Trigger("SectionCreated");
  MMGameEvent::Trigger("AddBullets", "3");
  MMGameEvent::Trigger("AddBullets", "x");
  tw.StepSeconds(0.5f);
  EXPECT_EQ(g->_NumOfBullets, 5);
  EXPECT_EQ(ShownSlots(), 5);
  EXPECT_EQ(slots->Children().back()->LocalPosition().y, 0.2f);
  // The popup comes out of the pool, so it is looked for among all labels. The bullet counter is a
  // label too, hence the match on text and colour.
  const auto texts = tw.world().FindObjectsOfType<engine::WorldTextLabel>();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const engine::WorldTextLabel* t) {
    return t->GetText() == "+3" && t->GetColor() == engine::Color(0, 1, 0, 1);
  }));
}

TEST_F(Guns, ABulletSticksToWhatItHitsAndGoesBackTwoSecondsLater) {
  GunAutoShoot* g = AutoGun(5);
  Wall(Vec3(0.0f, 0.0f, 6.0f), "Untagged");
  StartSection();
  holder->CurWeapon->SetPosition(Vec3(0.0f));
  // The first shot leaves at about 1 s with a speed of 12. From the muzzle at 0.5 to the wall's
  // face at 5.75, less the bullet's radius of 0.1, is 5.15 units or about 0.43 s, so the hit falls
  // inside the 0.6 s stepped below.
  tw.StepSeconds(1.01f);
  std::vector<Bullet*> shot;
  for (Bullet* b : tw.world().FindObjectsOfType<Bullet>())
    shot.push_back(b);
  ASSERT_EQ(shot.size(), 1u);
  Bullet* b = shot[0];
  EXPECT_TRUE(b->_hitsTarget);
  EXPECT_TRUE(b->_trail->ActiveSelf());
  g->canShoot = false;
  tw.StepSeconds(0.6f);
  EXPECT_TRUE(b->_hasHit);
  EXPECT_TRUE(b->_rb->IsKinematic());
  EXPECT_EQ(b->Owner().Parent()->Name(), "Wall");
  // A hit at about 0.43 s plus 2 s gives 2.43 s after the shot; the checks at about 2.4 and 2.7 s
  // lie on either side.
  tw.StepSeconds(1.8f);
  EXPECT_TRUE(b->Owner().ActiveInHierarchy());
  tw.StepSeconds(0.3f);
  EXPECT_FALSE(b->Owner().ActiveInHierarchy());
}

TEST_F(Guns, TheFirstGiveBackWinsAndABreakableHitFallsOn) {
  struct Case {
    const char* tag;
    float wallZ;
    float gone;  // seconds after the shot
  };
  // A hit 2.5 s into the flight goes back at the 3 s life; an early one 2 s after the hit.
  for (const Case& c : std::vector<Case>{{"Breakable", 2.0f, 2.2f}, {"Untagged", 30.5f, 3.0f}}) {
    // Reaching the walls takes (2.0 - 0.25 - 0.1) / 12, about 0.14 s, and (30.5 - 0.25 - 0.1) /
    // 12, about 2.51 s. So the first bullet is due back at 2.14 s, and the second at 3 s instead
    // of 4.51 s.
    SCOPED_TRACE(c.tag);
    TestWorld local{1.0f / 50.0f};
    SceneObject* pool = local->CreateObject("Pool");
    pool->SetActive(false);
    pool->AddComponent<ZINTMultiObjectPooler>()->Pool = {{bullet, 1, true, true}};
    pool->SetActive(true);
    SceneObject* wall = local->CreateObject("Wall");
    wall->SetTag(c.tag);
    wall->SetPosition(Vec3(0.0f, 0.0f, c.wallZ));
    wall->AddComponent<engine::BoxCollider>()->SetSize(Vec3(4.0f, 4.0f, 0.5f));
    // This has to yield the bullet of the local pool, since the steps below advance the local
    // world and not the fixture's.
    SceneObject* o = MMObjectPooler::Instance->GetPooledByName("Bullet");
    o->SetActive(true);
    Bullet* b = o->GetComponent<Bullet>();
    b->Init(Vec3(0.0f, 0.0f, 12.0f), false, 0);
    EXPECT_FALSE(b->_trail->ActiveSelf());
    local.StepSeconds(c.gone - 0.1f);
    EXPECT_TRUE(o->ActiveInHierarchy());
    if (std::string(c.tag) == "Breakable") {
      EXPECT_TRUE(b->_hasHit);
      // An Untagged hit makes the body kinematic; a Breakable one leaves it free to drop. The
      // template has gravity off, so the fall must come from the hit.
      EXPECT_FALSE(b->_rb->IsKinematic());
      EXPECT_LT(o->Position().y, -0.5f);  // falling on under gravity
    }
    local.StepSeconds(0.15f);
    EXPECT_FALSE(o->ActiveInHierarchy());
  }
}

TEST_F(Guns, TheBonusOfAShotDoesNotOutliveTheBullet) {
  SceneObject* o = MMObjectPooler::Instance->GetPooledByName("Bullet");
  o->SetActive(true);
  Bullet* b = o->GetComponent<Bullet>();
  // The base damage of 1 plus the bonus of 3 gives 4. Switching the object off and on copies a
  // trip through the pool, which must bring back the base value.
  b->Init(Vec3(0.0f), false, 3);
  EXPECT_EQ(b->_DamangAmt, 4);
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(b->_DamangAmt, 1);
}

class SpinningGun : public Guns {
 protected:
  // The magazine size goes into the settings and not into the gun's field, so it has to be stored
  // before the gun is activated and the section created.
  GunSprint* Make(int bullets) {
    engine::SettingsStore::SetInt("Bullets", bullets);
    auto* g = player->AddComponent<GunSprint>();
    Wire(*g);
    g->_bulletPrefab = bullet;
    auto* body = player->AddComponent<engine::PhysicsBody>();
    body->SetUseGravity(false);
    body->SetKinematic(true);
    player->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    g->_rb = body;
    player->SetActive(true);
    tw.Step();
    StartSection();
    return g;
  }
  // Press and release get a step each, so the gun meets them in separate frames and a tap lasts
  // 0.04 s.
  void Tap() {
    engine::Input::TouchBegin(0, engine::Vec2(500.0f, 500.0f));
    tw.Step();
    engine::Input::TouchEnd(0);
    tw.Step();
  }
};

TEST_F(SpinningGun, EveryTapFiresAndTurnsTheGunTheSameWayUpToItsLimit) {
  GunSprint* g = Make(30);
  for (int i = 0; i < 8; ++i)
    Tap();
  EXPECT_EQ(g->_NumOfBullets, 22);
  // Each step starts by bringing the spin back within the limit.
  tw.Step(2);
  const float spin = g->_rb->AngularVelocity().y;
  // Turns in alternating directions would cancel out; a spin above 9 shows that they add up, while
  // the cap holds it at 10.
  EXPECT_GT(spin, 9.0f);
  EXPECT_LE(spin, 10.0f + 1e-3f);
  EXPECT_NEAR(g->_rb->AngularVelocity().x, 0.0f, 1e-4f);
}

TEST_F(SpinningGun, AnEmptyMagazineLosesTheLevelAfterOneAndAHalfSeconds) {
  GunSprint* g = Make(1);
  Tap();
  EXPECT_EQ(g->_NumOfBullets, 0);
  EXPECT_EQ(Flying(), 1);
  // This tap finds no bullet left. The loss has to come between 1.4 and 1.6 s after it, and the
  // later tap with two more seconds must not report it again.
  Tap();
  EXPECT_FALSE(g->canRotate);
  tw.StepSeconds(1.4f);
  EXPECT_EQ(recorder->CountName("GameOver"), 0);
  tw.StepSeconds(0.2f);
  EXPECT_EQ(recorder->Count("GameOver:Player"), 1);
  Tap();
  tw.StepSeconds(2.0f);
  EXPECT_EQ(recorder->CountName("GameOver"), 1);
}

TEST_F(SpinningGun, LaterSectionsBringFiveMoreBullets) {
  auto* builder = tw->CreateObject("Builder")->AddComponent<LevelSectionSpawner>();
  GunSprint* g = Make(2);
  // Section 0 leaves the magazine at 2, section 1 makes it 2 + 5 = 7. Turning stays locked from
  // GOTONEXTSEC until SECTIONREACHED.
  builder->CurSectionNum = 0;
  MMGameEvent::Trigger("GOTONEXTSEC");
  tw.StepSeconds(1.0f);
  EXPECT_EQ(g->_NumOfBullets, 2);
  EXPECT_FALSE(g->canRotate);
  builder->CurSectionNum = 1;
  MMGameEvent::Trigger("GOTONEXTSEC");
  tw.StepSeconds(1.0f);
  EXPECT_EQ(g->_NumOfBullets, 7);
  MMGameEvent::Trigger("SECTIONREACHED");
  EXPECT_TRUE(g->canRotate);
}

TEST(DestructibleTarget, PaysItsBonusOnceWhenItsLivesRunOut) {
  TestWorld tw;
  GameEventTape recorder;
  SceneObject* o = tw->CreateObject("Target");
  o->SetActive(false);
  auto* target = o->AddComponent<DestoryCtrl>();
  target->Lives = 3.0f;
  target->IsCoinBonus = true;
  target->TmpLivesTxt = tw->CreateObject("Lives", o)->AddComponent<engine::WorldTextLabel>();
  target->TmpBonusAmt = tw->CreateObject("Bonus", o)->AddComponent<engine::WorldTextLabel>();
  int coins = 0;
  struct Coins : engine::ScriptComponent, engine::IEventListener<VantorPointEvent> {
    explicit Coins(int* n) : n_(n) { ListenTo<VantorPointEvent>(this); }
    void OnMMEvent(VantorPointEvent e) override {
      if (e.PointsMethod == PointsMethods::AddCoin) *n_ += e.Points;
    }
    int* n_;
  };
  tw->CreateObject("Wallet")->AddComponent<Coins>(&coins);
  o->SetActive(true);
  tw.Step();
  EXPECT_EQ(target->TmpBonusAmt->GetText(), "5x");
  EXPECT_EQ(target->TmpLivesTxt->GetText(), "3");
  for (const char* shown : {"2", "1"}) {
    target->DecreasLives();
    tw.StepSeconds(0.3f);
    EXPECT_EQ(target->TmpLivesTxt->GetText(), shown);
  }
  EXPECT_EQ(recorder.CountName("AddBullets"), 0);
  // The first call takes the last life and pays; the other two meet a target already destroyed and
  // must neither pay again nor push Lives below 0.
  for (int i = 0; i < 3; ++i)
    target->DecreasLives();
  EXPECT_EQ(recorder.Count("AddBullets:5"), 1);
  EXPECT_EQ(coins, 5);
  EXPECT_TRUE(target->isDestroyed);
  EXPECT_EQ(target->Lives, 0.0f);
}

}  // namespace
