#include "content/raid_level.h"

#include <string>

#include "characters/character.h"
#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "characters/raid/raid_manager.h"
#include "characters/raid/raid_units.h"
#include "characters/runners/swerve.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "props/reactions/event_reactions.h"

namespace content {
namespace {

using engine::Color;
using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;

// Raiders and guards pass through one another; limbs (of fallen units, houses and the thrown
// crew) meet only the ground.
constexpr int kUnitLayer = 29;
constexpr int kLimbLayer = 30;
// The harbour's scouts meet nothing on their run (the castaways, the shore, the units).
constexpr int kScoutLayer = 21;
constexpr int kGroundMask = 1 << 0;

constexpr float kIslandLine = 34.0f;  // where the boat runs aground
constexpr float kIslandStart = 35.0f;
constexpr float kIslandEnd = 60.0f;
constexpr float kSectionLength = 64.0f;

constexpr Color kWater{0.2f, 0.45f, 0.8f};
constexpr Color kSand{0.85f, 0.78f, 0.5f};
constexpr Color kBoatColour{0.5f, 0.3f, 0.15f};
constexpr Color kRaiderColour{0.2f, 0.45f, 0.9f};
constexpr Color kCastawayColour{0.3f, 0.8f, 0.35f};
constexpr Color kGuardColour{0.9f, 0.2f, 0.15f};
constexpr Color kWallColour{0.95f, 0.9f, 0.8f};
constexpr Color kRoofColour{0.7f, 0.15f, 0.1f};
constexpr Color kSpikeColour{0.3f, 0.3f, 0.35f};

// On the water: castaways the boat picks up and spikes it must miss (x, z).
constexpr Vec3 kCastaways[] = {{-2.0f, 0.0f, 8.0f}, {2.0f, 0.0f, 16.0f}, {0.0f, 0.0f, 26.0f}};
constexpr Vec3 kSpikes[] = {{-2.0f, 0.0f, 20.0f}, {2.0f, 0.0f, 26.0f}};
// On the island: where the raiders land, the guards and the houses.
constexpr Vec3 kLanding{0.0f, 0.0f, 38.0f};
constexpr Vec3 kGuards[] = {{-3.0f, 0.0f, 46.0f}, {0.0f, 0.0f, 47.0f}, {3.0f, 0.0f, 46.0f}};
constexpr Vec3 kHouses[] = {{-4.0f, 0.0f, 51.0f}, {0.0f, 0.0f, 52.0f}, {4.0f, 0.0f, 51.0f}};
constexpr int kHouseLives = 2;
constexpr int kCrewSeats = 3;
// In front of the houses: a raider coming this near sends the scouts in from the harbour.
constexpr Vec3 kVillage{0.0f, 0.0f, 50.0f};
constexpr float kVillageReach = 3.0f;
constexpr Color kScoutColour{0.35f, 0.85f, 0.95f};

SceneObject* Block(SceneObject& parent, const char* name, const Vec3& at, const Vec3& size,
                   const Color& colour, bool solid) {
  SceneObject* o = Child(parent, name, at);
  if (solid) o->AddComponent<engine::BoxCollider>()->SetSize(size);
  AddModel(*o, Primitive::Box, colour, size);
  return o;
}

// A one-limb ragdoll of `kind` under `o`: the limb stands at `limbAt` and falls onto the ground.
RagdollScript* OneLimbRagdoll(SceneObject& o, RagDollType kind, const Vec3& limbAt,
                              const Vec3& size, const Color& colour, Primitive shape) {
  SceneObject* rig = Child(o, "Rig");
  SceneObject* limb = Child(*rig, "Body", limbAt);
  limb->SetLayer(kLimbLayer);
  limb->AddComponent<engine::BoxCollider>()->SetSize(size);
  auto* body = limb->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  body->SetMass(2.0f);
  AddModel(*limb, shape, colour, size);
  auto* ragdoll = o.AddComponent<RagdollScript>();
  ragdoll->mRagDollType = kind;
  ragdoll->parentRagdoll = rig;
  return ragdoll;
}

// A feedback that brings `ragdoll` down when it plays (a unit's death, a house's collapse).
engine::FeedbackPlayer* FallFeedback(SceneObject& o, RagdollScript& ragdoll) {
  auto* feedback = Child(o, "FallFeedback")->AddComponent<engine::FeedbackPlayer>();
  feedback->AddStep<engine::BoundEventsFeedback>()->Calls.Add(&ragdoll, "MakeRagDoll");
  return feedback;
}

// A fighting unit's body: upright, on the units' layer, standing on its feet at the object.
engine::PhysicsBody* UnitBody(SceneObject& o) {
  o.SetLayer(kUnitLayer);
  auto* body = o.AddComponent<engine::PhysicsBody>();
  body->SetMass(5.0f);
  body->SetConstraints(engine::kFreezeRotation);
  auto* box = o.AddComponent<engine::BoxCollider>();
  box->SetSize(Vec3(0.7f, 1.8f, 0.7f));
  box->SetCenter(Vec3(0.0f, 0.9f, 0.0f));
  return body;
}

// The raider landed at the island: it stands on the ground it checks and falls as a ragdoll.
engine::TemplatePtr RaiderTemplate() {
  return engine::MakeTemplate("Raider", [](SceneObject& o) {
    o.SetTag("Raider");
    UnitBody(o);
    auto* anim = o.AddComponent<engine::AnimationController>();
    anim->AddState({"Idle", 1.0f, true, {}, {}});
    RagdollScript* ragdoll =
        OneLimbRagdoll(o, RagDollType::Attacker, Vec3(0.0f, 0.9f, 0.0f), Vec3(0.6f, 1.6f, 0.6f),
                       kRaiderColour, Primitive::Capsule);
    auto* raider = o.AddComponent<FindTargetAndMoveTo>();
    raider->CharAnim = anim;
    raider->RagDollScr = ragdoll;
    raider->ChaseSpeed = 4.0f;
    raider->GrndLayerMask = kGroundMask;
    raider->RayCastGrndTrans.emplace_back(Child(o, "Feet", Vec3(0.0f, 0.3f, 0.0f)));
  });
}

// A scout waiting in the harbour behind the boat's start (the spawner places it there): on the
// attack signal it runs to the village and wrecks the houses with the raiders.
engine::TemplatePtr ScoutTemplate() {
  return engine::MakeTemplate(
      "Scout",
      [](SceneObject& o) {
        auto* body = o.AddComponent<engine::PhysicsBody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        auto* reach = o.AddComponent<engine::BoxCollider>();
        reach->SetSize(Vec3(0.6f, 1.4f, 0.6f));
        reach->SetCenter(Vec3(0.0f, 0.7f, 0.0f));
        reach->SetTrigger(true);
        auto* anim = o.AddComponent<engine::AnimationController>();
        using A = engine::AnimationController;
        anim->AddParameter("Run", A::ParameterType::Bool);
        anim->AddParameter("Attack", A::ParameterType::Bool);
        anim->AddParameter("DieBlend", A::ParameterType::Float);
        anim->AddParameter("Die", A::ParameterType::Trigger);
        anim->AddState({"Idle", 1.0f, true, {}, {}});
        AddBodyModel(o, kScoutColour);
        o.SetLocalScale(Vec3(0.8f));
        auto* scout = o.AddComponent<SimpleMoveTo>();
        scout->mDuration = 4.0f;
        scout->mCharAnim = anim;
        scout->mCollider = reach;
      },
      "Player", kScoutLayer);
}

// The village's lookout: the first raider to come near the houses signals the attack at the
// village (once per attempt).
void AuthorLookout(SceneObject& section) {
  SceneObject* o = Child(section, "Lookout", kVillage + Vec3(0.0f, 0.5f, 0.0f));
  auto* lookout = o->AddComponent<ChecKNearByEvent>();
  lookout->TriggerRadius = kVillageReach;
  lookout->TagsToCheck = {"Raider"};
  const engine::Ref<SceneObject> village(o);
  lookout->NewEventOnTrigger.AddListener([village] {
    if (SceneObject* v = village.Get()) {
      MMGameEvent::Trigger(engine::Text(GameEventNames::ATTAAACK),
                           v->Position() - Vec3(0.0f, 0.5f, 0.0f));
    }
  });
}

// The harbour's two scouts, placed at every start; back to the pool once the level is left.
void AuthorScoutSpawner(engine::World& world, SceneObject& environment) {
  SceneObject* o = world.CreateObject("ScoutSpawner", &environment);
  auto* spawner = o->AddComponent<PlayerSpawnerControl>();
  spawner->NumOfPlayers = 2;
  spawner->XStart = -1.0f;
  spawner->XOffset = 2.0f;
  const engine::Ref<PlayerSpawnerControl> spawnerRef(spawner);
  o->AddComponent<ActionOnDisable>()->onDisableEvent.AddListener([spawnerRef] {
    PlayerSpawnerControl* s = spawnerRef.Get();
    ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
    if (s == nullptr || pool == nullptr) return;
    for (const auto& scout : s->allPlayers) {
      if (SceneObject* p = scout.Get()) pool->ReturnToPool(p);
    }
    s->allPlayers.clear();
  });
}

// A crew member thrown overboard: a ragdoll pushed off the boat, without a fall reported.
engine::TemplatePtr CrewRagdollTemplate() {
  return engine::MakeTemplate("CrewRagdoll", [](SceneObject& o) {
    RagdollScript* ragdoll =
        OneLimbRagdoll(o, RagDollType::Attacker, Vec3(0.0f, 0.5f, 0.0f), Vec3(0.4f, 0.9f, 0.4f),
                       kRaiderColour, Primitive::Capsule);
    ragdoll->bombForce = 12.0f;
    ragdoll->bombRadius = 3.0f;
    ragdoll->bombUpward = 1.0f;
  });
}

// The boat the finger steers: its crew seats, the main member, the count label and its camera.
SceneObject* AuthorBoat(SceneObject& section, const engine::TemplatePtr& crewRagdoll) {
  SceneObject* o = Child(section, "Boat", Vec3(0.0f, 0.0f, 0.0f));
  o->SetActive(false);
  o->SetTag("Player");
  o->AddComponent<Character>()->CharacterType = Character::CharacterTypes::Player;
  auto* body = o->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  body->SetUseGravity(false);
  auto* hull = o->AddComponent<engine::BoxCollider>();
  hull->SetSize(Vec3(2.0f, 1.0f, 3.2f));
  hull->SetCenter(Vec3(0.0f, 0.3f, 0.0f));
  AddModel(*o, Primitive::Box, kBoatColour, Vec3(2.0f, 0.6f, 3.2f), Vec3(0.0f, 0.1f, 0.0f));
  SceneObject* crew = Child(*o, "Crew");
  for (int i = 0; i < kCrewSeats; ++i) {
    const float x = -0.6f + 0.6f * static_cast<float>(i);
    SceneObject* seat = Child(*crew, ("Member" + std::to_string(i)).c_str(), Vec3(x, 0.4f, -0.8f));
    seat->AddComponent<engine::AnimationController>()->AddState({"Row", 1.0f, true, {}, {}});
    AddModel(*seat, Primitive::Capsule, kRaiderColour, Vec3(0.35f, 0.45f, 0.35f),
             Vec3(0.0f, 0.45f, 0.0f));
    seat->SetActive(false);
  }
  SceneObject* main = Child(*o, "MainCrew", Vec3(0.0f, 0.4f, 0.7f));
  AddBodyModel(*main, kRaiderColour);
  main->SetLocalScale(Vec3(0.6f));
  SceneObject* labelObject = Child(*o, "CrewCount", Vec3(0.0f, 2.6f, 0.0f));
  auto* label = labelObject->AddComponent<engine::WorldTextLabel>();
  label->SetFontSize(48.0f);
  auto* boat = o->AddComponent<BoatController>();
  boat->mCrewMembersParentTransform = crew;
  boat->mMainCrewRagDoll = main;
  boat->mUiVikingCount = label;
  boat->mPrefabVikingRagDoll = crewRagdoll;
  auto* steer = o->AddComponent<TouchControl>();
  steer->walkSpeed = 5.0f;
  steer->runSpeed = 5.0f;
  steer->SwipeSpeed = 50.0f;  // one unit of finger movement at the touch depth: one unit
  steer->xMin = -2.0f;
  steer->xMax = 2.0f;
  o->SetActive(true);
  // The camera keeps to the centre line: a finger held still holds the boat still.
  RunnerCamera(section, *o, kSectionLength);
  return o;
}

// A castaway in the water: the boat running into it knocks it over, and it joins the crew.
void AuthorCastaway(SceneObject& section, int i, const Vec3& at) {
  SceneObject* o = Child(section, ("Castaway" + std::to_string(i)).c_str(), at);
  o->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  RagdollScript* ragdoll =
      OneLimbRagdoll(*o, RagDollType::Attacker, Vec3(0.0f, 0.6f, 0.0f), Vec3(0.5f, 1.2f, 0.5f),
                     kCastawayColour, Primitive::Capsule);
  ragdoll->force = 6.0f;
  auto* reach = o->AddComponent<engine::SphereCollider>();
  reach->SetRadius(0.6f);
  reach->SetCenter(Vec3(0.0f, 0.6f, 0.0f));
  reach->SetTrigger(true);
  auto* relay = o->AddComponent<ZINTOnTriggerAction>();
  relay->CheckTags = {"Player"};
  relay->newEventEnter.Add(ragdoll, "ShootMeRandom");
}

void AuthorSpike(SceneObject& section, int i, const Vec3& at) {
  SceneObject* o = Child(section, ("Spike" + std::to_string(i)).c_str(), at + Vec3(0, 0.4f, 0));
  o->SetTag("Spike");
  // A body of its own, held in place, so that the boat's hull meets it.
  auto* body = o->AddComponent<engine::PhysicsBody>();
  body->SetUseGravity(false);
  body->SetConstraints(engine::kFreezeAll);
  o->AddComponent<engine::BoxCollider>()->SetSize(Vec3(1.0f, 0.8f, 1.0f));
  AddModel(*o, Primitive::Cylinder, kSpikeColour, Vec3(0.5f, 0.8f, 0.5f));
}

// A guard: it strikes once and falls at the raider's first blow back; its fall is a fallen
// enemy of the level.
void AuthorGuard(SceneObject& section, int i, const Vec3& at) {
  SceneObject* o = Child(section, ("Guard" + std::to_string(i)).c_str(), at);
  o->SetActive(false);
  o->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  o->AddComponent<TypeEnemy>();
  UnitBody(*o);
  auto* anim = o->AddComponent<engine::AnimationController>();
  anim->AddState({"Idle", 1.0f, true, {}, {}});
  RagdollScript* ragdoll = OneLimbRagdoll(*o, RagDollType::Enemy, Vec3(0.0f, 0.9f, 0.0f),
                                          Vec3(0.6f, 1.6f, 0.6f), kGuardColour, Primitive::Capsule);
  auto* guard = o->AddComponent<FindAndAttackTarget>();
  guard->CharAnim = anim;
  guard->Lives = 1;
  guard->ChaseSpeed = 4.0f;
  guard->StopDistance = 1.5f;
  guard->DieFeedBack = FallFeedback(*o, *ragdoll);
  o->SetActive(true);
}

// A house: walls and a roof that collapse when the raiders wreck it, a fallen enemy of the
// level. Its parts meet only the ground, so the raiders walk up to it.
void AuthorHouse(SceneObject& section, int i, const Vec3& at) {
  SceneObject* o = Child(section, ("House" + std::to_string(i)).c_str(), at);
  o->SetActive(false);
  o->AddComponent<TypeEnemy>();
  RagdollScript* ragdoll = OneLimbRagdoll(*o, RagDollType::Enemy, Vec3(0.0f, 0.8f, 0.0f),
                                          Vec3(2.0f, 1.6f, 2.0f), kWallColour, Primitive::Box);
  SceneObject* roof = Child(*ragdoll->parentRagdoll, "Roof", Vec3(0.0f, 1.9f, 0.0f));
  roof->SetLayer(kLimbLayer);
  roof->AddComponent<engine::BoxCollider>()->SetSize(Vec3(2.4f, 0.6f, 2.4f));
  roof->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
  AddModel(*roof, Primitive::Box, kRoofColour, Vec3(2.4f, 0.6f, 2.4f));
  auto* house = o->AddComponent<HausHelper>();
  house->Lives = kHouseLives;
  house->mFeedBackExplode = FallFeedback(*o, *ragdoll);
  o->SetActive(true);
}

engine::TemplatePtr RaidSection(const engine::TemplatePtr& raider,
                                const engine::TemplatePtr& crewRagdoll) {
  return engine::MakeTemplate(
      "RaidRoad",
      [raider, crewRagdoll](SceneObject& root) {
        Child(root, "Start");
        Child(root, "Active")->SetActive(false);
        Block(root, "Water", Vec3(0.0f, -0.3f, 0.5f * kSectionLength - 4.0f),
              Vec3(14.0f, 0.2f, kSectionLength), kWater, false);
        // Under the water: where thrown crew and knocked-over castaways come to rest.
        Block(root, "Seabed", Vec3(0.0f, -2.0f, 0.5f * kSectionLength - 4.0f),
              Vec3(14.0f, 0.2f, kSectionLength), kWater, true);
        SceneObject* island =
            Block(root, "Island", Vec3(0.0f, -0.5f, 0.5f * (kIslandStart + kIslandEnd)),
                  Vec3(14.0f, 1.0f, kIslandEnd - kIslandStart), kSand, true);
        island->SetTag("Ground");
        Child(root, "RaidSpawn", kLanding)->AddComponent<TypeSpawnPoint>();
        int i = 0;
        for (const Vec3& at : kCastaways)
          AuthorCastaway(root, i++, at);
        i = 0;
        for (const Vec3& at : kSpikes)
          AuthorSpike(root, i++, at);
        i = 0;
        for (const Vec3& at : kGuards)
          AuthorGuard(root, i++, at);
        i = 0;
        for (const Vec3& at : kHouses)
          AuthorHouse(root, i++, at);
        AuthorLookout(root);
        SceneObject* boat = AuthorBoat(root, crewRagdoll);
        // The shore: the boat stops and the island is reached.
        SceneObject* shore = Child(root, "Shore", Vec3(0.0f, 0.5f, kIslandLine));
        auto* line = shore->AddComponent<engine::BoxCollider>();
        line->SetSize(Vec3(14.0f, 1.0f, 0.3f));
        line->SetTrigger(true);
        auto* relay = shore->AddComponent<ZINTOnTrigerEnterMM>();
        relay->CheckTags = {"Player"};
        relay->TriggerEventName = GameEventNames::ISLANDAREA;
        relay->newEventEnter.Add(boat->GetComponent<TouchControl>(), "SetPlayerCanMove", false);
        // Last, so that it hears the island reached before the guards do and lands the raiders
        // before their first search.
        auto* raid = Child(root, "Raid")->AddComponent<SpanwerAttackersMgr>();
        raid->mSpawnPrefab = raider;
        raid->mBoatController = boat->GetComponent<BoatController>();
      },
      "RaidRoad");
}

}  // namespace

LevelData AddRaidLevel(engine::World& world, engine::Scene& scene) {
  const LevelPools pools = FindLevelPools(scene, "AddRaidLevel");
  if (!pools) return {};
  ZINTMultiObjectPooler* sectionPool = pools.section;
  engine::Physics::IgnoreLayerCollision(kUnitLayer, kUnitLayer);
  engine::Physics::IgnoreLayerCollision(kUnitLayer, kLimbLayer);
  engine::Physics::IgnoreLayerCollision(kLimbLayer, kLimbLayer);
  for (int layer : {0, kUnitLayer, kLimbLayer, kScoutLayer})
    engine::Physics::IgnoreLayerCollision(kScoutLayer, layer);
  const engine::TemplatePtr raider = RaiderTemplate();
  const engine::TemplatePtr crewRagdoll = CrewRagdollTemplate();
  sectionPool->Pool.push_back({raider, 4, true, true});
  sectionPool->Pool.push_back({crewRagdoll, 2, true, true});
  pools.general->itemsToPool.push_back({ScoutTemplate(), 2, true, true});
  LevelData row =
      OneSectionLevel(world, *sectionPool, kRaidLevelName, RaidSection(raider, crewRagdoll),
                      GoalSection("GOAL_Raid", kSand), kSectionLength + 8.0f);
  AuthorScoutSpawner(world, *row.Enviroment);
  return row;
}

}  // namespace content
