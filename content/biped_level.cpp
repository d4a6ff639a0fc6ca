/*
 * Builds a playable level from two section templates and a goal, and returns its row for the level
 * table. The entry point finds the section pool and the game manager, makes the templates, lets a
 * shared helper create the row and its environment, then hangs the flat look and the push button
 * on that environment. In the first section a jointed biped is steered only through events and
 * triggers: its chest, which carries the "Player" tag, decides both winning and losing. The second
 * section is a display of visual components. Sections must exist in the pool as well as in the
 * row, and helpers run first wherever later code looks up their objects by name.
 */
#include "content/biped_level.h"

#include "camera/camera_helpers.h"
#include "characters/biped/biped.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/game_event_names.h"
#include "flow/game_manager.h"
#include "flow/multi_object_pooler.h"
#include "platform/camera/camera.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/world.h"
#include "props/colour/set_color.h"
#include "props/cosmetic/cosmetic.h"
#include "props/reactions/event_reactions.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;

using engine::Primitive;

constexpr engine::Color kBipedColour{0.95f, 0.55f, 0.15f};
constexpr engine::Color kGroundColour{0.55f, 0.75f, 0.55f};
constexpr engine::Color kFinishColour{1.0f, 1.0f, 1.0f};
constexpr engine::Color kPenColour{0.45f, 0.35f, 0.3f};
constexpr engine::Color kBallColour{0.9f, 0.2f, 0.5f};
constexpr engine::Color kSignColour{0.2f, 0.6f, 0.95f};
constexpr engine::Color kCrateColour{0.6f, 0.45f, 0.25f};
constexpr engine::Color kCanopyColour{0.95f, 0.9f, 0.2f};
constexpr engine::Color kStoneColour{0.6f, 0.6f, 0.65f};
// Leaves room for the whole biped section: its finish is at z 7 and its end wall at z 10, so the
// next section's origin at 14 lies 4 beyond that wall.
constexpr float kSectionStep = 14.0f;
// Places both the finish volume and the end wall, which stands 3 further on. The floor sensor does
// not follow it: that ends at z 12, so a finish much past 9 would put the wall outside the sensor.
constexpr float kFinishZ = 7.0f;
constexpr engine::Color kLimbColour{0.25f, 0.3f, 0.4f};
constexpr engine::Color kSkyColour{0.55f, 0.75f, 0.95f};

// One part of the biped: its joint's anchor (the object), its box below the anchor, its mass,
// the part it hangs from (-1: the world) and its joint's drive.
struct PartRow {
  const char* name;
  Vec3 anchor;
  // Offset of the box from the anchor, so the part turns about the joint and not about its middle.
  // ThighR has its anchor at height 0.88 and its centre 0.22 lower, so its 0.44 tall box runs from
  // 0.44 to 0.88 and ends where the shin's anchor begins. The chest's offset points up instead,
  // and the pelvis has none.
  Vec3 centre;
  Vec3 size;
  float mass;
  // An index into `kParts` itself, so inserting or reordering rows means renumbering this column.
  // The shins point at 4 and 7, their own thighs.
  int connected;
  // Used for the joint's X axis and for its YZ axes alike. The pelvis and the arms leave it at the
  // default value.
  engine::JointDrive drive;
};

constexpr engine::JointDrive kTrunk{400.0f, 30.0f};
constexpr engine::JointDrive kLeg{400.0f, 20.0f};
constexpr engine::JointDrive kFoot{200.0f, 10.0f};

