/*
 * Checks props that react to contacts, to distance and to game events. Most tests build a collider
 * with Other and call OnTriggerEnter or OnContactEnter directly, so no real collision is needed;
 * stepping the world then lets the delayed effects run out. The fixture shares a GameEventLog for
 * counting raised events and an ObjectPooler holding the bonuses and the wreck. SectionPrepare is
 * the event that makes used props whole again, and several tests check both sides of it.
 */
#include "props/contact/contact_props.h"

#include <gtest/gtest.h>

#include "flow/object_pooler.h"
#include "platform/physics/physics.h"
#include "platform/world.h"
#include "support/game_event_log.h"
#include "support/test_world.h"
#include "weapons/bombs/spawners.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

class ContactProps : public ::testing::Test {
 protected:
  // Physics settings are global, so they are reset before anything is built. The pool object stays
  // inactive until its list is filled, and the steps at the end give the pooler time to create its
  // objects.
  ContactProps() {
    engine::Physics::ResetSettings();
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
    SceneObject* pool = tw->CreateObject("Pool");
    pool->SetActive(false);
    pooler = pool->AddComponent<ObjectPooler>();
    pooler->itemsToPool = {{bonus, 2, true, true}, {wreck, 1, false, true}};
    pool->SetActive(true);
    tw.StepSeconds(0.3f);
  }
  // Each call makes a new object with its own collider. Passing a parent makes it a part of that
  // parent, as the tests for characters need.
  engine::Collider& Other(const char* name, const char* tag, SceneObject* parent = nullptr) {
    SceneObject* o = tw->CreateObject(name, parent);
    o->SetTag(tag);
    return *o->AddComponent<engine::SphereCollider>();
  }
  // Fills in the collider and its owner by hand, so a contact handler can be called without a
  // simulated hit.
  static engine::Contact ContactWith(engine::Collider& c) {
    engine::Contact contact;
    contact.collider = &c;
    contact.gameObject = c.OwnerPtr();
    return contact;
  }
  // A pooled object can be destroyed while its entry stays in the list, so the reference is
  // checked before it is used.
  int ActiveFromPool(const std::string& name) const {
    int n = 0;
    for (const auto& o : pooler->pooledObjects)
      n += o && o->ActiveSelf() && ObjectPooler::StringsMatch(o->Name(), name);
    return n;
  }

  TestWorld tw;
  GameEventLog* log = nullptr;
  ObjectPooler* pooler = nullptr;
  // The templates are member initialisers and so exist before the constructor body hands them to
  // the pool.
  engine::TemplatePtr bonus = engine::MakeTemplate("Bonus", nullptr, "Coin");
  engine::TemplatePtr wreck = engine::MakeTemplate(
      "Wreck", [](SceneObject& o) { o.AddComponent<engine::PhysicsBody>()->SetUseGravity(false); });
};

TEST_F(ContactProps, BreakableSwapsOnceAndIsWholeAgainAfterPrepare) {
  SceneObject* holder = tw->CreateObject("Holder");
  SceneObject* crate = tw->CreateObject("Crate", holder);
  auto* breakable = crate->AddComponent<ShowPartsExploded>();
  breakable->TagsToTrigger = {"Weapon"};
  breakable->removeParent = true;
  breakable->RootObj = tw->CreateObject("Whole", crate);
  SceneObject* piece = tw->CreateObject("Piece", crate);
  piece->SetActive(false);
  breakable->Parts = {piece};
  tw.Step();
  // The tag Obstacle is not in TagsToTrigger, so this touch changes nothing. The axe's tag is
  // listed and breaks the crate.
  breakable->OnTriggerEnter(Other("Rock", "Obstacle"));
  EXPECT_FALSE(breakable->Exploded());
  breakable->OnTriggerEnter(Other("Axe", "Weapon"));
  piece->SetLocalPosition(Vec3(3.0f, 0.0f, 0.0f));  // it fell
  // The crate is already broken here; this second request must leave it in the same state.
  breakable->ShowParts();
  EXPECT_TRUE(piece->ActiveSelf());
  EXPECT_FALSE(breakable->RootObj->ActiveSelf());
  EXPECT_EQ(crate->Parent(), nullptr);
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  EXPECT_FALSE(breakable->Exploded());
  EXPECT_TRUE(breakable->RootObj->ActiveSelf());
  EXPECT_FALSE(piece->ActiveSelf());
  EXPECT_EQ(crate->Parent(), holder);
  // Breaking it again shows that the event also cleared the mark that allows a single break.
  breakable->ShowParts();
  EXPECT_TRUE(breakable->Exploded());
}

