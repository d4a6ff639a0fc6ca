/*
 * Builds the aim-and-throw level: a section of props, a goal, the hand that drags them and a
 * camera shot. AddAimLevel first finds the pools and the camera, then adds the shell to the
 * general pool, and the section and goal to the section pool. The props are authored whenever the
 * section template's function runs on a new root, while the hand is created at once in the level's
 * environment.
 */
#include "content/aim_level.h"

#include "characters/control/drag_throw.h"
#include "characters/control/steering.h"
#include "content/authoring.h"
#include "content/throw_level.h"
#include "content/turret_level.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "props/contact/contact_props.h"
#include "props/reactions/event_reactions.h"
#include "weapons/bombs/explode_me.h"
#include "weapons/guns/turret.h"
#include "weapons/throw/pickup.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::World;

constexpr engine::Color kGroundColour{0.6f, 0.55f, 0.5f};
constexpr engine::Color kPistolColour{0.15f, 0.15f, 0.2f};
constexpr engine::Color kLaserColour{1.0f, 0.1f, 0.1f};
constexpr engine::Color kVanColour{0.95f, 0.55f, 0.1f};
constexpr engine::Color kPoleColour{0.9f, 0.9f, 0.85f};
constexpr engine::Color kFlagColour{0.2f, 0.75f, 0.3f};

// The hand's plane and the targets' hover height: the shots leave the dragged pistol level.
constexpr float kAimHeight = 1.8f;

void AuthorPistol(SceneObject& section, const engine::TemplatePtr& shell) {
  SceneObject* pistol = Child(section, "Pistol", Vec3(0.0f, 0.15f, 3.0f));
  pistol->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.3f, 0.3f, 0.7f));
  pistol->AddComponent<engine::PhysicsBody>()->SetMass(0.5f);
  pistol->AddComponent<BombSettings>()->WeaponType = WeaponType::Pistol;
  AddModel(*pistol, engine::Primitive::Box, kPistolColour, Vec3(0.3f, 0.3f, 0.7f));
  auto* gun = pistol->AddComponent<Korvani::WeaponScriptCtrl>();
  // The pistol's box ends 0.35 ahead of its centre and the muzzle sits at 0.6, so a shell's start
  // point is 0.25 in front of the pistol's own collider.
  gun->startPos = Child(*pistol, "Muzzle", Vec3(0.0f, 0.0f, 0.6f));
  gun->projMuzzleVelocity = 20.0f;
  gun->projPrefab = shell;
  gun->RateOfFire = 0.5f;
  // A pistol lying on the ground must not shoot, so the gun starts switched off.
  gun->SetEnabled(false);
  // Its left axis along the barrel.
  SceneObject* laser = Child(*pistol, "Laser", Vec3(0.0f, 0.2f, 0.0f));
  laser->SetLocalRotation(engine::Euler(0.0f, 90.0f, 0.0f));
  auto* line = laser->AddComponent<engine::LineRenderer>();
  line->color = kLaserColour;
  line->width = 0.03f;
  // After the quarter turn local -x points along the pistol's +z, so this is a beam one unit long
  // going forward.
  line->SetPositions({Vec3(0.0f), Vec3(-1.0f, 0.0f, 0.0f)});
  laser->AddComponent<LaserScript>()->_lineRenderer = line;
}

// A toy van parked to the left of the pistol: thrown by the hand, it lands, and half a second
// later it vanishes in a blast that pushes off whatever stands around it.
void AuthorVan(SceneObject& section) {
  // Half of the van's 0.6 height, so its underside rests on the ground's top at y 0.
  SceneObject* van = Child(section, "Van", Vec3(-1.5f, 0.3f, 2.0f));
  const Vec3 size(0.8f, 0.6f, 1.2f);
  van->AddComponent<engine::BoxCollider>()->SetSize(size);
  auto* body = van->AddComponent<engine::PhysicsBody>();
  body->SetMass(1.0f);
  van->AddComponent<BombSettings>()->WeaponType = WeaponType::Vehicle;
  engine::MeshRenderer* model = AddModel(*van, engine::Primitive::Box, kVanColour, size);
  auto* blast = van->AddComponent<ExplodeMe>();
  blast->affectOthers = true;
  // Where the van is parked, it stands about 3.6 from the flag, measured between centres on the
  // ground, so a radius of 3 falls short; the van has to be thrown nearer to tear the flag loose.
  blast->radius = 3.0f;
  blast->layerCheck = engine::Physics::kAllLayers;
  blast->ResetTime = 3.0f;
  auto* boom = Child(*van, "Blast")->AddComponent<engine::FeedbackPlayer>();
  // The listener holds a Ref instead of the raw pointer, so a call after the van's component is
  // gone gets null and does nothing.
  const engine::Ref<ExplodeMe> blastRef(blast);
  boom->AddStep<engine::BoundEventsFeedback>()->Calls.AddListener([blastRef] {
    if (ExplodeMe* b = blastRef.Get()) {
      b->SetBombIsDetached(true);
      b->Explode(false);
    }
  });
  // Switched on by the hand when it lets the van go.
  auto* hide = van->AddComponent<HideAndExpl>();
  hide->MeshToRemove = model;
  hide->RgbToRemove = body;
  hide->ExplDelay = 0.5f;
  // The parked van already rests on an object with this tag. That is why the component stays off
  // until the throw: running earlier, it could take that contact for the landing.
  hide->Tags = {"Ground"};
  hide->RemoveFeedback = boom;
  hide->SetEnabled(false);
}

