/*
 * Builds the bomb level as four templates, two for the section pool and two for the general pool,
 * and returns a level row that points at the section and the goal. The Author functions fill the
 * section under the root handed to its build function, so every placement is local to that root
 * and moves with it. One blast layer ties the pieces together: bombs search it, and whatever they
 * should reach has its collider there. The carried bomb's template is made first because the
 * section's carrier keeps it as a prefab while the general pool stocks the same one.
 */
#include "content/bomb_level.h"

#include <string>
#include <vector>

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
#include "props/contact/contact_props.h"
#include "props/reactions/event_reactions.h"
#include "weapons/bombs/carried_bomb.h"
#include "weapons/bombs/explode_me.h"
#include "weapons/bombs/spawners.h"

namespace content {
namespace {

using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;
using engine::World;

// What the blasts search: enemies' limbs, barrels, crates and breakable props.
constexpr int kBlastLayer = 10;
// SetLayer takes the layer's index, 10, while the bombs' search fields take a bit mask, here 1 <<
// 10 = 1024. Passing one where the other belongs would make blasts search the wrong layers.
constexpr int kBlastMask = 1 << kBlastLayer;
// Also the depth of the ground box and the row's ZPosOffset, so the ground and the spacing of
// sections change together.
constexpr float kSectionLength = 80.0f;
// Shared by the carrier, its spawn point, the pick-ups and the drop area, which have to lie at one
// height to meet. The cross and the camera are worked out from it too.
constexpr float kFlightHeight = 6.0f;
constexpr const char* kCarriedBomb = "CarryBomb";
constexpr const char* kCrate = "BombCrate";

constexpr engine::Color kGroundColour{0.55f, 0.7f, 0.35f};
constexpr engine::Color kCarrierColour{0.2f, 0.45f, 0.9f};
constexpr engine::Color kBombColour{0.12f, 0.12f, 0.14f};
constexpr engine::Color kPickupColour{1.0f, 0.6f, 0.1f};
constexpr engine::Color kAreaColour{0.95f, 0.3f, 0.25f, 0.35f};
constexpr engine::Color kReticleColour{1.0f, 0.1f, 0.1f};
constexpr engine::Color kEnemyColour{0.9f, 0.2f, 0.15f};
constexpr engine::Color kBarrelColour{0.8f, 0.15f, 0.1f};
constexpr engine::Color kCrateColour{0.6f, 0.42f, 0.2f};
constexpr engine::Color kZoneColour{0.95f, 0.9f, 0.3f, 0.5f};

// The authored placements of the section, in section-local coordinates.
struct Placement {
  const char* name;
  Vec3 at;
};
// All on the carrier's line, x = 0. They stand 6 apart with trigger radii of 1.2, so two volumes
// never overlap and the bombs are gathered one at a time.
constexpr Placement kPickups[] = {
    {"BombPickup0", {0.0f, kFlightHeight, 8.0f}},
    {"BombPickup1", {0.0f, kFlightHeight, 14.0f}},
    {"BombPickup2", {0.0f, kFlightHeight, 20.0f}},
};
// The first four stand within the drop area's footprint, x -6 to 6 and z 30 to 54. The last lies
// far beyond it.
constexpr Placement kEnemies[] = {
    {"Enemy0", {-2.0f, 0.0f, 44.0f}},
    {"Enemy1", {2.0f, 0.0f, 44.0f}},
    {"Enemy2", {-2.0f, 0.0f, 48.0f}},
    {"Enemy3", {2.0f, 0.0f, 48.0f}},
    // Reached only by the barrel chain.
    {"ChainEnemy", {6.0f, 0.0f, 75.0f}},
};
// The gaps of 6 fit inside the barrels' blast radius of 7, but a barrel two places on is 12 away,
// so the blast must pass through each in turn. Only Barrel2, 5 short of the chain enemy, is near
// enough to reach it; Barrel1 is 11 away. Widening a gap past the radius breaks the chain.
constexpr Placement kBarrels[] = {
    {"Barrel0", {6.0f, 0.6f, 58.0f}},
    {"Barrel1", {6.0f, 0.6f, 64.0f}},
    {"Barrel2", {6.0f, 0.6f, 70.0f}},
};
constexpr Placement kCrates[] = {
    {"Crate0", {-4.5f, 0.6f, 46.0f}},
    {"Crate1", {4.5f, 0.6f, 42.0f}},
};
// Each point lies above the scoring zone, which covers x -10 to -6 and z 47 to 57, so a crate
// falling straight down lands inside it.
constexpr Placement kSpawnPoints[] = {
    {"SpawnPoint0", {-8.0f, 4.0f, 49.0f}},
    {"SpawnPoint1", {-8.0f, 4.0f, 52.0f}},
    {"SpawnPoint2", {-8.0f, 4.0f, 55.0f}},  // never drawn
};

// Sets only the local position. Callers that need a rotation, scale, tag or layer set it on the
// returned object.
SceneObject* Child(SceneObject& parent, const std::string& name, const Vec3& local = Vec3(0.0f)) {
  SceneObject* o = World::Get().CreateObject(name, &parent);
  o->SetLocalPosition(local);
  return o;
}

engine::PhysicsBody* KinematicBody(SceneObject& o) {
  auto* body = o.AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  return body;
}

// A bomb that goes off where it lands: model first, its body, the blast, the pool's hook and
// the reticle flight switched on by the drop.
engine::TemplatePtr CarriedBombTemplate() {
  // The name must stay the one the pool row is known by. No blast radius is set here, unlike in
  // ChainBomb, so ExplodeMe's own default applies until something else changes it.
  return engine::MakeTemplate(
      kCarriedBomb,
      [](SceneObject& root) {
        SceneObject* model = Child(root, "Model");
        AddModel(*model, Primitive::Sphere, kBombColour, Vec3(0.6f), Vec3(0.0f), "Shell");
        auto* body = KinematicBody(root);
        body->SetMass(5.0f);
        root.AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        auto* bomb = root.AddComponent<ExplodeMe>();
        bomb->model = model;
        bomb->exlodeOnCollision = true;
        // "Ground" is the tag AuthorGround sets, and "Enemy" sits on the limbs that hold the
        // enemies' colliders. "Player" is left out, so touching the carrier it hangs under is not
        // on the list of contacts that set it off.
        bomb->tagsCollide = {"Ground", "Enemy", "Obstacle"};
        bomb->affectOthers = true;
        bomb->detonateBombs = true;
        bomb->disableColliderOnExpl = true;
        // The same layer serves both searches, so the barrels, crates and limbs placed on
        // kBlastLayer are what this bomb can find.
        bomb->layerCheck = kBlastMask;
        bomb->layerCheckParts = kBlastMask;
        bomb->ResetTime = 3.0f;
        // Takes the body made above, so it has to come after KinematicBody.
        AddDroppedBombFlight(root, *body);
      },
      "Bomb");
}

// A bomb set off only through a chain: a barrel in place, or a crate that falls.
ExplodeMe* ChainBomb(SceneObject& root, float radius, const engine::Color& colour) {
  // The caller adds the physics body before this call and thereby decides how the bomb behaves: a
  // kinematic one keeps a barrel in place, a dynamic one lets a crate fall. The layer goes on the
  // root because the collider is there, which is how another bomb's mask finds it. Collision
  // settings are left alone, in contrast to the carried bomb.
  root.SetLayer(kBlastLayer);
  // With the box 1.2 high and centred on the root, a barrel placed at y = 0.6 stands exactly on
  // the ground's surface at 0.
  root.AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f, 1.2f, 0.8f));
  SceneObject* model = Child(root, "Model");
  AddModel(*model, Primitive::Cylinder, colour, Vec3(0.8f, 0.6f, 0.8f), Vec3(0.0f), "Drum");
  auto* bomb = root.AddComponent<ExplodeMe>();
  bomb->model = model;
  bomb->affectOthers = true;
  bomb->detonateBombs = true;
  bomb->radius = radius;
  bomb->layerCheck = kBlastMask;
  bomb->layerCheckParts = kBlastMask;
  bomb->ResetTime = 3.0f;
  return bomb;
}