TEST_F(ContactProps, RemoveOnContactNeedsACharactersPart) {
  SceneObject* player = tw->CreateObject("Runner");
  player->SetTag("Player");
  SceneObject* stranger = tw->CreateObject("Stranger");
  stranger->SetTag("Obstacle");

  auto* pickup = tw->CreateObject("Pickup")->AddComponent<RemoveOnContact>();
  // Both limbs are untagged, so the decision rests on the parent: a limb of an Obstacle is ignored
  // and a limb of the Player counts.
  pickup->OnTriggerEnter(Other("Limb", "Untagged", stranger));
  EXPECT_TRUE(pickup->Owner().ActiveSelf());
  pickup->OnTriggerEnter(Other("Limb", "Untagged", player));
  EXPECT_FALSE(pickup->Owner().ActiveSelf());

  auto* sender = tw->CreateObject("Sender")->AddComponent<RemoveOnContact>();
  sender->removeMe = RemoveOnContact::RemoveMe::other;
  // The pooled bonus hangs under the player, so it passes as a character's part and can be
  // removed. The hand, tagged Player itself, is left alone.
  SceneObject* carried = pooler->GetPooledObjectByName("Bonus");
  carried->SetParent(player);
  carried->SetActive(true);
  auto* carriedCollider = carried->AddComponent<engine::SphereCollider>();
  engine::Collider& playerPart = Other("Hand", "Player", player);
  sender->OnTriggerEnter(*carriedCollider);
  sender->OnTriggerEnter(playerPart);
  // The removal comes one second after the touch: the object is still there at 0.9 s and gone at
  // 1.1 s.
  tw.StepSeconds(0.9f);
  EXPECT_TRUE(carried->ActiveSelf());
  tw.StepSeconds(0.2f);
  EXPECT_FALSE(carried->ActiveSelf());
  EXPECT_TRUE(playerPart.Owner().ActiveSelf());
}

TEST_F(ContactProps, TubeFallsOffOnceAndNotForCoinsOrThePlayer) {
  SceneObject* racer = tw->CreateObject("Racer");
  SceneObject* tube = tw->CreateObject("Tube", racer);
  // The sensor is a child of the tube, but RootTrans names the tube as the object to detach.
  auto* falls = tw->CreateObject("Sensor", tube)->AddComponent<RemoveParentOnColl>();
  falls->RootTrans = tube;
  tw.Step();
  falls->OnTriggerEnter(Other("Coin", "Coin"));
  falls->OnTriggerEnter(Other("Runner", "Player"));
  EXPECT_EQ(tube->Parent(), racer);
  falls->OnTriggerEnter(Other("Wall", "Obstacle"));
  falls->OnTriggerEnter(Other("Wall", "Obstacle"));
  EXPECT_EQ(tube->Parent(), nullptr);
  // Comparing the whole log proves that the second wall raised nothing more. The event carries the
  // name of the parent the tube had before it fell.
  EXPECT_EQ(log->events, (std::vector<std::string>{"LostTube:Racer"}));
}