// A flag on its pole, held up by a joint, on the right of the range short of the targets: a
// blast that tears it loose wins the level.
void AuthorFlag(SceneObject& section) {
  SceneObject* flag = Child(section, "Flag", Vec3(1.5f, 0.75f, 4.0f));
  const Vec3 pole(0.15f, 1.5f, 0.15f);
  flag->AddComponent<engine::BoxCollider>()->SetSize(pole);
  flag->AddComponent<engine::PhysicsBody>()->SetMass(0.5f);
  flag->AddComponent<engine::ConfigurableJoint>();
  AddModel(*flag, engine::Primitive::Box, kPoleColour, pole);
  // The cloth is a model only, and the collider set above covers just the pole. It spans x 0.05 to
  // 0.65, beginning inside the pole, and its top edge at 0.7 stays under the pole's top at 0.75.
  AddModel(*flag, engine::Primitive::Box, kFlagColour, Vec3(0.6f, 0.4f, 0.03f),
           Vec3(0.35f, 0.5f, 0.0f), "Cloth");
  flag->AddComponent<ZINTActionOnCollision>()->RemoveJoint = true;
}

// Whatever the hand threw landing hard on the ground earns a word of praise.
void AddHardLandingPraise(SceneObject& section) {
  // AuthorSectionBase must have run on this section before, because it creates the Ground child
  // that is looked up and used here.
  SceneObject* ground = section.Find("Ground");
  auto* landing = ground->AddComponent<DoActionOnLeave>();
  landing->ConditionTag = "Weapon";
  auto* praise = ground->AddComponent<HelpTriggerGameEvent>();
  praise->GameEventName = GameEventNames::SHOWMOTIVATION;
  landing->eventEnterTrigger.Add(praise, "TriggerGameEvent");
}

engine::TemplatePtr AimSectionTemplate(const engine::TemplatePtr& shell) {
  return engine::MakeTemplate(
      "AimSection1",
      [shell](SceneObject& root) {
        // The base comes first: AddHardLandingPraise below needs its ground.
        AuthorSectionBase(root, kGroundColour);
        AuthorPistol(root, shell);
        AuthorVan(root);
        AuthorFlag(root);
        AddHardLandingPraise(root);
        AuthorHoverTarget(root, "Crate", Vec3(-2.5f, kAimHeight, 12.0f), true, 1.2f);
        AuthorHoverTarget(root, "Vase", Vec3(3.0f, kAimHeight, 12.0f), false, 1.2f);
      },
      "AimSection1");
}

// Looks at the scene's root objects only, so a camera nested under another object is not found.
// The first root with the tag decides: if it has no Camera component the result is null, even when
// a later root has one.
engine::Camera* MainCamera(const engine::Scene& scene) {
  for (SceneObject* root : scene.Roots()) {
    if (root->CompareTag("MainCamera")) return root->GetComponent<engine::Camera>();
  }
  return nullptr;
}

void AuthorHand(World& world, SceneObject& environment, engine::Camera* camera) {
  // Under the camera: its line to what the finger points at runs through the dragged pistol.
  SceneObject* hand = world.CreateObject("Hand", &environment);
  hand->SetLocalPosition(Vec3(0.0f, kAimHeight, -6.0f));
  auto* anim = hand->AddComponent<engine::AnimationController>();
  for (const char* state : {"IDLE", "DRAG"})
    anim->AddState({state, 1.0f, true, {}, {}});
  auto* drag = hand->AddComponent<TouchAndDrag>();
  drag->refCam = camera;
  // With the hand unturned, the hold point lies at height 2.1 and z -2.5. That is 3.5 ahead of the
  // level's camera shot, which shares the hand's x and z and stands at height 2.2.
  drag->destPoint = Child(*hand, "HandPoint", Vec3(0.0f, 0.3f, 3.5f));
  drag->handAnim = anim;
  drag->ThrowForce = 8.0f;
}

}  // namespace

LevelData AddAimLevel(World& world, engine::Scene& scene) {
  ZINTMultiObjectPooler* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  ObjectPooler* generalPool = FindInRoots<ObjectPooler>(scene);
  engine::Camera* camera = MainCamera(scene);
  // Checked before the pools are touched, so a scene that lacks one of the three gets an error and
  // an empty row, and no half-authored level.
  if (sectionPool == nullptr || generalPool == nullptr || camera == nullptr) {
    engine::Log::Error("AddAimLevel: the scene needs both pools and the main camera");
    return {};
  }
  YawSteerBase::RegisterOperations();
  const engine::TemplatePtr shell = TurretShellTemplate();
  // The pool row and the pistol's gun must share this one template handle, so it is made once here
  // and passed on to the section.
  generalPool->itemsToPool.push_back({shell, 4, true, false});
  const engine::TemplatePtr goal = ThrowSectionTemplate("GOAL_Aim", {}, false);
  // The step of 24 equals the length of the ground in AuthorSectionBase, so sections placed that
  // far apart meet edge to edge.
  LevelData row =
      OneSectionLevel(world, *sectionPool, kAimLevelName, AimSectionTemplate(shell), goal, 24.0f);
  // Needs the row first, since the hand is created under the row's environment.
  AuthorHand(world, *row.Enviroment, camera);
  AddLevelShot(row, "AimCam", Vec3(0.0f, 2.2f, -6.0f), 8.0f);
  return row;
}

}  // namespace content