// In the order `Example` reads them.
const PartRow kParts[] = {
    {"Chest", {0.0f, 1.15f, 0.0f}, {0.0f, 0.3f, 0.0f}, {0.5f, 0.5f, 0.28f}, 3.0f, 1, kTrunk},
    {"Pelvis", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.44f, 0.3f, 0.26f}, 4.0f, -1, {}},
    {"ArmR", {0.33f, 1.6f, 0.0f}, {0.0f, -0.28f, 0.0f}, {0.12f, 0.56f, 0.12f}, 1.0f, 0, {}},
    {"ArmL", {-0.33f, 1.6f, 0.0f}, {0.0f, -0.28f, 0.0f}, {0.12f, 0.56f, 0.12f}, 1.0f, 0, {}},
    {"ThighR", {0.12f, 0.88f, 0.0f}, {0.0f, -0.22f, 0.0f}, {0.16f, 0.44f, 0.16f}, 1.5f, 1, kLeg},
    {"ShinR", {0.12f, 0.44f, 0.0f}, {0.0f, -0.19f, 0.0f}, {0.14f, 0.38f, 0.14f}, 1.2f, 4, kLeg},
    {"FootR", {0.12f, 0.06f, 0.0f}, {0.0f, -0.02f, 0.06f}, {0.16f, 0.08f, 0.3f}, 0.6f, 5, kFoot},
    {"ThighL", {-0.12f, 0.88f, 0.0f}, {0.0f, -0.22f, 0.0f}, {0.16f, 0.44f, 0.16f}, 1.5f, 1, kLeg},
    {"ShinL", {-0.12f, 0.44f, 0.0f}, {0.0f, -0.19f, 0.0f}, {0.14f, 0.38f, 0.14f}, 1.2f, 7, kLeg},
    {"FootL", {-0.12f, 0.06f, 0.0f}, {0.0f, -0.02f, 0.06f}, {0.16f, 0.08f, 0.3f}, 0.6f, 8, kFoot},
};

}  // namespace

// Works in two passes over `kParts`: first every part with its collider, model and body, then the
// joints. One pass would not do, because the chest is row 0 and hangs from the pelvis in row 1,
// whose body would not exist yet.
Example* AuthorBiped(SceneObject& parent, const Vec3& local) {
  SceneObject* root = Child(parent, "Biped", local);
  // Built switched off, so that the biped reads its parts when it is switched on.
  root->SetActive(false);
  auto* biped = root->AddComponent<Example>();
  biped->TouchForce = 60.0f;
  biped->TimeStep = 0.1f;
  biped->FallFactor = 0.3f;
  for (const PartRow& row : kParts) {
    SceneObject* part = Child(*root, row.name, row.anchor);
    auto* box = part->AddComponent<engine::BoxCollider>();
    box->SetSize(row.size);
    box->SetCenter(row.centre);
    // The model takes the same size and centre as the collider, so what is seen is what collides.
    // The pelvis and the parts hung directly from it (chest and both thighs) get the body colour;
    // arms, shins and feet get the limb colour.
    AddModel(*part, engine::Primitive::Box,
             row.connected == -1 || row.connected == 1 ? kBipedColour : kLimbColour, row.size,
             row.centre);
    auto* body = part->AddComponent<engine::PhysicsBody>();
    body->SetMass(row.mass);
    biped->PlayerParts.emplace_back(part);
    // Filled in row order, so index i means the same part in `PlayerParts`, `JoinRigibodies` and
    // later `JointParts`. The second pass relies on this when it turns `connected` into a body.
    biped->JoinRigibodies.emplace_back(body);
  }
  for (std::size_t i = 0; i < std::size(kParts); ++i) {
    const PartRow& row = kParts[i];
    auto* joint = biped->PlayerParts[i]->AddComponent<engine::ConfigurableJoint>();
    if (row.connected >= 0) {
      joint->SetConnectedBody(biped->JoinRigibodies[static_cast<std::size_t>(row.connected)].Get());
    } else {
      // Only the pelvis gets here. Its joint is tied to the world, so without free linear motion
      // it could hold the biped at its starting place; freed, the pelvis can travel and take the
      // jointed parts with it.
      joint->SetLinearMotion(engine::JointMotion::Free);
    }
    joint->SetAngularXDrive(row.drive);
    joint->SetAngularYZDrive(row.drive);
    biped->JointParts.emplace_back(joint);
  }
  // No other part is tagged. The feet therefore stand inside the floor sensor without losing, and
  // a foot crossing the finish first does not win.
  biped->PlayerParts[0]->SetTag("Player");
  SceneObject* marker = Child(*root, "CentreOfMass");
  AddModel(*marker, engine::Primitive::Sphere, engine::Color(1.0f, 0.2f, 0.2f), Vec3(0.1f));
  // Added after the joints so that it becomes entry 10, behind the ten body parts. It has no body
  // or joint, so `PlayerParts` is one longer than the other two lists and must not be used as the
  // bound for them.
  biped->PlayerParts.emplace_back(marker);
  // The pushes: on the lower body, forward.
  auto* push = biped->PlayerParts[1]->AddComponent<engine::ConstantForce>();
  // The ten masses add up to 15.6, so 30 forward would speed the biped up by about 1.9 per second
  // squared if nothing resisted. It starts disabled and is handed over through `ConstantForces` to
  // be switched on later.
  push->force = Vec3(0.0f, 0.0f, 30.0f);
  push->SetEnabled(false);
  biped->ConstantForces.emplace_back(push);
  root->SetActive(true);
  return biped;
}

