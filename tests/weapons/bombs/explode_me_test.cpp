/*
 * Sets off bombs in a world without gravity and checks bodies, ragdolls, props, joints and other
 * bombs around them, along with the events they raise. The fixture's Bomb, Body and Enemy put
 * their colliders on one layer that the bomb's mask searches, so a test only picks places and
 * flags. Explode does its work inside the call, which is why explosion flags and events are read
 * straight away, while velocities and deferred destruction need a further step. An attached bomb
 * raises BOMBLOST and a detached one BOMBExlpoded, and several tests use that to tell bombs apart.
 */
#include "weapons/bombs/explode_me.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "flow/object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/projectile_limit.h"
#include "platform/world.h"
#include "props/contact/contact_props.h"
#include "props/reactions/event_reactions.h"
#include "support/game_event_log.h"
#include "support/test_world.h"
#include "weapons/throw/weapon.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr int kLayer = 9;
// 1 << 9 is 512. A collider moved to another layer is left out of the blast however near it is.
constexpr int kMask = 1 << kLayer;

class Blast : public ::testing::Test {
 protected:
  Blast() : tw(0.02f) {
    tw->SetFixedDeltaTime(0.02f);
    engine::Physics::ResetSettings();
    // Without gravity a velocity can only come from a blast or a contact, so an untouched body can
    // be compared with zero.
    engine::Physics::SetGravity(Vec3(0.0f));
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
  }
  // Physics settings are global, so the zero gravity has to be undone for later tests.
  ~Blast() override { engine::Physics::ResetSettings(); }

  // A bomb at `at` with a model and `parts` pre-broken parts (inactive, kinematic).
  ExplodeMe* Bomb(const Vec3& at, int parts = 0, const char* name = "Bomb") {
    SceneObject* o = tw->CreateObject(name);
    o->SetTag("Bomb");
    o->SetLayer(kLayer);
    o->SetPosition(at);
    // The bomb is built switched off and activated last, so it finds its model, masks and parts in
    // place when it first wakes.
    o->SetActive(false);
    auto* body = o->AddComponent<engine::PhysicsBody>();
    body->SetKinematic(true);
    o->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    auto* bomb = o->AddComponent<ExplodeMe>();
    bomb->model = tw->CreateObject("Model", o);
    bomb->layerCheck = kMask;
    bomb->layerCheckParts = kMask;
    bomb->radius = 5.0f;
    if (parts > 0) {
      SceneObject* root = tw->CreateObject("Parts", o);
      bomb->parentParts = root;
      for (int i = 0; i < parts; ++i) {
        SceneObject* p = tw->CreateObject("Part" + std::to_string(i), root);
        // Three parts sit at x = -0.3, 0 and 0.3. The third is off centre, which gives the blast a
        // clear direction to push it.
        p->SetLocalPosition(Vec3(0.3f * static_cast<float>(i - 1), 0.0f, 0.0f));
        p->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
        p->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.2f));
        p->SetActive(false);
      }
    }
    o->SetActive(true);
    return bomb;
  }
  engine::PhysicsBody* Body(const Vec3& at, const char* tag = "Untagged", bool kinematic = false) {
    SceneObject* o = tw->CreateObject("Box");
    o->SetTag(tag);
    o->SetLayer(kLayer);
    o->SetPosition(at);
    auto* body = o->AddComponent<engine::PhysicsBody>();
    body->SetKinematic(kinematic);
    o->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    return body;
  }
  // An enemy of many lives with `limbs` limb colliders that route hits to it.
  RagdollScript* Enemy(const Vec3& at, int limbs) {
    SceneObject* root = tw->CreateObject("Enemy");
    root->SetTag("Enemy");
    root->SetPosition(at);
    root->SetActive(false);
    SceneObject* hips = tw->CreateObject("Hips", root);
    root->AddComponent<engine::AnimationController>();
    auto* ragdoll = root->AddComponent<RagdollScript>();
    ragdoll->mRagDollType = RagDollType::Enemy;
    // Each hit costs one life, so 100 lives keep the enemy alive through a test and Hits can read
    // the number of hits as 100 minus what is left.
    ragdoll->Lives = 100;
    ragdoll->parentRagdoll = hips;
    for (int i = 0; i < limbs; ++i) {
      SceneObject* limb = tw->CreateObject("Limb" + std::to_string(i), hips);
      limb->SetLayer(kLayer);
      limb->SetLocalPosition(Vec3(0.0f, 0.6f * static_cast<float>(i), 0.0f));
      limb->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
      limb->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
      limb->AddComponent<HelperRagdollRef>()->RagDollScrRef = ragdoll;
    }
    root->SetActive(true);
    return ragdoll;
  }
  static int Hits(const RagdollScript& r) { return 100 - r.Lives; }

  TestWorld tw;
  GameEventLog* log = nullptr;
};