engine::TemplatePtr CrateTemplate() {
  return engine::MakeTemplate(
      kCrate,
      [](SceneObject& root) {
        // Left dynamic, so gravity brings the crate down from its spawn point at height 4.
        root.AddComponent<engine::PhysicsBody>()->SetMass(2.0f);
        // From the nearest spawn point, at z = 49, the closest enemy is about 6.1 away across the
        // ground, beyond this radius of 5.
        ChainBomb(root, 5.0f, kCrateColour);
        // The ground's surface is at 0, so a crate resting on it stays far above this limit; one
        // that goes over the edge falls past it.
        root.AddComponent<engine::ProjectileLimit>()->KillHeight = -20.0f;
      },
      "Bomb");
}

// A ragdoll enemy: its limbs are found by the blasts and route their hits to it.
void AuthorEnemy(SceneObject& section, const Placement& p) {
  SceneObject* enemy = Child(section, p.name, p.at);
  enemy->SetTag("Enemy");
  // Turned to face the carrier, which comes flying along +z.
  enemy->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  enemy->AddComponent<TypeEnemy>();
  enemy->AddComponent<engine::AnimationController>()->AddState({"Idle", 1.0f, true, {}, {}});
  SceneObject* rig = Child(*enemy, "Rig");
  auto* ragdoll = enemy->AddComponent<RagdollScript>();
  ragdoll->mRagDollType = RagDollType::Enemy;
  // The ragdoll gets the rig as the parent of its limbs, so a new limb belongs under the rig and
  // not directly under the enemy.
  ragdoll->parentRagdoll = rig;
  ragdoll->force = 20.0f;
  struct Limb {
    const char* name;
    Vec3 at;
    Primitive shape;
    Vec3 size;
  };
  // The colliders are on the limbs and the enemy's root has none. The tag and the blast layer are
  // therefore repeated on each limb; without them a falling bomb would not recognise the contact
  // and a blast would not find the enemy.
  for (const Limb& l : {Limb{"Body", {0.0f, 0.9f, 0.0f}, Primitive::Capsule, {0.8f, 0.8f, 0.5f}},
                        Limb{"Head", {0.0f, 2.0f, 0.0f}, Primitive::Sphere, {0.6f, 0.6f, 0.6f}}}) {
    SceneObject* limb = Child(*rig, l.name, l.at);
    limb->SetTag("Enemy");
    limb->SetLayer(kBlastLayer);
    limb->AddComponent<engine::BoxCollider>()->SetSize(l.size);
    // Kinematic bodies hold the pose; dynamic ones would drop the unconnected limbs at once.
    KinematicBody(*limb)->SetMass(5.0f);
    // Both limbs point at the one ragdoll, so a hit on either reaches the same enemy.
    limb->AddComponent<HelperRagdollRef>()->RagDollScrRef = ragdoll;
    AddModel(*limb, l.shape, kEnemyColour, l.size);
  }
}

