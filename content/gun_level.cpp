/*
 * Builds a level in which a standing gunner turns to aim and shoots at figures, upgrade gates and
 * a barrel. Five templates (section, goal, bullet, gun and magazine slot) go into the section
 * pool, and the gunner is authored directly under the level's environment with the gun, bullet and
 * slot templates. GunAim turns the gunner each update, and the weapon's holder and the shooter sit
 * on that same object, so the shots turn with it. Bullets meet the gates and the barrel through
 * trigger volumes, which pass the hit on by tag, event name or method name.
 */
#include "content/gun_level.h"

#include <string>
#include <vector>

#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "content/authoring.h"
#include "content/throw_level.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/projectile_limit.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "props/reactions/event_reactions.h"
#include "weapons/guns/guns.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::World;

// Template names, kept in one place.
constexpr const char* kBullet = "GunBullet";
constexpr const char* kGun = "GunPistol";
constexpr const char* kSlot = "GunBulletSlot";

constexpr engine::Color kEnemyColour{0.9f, 0.2f, 0.15f};
constexpr engine::Color kBystanderColour{0.2f, 0.75f, 0.35f};
constexpr engine::Color kGunnerColour{0.15f, 0.45f, 0.95f};
constexpr engine::Color kSkinColour{1.0f, 0.8f, 0.6f};
constexpr engine::Color kGroundColour{0.6f, 0.62f, 0.66f};
constexpr engine::Color kGateColour{0.2f, 0.8f, 0.95f, 0.5f};
constexpr engine::Color kBarrelColour{0.6f, 0.35f, 0.15f};
constexpr engine::Color kMetalColour{0.3f, 0.3f, 0.35f};
constexpr engine::Color kBulletColour{0.95f, 0.75f, 0.1f};

// A body and a head for a character of `colour`.
void AddFigure(SceneObject& body, SceneObject& head, const engine::Color& colour) {
  AddModel(body, engine::Primitive::Capsule, colour, Vec3(0.8f, 0.8f, 0.5f));
  AddModel(head, engine::Primitive::Sphere, kSkinColour, Vec3(0.6f));
}

// A character bullets bring down: kinematic limbs marked with their ragdoll, facing the gunner.
void AuthorTarget(SceneObject& section, const char* name, const Vec3& local, RagDollType type) {
  SceneObject* root = Child(section, name, local);
  root->SetTag(type == RagDollType::Enemy ? "Enemy" : "Civil");
  root->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  // Bystanders get the same rig and ragdoll but not this marker, so code that looks for enemies by
  // component or by tag passes them over.
  if (type == RagDollType::Enemy) root->AddComponent<TypeEnemy>();
  root->AddComponent<engine::AnimationController>()->AddState({"Idle", 1.0f, true, {}, {}});
  SceneObject* rig = Child(*root, "Rig");
  auto* ragdoll = root->AddComponent<RagdollScript>();
  ragdoll->mRagDollType = type;
  ragdoll->parentRagdoll = rig;
  ragdoll->force = 8.0f;
  ragdoll->upForce = 0.2f;
  // The body box covers heights 0.1 to 1.7 and the head sphere 1.7 to 2.3, so the two meet without
  // overlapping.
  SceneObject* body = Child(*rig, "Body", Vec3(0.0f, 0.9f, 0.0f));
  body->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f, 1.6f, 0.5f));
  SceneObject* head = Child(*rig, "Head", Vec3(0.0f, 2.0f, 0.0f));
  head->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  AddFigure(*body, *head, type == RagDollType::Enemy ? kEnemyColour : kBystanderColour);
  for (SceneObject* limb : {body, head}) {
    auto* b = limb->AddComponent<engine::PhysicsBody>();
    // Held kinematic, so the figure stands still instead of collapsing under gravity as soon as it
    // is placed.
    b->SetKinematic(true);
    b->SetMass(5.0f);
    // Both limbs point to one ragdoll, so a bullet in the head and one in the body lead to the
    // same character.
    limb->AddComponent<CheckParent>()->RagDollScr = ragdoll;
  }
}

// A gate on the middle lane: the first bullet through it raises its upgrade for the section.
void AuthorGate(SceneObject& section, const char* event, int value, float z) {
  SceneObject* gate = Child(section, (std::string("Gate") + event).c_str(), Vec3(0.0f, 1.2f, z));
  auto* volume = gate->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(1.5f, 2.0f, 0.8f));
  // As a trigger, the gate doesn't stop the bullet, which can fly on to the next gate and the
  // enemy behind it.
  volume->SetTrigger(true);
  AddModel(*gate, engine::Primitive::Box, kGateColour, Vec3(1.5f, 2.0f, 0.1f));
  auto* relay = gate->AddComponent<ZINTOnTrigerEnterMM>();
  // Must match the tag that BulletTemplate gives its root, or bullets would pass unnoticed.
  relay->CheckTags = {"Bullet"};
  // The event name is also part of the gate's own name and its label: "FireRate" with 1 gives
  // "GateFireRate" and "FireRate +1".
  relay->TriggerEventName = event;
  relay->TriggerVal = value;
  Child(*gate, "Label")
      ->AddComponent<engine::WorldTextLabel>()
      ->SetText(std::string(event) + " +" + std::to_string(value));
}

