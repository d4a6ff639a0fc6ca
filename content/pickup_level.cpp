/*
 * Builds the road of the pickup level as a template and hands it, with a goal, to the section pool
 * as a one-section level. Everything on the road is a child of the section root, so all positions
 * are local to the section and z grows in the runner's direction. The runner, axes, spikes and
 * chasers are not linked to each other: they meet through tags, layers and trigger volumes. A
 * chaser's reach touching the "Player" tag raises the game-over event, and a chaser's death event
 * disarms that reach. The distances between the items decide how the level plays, so they must be
 * changed together.
 */
#include "content/pickup_level.h"

#include <string>

#include "characters/character.h"
#include "characters/chase/chase.h"
#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "characters/runners/runners.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/camera/rig.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/world.h"
#include "props/reactions/event_reactions.h"
#include "weapons/throw/pickup.h"

namespace content {
namespace {

using engine::Color;
using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;

constexpr float kRoadLength = 60.0f;
// Chasers sit on their own layer, so that their ground rays see only the ground.
constexpr int kChaserLayer = 13;
// Bit 0 alone, so the mask is 1. Layer 13 would be bit 8192, which the mask leaves out.
constexpr int kGroundMask = 1 << 0;

constexpr Color kRoadColour{0.55f, 0.7f, 0.35f};
constexpr Color kRunnerColour{0.2f, 0.45f, 0.9f};
constexpr Color kAxeColour{0.6f, 0.6f, 0.65f};
constexpr Color kHandleColour{0.5f, 0.3f, 0.15f};
constexpr Color kChaserColour{0.9f, 0.2f, 0.15f};
constexpr Color kSpikeColour{0.3f, 0.3f, 0.35f};

struct Sleeper {
  const char* name;
  Vec3 at;
  float wakeRadius;
};
// Ignoring the runner's own size, a chaser wakes when the runner is at its z minus its radius: 17
// - 7 = 10, 34 - 7 = 27 and 49 - 10 = 39. The first two points lie past the axes at 4 and 24. The
// last needs the larger radius: with 7 the chaser would wake at 42, when the runner is already at
// the edge of the gap.
constexpr Sleeper kChasers[] = {
    {"AxeChaser", {0.0f, 0.0f, 17.0f}, 7.0f},
    {"SpikeChaser", {0.0f, 0.0f, 34.0f}, 7.0f},
    {"GapChaser", {0.0f, 0.0f, 49.0f}, 10.0f},
};
constexpr float kAxeZ[] = {4.0f, 24.0f};
// 1.5 in front of where "SpikeChaser" sleeps, so the strip lies between it and the runner when it
// wakes.
constexpr float kSpikeZ = 32.5f;
// The road has a gap between these two z.
constexpr float kGapStart = 42.0f;
constexpr float kGapEnd = 47.0f;

// An axe lying on the road: the collider object, its model tagged "Weapon" with the two grips.
void AuthorAxe(SceneObject& road, float z) {
  SceneObject* axe = Child(road, "Axe", Vec3(0.0f, 1.0f, z));
  axe->SetTag("Weapon");
  axe->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.5f, 0.8f, 0.3f));
  auto* body = axe->AddComponent<engine::PhysicsBody>();
  // Kinematic, so the axe stays at height 1, within the runner's reach, instead of dropping to the
  // road.
  body->SetKinematic(true);
  body->SetMass(2.0f);
  auto* settings = axe->AddComponent<BombSettings>();
  settings->WeaponType = WeaponType::Axe;
  SceneObject* model = Child(*axe, "AxeModel");
  model->SetTag("Weapon");
  Child(*model, "GripL", Vec3(-0.1f, -0.2f, 0.0f));
  Child(*model, "GripR", Vec3(0.1f, -0.2f, 0.0f));
  AddModel(*model, Primitive::Cylinder, kHandleColour, Vec3(0.08f, 0.4f, 0.08f));
  AddModel(*model, Primitive::Box, kAxeColour, Vec3(0.4f, 0.3f, 0.06f), Vec3(0.2f, 0.3f, 0.0f),
           "Blade");
}