// A crate that shows its pre-broken planks when a blast reaches it.
void AuthorBreakable(SceneObject& section, const Placement& p) {
  SceneObject* crate = Child(section, p.name, p.at);
  crate->SetLayer(kBlastLayer);
  crate->AddComponent<engine::BoxCollider>()->SetTrigger(true);
  auto* breakable = crate->AddComponent<ShowPartsExploded>();
  breakable->TagsToTrigger = {"Bomb"};
  breakable->RootObj = Child(*crate, "Whole");
  AddModel(*breakable->RootObj, Primitive::Box, kCrateColour, Vec3(1.2f));
  for (int i = 0; i < 4; ++i) {
    // The four planks sit at x = -0.75, -0.25, 0.25 and 0.75. Each is 0.4 wide, which leaves gaps
    // of 0.1, and they lie near the crate's foot.
    SceneObject* plank =
        Child(*crate, "Plank" + std::to_string(i), Vec3(0.5f * float(i) - 0.75f, -0.5f, 0.0f));
    AddModel(*plank, Primitive::Box, kCrateColour, Vec3(0.4f, 0.1f, 1.2f));
    // Hidden while the crate is whole; the list in Parts is what lets the component show them
    // later.
    plank->SetActive(false);
    breakable->Parts.emplace_back(plank);
  }
}

