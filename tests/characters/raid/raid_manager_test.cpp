#include "characters/raid/raid_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera/camera_mgr.h"
#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "flow/multi_object_pooler.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphics.h"
#include "raid_fixture.h"
#include "support/general_pool.h"

namespace {

namespace names = GameEventNames;
using engine::SceneObject;
using engine::Vec3;

// A raider that stands where it lands (no ground check, moved by its transform).
engine::TemplatePtr RaiderTemplate() {
  return engine::MakeTemplate("Raider", [](SceneObject& o) {
    auto* r = o.AddComponent<FindTargetAndMoveTo>();
    r->m_DisableGroundCheck = true;
    r->MovePhysicsBody = false;
  });
}

// A crew member's ragdoll thrown overboard: one limb.
engine::TemplatePtr CrewRagdollTemplate() {
  return engine::MakeTemplate("CrewRagdoll", [](SceneObject& o) {
    SceneObject* limb = engine::World::Get().CreateObject("Limb", &o);
    limb->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    limb->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    auto* ragdoll = o.AddComponent<RagdollScript>();
    ragdoll->mRagDollType = RagDollType::Attacker;
    ragdoll->parentRagdoll = limb;
  });
}

class RaidManagerTest : public RaidTest {
 protected:
  void SetUp() override {
    RaidTest::SetUp();
    SceneObject* p = tw->CreateObject("SectionPool");
    p->SetActive(false);
    sectionPool = p->AddComponent<ZINTMultiObjectPooler>();
    sectionPool->Pool = {{raiderTemplate, 1, true, true}, {crewRagdoll, 1, true, true}};
    p->SetActive(true);
    raid->mSpawnPrefab = raiderTemplate;
    spawn = tw->CreateObject("RaidSpawn", section);
    spawn->SetPosition(Vec3(3, 0, 40));
    spawn->AddComponent<TypeSpawnPoint>();
    MakeBoat();
    raid->mBoatController = boat;
    tw.Step();
  }

  // A boat with three crew members (hidden until collected), the main member and the label.
  void MakeBoat() {
    SceneObject* b = tw->CreateObject("Boat", section);
    b->SetActive(false);
    b->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    b->AddComponent<engine::BoxCollider>()->SetSize(Vec3(2, 1, 3));
    SceneObject* crew = tw->CreateObject("Crew", b);
    for (int i = 0; i < 3; ++i) {
      SceneObject* m = tw->CreateObject(("Member" + std::to_string(i)).c_str(), crew);
      m->SetLocalPosition(Vec3(0.5f * static_cast<float>(i), 1, 0));
      m->AddComponent<engine::AnimationController>();
      m->SetActive(false);
    }
    SceneObject* main = tw->CreateObject("MainCrew", b);
    main->SetActive(false);
    label = tw->CreateObject("Count", b)->AddComponent<engine::WorldTextLabel>();
    boat = b->AddComponent<BoatController>();
    boat->mCrewMembersParentTransform = crew;
    boat->mMainCrewRagDoll = main;
    boat->mUiVikingCount = label;
    boat->mPrefabVikingRagDoll = crewRagdoll;
    b->SetActive(true);
  }

  std::vector<SceneObject*> Crew() const {
    std::vector<SceneObject*> out;
    for (const auto& a : boat->allCrewMembersList)
      out.push_back(&a->Owner());
    return out;
  }

  SceneObject* Spike(const char* name, const Vec3& at) {
    SceneObject* s = tw->CreateObject(name, section);
    s->SetTag("Spike");
    s->SetPosition(at);
    auto* body = s->AddComponent<engine::PhysicsBody>();
    body->SetUseGravity(false);
    body->SetConstraints(engine::kFreezeAll);
    s->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.5f));
    return s;
  }

  void BoatTo(const Vec3& at) {
    boat->Owner().SetPosition(at);
    tw.Step(3);
  }

  engine::TemplatePtr raiderTemplate = RaiderTemplate();
  engine::TemplatePtr crewRagdoll = CrewRagdollTemplate();
  ZINTMultiObjectPooler* sectionPool = nullptr;
  SceneObject* spawn = nullptr;
  BoatController* boat = nullptr;
  engine::WorldTextLabel* label = nullptr;
};