// The runner that walks the road and throws what it holds with a swipe.
SceneObject* AuthorRunner(SceneObject& road) {
  SceneObject* o = Child(road, "PickupRunner", Vec3(0.0f, 0.0f, 1.0f));
  // Inactive while it is put together, so that no component starts before the fields it needs are
  // set. It is switched on once the hands are wired.
  o->SetActive(false);
  o->SetTag("Player");
  o->AddComponent<Character>()->CharacterType = Character::CharacterTypes::Player;
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(Vec3(0.6f, 1.6f, 0.6f));
  box->SetCenter(Vec3(0.0f, 0.8f, 0.0f));
  // A trigger around the solid box that extends 0.4 further forward (0.7 against 0.3). The axe at
  // z 4 has its near face at 3.85, so the sphere touches it when the runner is at about 3.15.
  auto* reach = o->AddComponent<engine::SphereCollider>();
  reach->SetRadius(0.7f);
  reach->SetCenter(Vec3(0.0f, 0.8f, 0.0f));
  reach->SetTrigger(true);
  auto* body = o->AddComponent<engine::PhysicsBody>();
  // The mover drives this body, and gravity does not act on it, so the runner is not pulled down
  // at the gap as a chaser is.
  body->SetKinematic(true);
  body->SetUseGravity(false);
  AddBodyModel(*o, kRunnerColour);
  auto* mover = o->AddComponent<AutoMove>();
  mover->UseRgbMove = true;
  mover->runSpeed = 3.0f;
  mover->localRgb = body;
  auto* anim = o->AddComponent<engine::AnimationController>();
  anim->AddState({"IDLE", 1.0f, true, {}, {}});
  anim->AddState({"HOLD", 1.0f, true, {}, {}});
  // The one state with an event: "Throw" comes early in the motion, at 0.05, so the release is
  // tied to the animation and not to the swipe itself.
  anim->AddState({"THROW", 0.4f, false, {}, {{0.05f, "Throw", {}}}});
  o->AddComponent<HelperThrow>();
  auto* handler = o->AddComponent<WeaponHandler>();
  handler->CharAnim = anim;
  handler->WeaponAttachPoint = Child(*o, "Hands", Vec3(0.0f, 1.2f, 0.7f));
  handler->LHTarget = Child(*o, "LeftHand", Vec3(-0.3f, 1.1f, 0.3f));
  handler->RHTarget = Child(*o, "RightHand", Vec3(0.3f, 1.1f, 0.3f));
  o->SetActive(true);

  FollowShot(road, *o, "PickupCam", 30.0f);
  return o;
}

// A sleeping chaser: a dynamic body that keeps upright, its wake-up sphere, its ground ray,
// the ragdoll it falls as, and the reach that loses the attempt when it gets to the runner.
void AuthorChaser(SceneObject& road, const Sleeper& s) {
  SceneObject* o = Child(road, s.name, s.at);
  // Inactive until the end, for the same reason as the runner: the ragdoll, the chase and the
  // reach refer to each other's objects.
  o->SetActive(false);
  // Turned to face the oncoming runner. Local +z therefore points down the road towards smaller z,
  // which puts "Reach" on the runner's side.
  o->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  o->SetLayer(kChaserLayer);
  o->AddComponent<TypeEnemy>();
  auto* body = o->AddComponent<engine::PhysicsBody>();
  body->SetMass(5.0f);
  body->SetConstraints(engine::kFreezeRotation);
  auto* hitBox = o->AddComponent<engine::BoxCollider>();
  hitBox->SetSize(Vec3(0.9f, 3.2f, 0.9f));
  hitBox->SetCenter(Vec3(0.0f, 1.6f, 0.0f));
  // No radius is set here; the wake distance goes to the chase script's TriggerRadius below.
  o->AddComponent<engine::SphereCollider>()->SetTrigger(true);
  SceneObject* rig = Child(*o, "Rig");
  auto* ragdoll = o->AddComponent<RagdollScript>();
  ragdoll->mRagDollType = RagDollType::Enemy;
  ragdoll->parentRagdoll = rig;
  ragdoll->force = 20.0f;
  SceneObject* limb = Child(*rig, "Body");
  // The layer is set per object, so the limb needs it too, or the ground mask would match it.
  limb->SetLayer(kChaserLayer);
  auto* limbShape = limb->AddComponent<engine::SphereCollider>();
  limbShape->SetRadius(0.4f);
  limbShape->SetCenter(Vec3(0.0f, 1.0f, 0.0f));
  // The limb stands inside the chaser's own hit box until it falls.
  engine::Physics::IgnoreCollision(*limbShape, *hitBox);
  auto* limbBody = limb->AddComponent<engine::PhysicsBody>();
  // Held kinematic while the chaser stands, so that the limb moves with its parent and does not
  // drop out of it.
  limbBody->SetKinematic(true);
  limbBody->SetMass(3.0f);
  AddBodyModel(*limb, kChaserColour);
  auto* anim = o->AddComponent<engine::AnimationController>();
  anim->AddState({"Idle", 1.0f, true, {}, {}});
  auto* chaser = o->AddComponent<ChaseScript>();
  chaser->CharAnim = anim;
  chaser->RagDollScr = ragdoll;
  chaser->TriggerRadius = s.wakeRadius;
  chaser->ChaseSpeed = 2.0f;
  chaser->ChaseDelay = 0.5f;
  chaser->GrndLayerMask = kGroundMask;
  // The ray starts 0.3 above the soles, so that it does not begin inside the ground it looks for.
  chaser->RayCastGrndTrans.emplace_back(Child(*o, "Feet", Vec3(0.0f, 0.3f, 0.0f)));
  // No approach path: the chase may start as soon as it is woken.
  chaser->SetPathMoveStatus(true);
  // A separate object, so that its relay hears this small box and not the wake sphere, which would
  // end the game as soon as the chaser woke. The box ends 0.6 ahead of the chaser's centre, 0.15
  // beyond the hit box, so it meets the runner before the solid bodies touch.
  SceneObject* reachObject = Child(*o, "Reach", Vec3(0.0f, 1.0f, 0.4f));
  auto* reach = reachObject->AddComponent<engine::BoxCollider>();
  reach->SetSize(Vec3(0.8f, 1.0f, 0.4f));
  reach->SetTrigger(true);
  auto* relay = reachObject->AddComponent<ZINTOnTriggerAction>();
  relay->CheckTags = {"Player"};
  relay->newEventEnter.AddListener(
      [] { MMGameEvent::Trigger(GameEventNames::GameOver, engine::ValueText("Player")); });
  // A fallen chaser stands still and reaches nobody.
  engine::Ref<ChaseScript> chaserRef = chaser;
  // The death listener keeps Refs, so whichever of the two objects is already gone is skipped.
  engine::Ref<SceneObject> reachRef = reachObject;
  ragdoll->DeathEvent.AddListener([chaserRef, reachRef] {
    if (ChaseScript* c = chaserRef.Get()) c->StopChasing();
    if (SceneObject* r = reachRef.Get()) r->SetActive(false);
  });
  o->SetActive(true);
}