// Each pick-up on the road adds one bomb to whatever carries the player's tag through it.
void AuthorPickup(SceneObject& section, const Placement& p) {
  SceneObject* pickup = Child(section, p.name, p.at);
  auto* volume = pickup->AddComponent<engine::SphereCollider>();
  volume->SetRadius(1.2f);
  volume->SetTrigger(true);
  auto* relay = pickup->AddComponent<ZINTOnTriggerAction>();
  relay->CheckTags = {"Player"};
  // Raises an event instead of calling the carrier, so a pick-up needs no reference to it and the
  // two can be authored in either order.
  relay->newEventEnter.AddListener([] { VantorPointEvent::Trigger(PointsMethods::AddBomb, 1); });
  pickup->AddComponent<RemoveOnContact>();
  AddModel(*pickup, Primitive::Sphere, kPickupColour, Vec3(0.8f));
}

// The carrier flies the road at the flight height; the bomb hangs under it, the cross and its
// ground marker 10 ahead.
void AuthorCarrier(SceneObject& section, const engine::TemplatePtr& bomb) {
  SceneObject* carrier = Child(section, "BombCarrier", Vec3(0.0f, kFlightHeight, 0.0f));
  carrier->SetTag("Player");
  auto* body = KinematicBody(*carrier);
  SceneObject* hull = Child(*carrier, "Hull");
  // The collider is on the hull, so the hull needs the tag as well as the root: the pick-ups'
  // relays check for "Player".
  hull->SetTag("Player");
  hull->AddComponent<engine::BoxCollider>()->SetSize(Vec3(1.5f, 1.0f, 2.0f));
  AddModel(*hull, Primitive::Capsule, kCarrierColour, Vec3(1.0f, 0.8f, 2.2f));
  AddModel(*hull, Primitive::Box, kCarrierColour, Vec3(4.0f, 0.15f, 0.8f), Vec3(0.0f), "Wings");

  auto* mover = carrier->AddComponent<AutoMove>();
  mover->UseRgbMove = true;
  mover->runSpeed = 6.0f;
  mover->localRgb = body;

  auto* collect = carrier->AddComponent<CollectBombs>();
  collect->BombPrefab = bomb;
  collect->BombHolderCenter = Child(*carrier, "BombHolderCenter", Vec3(0.0f, -1.0f, 0.0f));
  collect->BombHolderRight = Child(*carrier, "BombHolderRight", Vec3(0.6f, -1.0f, 0.0f));
  collect->BombHolderLeft = Child(*carrier, "BombHolderLeft", Vec3(-0.6f, -1.0f, 0.0f));
  // Hangs 5.85 below the carrier, 6 less 0.15, and so glides just above the ground. If the flight
  // height changes, the cross stays at ground level.
  SceneObject* cross = Child(*carrier, "CrossHair", Vec3(0.0f, 0.15f - kFlightHeight, 10.0f));
  AddModel(*cross, Primitive::Cylinder, kReticleColour, Vec3(0.6f, 0.02f, 0.6f));
  cross->SetLocalScale(Vec3(2.0f));
  cross->SetActive(false);
  collect->CrossHair = cross;
  // A child of the section and not of the carrier, which it follows only through MoveReticle's
  // parentTrans.
  SceneObject* marker = Child(section, "CarrierShadow");
  AddModel(*marker, Primitive::Cylinder, engine::Color(0.1f, 0.1f, 0.1f, 0.5f),
           Vec3(1.2f, 0.02f, 1.2f));
  marker->AddComponent<MoveReticle>()->parentTrans = carrier;

  auto* drop = carrier->AddComponent<BombThroCtrl>();
  // The drop control works on the collector's bombs, so CollectBombs has to exist before this
  // point.
  drop->m_CollectBombsScr = collect;

  // The start position, (0, 14, -12), is the carrier's (0, 6, 0) plus the follow offset set below,
  // so the shot begins where following would put it. Change both together.
  SceneObject* shot = Child(section, "BombCam", Vec3(0.0f, kFlightHeight + 8.0f, -12.0f));
  shot->SetLocalRotation(engine::Euler(35.0f, 0.0f, 0.0f));
  auto* cam = shot->AddComponent<engine::CameraShot>();
  cam->Priority = 25;
  cam->Follow = carrier;
  cam->HasFollowBody = true;
  cam->Body.CameraFollowOffset = Vec3(0.0f, 8.0f, -12.0f);
}