TEST_F(Blast, PushesBodiesInsideTheRadiusOnlyAndNeverPlayers) {
  ExplodeMe* bomb = Bomb(Vec3(0.0f));
  bomb->affectOthers = true;
  // Kinematic bodies ignore forces; the blast has to switch that off before this one can move.
  engine::PhysicsBody* inside = Body(Vec3(3.0f, 0.0f, 0.0f), "Untagged", true);
  engine::PhysicsBody* edge = Body(Vec3(0.0f, 0.0f, 5.5f));  // nearest point at the radius
  // Its nearest point is 6.5 away, beyond the radius of 5. The player at 2 is well inside and is
  // left out by its tag.
  engine::PhysicsBody* beyond = Body(Vec3(-7.0f, 0.0f, 0.0f));
  engine::PhysicsBody* player = Body(Vec3(0.0f, 0.0f, -2.0f), "Player");
  engine::PhysicsBody* otherLayer = Body(Vec3(0.0f, 2.0f, 0.0f));
  otherLayer->Owner().SetLayer(0);
  tw.Step();
  bomb->Explode(false);
  tw.Step();
  EXPECT_FALSE(inside->IsKinematic());
  EXPECT_GT(inside->Velocity().x, 0.5f);
  for (engine::PhysicsBody* b : {edge, beyond, player, otherLayer})
    EXPECT_NEAR(glm::length(b->Velocity()), 0.0f, 1e-4f) << b->Owner().Tag();
  EXPECT_EQ(log->CountName("BOMBLOST"), 1);
}

TEST_F(Blast, ExplodesOncePerArmingAndReArmsWithItsPartsBack) {
  ExplodeMe* bomb = Bomb(Vec3(0.0f), 3);
  bomb->destroyOnDisable = false;
  bomb->ResetTime = 1.0f;
  tw.Step();
  ASSERT_EQ(bomb->Parts().size(), 3u);
  const Vec3 firstPlace = bomb->Parts()[2]->Owner().Position();
  bomb->Explode(false);
  bomb->Explode(false);
  // A third attempt, this time through the trigger handler: a bomb that has gone off ignores it
  // until it is switched on again.
  bomb->OnTriggerEnter(*Body(Vec3(20.0f))->GetComponent<engine::Collider>());
  EXPECT_EQ(log->CountName("BOMBLOST"), 1);
  EXPECT_FALSE(bomb->model->ActiveSelf());
  for (const auto& part : bomb->Parts()) {
    EXPECT_TRUE(part->Owner().ActiveSelf());
    EXPECT_FALSE(part->IsKinematic());
  }
  tw.StepSeconds(0.5f);
  EXPECT_GT(glm::distance(bomb->Parts()[2]->Owner().Position(), firstPlace), 0.05f);
  tw.StepSeconds(0.6f);
  EXPECT_FALSE(bomb->Owner().ActiveSelf());  // switched off after ResetTime

  // Moved, switched on again and blown again: the parts still go back to the first place.
  bomb->Owner().SetPosition(Vec3(10.0f, 0.0f, 0.0f));
  bomb->Owner().SetActive(true);
  EXPECT_TRUE(bomb->IsArmed());
  EXPECT_TRUE(bomb->model->ActiveSelf());
  for (const auto& part : bomb->Parts()) {
    EXPECT_FALSE(part->Owner().ActiveSelf());
    EXPECT_TRUE(part->IsKinematic());
  }
  EXPECT_NEAR(glm::distance(bomb->Parts()[2]->Owner().Position(), firstPlace), 0.0f, 1e-4f);
  bomb->Explode(false);
  // Switching off by hand, without waiting for ResetTime, restores the parts as well. Re-arming
  // raises nothing, so two blasts make two events.
  bomb->Owner().SetActive(false);
  bomb->Owner().SetActive(true);
  EXPECT_NEAR(glm::distance(bomb->Parts()[2]->Owner().Position(), firstPlace), 0.0f, 1e-4f);
  EXPECT_EQ(log->CountName("BOMBLOST"), 2);
}