// At the island the manager counts the crew plus the main member, lands that many raiders in a
// row at the spawn point a second later and lists them; "SectionPrepare" destroys them.
TEST_F(RaidManagerTest, TheIslandLandsTheCrewAsListedRaidersAndAPrepareDestroysThem) {
  boat->mVikingCollected = 2;
  MMGameEvent::Trigger(names::ISLANDAREA);
  EXPECT_EQ(raid->mSpawnPosition, Vec3(3, 0, 40));
  EXPECT_EQ(raid->mPlayersSpawned, 3);
  EXPECT_TRUE(tw.log().Contains("LETS SPAWN ATTACKERS: 3"));
  tw.StepSeconds(0.9f);
  EXPECT_TRUE(raid->spawnedAttackers.empty());
  tw.StepSeconds(0.2f);
  ASSERT_EQ(raid->spawnedAttackers.size(), 3u);
  EXPECT_EQ(raid->newPos.z, 40.0f);
  const float xs[] = {1.8f, 3.0f, 4.2f};
  for (int i = 0; i < 3; ++i) {
    const SceneObject* r = raid->spawnedAttackers[static_cast<std::size_t>(i)].Get();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->ActiveInHierarchy());
    EXPECT_NEAR(r->Position().x, xs[i], 1e-4f);
    EXPECT_NEAR(r->Position().z, 40.0f, 1e-4f);
    EXPECT_NE(r->GetComponent<FindTargetAndMoveTo>(), nullptr);
  }
  std::vector<engine::Ref<SceneObject>> landed = raid->spawnedAttackers;
  raid->enemyAttackers.emplace_back(&boat->Owner());
  MMGameEvent::Trigger(names::SectionPrepare, engine::ValueText("RESTART"));
  EXPECT_TRUE(raid->spawnedAttackers.empty());
  EXPECT_TRUE(raid->enemyAttackers.empty());
  tw.Step();
  for (const auto& r : landed)
    EXPECT_FALSE(r);
  // A new attempt lands fresh raiders from the pool.
  MMGameEvent::Trigger(names::ISLANDAREA);
  tw.StepSeconds(1.1f);
  EXPECT_EQ(raid->spawnedAttackers.size(), 3u);
}

// Simple raiders falling count down to the loss: the fourth of four loses it.
TEST_F(RaidManagerTest, TheLastSimpleRaiderDownLosesTheLevel) {
  boat->mVikingCollected = 3;
  MMGameEvent::Trigger(names::ISLANDAREA);
  for (int i = 0; i < 3; ++i)
    MMGameEvent::Trigger(names::PLAYERDOWN);
  EXPECT_EQ(log->Count("GameOver:Player"), 0);
  MMGameEvent::Trigger(names::PLAYERDOWN);
  EXPECT_EQ(log->Count("GameOver:Player"), 1);
  // A lost level empties the guards' list.
  raid->enemyAttackers.emplace_back(&boat->Owner());
  MMGameEvent::Trigger(names::GameOver, engine::ValueText("Player"));
  EXPECT_TRUE(raid->enemyAttackers.empty());
}

TEST_F(RaidManagerTest, WithoutASpawnPointTheSpawnPositionStays) {
  tw->Destroy(spawn);
  tw.Step();
  raid->mSpawnPosition = Vec3(1, 2, 3);
  MMGameEvent::Trigger(names::ISLANDAREA);
  EXPECT_EQ(raid->mSpawnPosition, Vec3(1, 2, 3));
  boat->mVikingCollected = -1;
  MMGameEvent::Trigger(names::ISLANDAREA);
  tw.StepSeconds(1.1f);
  EXPECT_TRUE(tw.log().Contains("No Bots Collected to spawn.."));
}

