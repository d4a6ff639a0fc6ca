/*
 * Builds the lift level: one section where a lifter stands within reach of a bar and two on-screen
 * buttons pick the weight and set him going, then a goal section. The entry point puts both
 * section templates into the scene's pool and names the same two in the row it returns, so the
 * pool must exist before it is called. Inside the section the lifter is authored before the
 * buttons, because they call the lift component that he carries. The cameras work by priority: the
 * level's shot frames the play, and the lifter's own shot outranks it once switched on.
 */
#include "content/lift_level.h"

#include "characters/boss/anim_helpers.h"
#include "characters/ragdoll/ragdoll.h"
#include "content/authoring.h"
#include "content/throw_level.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/camera/rig.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"
#include "platform/world.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::World;

constexpr engine::Color kLifterColour{0.15f, 0.45f, 0.95f};
constexpr engine::Color kSkinColour{1.0f, 0.8f, 0.6f};
constexpr engine::Color kGroundColour{0.7f, 0.6f, 0.5f};
constexpr engine::Color kBarColour{0.75f, 0.78f, 0.82f};
constexpr engine::Color kWeightColour{0.15f, 0.15f, 0.18f};

// The bar across the lifter's front: its grips as the first two children of its first child,
// the plates at its ends, and the part a lifter's trigger takes it by (tagged "Weapon").
void AuthorBar(SceneObject& section, const Vec3& local) {
  SceneObject* bar = Child(section, "Bar", local);
  // Must stay the first child, ahead of the handle and plates, since the grips are found by
  // position: right at index 0, left at index 1.
  SceneObject* grips = Child(*bar, "Grips");
  Child(*grips, "GripR", Vec3(0.35f, 0.0f, 0.0f));
  Child(*grips, "GripL", Vec3(-0.35f, 0.0f, 0.0f));
  SceneObject* handle = Child(*bar, "Handle");
  handle->SetTag("Weapon");
  // Reaches 0.8 to each side, so it ends short of the plates at 1.0, while the drawn bar runs on
  // through them to 1.1.
  handle->AddComponent<engine::BoxCollider>()->SetSize(Vec3(1.6f, 0.1f, 0.1f));
  AddModel(*handle, engine::Primitive::Box, kBarColour, Vec3(2.2f, 0.06f, 0.06f));
  for (float x : {-1.0f, 1.0f}) {
    // A cylinder stands upright by default; the quarter turn about z lays its axis along the bar,
    // so the plate faces sideways.
    AddModel(*bar, engine::Primitive::Cylinder, kWeightColour, Vec3(0.5f, 0.06f, 0.5f),
             Vec3(x, 0.0f, 0.0f), "Plate")
        ->Owner()
        .SetLocalRotation(engine::Euler(0.0f, 0.0f, 90.0f));
  }
}

// The lifter: a kinematic body with a trigger in front that takes the bar, his hand targets
// with their solvers, the lift's own camera shot, and a civilian's ragdoll.
AdjustTargets* AuthorLifter(SceneObject& section, const Vec3& local) {
  SceneObject* lifter = Child(section, "Lifter", local);
  lifter->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
  auto* reach = lifter->AddComponent<engine::SphereCollider>();
  reach->SetRadius(0.8f);
  reach->SetCenter(Vec3(0.0f, 1.2f, 0.5f));
  reach->SetTrigger(true);
  auto* anim = lifter->AddComponent<engine::AnimationController>();
  anim->AddParameter("WalkBack", engine::AnimationController::ParameterType::Trigger);
  anim->AddState({"Idle", 1.0f, true, {}, {}});
  anim->AddState({"WalkBack", 1.0f, true, {}, {}});
  anim->AddTransition(
      {"", "WalkBack", {{"WalkBack", engine::AnimationController::ConditionMode::If}}});

  SceneObject* rig = Child(*lifter, "Rig");
  SceneObject* body = Child(*rig, "Body", Vec3(0.0f, 0.9f, 0.0f));
  // Spans heights 0.1 to 1.7, and the head's sphere (centre 2.0, radius 0.3) starts at 1.7, so the
  // two touch without overlapping.
  body->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f, 1.6f, 0.5f));
  SceneObject* head = Child(*rig, "Head", Vec3(0.0f, 2.0f, 0.0f));
  head->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  AddModel(*body, engine::Primitive::Capsule, kLifterColour, Vec3(0.8f, 0.8f, 0.5f));
  AddModel(*head, engine::Primitive::Sphere, kSkinColour, Vec3(0.6f));
  for (SceneObject* limb : {body, head}) {
    auto* b = limb->AddComponent<engine::PhysicsBody>();
    // Kinematic limbs hold their pose against gravity; the mass counts only once a limb is made
    // dynamic.
    b->SetKinematic(true);
    b->SetMass(5.0f);
  }
  auto* ragdoll = lifter->AddComponent<RagdollScript>();
  ragdoll->mRagDollType = RagDollType::Civil;
  ragdoll->parentRagdoll = rig;

  auto* lift = lifter->AddComponent<AdjustTargets>();
  lift->CharAnim = anim;
  // At the bar's height of 1.2 but half a unit short of it: 2.0 + 0.4 = 2.4 along the section,
  // against the bar's 2.9.
  SceneObject* hands = Child(*lifter, "Hands", Vec3(0.0f, 1.2f, 0.4f));
  lift->LHTarget = Child(*hands, "LeftHandTarget");
  lift->RHTarget = Child(*hands, "RightHandTarget");
  for (const char* arm : {"LeftArmIK", "RightArmIK"}) {
    auto* solver = Child(*lifter, arm)->AddComponent<engine::IkChainSolver>();
    // The name is wrapped in a string so that the text is compared; two plain character pointers
    // would compare addresses.
    solver->Target = std::string(arm) == "LeftArmIK" ? lift->LHTarget : lift->RHTarget;
    lift->AllIKs.emplace_back(solver);
  }
  SceneObject* cam = Child(*lifter, "LiftCam", Vec3(2.5f, 3.0f, 5.0f));
  cam->SetLocalRotation(engine::Euler(20.0f, 205.0f, 0.0f));
  cam->AddComponent<engine::CameraShot>()->Priority = 26;
  // Starts switched off, or its priority of 26 would beat the level's shot at 25 from the
  // beginning.
  cam->SetActive(false);
  lift->CM_CAM = cam;
  return lift;
}