// The drop area over the target, tagged as drop areas are, with the reticle under the same
// parent.
void AuthorDropArea(SceneObject& section) {
  SceneObject* zone = Child(section, "DropZone", Vec3(0.0f, 0.0f, 42.0f));
  SceneObject* area = Child(*zone, "DropArea", Vec3(0.0f, kFlightHeight, 0.0f));
  area->SetTag("Goal_Player");
  auto* volume = area->AddComponent<engine::BoxCollider>();
  // Centred at the flight height, the volume spans y 3 to 9 and z 30 to 54. The cross runs 10
  // ahead, so it is already at z = 40 when the carrier's centre enters and at 64 when it leaves.
  volume->SetSize(Vec3(12.0f, 6.0f, 24.0f));
  volume->SetTrigger(true);
  AddModel(*zone, Primitive::Box, kAreaColour, Vec3(12.0f, 0.05f, 24.0f), Vec3(0.0f, 0.03f, 0.0f),
           "AreaMark");
  SceneObject* reticle = Child(*zone, "Reticle", Vec3(0.0f, 0.1f, 0.0f));
  reticle->AddComponent<IamReticle>();
  AddModel(*reticle, Primitive::Cylinder, kReticleColour, Vec3(1.5f, 0.02f, 1.5f));
  reticle->SetActive(false);
}

// Crates drop at random points over a scoring zone; the zone reports the bombs landing in it.
void AuthorSpawnerAndZone(SceneObject& section) {
  // Half the volume's height above the ground, so the zone reaches from 0 to 1 and catches what
  // lands, not what is still falling high above.
  SceneObject* zone = Child(section, "ScoreZone", Vec3(-8.0f, 0.5f, 52.0f));
  auto* volume = zone->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(4.0f, 1.0f, 10.0f));
  volume->SetTrigger(true);
  zone->AddComponent<CountPoints>()->curZone = ZoneType::ENEMY;
  AddModel(*zone, Primitive::Box, kZoneColour, Vec3(4.0f, 0.05f, 10.0f), Vec3(0.0f, -0.47f, 0.0f));

  auto* spawner = Child(section, "CrateSpawner")->AddComponent<BombSpawnerMulti>();
  // The spawner looks its object up by name, so SpawnObjTag must equal the name of the crate
  // template in the general pool.
  spawner->SearchMode = SearchPoolTag::Name;
  spawner->SpawnObjTag = kCrate;
  spawner->SpawnStartAtLevel = 0;
  spawner->UseFixedSettings = true;
  spawner->MinFrequency = 1.5f;
  spawner->MaxFrequency = 2.5f;
  for (const Placement& p : kSpawnPoints)
    spawner->SpawnPoints.emplace_back(Child(section, p.name, p.at));
}