// Every fall during the ride shows one more crew member and the label counts them with the main
// member; a spike, once the boat is armed 3 s after the start, throws the newest one overboard
// as a ragdoll; each spike counts once.
TEST_F(RaidManagerTest, TheCrewGrowsPerFallAndSpikesThrowTheNewestOverboard) {
  EXPECT_TRUE(tw.log().Contains("Found CREW: 3"));
  MMGameEvent::Trigger(names::SectionCreated);
  EXPECT_EQ(label->GetText(), "1");
  EXPECT_TRUE(boat->mMainCrewRagDoll->ActiveSelf());
  MMGameEvent::Trigger(names::SectionStart);
  tw.Step();
  MMGameEvent::Trigger(names::RAGDOLLDOWN, engine::ValueText("Enemy"));
  MMGameEvent::Trigger(names::RAGDOLLDOWN, engine::ValueText("Attacker"));
  const std::vector<SceneObject*> crew = Crew();
  EXPECT_TRUE(crew[0]->ActiveSelf());
  EXPECT_TRUE(crew[1]->ActiveSelf());
  EXPECT_FALSE(crew[2]->ActiveSelf());
  EXPECT_EQ(label->GetText(), "3");
  // Not armed yet: the spike is only touched.
  SceneObject* early = Spike("Early", Vec3(0, 0, 10));
  BoatTo(Vec3(0, 0, 10));
  EXPECT_EQ(boat->mVikingCollected, 2);
  EXPECT_TRUE(early->CompareTag("Spike"));
  BoatTo(Vec3(0, 0, 0));
  tw.StepSeconds(3.0f);
  ASSERT_TRUE(boat->mReady);
  SceneObject* spike = Spike("Spike", Vec3(0, 0, -10));
  BoatTo(Vec3(0, 0, -10));
  EXPECT_EQ(log->CountName(names::KickVikingFromShip), 1);
  EXPECT_EQ(boat->mVikingCollected, 1);
  EXPECT_EQ(label->GetText(), "2");
  EXPECT_FALSE(crew[1]->ActiveSelf());
  EXPECT_TRUE(crew[0]->ActiveSelf());
  EXPECT_TRUE(spike->CompareTag("Untagged"));
  // The thrown member is a pooled ragdoll where the member stood, kicked without a report.
  RagdollScript* thrown = nullptr;
  for (RagdollScript* r : crew[1]->Parent()->GetComponentsInChildren<RagdollScript>())
    thrown = r;
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(thrown->Owner().LocalPosition(), crew[1]->LocalPosition());
  EXPECT_TRUE(thrown->GotAimed);
  EXPECT_EQ(log->CountName(names::RAGDOLLDOWN), 2);
  engine::Ref<SceneObject> thrownRef = &thrown->Owner();
  tw.StepSeconds(2.1f);
  EXPECT_FALSE(thrownRef);
  // The same spike again: nothing.
  BoatTo(Vec3(0, 0, 0));
  BoatTo(Vec3(0, 0, -10));
  EXPECT_EQ(log->CountName(names::KickVikingFromShip), 1);
  // At the island the main member leaves at once, the crew a second later; spikes are off.
  MMGameEvent::Trigger(names::ISLANDAREA);
  EXPECT_FALSE(boat->mReady);
  EXPECT_FALSE(boat->mMainCrewRagDoll->ActiveSelf());
  EXPECT_TRUE(crew[0]->ActiveSelf());
  tw.StepSeconds(1.1f);
  EXPECT_FALSE(crew[0]->ActiveSelf());
  Spike("Late", Vec3(0, 0, 20));
  BoatTo(Vec3(0, 0, 20));
  EXPECT_EQ(log->CountName(names::KickVikingFromShip), 1);
}

// More falls than crew members: the count rises, nobody more is shown, and throwing overboard
// from beyond the crew hides nobody; with none collected a kick only logs.
TEST_F(RaidManagerTest, CountsBeyondTheCrewShowAndThrowNobody) {
  MMGameEvent::Trigger(names::SectionCreated);
  MMGameEvent::Trigger(names::KickVikingFromShip);
  EXPECT_TRUE(tw.log().Contains("VIKING DOWN.."));
  EXPECT_EQ(boat->mVikingCollected, 0);
  for (int i = 0; i < 5; ++i)
    MMGameEvent::Trigger(names::RAGDOLLDOWN, engine::ValueText("Enemy"));
  EXPECT_EQ(boat->mVikingCollected, 5);
  EXPECT_EQ(label->GetText(), "6");
  MMGameEvent::Trigger(names::KickVikingFromShip);
  EXPECT_EQ(boat->mVikingCollected, 4);
  for (SceneObject* m : Crew())
    EXPECT_TRUE(m->ActiveSelf());
  EXPECT_EQ(sectionPool->_pooledSceneObjects.size(), 2u);  // no ragdoll taken
  boat->KickAllFromShip();
  EXPECT_EQ(boat->mVikingCollected, 0);
  for (SceneObject* m : Crew())
    EXPECT_FALSE(m->ActiveSelf());
  EXPECT_EQ(log->Count("GameOver:Player"), 1);
}