// A button that loads `weights` and starts the lift.
// The player's choice on screen, side by side at the bottom: the light bar (two weights) or the
// heavy one (three).
void AuthorLiftButtons(SceneObject& section, AdjustTargets& lift) {
  SceneObject* canvas = AddLevelCanvas(section, "LiftHud");
  const struct {
    const char* name;
    const char* caption;
    int weights;
    float x;
    engine::Color colour;
  } choices[] = {
      {"LightLiftButton", "Light", 2, -250.0f, engine::Color(0.2f, 0.75f, 0.3f)},
      {"HeavyLiftButton", "Heavy", 3, 250.0f, engine::Color(0.95f, 0.55f, 0.1f)},
  };
  // The centres are 500 apart and each button is 440 wide, which leaves a gap of 60 between them.
  for (const auto& c : choices) {
    engine::Button* button =
        AddScreenButton(*canvas, c.name, c.colour, c.caption, engine::Vec2(0.5f, 0.0f),
                        engine::Vec2(c.x, 300.0f), engine::Vec2(440.0f, 180.0f));
    // Added ahead of the start call, so that the chosen count is set before the lifter begins to
    // walk back.
    button->OnClick().Add(&lift, "SetNumOfWeights", c.weights);
    button->OnClick().Add(&lift, "StartWalkingBack");
  }
}

engine::TemplatePtr LiftSectionTemplate(const char* name) {
  return engine::MakeTemplate(
      name,
      [](SceneObject& root) {
        AuthorSectionBase(root, kGroundColour);
        AdjustTargets* lift = AuthorLifter(root, Vec3(0.0f, 0.0f, 2.0f));
        // The lifter's trigger is centred at 2.0 + 0.5 = 2.5 along the section with radius 0.8, so
        // it reaches 3.3 and already covers the bar at 2.9. Moving either one needs this checked
        // again.
        AuthorBar(root, Vec3(0.0f, 1.2f, 2.9f));
        AuthorLiftButtons(root, *lift);
      },
      name);
}

}  // namespace

LevelData AddLiftLevel(World& world, engine::Scene& scene) {
  ZINTMultiObjectPooler* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  // Checked before anything is created, so a failed call leaves the pool and the world untouched
  // and returns an empty row.
  if (sectionPool == nullptr) {
    engine::Log::Error("AddLiftLevel: the scene needs the section pool");
    return {};
  }
  const engine::TemplatePtr section = LiftSectionTemplate("LiftSection1");
  const engine::TemplatePtr goal = ThrowSectionTemplate("GOAL_Lift", {}, false);
  sectionPool->Pool.push_back({section, 1, true, true});
  sectionPool->Pool.push_back({goal, 1, true, true});

  LevelData row = NewLevelRow(world, "LiftLevel");
  // Behind and above the lifter, over the follow shot while this level is the one built.
  SceneObject* shot = Child(*row.Enviroment, "LevelCam", Vec3(0.0f, 5.0f, -4.0f));
  shot->SetRotation(engine::Euler(30.0f, 0.0f, 0.0f));
  shot->AddComponent<engine::CameraShot>()->Priority = 25;
  row.GoalLevelPrefab = goal;
  row.sectionEnviroments = {SectionEnviroment{section}};
  return row;
}

}  // namespace content
