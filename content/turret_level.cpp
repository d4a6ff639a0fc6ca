/*
 * Builds a level in which a fixed turret shoots at two hovering targets, and holds the two
 * components that run it. AddTurretLevel looks up the pools, makes the section, goal and shell
 * templates, and puts the turret and the camera's target under the level's environment. In play
 * the parts talk through MMGameEvent: TurretArm enables the gun when the section starts, and a
 * fallen TurretTarget raises either a point or the end of the attempt, which switches the gun off
 * again.
 */
#include "content/turret_level.h"

#include <cmath>

#include "camera/camera_helpers.h"
#include "content/authoring.h"
#include "content/gun_level.h"
#include "content/throw_level.h"
#include "content/visuals.h"
#include "flow/game_event_names.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "weapons/guns/turret.h"

namespace content {
namespace {

namespace names = GameEventNames;
using engine::SceneObject;
using engine::Vec3;
using engine::World;

constexpr const char* kShell = "TurretShell";

constexpr engine::Color kGroundColour{0.55f, 0.6f, 0.55f};
constexpr engine::Color kTurretColour{0.3f, 0.35f, 0.4f};
constexpr engine::Color kShellColour{0.95f, 0.5f, 0.1f};
constexpr engine::Color kCrateColour{0.75f, 0.55f, 0.25f};
constexpr engine::Color kVaseColour{0.3f, 0.6f, 0.95f};
constexpr engine::Color kWallColour{0.45f, 0.45f, 0.5f};
constexpr engine::Color kTrailColour{1.0f, 0.9f, 0.3f};

// Shared by the turret and both targets, so a shell flying level meets a target at mid-height. It
// has to stay above TurretTarget's FallenHeight (0.8 by default), or a target would report as soon
// as it was placed.
constexpr float kHoverHeight = 1.2f;

void AuthorWall(SceneObject& section, const char* name, float x) {
  SceneObject* wall = Child(section, name, Vec3(x, 1.0f, 8.0f));
  wall->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.4f, 2.0f, 16.0f));
  AddModel(*wall, engine::Primitive::Box, kWallColour, Vec3(0.4f, 2.0f, 16.0f));
}

engine::TemplatePtr TurretSectionTemplate(const char* name) {
  return engine::MakeTemplate(
      name,
      [](SceneObject& root) {
        AuthorSectionBase(root, kGroundColour);
        AuthorHoverTarget(root, "Crate", Vec3(-3.0f, kHoverHeight, 10.0f), true);
        AuthorHoverTarget(root, "Vase", Vec3(5.5f, kHoverHeight, 10.0f), false);
        AuthorWall(root, "WallLeft", -8.0f);
        AuthorWall(root, "WallRight", 8.0f);
      },
      name);
}

engine::TemplatePtr TrailTemplate() {
  return engine::MakeTemplate("TurretTrail", [](SceneObject& root) {
    auto* trail = root.AddComponent<engine::TrailRenderer>();
    trail->time = 0.3f;
    trail->color = kTrailColour;
  });
}

void AuthorTurret(World& world, SceneObject& environment, const engine::TemplatePtr& shell) {
  SceneObject* turret = world.CreateObject("Turret", &environment);
  turret->SetLocalPosition(Vec3(0.0f, kHoverHeight, 0.0f));
  turret->AddComponent<GunAim>();
  AddModel(*turret, engine::Primitive::Cylinder, kTurretColour, Vec3(0.8f, 0.4f, 0.8f),
           Vec3(0.0f, -0.4f, 0.0f), "Base");
  AddModel(*turret, engine::Primitive::Box, kTurretColour, Vec3(0.25f, 0.25f, 1.0f),
           Vec3(0.0f, 0.0f, 0.5f), "Barrel");
  auto* gun = turret->AddComponent<Korvani::WeaponScriptCtrl>();
  gun->startPos = Child(*turret, "Muzzle", Vec3(0.0f, 0.0f, 1.2f));
  gun->projMuzzleVelocity = 20.0f;
  gun->projPrefab = shell;
  gun->RateOfFire = 1.0f;
  // Must start disabled: TurretArm acts on events alone, so an enabled gun could fire before the
  // first SectionStart.
  gun->SetEnabled(false);
  turret->AddComponent<TurretArm>()->Turret = gun;
  // Sideways at the right wall: the trail bounces between the walls.
  SceneObject* marker = Child(*turret, "WallMarker", Vec3(0.0f, 0.6f, 0.0f));
  // The marker is 1.8 up, under the walls' top at 2.0 and over the targets' boxes, which reach
  // 1.7. That matters: a yaw of 60 degrees meets the right wall's face about 4.5 ahead (7.8 / tan
  // 60), and the line back to the left wall crosses a corner of the crate in plan.
  marker->SetLocalRotation(engine::Euler(0.0f, 60.0f, 0.0f));
  auto* bounce = marker->AddComponent<BounceBall>();
  bounce->BulletTrail = TrailTemplate();
  bounce->Mask = engine::Physics::kAllLayers;
  bounce->BouncingBullets = true;
  bounce->BounceDistance = 30.0f;
}

}  // namespace