// The label swells with an elastic ease and settles back, flashing white, then takes its
// count colour.
TEST_F(RaidManagerTest, TheCountLabelSwellsAndTakesItsColour) {
  label->SetColor(engine::Color(0, 0, 0, 1));
  MMGameEvent::Trigger(names::RAGDOLLDOWN, engine::ValueText("Enemy"));
  tw.StepSeconds(0.1f);
  EXPECT_GT(label->Owner().LocalScale().x, 1.0f);
  EXPECT_GT(label->GetColor().r, 0.0f);
  tw.StepSeconds(0.5f);
  EXPECT_NEAR(label->Owner().LocalScale().x, 1.0f, 1e-4f);
  EXPECT_EQ(label->GetColor(), engine::Color(1, 0, 1, 1));
}

// The raid's destroy shot stands 12 behind the spawn point and goes live a second after
// "ENDZONE".
TEST_F(RaidManagerTest, TheEndZoneShotStandsBehindTheRaidSpawnPoint) {
  SceneObject* camObject = tw->CreateObject("Cameras");
  auto* cams = camObject->AddComponent<MyCameraMgr>();
  SceneObject* destroy = tw->CreateObject("DestroyCam");
  destroy->SetPosition(Vec3(1, 5, 0));
  destroy->SetActive(false);
  cams->destroyCam = destroy;
  tw.Step();
  raid->mSpawnPosition = Vec3(0, 0, 200);
  MMGameEvent::Trigger(names::ENDZONE);
  EXPECT_EQ(destroy->Position(), Vec3(1, 5, 188));
  EXPECT_FALSE(destroy->ActiveSelf());
  tw.StepSeconds(1.1f);
  EXPECT_TRUE(destroy->ActiveSelf());
}

// ---------------------------------------------------------------------------------------------
// Simple raiders

class SimpleRaidTest : public RaidTest {
 protected:
  SimpleMoveTo* Unit(const char* name, const char* tag, const Vec3& at) {
    SceneObject* o = tw->CreateObject(name, section);
    o->SetActive(false);
    o->SetTag(tag);
    o->SetPosition(at);
    o->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    auto* volume = o->AddComponent<engine::SphereCollider>();
    volume->SetRadius(0.5f);
    volume->SetTrigger(true);
    // The animated model is a child: a controller writes its pose back to kinematic limbs.
    SceneObject* model = tw->CreateObject("Model", o);
    auto* unit = o->AddComponent<SimpleMoveTo>();
    unit->mCharAnim = model->AddComponent<engine::AnimationController>();
    unit->mCollider = volume;
    o->SetActive(true);
    return unit;
  }
  static engine::AnimationController& Anim(SimpleMoveTo* u) { return *u->mCharAnim; }
};

