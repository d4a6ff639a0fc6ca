/*
 * Builds the level from three templates: a rocket, a road section and a goal. The rocket is made
 * first because the section's builder captures it for the carrier. Along the road the carrier
 * meets gates at z 10, 20 and 30, the castle at 40 and the drop area centred on 60. Those stations
 * hold no pointer to the carrier: they work through trigger volumes and tags, and a gate reports
 * by raising a points event. The templates then go into the section and general pools, and the
 * returned row refers to the section and goal.
 */
#include "content/rocket_ring_level.h"

#include <string>

#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "characters/runners/runners.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/camera/rig.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/pool_lifecycle.h"
#include "platform/projectile_limit.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "props/reactions/event_reactions.h"
#include "weapons/bombs/carried_bomb.h"
#include "weapons/bombs/explode_me.h"
#include "weapons/bombs/rocket_multiplier.h"

namespace content {
namespace {

using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;

// The foes are put on this layer and the rocket's blast checks only its mask, so the two must
// change together.
constexpr int kTargetLayer = 11;
constexpr int kTargetMask = 1 << kTargetLayer;
constexpr float kRoadLength = 90.0f;
// Flight height shared by the carrier, gates, castle and drop area. The volumes are 6 high and
// centred here, so they span y 4 to 10 around the carrier.
constexpr float kHeight = 7.0f;
constexpr const char* kRocket = "RingRocket";

constexpr engine::Color kRoadColour{0.5f, 0.62f, 0.75f};
constexpr engine::Color kCarrierColour{0.95f, 0.75f, 0.2f};
constexpr engine::Color kRocketColour{0.85f, 0.2f, 0.15f};
constexpr engine::Color kAreaColour{0.95f, 0.3f, 0.25f, 0.35f};
constexpr engine::Color kCastleColour{0.6f, 0.58f, 0.55f, 0.4f};
constexpr engine::Color kFoeColour{0.45f, 0.2f, 0.7f};

// The road's gates: their kind is the points event's tag.
struct GateRow {
  const char* name;
  const char* tag;
  // Stays positive even for "Sub", since the tag carries the operation. Through the three gates a
  // count of 1 would become 4, then 8, then 6.
  int points;
  float z;
  engine::Color colour;
};
constexpr GateRow kGates[] = {
    {"GateAdd3", "Add", 3, 10.0f, {0.2f, 0.85f, 0.3f, 0.5f}},
    {"GateMultiply2", "Multiply", 2, 20.0f, {0.2f, 0.5f, 0.95f, 0.5f}},
    {"GateSub2", "Sub", 2, 30.0f, {0.95f, 0.2f, 0.2f, 0.5f}},
};
// Section coordinates, inside the drop area's footprint of x -6 to 6 and z 50 to 70.
constexpr Vec3 kFoes[] = {{-1.5f, 0.0f, 64.0f}, {1.5f, 0.0f, 64.0f}, {0.0f, 0.0f, 67.0f}};

engine::TemplatePtr RocketTemplate() {
  return engine::MakeTemplate(
      kRocket,
      [](SceneObject& root) {
        SceneObject* model = Child(root, "Model");
        AddModel(*model, Primitive::Capsule, kRocketColour, Vec3(0.3f, 0.3f, 0.9f));
        auto* body = root.AddComponent<engine::PhysicsBody>();
        body->SetKinematic(true);
        body->SetMass(1.0f);
        root.AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
        auto* blast = root.AddComponent<ExplodeMe>();
        blast->model = model;
        blast->exlodeOnCollision = true;
        blast->tagsCollide = {"Ground", "Enemy"};
        blast->affectOthers = true;
        // Wide enough for the whole group: the foes farthest apart stand about 3.35 from each
        // other.
        blast->radius = 6.0f;
        blast->disableColliderOnExpl = true;
        blast->layerCheck = kTargetMask;
        blast->layerCheckParts = kTargetMask;
        blast->ResetTime = 3.0f;
        AddDroppedBombFlight(root, *body);
      },
      "Bomb");
}

// One-limb ragdoll foes waiting at the target.
void AuthorGate(SceneObject& section, const GateRow& g) {
  SceneObject* gate = Child(section, g.name, Vec3(0.0f, kHeight, g.z));
  auto* volume = gate->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(8.0f, 6.0f, 0.5f));
  volume->SetTrigger(true);
  auto* relay = gate->AddComponent<ZINTOnTriggerAction>();
  relay->CheckTags = {"Player"};
  // The listener captures its own copies of the tag and points, so it does not depend on the
  // parameter g after this function returns.
  const engine::Text tag(g.tag);
  const int points = g.points;
  relay->newEventEnter.AddListener(
      [tag, points] { VantorPointEvent::Trigger(PointsMethods::AddBomb, points, tag); });
  AddModel(*gate, Primitive::Box, g.colour, Vec3(8.0f, 6.0f, 0.1f));
}

void AuthorCarrier(SceneObject& section, const engine::TemplatePtr& rocket) {
  SceneObject* carrier = Child(section, "RingCarrier", Vec3(0.0f, kHeight, 0.0f));
  // The body sits here and the collider on the Hull child. Both carry "Player", the tag the gates
  // check, so either object matches.
  carrier->SetTag("Player");
  auto* body = carrier->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  SceneObject* hull = Child(*carrier, "Hull");
  hull->SetTag("Player");
  hull->AddComponent<engine::BoxCollider>()->SetSize(Vec3(1.5f, 1.0f, 2.0f));
  AddModel(*hull, Primitive::Capsule, kCarrierColour, Vec3(1.0f, 0.8f, 2.2f));
  auto* mover = carrier->AddComponent<AutoMove>();
  mover->UseRgbMove = true;
  mover->runSpeed = 7.0f;
  mover->localRgb = body;

  auto* rings = carrier->AddComponent<BombMultiplier>();
  rings->BombPrefab = rocket;
  rings->BombHolderCenter = Child(*carrier, "BombHolderCenter", Vec3(0.0f, 0.0f, -1.0f));
  rings->BombHolderRight = Child(*carrier, "BombHolderRight");
  rings->BombHolderLeft = Child(*carrier, "BombHolderLeft");
  // Cancels the flight height: 0.1 - 7 puts the mark 0.1 above the road, directly below the
  // carrier.
  SceneObject* cross = Child(*carrier, "CrossHair", Vec3(0.0f, 0.1f - kHeight, 0.0f));
  AddModel(*cross, Primitive::Cylinder, kRocketColour, Vec3(0.3f, 0.01f, 0.3f));
  cross->SetActive(false);
  rings->CrossHair = cross;
  // A child of the section, not of the carrier, so whatever is parented here no longer moves along
  // with the carrier.
  SceneObject* after = Child(section, "BombHolderAfterDrop");
  after->AddComponent<ScaleTrans>();
  rings->BombHolderAfterDrop = after;

  carrier->AddComponent<BombThroCtrlMulti>()->m_CollectBombsScr = rings;

  // Starts exactly at the carrier's position plus the follow offset set below, so the view has no
  // distance to catch up.
  SceneObject* shot = Child(section, "RingCam", Vec3(0.0f, kHeight + 8.0f, -12.0f));
  shot->SetLocalRotation(engine::Euler(30.0f, 0.0f, 0.0f));
  auto* cam = shot->AddComponent<engine::CameraShot>();
  cam->Priority = 25;
  cam->Follow = carrier;
  cam->HasFollowBody = true;
  cam->Body.CameraFollowOffset = Vec3(0.0f, 8.0f, -12.0f);
}

// The castle folds the rings, then the drop area over the foes with the rocket camera beside
// it.
void AuthorTarget(SceneObject& section) {
  SceneObject* castle = Child(section, "Castle", Vec3(0.0f, kHeight, 40.0f));
  castle->SetTag("INCASTLE");
  auto* wall = castle->AddComponent<engine::BoxCollider>();
  wall->SetSize(Vec3(10.0f, 6.0f, 1.0f));
  wall->SetTrigger(true);
  // Only a thin slab at the top edge of the trigger is drawn, about y 10, which leaves the
  // carrier's path visibly open.
  AddModel(*castle, Primitive::Box, kCastleColour, Vec3(10.0f, 0.4f, 1.0f), Vec3(0, 3.0f, 0));

  SceneObject* zone = Child(section, "DropZone", Vec3(0.0f, 0.0f, 60.0f));
  // The trigger is raised to flight height while its parent stays on the ground, where the
  // coloured mark shows the same 12 by 20 footprint.
  SceneObject* area = Child(*zone, "DropArea", Vec3(0.0f, kHeight, 0.0f));
  area->SetTag("Goal_Player");
  auto* volume = area->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(12.0f, 6.0f, 20.0f));
  volume->SetTrigger(true);
  AddModel(*zone, Primitive::Box, kAreaColour, Vec3(12.0f, 0.05f, 20.0f), Vec3(0, 0.03f, 0));
  SceneObject* camera = Child(*zone, "RocketCam", Vec3(0.0f, 14.0f, -14.0f));
  camera->SetLocalRotation(engine::Euler(35.0f, 0.0f, 0.0f));
  auto* shot = camera->AddComponent<engine::CameraShot>();
  // Ranks above the carrier camera's 25, but the object starts inactive.
  shot->Priority = 30;
  shot->HasFollowBody = true;
  shot->Body.CameraFollowOffset = Vec3(0.0f, 6.0f, -10.0f);
  camera->SetActive(false);
  int i = 0;
  for (const Vec3& at : kFoes)
    AuthorOneLimbEnemy(section, "Foe" + std::to_string(i++), at, kTargetLayer, kFoeColour,
                       Vec3(0.9f, 2.0f, 0.9f));
}