namespace {

// A trigger volume of the section.
SceneObject* Volume(SceneObject& section, const char* name, const Vec3& local, const Vec3& size) {
  SceneObject* o = Child(section, name, local);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetTrigger(true);
  return o;
}

// A solid box with a model of the same size, unlike `Volume`, which is an unseen trigger. With a
// null `tag` the object keeps the tag it was created with.
SceneObject* Block(SceneObject& section, const char* name, const Vec3& local, const Vec3& size,
                   const engine::Color& colour, const char* tag = nullptr) {
  SceneObject* o = Child(section, name, local);
  if (tag != nullptr) o->SetTag(tag);
  o->AddComponent<engine::BoxCollider>()->SetSize(size);
  AddModel(*o, Primitive::Box, colour, size);
  return o;
}

// The order inside matters: the section base supplies the "Active" object looked up below, and the
// biped must exist before the follow shot can take its chest as the target.
engine::TemplatePtr BipedSection(engine::Ref<Korvani::Tools::MyGameManager> flow) {
  return engine::MakeTemplate(
      "BipedSection",
      [flow](SceneObject& root) {
        AuthorSectionBase(root, kGroundColour);
        Example* biped = AuthorBiped(root, Vec3(0.0f, 0.0f, 0.0f));
        FollowShot(root, *biped->PlayerParts[0].Get(), "BipedCam", 25.0f);
        // The camera holds its line behind the start (taken where the section is placed) and
        // watches the biped walk away to the finish, following it only across and up.
        SceneObject* cam = root.Find("BipedCam");
        // The listener keeps references, not raw pointers, and checks both before use, so it does
        // nothing if the camera or the lock has gone by the time the section is switched on.
        const engine::Ref<LockCameraZ> lock(cam->AddComponent<LockCameraZ>());
        const engine::Ref<SceneObject> camRef(cam);
        auto* placed = root.Find("Active")->AddComponent<DoActionOnEnable>();
        placed->isActive = true;
        placed->eventOnEnable.AddListener([lock, camRef] {
          if (lock && camRef) lock->m_ZPosition = camRef->Position().z;
        });
        // The upper body through the finish wins.
        SceneObject* finish =
            Volume(root, "Finish", Vec3(0.0f, 2.0f, kFinishZ), Vec3(8.0f, 4.0f, 0.4f));
        // The volume's centre is 2 above the ground, so the strip is lowered by 1.99: its 0.02
        // thick box then lies from 0 to 0.02, a painted line under a 4 high trigger.
        AddModel(*finish, Primitive::Box, kFinishColour, Vec3(8.0f, 0.02f, 0.4f),
                 Vec3(0.0f, -1.99f, 0.0f));
        auto* won = finish->AddComponent<ZINTOnTrigerEnterMM>();
        won->CheckTags = {"Player"};
        won->TriggerEventName = GameEventNames::SectionCompleted;
        // The upper body on the floor loses (after a win the game manager ignores it).
        SceneObject* floor =
            Volume(root, "FloorSensor", Vec3(0.0f, 0.3f, 4.0f), Vec3(12.0f, 0.6f, 16.0f));
        // The sensor reaches from the ground to 0.6 high. A standing chest has its lower edge at
        // 1.2 and stays clear of it, so the chest must really come down before this fires.
        auto* down = floor->AddComponent<ZINTOnTriggerAction>();
        down->CheckTags = {"Player"};
        // The method is bound by its name as text, so renaming it in the game manager would not be
        // caught by the compiler here.
        down->newEventEnter.Add(flow.Get(), "GameOverManual");
        // A ground marker beside the track measuring the way to the wall behind the finish.
        Block(root, "EndWall", Vec3(0.0f, 0.5f, kFinishZ + 3.0f), Vec3(8.0f, 1.0f, 0.4f),
              kStoneColour, "Obstacle");
        SceneObject* marker = Child(root, "DistanceMarker", Vec3(-3.0f, 0.05f, 0.0f));
        SceneObject* projector = Child(*marker, "Projector");
        // Shifted by half its length so that it starts at the projector's origin and extends 1
        // ahead: scaling the projector along z lengthens it forward only. Straight ahead of the
        // marker, at x -3, the end wall's near face is at z 9.8.
        AddModel(*projector, Primitive::Box, kFinishColour, Vec3(0.1f, 0.02f, 1.0f),
                 Vec3(0.0f, 0.0f, 0.5f));
        SceneObject* tip = Child(*marker, "Tip");
        AddModel(*tip, Primitive::Sphere, kSignColour, Vec3(0.25f));
        tip->SetActive(false);
        auto* vision = marker->AddComponent<RayCastVision>();
        vision->hitLayerMask = engine::Physics::kAllLayers;
        vision->ProjectorTrans = projector;
        vision->Model = tip;
      },
      "BipedSection");
}

// A ball bouncing for ever at its pace inside the pen, its rotation held.
SceneObject* AuthorBall(SceneObject& section, const char* name, const Vec3& local, float heading) {
  SceneObject* ball = Child(section, name, local);
  ball->SetLocalRotation(engine::Euler(0.0f, heading, 0.0f));
  ball->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  auto* body = ball->AddComponent<engine::PhysicsBody>();
  body->SetUseGravity(false);
  // With gravity off and height frozen, the ball stays in the horizontal plane it was placed in.
  // At height 0.5 with radius 0.3 it spans 0.2 to 0.8, within walls that run from 0 to 1.
  body->SetConstraints(engine::kFreezeRotation | engine::kFreezePositionY);
  auto* bouncer = ball->AddComponent<BallBouncer>();
  bouncer->MinVelocity = 3.0f;
  bouncer->MaxVelocity = 6.0f;
  AddModel(*ball, Primitive::Sphere, kBallColour, Vec3(0.6f));
  return ball;
}

// The walls are centred on the edges of `size`, so half their thickness lies inside: an 8 by 5 pen
// leaves 7.7 by 4.7 for the balls. They are 1 high whatever the size given.
void AuthorPen(SceneObject& section, const Vec3& centre, const Vec3& size) {
  const float wall = 0.3f;
  Block(section, "PenBack", centre + Vec3(0.0f, 0.5f, size.z * 0.5f), Vec3(size.x, 1.0f, wall),
        kPenColour);
  Block(section, "PenFront", centre + Vec3(0.0f, 0.5f, -size.z * 0.5f), Vec3(size.x, 1.0f, wall),
        kPenColour);
  Block(section, "PenLeft", centre + Vec3(-size.x * 0.5f, 0.5f, 0.0f), Vec3(wall, 1.0f, size.z),
        kPenColour);
  Block(section, "PenRight", centre + Vec3(size.x * 0.5f, 0.5f, 0.0f), Vec3(wall, 1.0f, size.z),
        kPenColour);
}

engine::TemplatePtr CosmeticSection() {
  return engine::MakeTemplate(
      "CosmeticSection",
      [](SceneObject& root) {
        AuthorSectionBase(root, kGroundColour);
        const Vec3 pen(0.0f, 0.0f, 6.0f);
        AuthorPen(root, pen, Vec3(8.0f, 1.0f, 5.0f));
        SceneObject* lead = AuthorBall(root, "Ball0", pen + Vec3(-2.0f, 0.5f, 0.0f), 40.0f);
        AuthorBall(root, "Ball1", pen + Vec3(1.0f, 0.5f, 1.0f), 160.0f);
        AuthorBall(root, "Ball2", pen + Vec3(2.5f, 0.5f, -1.0f), 280.0f);
        // The lead ball looks at the camera with two googly eyes.
        SceneObject* eyes = Child(*lead, "Eyes");
        // The component sits on a child of the ball, so turning towards the camera moves the eyes
        // without touching the ball's own rotation, which sets its heading.
        eyes->AddComponent<FaceCamera>();
        for (float x : {-0.12f, 0.12f}) {
          // Each eye is about 0.34 from the ball's centre, just outside its radius of 0.3, so it
          // is not buried in the ball.
          SceneObject* eye = Child(*eyes, "GooglyEye", Vec3(x, 0.1f, 0.3f));
          eye->AddComponent<GooglyEye>()->EyeSize = 0.2f;
        }
        // Billboards: a sign turned like the camera, one pointing at the player, a spinner.
        SceneObject* sign = Child(root, "Sign", Vec3(-3.5f, 2.5f, 11.0f));
        sign->SetLocalScale(Vec3(1.6f, 0.8f, 1.0f));
        AddMeshRenderer(*sign, Primitive::Quad, kSignColour);
        sign->AddComponent<LookAtCam>();
        SceneObject* pointer = Child(root, "Pointer", Vec3(3.5f, 2.5f, 11.0f));
        AddModel(*pointer, Primitive::Box, kSignColour, Vec3(0.2f, 0.2f, 1.2f));
        pointer->AddComponent<FaceTarget>()->findPlayer = true;
        SceneObject* spinner = Child(root, "Spinner", Vec3(0.0f, 3.0f, 12.0f));
        AddModel(*spinner, Primitive::Box, kSignColour, Vec3(3.0f, 0.2f, 0.2f));
        spinner->AddComponent<Rotator>()->rotationSpeed = 90.0f;
        // A crate sinking under its canopy, swinging.
        SceneObject* crate = Child(root, "Crate", Vec3(-3.0f, 14.0f, 10.0f));
        crate->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.6f));
        crate->AddComponent<engine::PhysicsBody>();
        AddModel(*crate, Primitive::Box, kCrateColour, Vec3(0.6f));
        SceneObject* model = Child(*crate, "CrateModel");
        SceneObject* canopy = Child(*model, "Canopy");
        AddModel(*canopy, Primitive::Sphere, kCanopyColour, Vec3(1.6f, 0.5f, 1.6f),
                 Vec3(0.0f, 0.0f, 1.2f));
        // The canopy hangs under "CrateModel" while the crate's box, collider and body are on the
        // crate itself, so moving the given model swings the canopy and leaves the collider as it
        // is.
        crate->AddComponent<SlowDownRgb>()->modelTrans = model;
        // A block that dissolves once the section starts.
        SceneObject* block = Child(root, "DissolvingBlock", Vec3(3.0f, 0.6f, 10.0f));
        AddModel(*block, Primitive::Box, kStoneColour, Vec3(1.2f));
        auto* dissolve = block->AddComponent<DissolveScript>();
        dissolve->delay = 3.0f;
        auto* start = block->AddComponent<DoActionOnFeedBack>();
        start->DoEvent.Add(dissolve, "LaunchDissolve");
        // A pillar whose round side is smooth and whose caps stay hard.
        SceneObject* pillar = Child(root, "Pillar", Vec3(0.0f, 1.0f, 10.0f));
        AddModel(*pillar, Primitive::Cylinder, kStoneColour, Vec3(0.8f, 1.0f, 0.8f));
        pillar->SetActive(false);
        // Set while the pillar is switched off, so the angle is in place before the component
        // comes to life. The caps meet the side at 90 degrees, above this limit, and so keep their
        // hard edge.
        pillar->AddComponent<SmoothNormals>()->angle = 60.0f;
        pillar->SetActive(true);
        // The sky behind the section turns to dusk over two seconds once the section is placed.
        SceneObject* sky = Child(root, "Sky", Vec3(0.0f, 6.0f, 22.0f));
        sky->SetLocalScale(Vec3(30.0f, 12.0f, 1.0f));
        AddMeshRenderer(*sky, Primitive::Quad, kSkyColour);
        auto* dusk = sky->AddComponent<ChangeColor>();
        dusk->Color1 = engine::Color(0.95f, 0.55f, 0.35f, 1.0f);
        dusk->Color2 = engine::Color(0.25f, 0.2f, 0.45f, 1.0f);
        auto* placed = root.Find("Active")->AddComponent<DoActionOnEnable>();
        placed->isActive = true;
        // The 2 seconds travel with the event as the argument of the method named here.
        placed->eventOnEnable.Add(dusk, "DoChangeColor", 2.0f);
      },
      "CosmeticSection");
}