// A barrel with two lives that pays five bullets; every bullet that reaches it costs a life.
void AuthorBarrel(SceneObject& section, const Vec3& local) {
  SceneObject* barrel = Child(section, "Barrel", local);
  barrel->AddComponent<engine::BoxCollider>()->SetSize(Vec3(1.0f, 1.4f, 1.0f));
  AddModel(*barrel, engine::Primitive::Cylinder, kBarrelColour, Vec3(1.0f, 0.7f, 1.0f));
  auto* target = barrel->AddComponent<DestoryCtrl>();
  target->Lives = 2.0f;
  target->TmpLivesTxt =
      Child(*barrel, "Lives", Vec3(0.0f, 1.2f, 0.0f))->AddComponent<engine::WorldTextLabel>();
  target->TmpBonusAmt =
      Child(*barrel, "Bonus", Vec3(0.0f, 1.6f, 0.0f))->AddComponent<engine::WorldTextLabel>();
  // The solid barrel's front face is at z = -0.5 and this zone reaches from -0.8 to -0.4. It
  // therefore sticks out 0.3 towards the gunner, and a bullet enters it before it strikes the
  // barrel.
  SceneObject* zone = Child(*barrel, "HitZone", Vec3(0.0f, 0.0f, -0.6f));
  auto* volume = zone->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(1.2f, 1.6f, 0.4f));
  volume->SetTrigger(true);
  // The method is bound by its name as text, so the spelling has to match the one the target
  // answers to; the compiler can't check it.
  zone->AddComponent<DoActionOnEnter>()->newEvent.Add(target, "DecreasLives");
}

engine::TemplatePtr GunSectionTemplate(const char* name) {
  return engine::MakeTemplate(
      name,
      [](SceneObject& root) {
        AuthorSectionBase(root, kGroundColour);
        int i = 0;
        // The middle enemy, at x = 0, stands in line with the three gates, so a straight shot at
        // it can collect the upgrades on the way. The outer two are 3 to either side.
        for (float x : {-3.0f, 0.0f, 3.0f}) {
          AuthorTarget(root, ("Enemy" + std::to_string(i++)).c_str(), Vec3(x, 0.0f, 10.0f),
                       RagDollType::Enemy);
        }
        AuthorTarget(root, "Bystander", Vec3(5.5f, 0.0f, 10.0f), RagDollType::Civil);
        // The gates are 0.8 deep and 1.5 apart, which leaves 0.7 between them, so a bullet is out
        // of one before it enters the next.
        AuthorGate(root, "FireRate", 1, 3.0f);
        AuthorGate(root, "BulletSpeed", 4, 4.5f);
        AuthorGate(root, "BulletPower", 1, 6.0f);
        AuthorBarrel(root, Vec3(-6.0f, 0.7f, 8.0f));
      },
      name);
}

engine::TemplatePtr BulletTemplate() {
  return engine::MakeTemplate(
      kBullet,
      [](SceneObject& root) {
        auto* body = root.AddComponent<engine::PhysicsBody>();
        // Without gravity the bullet keeps to the line it was fired along, so aiming is a matter
        // of direction alone.
        body->SetUseGravity(false);
        body->SetMass(0.05f);
        // A sphere of radius 0.08 can cross a thin collider between two physics steps; continuous
        // detection sweeps its path so that the hit is still found.
        body->SetDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
        root.AddComponent<engine::SphereCollider>()->SetRadius(0.08f);
        auto* limit = root.AddComponent<engine::ProjectileLimit>();
        limit->KillHeight = -10.0f;
        auto* bullet = root.AddComponent<Bullet>();
        bullet->limit = limit;
        AddModel(root, engine::Primitive::Sphere, kBulletColour, Vec3(0.16f));
        SceneObject* trail = Child(root, "Trail");
        // The trail starts switched off and is handed to the bullet, which can then turn it on.
        trail->SetActive(false);
        bullet->_trail = trail;
      },
      "Bullet");
}

// The gun: grips as the first two children of its first child, the bullet on the gun (where
// shots leave) at its muzzle.
engine::TemplatePtr GunTemplate() {
  return engine::MakeTemplate(kGun, [](SceneObject& root) {
    // Created before the other children, so that it keeps index 0; left and right grip must also
    // stay in this order.
    SceneObject* grips = Child(root, "Grips");
    Child(*grips, "GripL", Vec3(-0.08f, -0.05f, -0.1f));
    Child(*grips, "GripR", Vec3(0.08f, -0.05f, 0.1f));
    AddModel(root, engine::Primitive::Box, kMetalColour, Vec3(0.12f, 0.16f, 0.8f));
    SceneObject* muzzle = Child(root, "BulletOnGun", Vec3(0.0f, 0.05f, 0.45f));
    AddModel(*muzzle, engine::Primitive::Sphere, kBulletColour, Vec3(0.12f));
    auto* ctrl = root.AddComponent<WeaponCtrl>();
    ctrl->BulletAttachedOnWeapon = muzzle;
    ctrl->BulletSpawnPointParent = &root;
    ctrl->WeaponGameObj = &root;
  });
}