// A raider and an island unit running at each other both fall on touching: the raider reports
// at once, the island unit 2 s later, and both play "Die" a second after; fallen, they obey no
// more attack signals. Two raiders touching do nothing.
TEST_F(SimpleRaidTest, ARaiderAndAnIslandUnitThatTouchBothFall) {
  SimpleMoveTo* raider = Unit("Raider", "Player", Vec3(0, 0, 0));
  SimpleMoveTo* islander = Unit("Islander", "Enemy", Vec3(0, 0, 10));
  raid->mPlayersSpawned = 2;  // one raider down does not lose yet
  // Pausing and killing before any run has nothing to stop.
  raider->mCurrentRunTween.Pause();
  raider->mCurrentRunTween.Kill();
  tw.Step(3);
  EXPECT_FALSE(raider->isDead);
  MMGameEvent::Trigger(names::ATTAAACK, Vec3(0, 0, 5));
  EXPECT_TRUE(Anim(raider).GetBool("Run"));
  while (!raider->isDead && tw->Time() < 2.0)
    tw.Step();
  ASSERT_TRUE(raider->isDead);
  EXPECT_TRUE(islander->isDead);
  EXPECT_EQ(log->CountName(names::PLAYERDOWN), 1);
  EXPECT_EQ(log->CountName(names::TARGETDOWN), 0);
  EXPECT_FALSE(raider->mCollider->Enabled());
  EXPECT_TRUE(Anim(raider).GetBool("Attack"));
  const float blend = Anim(islander).GetFloat("DieBlend");
  EXPECT_TRUE(blend == 0.0f || blend == 0.5f || blend == 1.0f);
  EXPECT_TRUE(tw.log().Contains("Raider has Triggered with Islander"));
  const Vec3 stopped = raider->Owner().Position();
  EXPECT_LT(stopped.z, 5.0f);  // the run stopped where they met
  tw.StepSeconds(1.05f);
  EXPECT_GT(Anim(raider).GetFloat("Die"), 0.0f);
  EXPECT_EQ(log->CountName(names::TARGETDOWN), 0);
  tw.StepSeconds(1.0f);
  EXPECT_EQ(log->CountName(names::TARGETDOWN), 1);
  EXPECT_EQ(log->Count("GameOver:Player"), 0);  // the island unit never arrived
  MMGameEvent::Trigger(names::ATTAAACK, Vec3(0, 0, -20));
  tw.StepSeconds(1.5f);
  EXPECT_EQ(raider->Owner().Position(), stopped);
  // Two raiders touching: nothing.
  SimpleMoveTo* a = Unit("A", "Player", Vec3(20, 0, 0));
  SimpleMoveTo* b = Unit("B", "Player", Vec3(20, 0, 3));
  tw.Step();
  b->Owner().SetPosition(Vec3(20, 0, 0.5f));
  tw.Step(3);
  EXPECT_FALSE(a->isDead);
  EXPECT_FALSE(b->isDead);
  EXPECT_EQ(log->CountName(names::PLAYERDOWN), 1);
}

// An attack signal without a point sends a unit to its local position × 20; an island unit that
// arrives loses the level.
TEST_F(SimpleRaidTest, AnIslandUnitThatArrivesLosesTheLevel) {
  SimpleMoveTo* islander = Unit("Islander", "Enemy", Vec3(0.5f, 0, 1));
  tw.Step();
  MMGameEvent::Trigger(names::ATTAAACK, Vec3(0, 0, 0));
  tw.StepSeconds(0.5f);
  EXPECT_EQ(log->Count("GameOver:Player"), 0);
  tw.StepSeconds(0.6f);
  EXPECT_EQ(islander->Owner().Position(), Vec3(10, 0, 20));
  EXPECT_FALSE(Anim(islander).GetBool("Run"));
  EXPECT_EQ(log->Count("GameOver:Player"), 1);
}