TEST_F(Blast, DefaultBombIsDestroyedWhenSwitchedOffAfterItsBlast) {
  ExplodeMe* bomb = Bomb(Vec3(0.0f));
  auto* limit = bomb->Owner().AddComponent<engine::ProjectileLimit>();
  limit->LifeTime = 1.0f;
  const engine::Ref<SceneObject> ref(&bomb->Owner());
  tw.Step();
  limit->Launch();
  bomb->Explode(false);
  EXPECT_FALSE(limit->InFlight());  // gone off: its life time no longer runs
  // The limit's one second has long passed here, so the bomb's survival shows that the blast ended
  // the flight. The bomb's own reset comes at ten seconds: present at 9.9, gone at 10.1.
  tw.StepSeconds(9.9f);
  EXPECT_TRUE(ref->ActiveSelf());
  tw.StepSeconds(0.2f);
  EXPECT_FALSE(ref);
}

TEST_F(Blast, LooseBombsRaiseExplodedAndIgnoreTriggerVolumes) {
  ExplodeMe* bomb = Bomb(Vec3(0.0f));
  bomb->exlodeOnCollision = true;
  bomb->SkipTriggerExpl = false;
  bomb->tagsCollide = {"Ground"};
  engine::Collider& ground = *Body(Vec3(30.0f), "Ground")->GetComponent<engine::Collider>();
  tw.Step();
  bomb->BombIsDetached = true;
  // The tag matches and trigger explosions are allowed, yet a detached bomb waits for a real
  // contact, which the hand-made Contact below supplies.
  bomb->OnTriggerEnter(ground);
  EXPECT_TRUE(bomb->IsArmed());
  engine::Contact contact;
  contact.collider = &ground;
  contact.gameObject = ground.OwnerPtr();
  bomb->OnContactEnter(contact);
  EXPECT_FALSE(bomb->IsArmed());
  EXPECT_EQ(log->CountName("BOMBExlpoded"), 1);
  EXPECT_EQ(log->CountName("BOMBLOST"), 0);
  EXPECT_TRUE(tw.log().Contains("Bomb: EX+PLODE: Ground -> Box"));

  // A carried bomb is set off by a volume it passes through.
  ExplodeMe* carried = Bomb(Vec3(40.0f));
  carried->exlodeOnCollision = true;
  carried->SkipTriggerExpl = false;
  carried->tagsCollide = {"Ground"};
  tw.Step();
  carried->OnTriggerEnter(ground);
  EXPECT_EQ(log->CountName("BOMBLOST"), 1);
}

TEST_F(Blast, ChainGoesOffDepthFirstInOneCallEachWithItsOwnEvent) {
  std::vector<ExplodeMe*> row;
  for (int i = 0; i < 4; ++i) {
    // Bombs stand 4 apart with colliders of radius 0.5, so a neighbour's nearest point is 3.5 away
    // and the next one's 7.5. A radius of 5 reaches neighbours only, and the chain has to pass
    // from bomb to bomb.
    ExplodeMe* b = Bomb(Vec3(4.0f * static_cast<float>(i), 0.0f, 0.0f), 0,
                        ("Bomb" + std::to_string(i)).c_str());
    b->affectOthers = true;
    b->detonateBombs = true;
    row.push_back(b);
  }
  row[0]->BombIsDetached = true;
  tw.Step();
  // Only the first is detached, so its event differs from the rest and shows where it falls in the
  // order.
  for (ExplodeMe* b : row)
    b->BombIsDetached = b == row[0];
  row[0]->Explode(false);
  for (ExplodeMe* b : row)
    EXPECT_TRUE(b->HasExploded());
  // The deepest bomb finishes first; the one that started it raises last.
  std::vector<std::string> bombs;
  for (const auto& e : log->events) {
    // rfind with position 0 tests for a prefix; the part after the colon is cut off so that only
    // event names are compared.
    if (e.rfind("BOMB", 0) == 0) bombs.push_back(e.substr(0, e.find(':')));
  }
  EXPECT_EQ(bombs, (std::vector<std::string>{"BOMBLOST", "BOMBLOST", "BOMBLOST", "BOMBExlpoded"}));
  EXPECT_EQ(row[3]->OverlapCapacity(), 200u);
}

// Deactivates and destroys a target when the chained bomb raises its event.
class DestroyOnEvent : public engine::ScriptComponent, public MMGameEventListener {
 public:
  explicit DestroyOnEvent(engine::Ref<SceneObject> target) : target_(target) {
    ListenTo<MMGameEvent>(this);
  }
  void OnMMEvent(MMGameEvent e) override {
    // The first bomb is detached and raises the other event, so the targets vanish on the chained
    // bomb's event, in the middle of the first one's work.
    if (!(e.EventName == GameEventNames::BOMBLOST)) return;
    if (SceneObject* t = target_.Get()) {
      // Destruction is deferred, so the target is switched off at once and freed later; a second
      // event finds either a switched-off object or null.
      t->SetActive(false);
      engine::Destroy(t);
    }
  }