SceneObject* AuthorGround(SceneObject& section) {
  // Centred half a length ahead and half a unit down, the box runs from z = 0 to 80 with its top
  // at y = 0, the level the other placements count from.
  SceneObject* ground = Child(section, "Ground", Vec3(0.0f, -0.5f, kSectionLength * 0.5f));
  ground->SetTag("Ground");
  ground->AddComponent<engine::BoxCollider>()->SetSize(Vec3(24.0f, 1.0f, kSectionLength));
  AddModel(*ground, Primitive::Box, kGroundColour, Vec3(24.0f, 1.0f, kSectionLength));
  return ground;
}

engine::TemplatePtr BombSection(const engine::TemplatePtr& bomb) {
  // The build function captures the bomb's template pointer by value, so the carrier can be given
  // it whenever the section is built.
  return engine::MakeTemplate(
      "BombSection",
      [bomb](SceneObject& root) {
        Child(root, "Start");
        Child(root, "Active")->SetActive(false);
        AuthorGround(root);
        // The same point as the carrier's own start.
        Child(root, "PlayerSpawn", Vec3(0.0f, kFlightHeight, 0.0f))->AddComponent<TypeSpawnPoint>();
        AuthorCarrier(root, bomb);
        for (const Placement& p : kPickups)
          AuthorPickup(root, p);
        AuthorDropArea(root);
        for (const Placement& p : kEnemies)
          AuthorEnemy(root, p);
        for (const Placement& p : kCrates)
          AuthorBreakable(root, p);
        for (const Placement& p : kBarrels) {
          SceneObject* barrel = Child(root, p.name, p.at);
          // Has to be kinematic: a dynamic barrel could be knocked out of the spacing the chain
          // depends on.
          KinematicBody(*barrel);
          ChainBomb(*barrel, 7.0f, kBarrelColour);
        }
        AuthorSpawnerAndZone(root);
      },
      "BombSection");
}

engine::TemplatePtr BombGoal() {
  return engine::MakeTemplate(
      "GOAL_Bomb",
      [](SceneObject& root) {
        Child(root, "Start");
        Child(root, "Active")->SetActive(false);
        // The goal uses the same full-length ground as the section.
        AuthorGround(root);
        for (float x : {-3.0f, 3.0f})
          AddModel(root, Primitive::Cylinder, engine::Color(1.0f, 1.0f, 1.0f),
                   Vec3(0.4f, 4.0f, 0.4f), Vec3(x, 4.0f, 20.0f), "GatePost");
      },
      "GOAL_Bomb");
}

}  // namespace

BombLevel AddBombLevel(World& world, engine::Scene& scene) {
  BombLevel level;
  const LevelPools pools = FindLevelPools(scene, "AddBombLevel");
  // Without the pools nothing is created and the caller gets a default, empty row.
  if (!pools) return level;
  ZINTMultiObjectPooler* sectionPool = pools.section;
  ObjectPooler* generalPool = pools.general;
  const engine::TemplatePtr bomb = CarriedBombTemplate();
  const engine::TemplatePtr section = BombSection(bomb);
  const engine::TemplatePtr goal = BombGoal();
  // The row below names the same section and goal templates that are stocked here. A template
  // named in the row but not pooled would leave the pool without a row for it.
  sectionPool->Pool.push_back({section, 1, true, true});
  sectionPool->Pool.push_back({goal, 1, true, true});
  // Must be the very template the carrier holds as its BombPrefab, not a second one built alike.
  generalPool->itemsToPool.push_back({bomb, 2, true, true});
  // Few crates: the spawner stops once they are all out.
  generalPool->itemsToPool.push_back({CrateTemplate(), 4, false, true});

  SceneObject* root = world.CreateObject(kBombLevelName);
  level.row.rootLevel = root;
  level.row.rootSection = root;
  level.row.Enviroment = world.CreateObject("Enviroment", root);
  level.row.Enviroment->SetActive(false);
  level.row.GoalLevelPrefab = goal;
  // Equals the ground's length, so grounds placed at this spacing meet without a gap or an
  // overlap.
  level.row.ZPosOffset = kSectionLength;
  level.row.UseGroundColor = true;
  level.row.sectionEnviroments.push_back(SectionEnviroment{section});
  return level;
}

}  // namespace content