// The level is drawn flat (unlit) while it is the one played: the main camera's replacement
// shader goes on with the level's environment and off again when the environment goes off after
// a start.
void AddFlatLook(engine::World& world, SceneObject& environment, const engine::Scene& scene) {
  // Takes the first camera found among the roots, inactive ones included, and then insists on its
  // tag. With another camera first, the look is left out and an error logged, but the level is
  // still built.
  engine::Camera* camera = FindInRoots<engine::Camera>(scene);
  if (camera == nullptr || !camera->Owner().CompareTag("MainCamera")) {
    engine::Log::Error("AddBipedLevel: the scene needs the main camera");
    return;
  }
  auto* flat = camera->Owner().AddComponent<USBReplacementController>();
  flat->m_replacementShader = "Unlit";
  // The component lives on the shared camera, not in this level, so it must start disabled or
  // other levels would be drawn flat too. Only the environment's switching on and off changes it.
  flat->SetEnabled(false);
  const engine::Ref<USBReplacementController> flatRef(flat);
  // A child of the environment, so it is enabled and disabled together with it; that is how the
  // two listeners below learn when the level comes and goes.
  SceneObject* look = world.CreateObject("FlatLook", &environment);
  auto* on = look->AddComponent<DoActionOnEnable>();
  on->isActive = true;
  on->eventOnEnable.AddListener([flatRef] {
    if (USBReplacementController* f = flatRef.Get()) f->SetEnabled(true);
  });
  look->AddComponent<ActionOnDisable>()->onDisableEvent.AddListener([flatRef] {
    if (USBReplacementController* f = flatRef.Get()) f->SetEnabled(false);
  });
}

}  // namespace