 private:
  engine::Ref<SceneObject> target_;
};

TEST_F(Blast, TargetDestroyedByAChainedBlastMidLoopIsSafe) {
  ExplodeMe* first = Bomb(Vec3(0.0f));
  first->affectOthers = true;
  first->detonateBombs = true;
  ExplodeMe* second = Bomb(Vec3(2.0f, 0.0f, 0.0f), 0, "Second");
  RagdollScript* enemy = Enemy(Vec3(-2.0f, 0.0f, 0.0f), 3);
  engine::PhysicsBody* box = Body(Vec3(0.0f, 0.0f, 2.0f));
  tw->CreateObject("Destroyer")->AddComponent<DestroyOnEvent>(&enemy->Owner());
  tw->CreateObject("Destroyer2")->AddComponent<DestroyOnEvent>(&box->Owner());
  const engine::Ref<SceneObject> enemyRef(&enemy->Owner());
  tw.Step();
  first->BombIsDetached = true;
  // Enemy and box lie in range of the first bomb, yet either can be switched off and marked for
  // destruction while it is still working through its targets, because the second blast happens
  // inside this call.
  first->Explode(false);
  EXPECT_TRUE(second->HasExploded());
  EXPECT_EQ(log->CountName("BOMBExlpoded"), 1);
  tw.Step();
  EXPECT_FALSE(enemyRef);
}

TEST_F(Blast, RagdollsAreHitOncePerColliderAndPlayersCanBeSpared) {
  ExplodeMe* bomb = Bomb(Vec3(0.0f));
  bomb->affectOthers = true;
  // Three limb colliders give three hits, although they belong to one character.
  RagdollScript* enemy = Enemy(Vec3(2.0f, 0.0f, 0.0f), 3);
  RagdollScript* far = Enemy(Vec3(20.0f, 0.0f, 0.0f), 3);

  // A player character found through its marker.
  SceneObject* player = tw->CreateObject("Player");
  player->SetTag("Player");
  player->SetActive(false);
  player->SetPosition(Vec3(-2.0f, 0.0f, 0.0f));
  SceneObject* hips = tw->CreateObject("Hips", player);
  tw->CreateObject("Limb", hips)->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
  player->AddComponent<engine::AnimationController>();
  auto* playerRagdoll = player->AddComponent<RagdollScript>();
  playerRagdoll->Lives = 100;
  playerRagdoll->parentRagdoll = hips;
  // The player root has no collider. The shell is what the blast finds, and the marker below it
  // leads to the player through MyParent.
  SceneObject* shell = tw->CreateObject("Shell", player);
  shell->SetLayer(kLayer);
  shell->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
  SceneObject* marker = tw->CreateObject("Marker", shell);
  marker->SetTag("Player");
  marker->AddComponent<CheckParent>()->MyParent = player;
  player->SetActive(true);
  tw.Step();

  // True spares players. A second bomb is needed for the other case because this one has already
  // gone off.
  bomb->Explode(true);
  EXPECT_EQ(Hits(*enemy), 3);
  EXPECT_EQ(Hits(*far), 0);
  EXPECT_EQ(Hits(*playerRagdoll), 0);
  EXPECT_TRUE(enemy->bombExpl);
  EXPECT_EQ(enemy->shooter.Get(), &bomb->Owner());

  ExplodeMe* again = Bomb(Vec3(0.0f, 0.0f, 1.0f), 0, "Again");
  again->affectOthers = true;
  tw.Step();
  again->Explode(false);
  EXPECT_EQ(Hits(*playerRagdoll), 1);
}