void AuthorGunner(World& world, SceneObject& environment, const engine::TemplatePtr& gun,
                  const engine::TemplatePtr& bullet, const engine::TemplatePtr& slot) {
  SceneObject* gunner = world.CreateObject("Gunner", &environment);
  gunner->SetTag("Player");
  gunner->AddComponent<GunAim>();
  AddModel(*gunner, engine::Primitive::Capsule, kGunnerColour, Vec3(0.8f, 0.8f, 0.5f),
           Vec3(0.0f, 0.9f, 0.0f), "Body");
  AddModel(*gunner, engine::Primitive::Sphere, kSkinColour, Vec3(0.6f), Vec3(0.0f, 2.0f, 0.0f),
           "Head");
  auto* holder = gunner->AddComponent<TargetIKHandler>();
  holder->RIGArms = gunner->AddComponent<engine::IkRigLayer>();
  holder->CurWeaponPrefab = gun;
  // The hands, the carry pose and the shooting pose share one position, so changing pose doesn't
  // shift the gun. Separate objects let each be moved without touching the others.
  holder->WeaponParentTrans = Child(*gunner, "Hands", Vec3(0.0f, 1.2f, 0.5f));
  holder->WeaponPosition = Child(*gunner, "CarryPose", Vec3(0.0f, 1.2f, 0.5f));
  holder->WeaponPosRot_Shooting = Child(*gunner, "ShootPose", Vec3(0.0f, 1.2f, 0.5f));
  holder->LHTarget = Child(*gunner, "LeftHandTarget");
  holder->RHTarget = Child(*gunner, "RightHandTarget");
  holder->localTrans = gunner;
  auto* shooter = gunner->AddComponent<GunAutoShoot>();
  // The shooter reaches the gun through the holder, so the holder is set up first.
  shooter->targetIkH = holder;
  shooter->_BulletPrefabs = {bullet};
  shooter->_NumOfBullets = 6;
  shooter->RayLength = 15.0f;
  // No layer is masked out, so the aiming ray can meet whatever has a collider within its length
  // of 15.
  shooter->_targetLayer = engine::Physics::kAllLayers;
  shooter->BulletSlotParent = Child(*gunner, "Magazine", Vec3(0.0f, 1.0f, -0.3f));
  shooter->BulletSlotPrefab = slot;
  shooter->_txtNumOfBullets =
      Child(*gunner, "BulletCount", Vec3(0.0f, 2.4f, 0.0f))->AddComponent<engine::WorldTextLabel>();
}

}  // namespace

void GunAim::OnUpdate() {
  // Clamped so that an input beyond the range can't turn the gunner past MaxYaw: an axis of 2
  // counts as 1, and -0.5 gives half of MaxYaw to the other side. The angle is set outright, not
  // added up, so the gunner faces straight ahead again when the axis returns to 0.
  const float axis = engine::Clamp(engine::Input::GetAxis(Axis), -1.0f, 1.0f);
  Owner().SetLocalRotation(engine::Euler(0.0f, axis * MaxYaw, 0.0f));
}

LevelData AddGunLevel(World& world, engine::Scene& scene) {
  ZINTMultiObjectPooler* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  if (sectionPool == nullptr) {
    engine::Log::Error("AddGunLevel: the scene needs the section pool");
    return {};
  }
  const engine::TemplatePtr section = GunSectionTemplate("GunSection1");
  // The goal is a throw section with no enemies, so this level relies on the throw level's
  // authoring for its finish.
  const engine::TemplatePtr goal = ThrowSectionTemplate("GOAL_Gun", {}, false);
  const engine::TemplatePtr bullet = BulletTemplate();
  const engine::TemplatePtr gun = GunTemplate();
  const engine::TemplatePtr slot = engine::MakeTemplate(kSlot, [](SceneObject& root) {
    AddModel(root, engine::Primitive::Box, kBulletColour, Vec3(0.3f, 0.04f, 0.1f));
  });
  sectionPool->Pool.push_back({section, 1, true, true});
  sectionPool->Pool.push_back({goal, 1, true, true});
  sectionPool->Pool.push_back({bullet, 8, true, true});
  sectionPool->Pool.push_back({gun, 2, true, true});
  // Twelve slots are enough for the 6 bullets at the start plus the 5 a barrel pays, 11 in all.
  // The 8 bullets above likewise exceed the starting magazine of 6. Raising `_NumOfBullets` calls
  // for a look at both counts.
  sectionPool->Pool.push_back({slot, 12, true, true});

  // Created after the pool check, so a failed call leaves no half-built level in the scene.
  LevelData row = NewLevelRow(world, "GunLevel");
  AuthorGunner(world, *row.Enviroment, gun, bullet, slot);
  // Behind and above the gunner, over the follow shot while this level is the one built.
  AddLevelShot(row, "GunCam", Vec3(0.0f, 7.5f, -7.0f), 35.0f);
  row.GoalLevelPrefab = goal;
  row.sectionEnviroments = {SectionEnviroment{section}};
  return row;
}

}  // namespace content