LevelData AddBipedLevel(engine::World& world, engine::Scene& scene) {
  auto* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  auto* flow = FindInRoots<Korvani::Tools::MyGameManager>(scene);
  // Checked before anything is created, so a failure leaves the scene unchanged and gives the
  // caller an empty row.
  if (sectionPool == nullptr || flow == nullptr) {
    engine::Log::Error("AddBipedLevel: the scene needs the section pool and the game manager");
    return {};
  }
  const engine::TemplatePtr biped = BipedSection(flow);
  const engine::TemplatePtr cosmetic = CosmeticSection();
  LevelData row = OneSectionLevel(world, *sectionPool, kBipedLevelName, biped,
                                  GoalSection("GOAL_Biped", kGroundColour), kSectionStep);
  // The helper put only the biped section and the goal into the pool. The cosmetic section needs
  // this entry to be supplied from the pool and the next line to be part of the level; one without
  // the other is not enough.
  sectionPool->Pool.push_back({cosmetic, 1, true, true});
  row.sectionEnviroments.push_back(SectionEnviroment{cosmetic});
  AddFlatLook(world, *row.Enviroment, scene);
  // The push is the player's one control: a button at the foot of the screen, under the game's
  // screens (below the start screen's shop buttons while that shows).
  SceneObject* controls = AddLevelCanvas(*row.Enviroment, "BipedControls");
  // The tap only raises an event and holds no link to a biped, so the button, which belongs to the
  // environment, does not depend on which copy of the section is in play.
  AddEventButton(*controls, "PushButton", kSignColour, "Push", engine::Vec2(0.5f, 0.0f),
                 engine::Vec2(0.0f, 80.0f), engine::Vec2(440.0f, 120.0f),
                 GameEventNames::ROCKETCONFIRM);
  return row;
}

}  // namespace content