TEST_F(Blast, BreaksPropsAndTearsJointsInRange) {
  ExplodeMe* bomb = Bomb(Vec3(0.0f));
  bomb->affectOthers = true;
  SceneObject* crate = tw->CreateObject("Crate");
  crate->SetLayer(kLayer);
  crate->SetPosition(Vec3(2.0f, 0.0f, 0.0f));
  crate->AddComponent<engine::BoxCollider>()->SetTrigger(true);  // props are found as volumes
  auto* breakable = crate->AddComponent<ShowPartsExploded>();
  breakable->RootObj = tw->CreateObject("Whole", crate);
  SceneObject* piece = tw->CreateObject("Piece", crate);
  piece->SetActive(false);
  breakable->Parts = {piece};

  SceneObject* hanging = tw->CreateObject("Hanging");
  hanging->SetActive(false);
  hanging->SetLayer(kLayer);
  hanging->SetPosition(Vec3(0.0f, 2.0f, 0.0f));
  hanging->AddComponent<engine::PhysicsBody>();
  hanging->AddComponent<engine::BoxCollider>();
  hanging->AddComponent<engine::ConfigurableJoint>();
  auto* jointed = hanging->AddComponent<ZINTActionOnCollision>();
  jointed->RemoveJoint = true;
  hanging->SetActive(true);
  tw.Step();

  bomb->Explode(false);
  EXPECT_TRUE(breakable->Exploded());
  EXPECT_FALSE(breakable->RootObj->ActiveSelf());
  EXPECT_TRUE(piece->ActiveSelf());
  EXPECT_EQ(log->CountName("SectionCompleted"), 1);
  // The crate breaks within the call, but the joint's removal is checked after a step.
  tw.Step();
  EXPECT_EQ(hanging->GetComponent<engine::ConfigurableJoint>(), nullptr);

  // With affectOthers off nothing around is touched.
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  ExplodeMe* quiet = Bomb(Vec3(0.0f, 0.0f, 0.5f), 0, "Quiet");
  tw.Step();
  quiet->Explode(false);
  EXPECT_FALSE(breakable->Exploded());
}

TEST_F(Blast, SmokeAtMostMaxPuffsEachGoneAfterThreeSeconds) {
  ExplodeMe* bomb = Bomb(Vec3(0.0f), 12);
  bomb->smokeParticle = engine::MakeTemplate("Smoke", nullptr);
  bomb->maxSmokeParticles = 2;
  tw.Step();
  bomb->Explode(false);
  // Puffs are counted over all twelve parts, since which two receive one is left open.
  int puffs = 0;
  for (const auto& part : bomb->Parts())
    puffs += part->Owner().Find("Smoke(Clone)") != nullptr;
  EXPECT_EQ(puffs, 2);
  tw.StepSeconds(3.1f);
  for (const auto& part : bomb->Parts())
    EXPECT_EQ(part->Owner().Find("Smoke(Clone)"), nullptr);
}

TEST_F(Blast, ChainedBombIsTakenOutOfItsParentAndFreed) {
  ExplodeMe* first = Bomb(Vec3(0.0f));
  first->affectOthers = true;
  first->detonateBombs = true;
  SceneObject* holder = tw->CreateObject("Holder");
  ExplodeMe* held = Bomb(Vec3(2.0f, 0.0f, 0.0f), 0, "Held");
  // Held by a parent and frozen, the bomb could not fly off. The blast takes it out while keeping
  // its world position and clears the constraints.
  held->Owner().SetParent(holder);
  held->GetComponent<engine::PhysicsBody>()->SetConstraints(engine::kFreezeAll);
  tw.Step();
  first->Explode(false);
  EXPECT_EQ(held->Owner().Parent(), nullptr);
  EXPECT_NEAR(held->Owner().Position().x, 2.0f, 1e-4f);
  EXPECT_EQ(held->GetComponent<engine::PhysicsBody>()->Constraints(), engine::kConstraintsNone);
}

TEST_F(Blast, HandedOutBombIsArmedOnlyOnceTheSectionStarts) {
  SceneObject* pool = tw->CreateObject("Pool");
  pool->SetActive(false);
  const engine::TemplatePtr bombTemplate = engine::MakeTemplate(
      "HandBomb", [](SceneObject& o) { o.AddComponent<ExplodeMe>(); }, "Bomb");
  pool->AddComponent<ObjectPooler>()->itemsToPool = {{bombTemplate, 1, true, true}};
  pool->SetActive(true);
  auto* mgr = tw->CreateObject("WeaponMgr")->AddComponent<WeaponMgr>();
  mgr->weaponPrefabs = {bombTemplate};
  mgr->ActivateAutoAddWeapon = true;
  mgr->WeaponAttachPoint = tw->CreateObject("Hand");
  // The pool needs some time to fill before SectionCreated makes the manager take a bomb from it.
  tw.StepSeconds(0.3f);
  MMGameEvent::Trigger(GameEventNames::SectionCreated);
  ASSERT_TRUE(mgr->newBomb);
  auto* bomb = mgr->newBomb->GetComponent<ExplodeMe>();
  // The component stays disabled from hand-out to SectionStart, which is when it becomes able to
  // arm.
  EXPECT_FALSE(bomb->Enabled());
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_TRUE(bomb->Enabled());
}

}  // namespace