void AuthorHoverTarget(SceneObject& section, const char* name, const Vec3& local, bool wins,
                       float size) {
  SceneObject* target = Child(section, name, local);
  target->AddComponent<engine::BoxCollider>()->SetSize(Vec3(size));
  auto* body = target->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  body->SetMass(1.0f);
  AddModel(*target, wins ? engine::Primitive::Box : engine::Primitive::Cylinder,
           wins ? kCrateColour : kVaseColour,
           wins ? Vec3(size) : Vec3(0.8f * size, 0.5f * size, 0.8f * size));
  target->AddComponent<TurretTarget>()->Wins = wins;
}

engine::TemplatePtr TurretShellTemplate() {
  return engine::MakeTemplate(kShell, [](SceneObject& root) {
    auto* body = root.AddComponent<engine::PhysicsBody>();
    body->SetUseGravity(false);
    body->SetMass(0.05f);
    root.AddComponent<engine::SphereCollider>()->SetRadius(0.12f);
    auto* shell = root.AddComponent<projectileScript>();
    shell->TTL = 3.0f;
    shell->meshRen = AddModel(root, engine::Primitive::Sphere, kShellColour, Vec3(0.24f));
  });
}

TurretArm::TurretArm() {
  ListenTo<MMGameEvent>(this);
}

void TurretArm::OnMMEvent(MMGameEvent e) {
  Korvani::WeaponScriptCtrl* turret = Turret.Get();
  if (turret == nullptr) return;
  if (e.EventName == names::SectionStart) {
    turret->SetEnabled(true);
  } else if (e.EventName == names::GameOver || e.EventName == names::SectionCompleted) {
    turret->SetEnabled(false);
  }
}

// Must run before the first OnActivate, which writes these values back: with the defaults the
// target would jump to its section's origin.
void TurretTarget::OnCreate() {
  start_ = Owner().LocalPosition();
  startRotation_ = Owner().LocalRotation();
}

void TurretTarget::OnActivate() {
  reported_ = false;
  Owner().SetLocalPosition(start_);
  Owner().SetLocalRotation(startRotation_);
  if (engine::PhysicsBody* body = GetComponent<engine::PhysicsBody>()) {
    // A target that was knocked down can come back dynamic and still moving; without this it would
    // drop again from its hovering pose.
    body->SetKinematic(true);
    body->SetVelocity(Vec3(0.0f));
    body->SetAngularVelocity(Vec3(0.0f));
  }
}

void TurretTarget::OnUpdate() {
  // The flag limits this to one event per activation, as a fallen target stays low for many
  // frames. At exactly FallenHeight it still counts as hovering.
  if (reported_ || Owner().Position().y >= FallenHeight) return;
  reported_ = true;
  if (Wins) {
    MMGameEvent::Trigger(names::CHECKPINS, "1");
  } else {
    MMGameEvent::Trigger(names::GameOver, "Player");
  }
}

LevelData AddTurretLevel(World& world, engine::Scene& scene) {
  const LevelPools pools = FindLevelPools(scene, "AddTurretLevel");
  if (!pools) return {};
  ZINTMultiObjectPooler* sectionPool = pools.section;
  ObjectPooler* generalPool = pools.general;
  const engine::TemplatePtr section = TurretSectionTemplate("TurretSection1");
  const engine::TemplatePtr goal = ThrowSectionTemplate("GOAL_Turret", {}, false);
  const engine::TemplatePtr shell = TurretShellTemplate();
  // AuthorTurret hands this same template to the gun; pool and gun have to share it for the shots
  // to be pooled ones.
  generalPool->itemsToPool.push_back({shell, 4, true, false});
  BounceBall::RegisterOperations();

  LevelData row = OneSectionLevel(world, *sectionPool, "TurretLevel", section, goal, 24.0f);
  AuthorTurret(world, *row.Enviroment, shell);
  const Vec3 camAt(0.0f, 7.5f, -7.0f);
  constexpr float kCamPitch = 35.0f;
  AddLevelShot(row, "TurretCam", camAt, kCamPitch);
  // The turret turns on the keys, so the finger is free to orbit and pinch-zoom the view
  // around the point of the arena the camera looks at.
  const float pitch = glm::radians(kCamPitch);
  // Follows the line of sight down to y 0. From 7.5 up at 35 degrees it is 7.5 / sin 35 = 13.1
  // long and covers 13.1 * cos 35 = 10.7 along the ground, so the centre lies at z -7 + 10.7 =
  // 3.7. A pitch of 0 would divide by zero.
  const float reach = camAt.y / std::sin(pitch);
  SceneObject* centre = Child(*row.Enviroment, "TurretCamTarget",
                              camAt + Vec3(0.0f, -camAt.y, reach * std::cos(pitch)));
  // Looks the shot up by name, so AddLevelShot has to come first.
  row.Enviroment->Find("TurretCam")->AddComponent<ZINTRotateAndZoomCam>()->target = centre;
  return row;
}

}  // namespace content