engine::TemplatePtr RingSection(const engine::TemplatePtr& rocket) {
  return engine::MakeTemplate(
      "RocketRingSection",
      [rocket](SceneObject& root) {
        // Child order matters: the level builder expects the start as child 0 and the part it
        // switches on as child 1, so add nothing before these two.
        Child(root, "Start");
        Child(root, "Active")->SetActive(false);
        // With a thickness of 1 the centre at -0.5 puts the surface at y 0, and the half-length
        // shift makes the road run from z 0 to 90.
        SceneObject* ground = Child(root, "Ground", Vec3(0.0f, -0.5f, kRoadLength * 0.5f));
        ground->SetTag("Ground");
        const Vec3 size(24.0f, 1.0f, kRoadLength);
        ground->AddComponent<engine::BoxCollider>()->SetSize(size);
        AddModel(*ground, Primitive::Box, kRoadColour, size);
        Child(root, "PlayerSpawn", Vec3(0.0f, kHeight, 0.0f))->AddComponent<TypeSpawnPoint>();
        AuthorCarrier(root, rocket);
        for (const GateRow& g : kGates)
          AuthorGate(root, g);
        AuthorTarget(root);
      },
      "RocketRingSection");
}

}  // namespace

LevelData AddRocketRingLevel(engine::World& world, engine::Scene& scene) {
  const LevelPools pools = FindLevelPools(scene, "AddRocketRingLevel");
  // Leaves before any template is made or pool entry added, so a scene without its pools gets an
  // empty row and no partial registration.
  if (!pools) return {};
  ZINTMultiObjectPooler* sectionPool = pools.section;
  ObjectPooler* generalPool = pools.general;
  const engine::TemplatePtr rocket = RocketTemplate();
  const engine::TemplatePtr section = RingSection(rocket);
  const engine::TemplatePtr goal = GoalSection("GOAL_RocketRing", kRoadColour);
  sectionPool->Pool.push_back({section, 1, true, true});
  sectionPool->Pool.push_back({goal, 1, true, true});
  // This is the same template the carrier's BombPrefab holds; keep the two in step when changing
  // the rocket.
  generalPool->itemsToPool.push_back({rocket, 12, true, true});

  LevelData row = NewLevelRow(world, kRocketRingLevelName);
  row.GoalLevelPrefab = goal;
  // Uses the constant that sizes the ground, so the offset follows when the road's length changes.
  row.ZPosOffset = kRoadLength;
  row.sectionEnviroments.push_back(SectionEnviroment{section});
  return row;
}

}  // namespace content