// Lays a strip from z0 to z1, where z0 must be the smaller. The box is 1 high and centred at -0.5,
// so its top is at y 0, where the characters stand. For 20 to 42 the centre is 31 and the length
// 22.
void Ground(SceneObject& road, const char* name, float z0, float z1) {
  SceneObject* g = Child(road, name, Vec3(0.0f, -0.5f, (z0 + z1) * 0.5f));
  g->SetTag("Ground");
  const Vec3 size(8.0f, 1.0f, z1 - z0);
  g->AddComponent<engine::BoxCollider>()->SetSize(size);
  AddModel(*g, Primitive::Box, kRoadColour, size);
}

engine::TemplatePtr PickupRoad() {
  return engine::MakeTemplate(
      "PickupRoad",
      [](SceneObject& root) {
        AuthorSectionBase(root, kRoadColour);
        // The strips start at z 20; the road before that is left to AuthorSectionBase. Nothing is
        // laid between the two strips, and that is the gap.
        Ground(root, "Road", 20.0f, kGapStart);
        Ground(root, "FarRoad", kGapEnd, kRoadLength);
        SceneObject* spike = Child(root, "SpikeStrip", Vec3(0.0f, 0.15f, kSpikeZ));
        spike->SetTag("Spike");
        // Solid, not a trigger: 0.3 high, resting on the road. At 6 wide it covers most of the
        // 8-wide road, so a chaser running down the middle has to cross it.
        spike->AddComponent<engine::BoxCollider>()->SetSize(Vec3(6.0f, 0.3f, 0.6f));
        AddModel(*spike, Primitive::Box, kSpikeColour, Vec3(6.0f, 0.3f, 0.6f));
        for (float z : kAxeZ)
          AuthorAxe(root, z);
        for (const Sleeper& s : kChasers)
          AuthorChaser(root, s);
        AuthorRunner(root);
      },
      "PickupRoad");
}

}  // namespace

// Without a section pool it logs an error and returns an empty row before anything is created.
LevelData AddPickupLevel(engine::World& world, engine::Scene& scene) {
  auto* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  if (sectionPool == nullptr) {
    engine::Log::Error("AddPickupLevel: the scene needs the section pool");
    return {};
  }
  const engine::TemplatePtr road = PickupRoad();
  const engine::TemplatePtr goal = GoalSection("GOAL_Pickup", kRoadColour);
  // The last argument comes to 70, which leaves 10 beyond the end of the road.
  return OneSectionLevel(world, *sectionPool, kPickupLevelName, road, goal, kRoadLength + 10.0f);
}

}  // namespace content