// A raider that arrives wrecks the houses under the level's sections one after the other: it
// turns and runs to each, then strikes every 30 ends of frames, the frame after a blow being
// the first of the next 30; a fall ends the wrecking.
TEST_F(SimpleRaidTest, AnArrivedRaiderWrecksTheHousesOneAfterTheOther) {
  HausHelper* first = House("First", Vec3(0, 0, 10), 2);
  HausHelper* second = House("Second", Vec3(8, 0, 10), 3);
  SimpleMoveTo* raider = Unit("Raider", "Player", Vec3(0, 0, 0));
  tw.Step();
  MMGameEvent::Trigger(names::ATTAAACK, Vec3(0, 0, 2));
  tw.StepSeconds(1.05f);
  EXPECT_TRUE(Anim(raider).GetBool("Run"));  // waiting a second before the first house
  // 1 s of waiting, 2 s of running: then the blows, 31 frames apart.
  int reachedFrame = -1;
  std::vector<int> blows;
  int lives = first->Lives;
  while (!first->HausIsDestoryed && tw->Time() < 10.0) {
    tw.Step();
    if (reachedFrame < 0 && Anim(raider).GetBool("Attack")) reachedFrame = tw->FrameCount();
    if (first->Lives != lives) {
      lives = first->Lives;
      blows.push_back(tw->FrameCount());
    }
  }
  ASSERT_TRUE(first->HausIsDestoryed);
  tw.Step();
  ASSERT_EQ(blows.size(), 2u);
  EXPECT_NEAR(blows[0] - reachedFrame, 30, 1);
  EXPECT_EQ(blows[1] - blows[0], 30);
  EXPECT_NEAR(raider->Owner().Position().z, 10.0f, 1e-3f);
  EXPECT_NEAR(raider->Owner().Position().x, 0.0f, 2.0f);
  EXPECT_TRUE(tw.log().Contains("First got Destroyed."));
  // On to the next house, which it faces as it runs.
  tw.StepSeconds(1.0f + 0.6f);
  const Vec3 toHouse = second->Owner().Position() - raider->Owner().Position();
  EXPECT_GT(glm::dot(raider->Owner().Forward(), glm::normalize(toHouse)), 0.9f);
  tw.StepSeconds(1.6f + 0.6f);
  EXPECT_EQ(second->Lives, 2);
  // An island unit reaches it: it falls and strikes no more.
  SimpleMoveTo* islander = Unit("Islander", "Enemy", raider->Owner().Position() + Vec3(0, 0, 3));
  tw.Step();
  islander->Owner().SetPosition(raider->Owner().Position());
  tw.Step(3);
  ASSERT_TRUE(raider->isDead);
  tw.StepSeconds(2.0f);
  EXPECT_EQ(second->Lives, 2);
  EXPECT_FALSE(second->HausIsDestoryed);
}

// ---------------------------------------------------------------------------------------------
// Player spawner

class PlayerSpawnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::TemplatePtr player = engine::MakeTemplate("Player", nullptr, "Player");
    pool = MakeGeneralPool({{player, 2, false, true}});
    tw.StepSeconds(0.2f);
  }
  PlayerSpawnerControl* Spawner(int players, float xOffset) {
    SceneObject* o = tw->CreateObject("Spawner");
    o->SetActive(false);
    auto* s = o->AddComponent<PlayerSpawnerControl>();
    s->NumOfPlayers = players;
    s->XOffset = xOffset;
    o->SetActive(true);
    tw.Step();
    return s;
  }
  std::vector<Vec3> Placed(const PlayerSpawnerControl& s) const {
    std::vector<Vec3> out;
    for (const auto& p : s.allPlayers) {
      EXPECT_TRUE(p && p->ActiveInHierarchy() && p->Parent() == nullptr);
      if (p) out.push_back(p->Position());
    }
    return out;
  }

  TestWorld tw;
  ObjectPooler* pool = nullptr;
};

// The players stand in the spawner's row at z −10 and are placed again after a restart only.
TEST_F(PlayerSpawnerTest, PlayersLineUpOnTheRowAndArePlacedAgainAfterARetry) {
  PlayerSpawnerControl* s = Spawner(2, 1.5f);
  const std::vector<Vec3> row{Vec3(-2, 0, -10), Vec3(-0.5f, 0, -10)};
  EXPECT_EQ(Placed(*s), row);
  for (const auto& p : s->allPlayers)
    p->SetPosition(Vec3(5, 0, 30));
  const std::vector<engine::Ref<SceneObject>> before = s->allPlayers;
  MMGameEvent::Trigger(names::SectionStart, engine::ValueText("1"));
  EXPECT_EQ(s->allPlayers[0]->Position(), Vec3(5, 0, 30));
  MMGameEvent::Trigger(names::SectionPrepare, engine::ValueText("RESTART"));
  MMGameEvent::Trigger(names::SectionStart);
  EXPECT_EQ(Placed(*s), row);
  EXPECT_EQ(s->allPlayers.size(), 2u);
}

// A pool without a free player ends the placing with a warning.
TEST_F(PlayerSpawnerTest, APoolWithoutAFreePlayerStopsThePlacing) {
  PlayerSpawnerControl* s = Spawner(3, 1.0f);
  EXPECT_EQ(s->allPlayers.size(), 2u);
  EXPECT_TRUE(tw.log().Contains("no free \"Player\""));
  PlayerSpawnerControl* none = Spawner(0, 1.0f);
  EXPECT_TRUE(none->allPlayers.empty());
}

}  // namespace