TEST_F(ContactProps, CrashLosesOnceUntilPrepareAndTheWreckFliesOff) {
  SceneObject* plane = tw->CreateObject("Plane");
  plane->SetTag("Player");
  plane->SetActive(false);
  auto* damage = plane->AddComponent<DamageCtrlScr>();
  damage->m_TagsCollide = {"Obstacle"};
  damage->m_CrashedModelPrefab = wreck;
  damage->m_ModelNormal = tw->CreateObject("Model", plane);
  damage->m_ModelNormal->SetLocalPosition(Vec3(1.0f, 2.0f, 3.0f));
  plane->SetActive(true);
  engine::Collider& wall = Other("Wall", "Obstacle");
  // One crash can arrive both as a contact and as a trigger; the loss must still be counted once.
  damage->OnContactEnter(ContactWith(wall));
  damage->OnTriggerEnter(wall);
  EXPECT_EQ(log->Count("GameOver:Player"), 1);
  EXPECT_FALSE(damage->m_ModelNormal->ActiveSelf());
  EXPECT_EQ(ActiveFromPool("Wreck"), 1);
  tw.Step(2);
  // The wreck is the last item in the pool's list and has a single copy, so it is the last pooled
  // object.
  SceneObject* w = pooler->pooledObjects.back().Get();
  EXPECT_GT(glm::length(w->GetComponent<engine::PhysicsBody>()->Velocity()), 50.0f);
  tw.StepSeconds(3.1f);
  EXPECT_EQ(pooler->GetPooledObjectByName("Wreck"), nullptr);  // destroyed, not given back

  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  EXPECT_TRUE(damage->m_ModelNormal->ActiveSelf());
  damage->OnTriggerEnter(wall);  // no wreck left: the loss is still raised
  EXPECT_EQ(log->Count("GameOver:Player"), 2);
}

TEST_F(ContactProps, BlownOffPartTakesOneImpulseAndIsGoneAfterThreeSeconds) {
  // Without gravity, the brick's speed can come from the blast alone.
  engine::Physics::SetGravity(Vec3(0.0f));
  SceneObject* wall = tw->CreateObject("Wall");
  SceneObject* brick = tw->CreateObject("Brick", wall);
  // The brick sits one unit along z from the blast at the origin, so it has to be pushed towards
  // positive z.
  brick->SetPosition(Vec3(0.0f, 0.0f, 1.0f));
  auto* body = brick->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  brick->AddComponent<engine::BoxCollider>();
  auto* part = tw->CreateObject("Blast", wall)->AddComponent<ExplodePart>();
  part->localRgb = body;
  part->ExplOnEvent = ExplodePart::ExplTypeCol::Both;
  part->TagsCollide = {"Ball"};
  tw.Step();
  engine::Collider& rock = Other("Rock", "Obstacle");
  // Both ways of touching are enabled, so the rock is tried through each, to show that its tag
  // alone keeps the part in place.
  part->OnContactEnter(ContactWith(rock));
  part->OnTriggerEnter(rock);
  EXPECT_FALSE(part->HasExploded());
  engine::Collider& ball = Other("Ball", "Ball");
  part->OnContactEnter(ContactWith(ball));
  // The speed is noted after the first hit; a second impulse from the trigger would change it.
  const Vec3 v = body->Velocity();
  part->OnTriggerEnter(ball);
  EXPECT_EQ(body->Velocity(), v);
  EXPECT_GT(v.z, 1.0f);
  EXPECT_EQ(brick->Parent(), nullptr);
  // The brick will be destroyed, so a Ref is used, which turns false then; a raw pointer would
  // dangle.
  const engine::Ref<SceneObject> ref(brick);
  tw.StepSeconds(3.1f);
  EXPECT_FALSE(ref);
  engine::Physics::ResetSettings();
}

TEST_F(ContactProps, BonusOnEveryTouchOfTheGroundFacingTheZone) {
  auto* crate = tw->CreateObject("Crate")->AddComponent<SpawnBonus>();
  crate->BonusPrefab = bonus;
  crate->Owner().SetPosition(Vec3(2.0f, 3.0f, 4.0f));
  tw.Step();
  engine::Collider& ground = Other("Ground", "Ground");
  auto* zone = ground.Owner().AddComponent<CountPoints>();
  // The zone is switched between two touches of the same ground, so the two bonuses can differ
  // only in their facing.
  zone->curZone = ZoneType::ENEMY;
  crate->OnContactEnter(ContactWith(ground));
  zone->curZone = ZoneType::PLAYER;
  crate->OnContactEnter(ContactWith(ground));
  crate->OnContactEnter(ContactWith(Other("Box", "Obstacle")));
  EXPECT_EQ(ActiveFromPool("Bonus"), 2);
  int halfTurns = 0;
  for (const auto& o : pooler->pooledObjects) {
    if (!o->ActiveSelf()) continue;
    // The bonus takes x and z from the crate but a fixed height of 0.5, not the crate's 3.
    EXPECT_EQ(o->Position(), Vec3(2.0f, 0.5f, 4.0f));
    halfTurns += std::abs(o->EulerAngles().y - 180.0f) < 0.1f;
  }
  // Exactly one of the two bonuses is turned by 180 degrees. The test does not say which zone
  // causes it.
  EXPECT_EQ(halfTurns, 1);
}

TEST_F(ContactProps, FarObjectShowsOnlyWhileThePlayerIsAway) {
  SceneObject* player = tw->CreateObject("Runner");
  player->SetTag("Player");
  player->SetPosition(Vec3(0.0f, 0.0f, 20.0f));
  auto* far = tw->CreateObject("Sign")->AddComponent<ShowObjectOnDistance>();
  far->OjbetToShow = tw->CreateObject("Board");
  far->OjbetToShow->SetActive(false);
  tw.Step();
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  // The sign stands at the origin and the player 20 away, so the board appears once the check has
  // run.
  tw.StepSeconds(2.05f);
  EXPECT_TRUE(far->OjbetToShow->ActiveSelf());
  player->SetPosition(Vec3(0.0f, 0.0f, 10.0f));  // at the distance: hidden
  tw.StepSeconds(2.0f);
  EXPECT_FALSE(far->OjbetToShow->ActiveSelf());
  // This event ends the watching. The player then goes 30 away, far enough to show the board, yet
  // it stays hidden.
  MMGameEvent::Trigger(GameEventNames::PLANEHITTED);
  player->SetPosition(Vec3(0.0f, 0.0f, 30.0f));
  tw.StepSeconds(4.0f);
  EXPECT_FALSE(far->OjbetToShow->ActiveSelf());
}

TEST_F(ContactProps, HiderEnabledLateTakesItsFirstFrameThenAndHidesOnce) {
  SceneObject* weapon = tw->CreateObject("Weapon");
  auto* body = weapon->AddComponent<engine::PhysicsBody>();
  weapon->AddComponent<engine::BoxCollider>();
  auto* mesh = weapon->AddComponent<engine::Renderer>();
  auto* hider = weapon->AddComponent<HideAndExpl>();
  hider->SetEnabled(false);
  hider->DisableAllRgb = true;
  hider->Tags = {"Enemy"};
  hider->MeshToRemove = mesh;
  hider->RgbToRemove = body;
  // The disabled hider lets three frames pass without acting, so its first frame is counted from
  // being enabled and not from its creation.
  tw.Step(3);
  EXPECT_TRUE(body->DetectCollisions());
  hider->SetEnabled(true);
  tw.Step();
  EXPECT_FALSE(body->DetectCollisions());
  // Detection is switched back on by hand; otherwise the last check could not tell whether the hit
  // switched it off.
  body->SetDetectCollisions(true);
  hider->OnContactEnter(ContactWith(Other("Enemy", "Enemy")));
  EXPECT_TRUE(hider->Triggered());
  // The mesh goes one second after the hit: still shown at 0.9 s, hidden at 1.1 s.
  tw.StepSeconds(0.9f);
  EXPECT_TRUE(mesh->Enabled());
  tw.StepSeconds(0.2f);
  EXPECT_FALSE(mesh->Enabled());
  EXPECT_FALSE(body->DetectCollisions());
}

}  // namespace
