/*
 * Builds a one-section level in which a runner pushes a saw along a road of things to cut, and
 * returns its level-table row. AddSawLevel finds the pools, makes a shared cut-face material, adds
 * the blade to the general pool and passes the road and goal to OneSectionLevel with the section
 * pool. The objects come from the templates' builder functions, which run the Author helpers on
 * the root they are given. The blade template must exist before the road, because the launcher
 * keeps a handle to it.
 */
#include "content/saw_level.h"

#include <string>
#include <vector>

#include "characters/character.h"
#include "characters/runners/swerve.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/camera/rig.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/pool_lifecycle.h"
#include "platform/render/mesh.h"
#include "platform/world.h"
#include "props/colour/set_color.h"
#include "props/reactions/event_reactions.h"
#include "weapons/blades/cutter.h"
#include "weapons/blades/saw.h"
#include "weapons/blades/splitter.h"
#include "weapons/bombs/explode_me.h"

namespace content {
namespace {

using engine::Color;
using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;
using Kind = CutSettings::CutObjectType;

// Length of the road box, not of the section. The box is centred at 60 / 2 + 10 = 40 and so covers
// z 10 to 70; AddSawLevel passes 60 + 10 = 70 to OneSectionLevel to match its far end.
constexpr float kRoadLength = 60.0f;
// Halves of cut obstacles go to the splitter's "Obstacles" layer.
constexpr int kObstacleLayer = 12;
constexpr const char* kBlade = "FlyingBlade";

constexpr Color kRoadColour{0.5f, 0.55f, 0.6f};
constexpr Color kRunnerColour{0.2f, 0.45f, 0.9f};
constexpr Color kSawColour{0.85f, 0.85f, 0.9f};
constexpr Color kBlockColour{0.95f, 0.75f, 0.3f};
constexpr Color kBonusColour{0.3f, 0.85f, 0.4f};
constexpr Color kShieldColour{0.45f, 0.45f, 0.5f};
constexpr Color kBombColour{0.15f, 0.15f, 0.18f};
constexpr Color kPostColour{0.6f, 0.4f, 0.25f};
constexpr Color kBonusLineColour{1.0f, 0.9f, 0.2f, 0.6f};

// `at` is the centre of the box, so a box standing on the road has y at half its height: 0.6 for
// 1.2. The runner's x stays within -2 to 2, so a box 5 wide (x -2.5 to 2.5) cannot be steered
// round, while one 1.2 wide can.
struct Obstacle {
  const char* name;
  Kind kind;
  Vec3 at;
  Vec3 size;
  Color colour;
};
// The bonus lane is on the left; the shield and the bomb span the road.
constexpr Obstacle kObstacles[] = {
    {"Block", Kind::Empty, {0.0f, 0.6f, 7.0f}, {1.2f, 1.2f, 0.8f}, kBlockColour},
    {"Bonus0", Kind::Bonus, {-1.5f, 0.6f, 13.0f}, {1.2f, 1.2f, 0.8f}, kBonusColour},
    {"Bonus1", Kind::Bonus, {-1.5f, 0.6f, 17.0f}, {1.2f, 1.2f, 0.8f}, kBonusColour},
    {"Bonus2", Kind::Bonus, {-1.5f, 0.6f, 21.0f}, {1.2f, 1.2f, 0.8f}, kBonusColour},
    {"Shield", Kind::Shield, {0.0f, 0.6f, 28.0f}, {5.0f, 1.2f, 0.6f}, kShieldColour},
    {"BombBlock", Kind::Bomb, {0.0f, 0.6f, 34.0f}, {5.0f, 1.2f, 0.8f}, kBombColour},
    {"Last0", Kind::Empty, {0.0f, 0.6f, 44.0f}, {5.0f, 1.2f, 0.8f}, kBlockColour},
    {"Last1", Kind::Empty, {0.0f, 0.6f, 49.0f}, {5.0f, 1.2f, 0.8f}, kBlockColour},
};
// Lies between the bomb block, which ends at z 34.4, and Last0, which begins at 43.6. Moving a
// block across this z changes whether it is cut before or after the bonus event.
constexpr float kBonusStretchZ = 40.0f;
// Shared by the launcher and the posts, so that blades flying along z meet them. It is clear of
// the widest obstacles, which end at x 2.5, and inside the road's edge at x 7.
constexpr float kLauncherX = 5.5f;
constexpr float kSawRadius = 0.4f;
constexpr float kPostZ[] = {14.0f, 26.0f, 38.0f};

// A box obstacle drawn by its own mesh (the saw cuts the mesh of the object it meets).
SceneObject* Solid(SceneObject& parent, const char* name, const Vec3& at, const Vec3& size,
                   const Color& colour) {
  SceneObject* o = Child(parent, name, at);
  // The scale goes on the object itself and the collider gets no size of its own, so one value
  // shapes both mesh and collider.
  o->SetLocalScale(size);
  AddMeshRenderer(*o, Primitive::Box, colour);
  o->AddComponent<engine::BoxCollider>();
  o->AddComponent<SetColor>()->Color1 = colour;
  return o;
}

void AuthorObstacle(SceneObject& road, const Obstacle& ob, const engine::MaterialPtr& cutFace) {
  SceneObject* o = Solid(road, ob.name, ob.at, ob.size, ob.colour);
  auto* settings = o->AddComponent<CutSettings>();
  settings->CutOjbType = ob.kind;
  settings->CuttingSpeed = 2.0f;
  // The same material goes to each obstacle and to the saw's splitter, so a change to it shows on
  // all of them.
  settings->CuttingMaterials = {cutFace};
  if (ob.kind != Kind::Bomb) return;
  auto* bomb = o->AddComponent<ExplodeMe>();
  bomb->radius = 4.0f;
  bomb->destroyOnDisable = false;
}

// The blade template of the launcher: a thin disc with a trigger that flies once fired.
engine::TemplatePtr BladeTemplate() {
  return engine::MakeTemplate(
      kBlade,
      [](SceneObject& root) {
        // Kinematic and without gravity, so the blade does not drop in flight. It leaves at y 0.9
        // and its 0.35 trigger reaches down to 0.55, above the road, whose tag is in TagsGotStuck.
        auto* body = root.AddComponent<engine::PhysicsBody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        auto* trigger = root.AddComponent<engine::SphereCollider>();
        trigger->SetRadius(0.35f);
        trigger->SetTrigger(true);
        auto* blade = root.AddComponent<CutterScript>();
        blade->meshRen = AddModel(root, Primitive::Cylinder, kSawColour, Vec3(0.7f, 0.03f, 0.7f));
        // Read as seconds, with the launcher's speed of 12 as units per second, this gives 36
        // units of flight: from the muzzle at z 2.8 to 38.8, just past the last post at 38. A
        // farther post or a slower blade needs more time here.
        blade->TTL = 3.0f;
        blade->stopAtStart = false;  // fired blades fly
        blade->TagsGotStuck = {"Ground"};
        SceneObject* cutter = Child(root, "BladeSplitter");
        cutter->SetLocalRotation(engine::Euler(0.0f, 0.0f, 90.0f));  // cuts along its flight
        blade->slicerScript = cutter->AddComponent<SplitterTrevok>();
        root.AddComponent<engine::PoolLifecycle>();
      },
      kBlade);
}

void AuthorLauncher(SceneObject& road, const engine::TemplatePtr& blade) {
  SceneObject* launcher = Child(road, "BladeLauncher", Vec3(kLauncherX, 0.9f, 2.0f));
  AddModel(*launcher, Primitive::Box, kShieldColour, Vec3(0.8f, 0.8f, 1.2f));
  auto* shoot = launcher->AddComponent<ShootCutter>();
  // The launcher's box ends 0.6 ahead of its centre, so a muzzle at 0.8 lies outside the model.
  shoot->StartPos = Child(*launcher, "Muzzle", Vec3(0.0f, 0.0f, 0.8f));
  shoot->CutterPrefab = blade;
  shoot->CutterSpeedZ = 12.0f;
  shoot->RateOfFire = 1.5f;
  for (float z : kPostZ) {
    // A "Right" post keeps its lower half standing when a blade goes through it.
    SceneObject* post =
        Solid(road, "Post", Vec3(kLauncherX, 0.9f, z), Vec3(0.5f, 1.8f, 0.5f), kPostColour);
    post->SetTag("Right");
  }
}

// The runner with the saw held out in front of it (the saw is its grandchild).
void AuthorRunner(SceneObject& road, const engine::MaterialPtr& cross) {
  SceneObject* o = AuthorPlayerRunnerBody(road, "SawRunner", Vec3(0.0f, 0.0f, 1.0f));
  AddBodyModel(*o, kRunnerColour);
  auto* runner = o->AddComponent<SwerveTouch>();
  runner->BMoveType = SwerveTouch::BodyMoveType::MoveRigibody;
  runner->RunSpeed = 5.0f;
  runner->SwipeSpeed = 0.3f;
  // The bonus boxes are centred on x -1.5, within the left limit, so the saw straight ahead of the
  // runner can meet them squarely.
  runner->xMin = -2.0f;
  runner->xMax = 2.0f;

  // The arm's 0.5 and the saw's 0.25 - 0.4 put the pivot 0.35 above the runner's root and the
  // disc's centre at 0.75. At 1.5 times the size the lowest point is still 0.35, while the centre
  // rises to 0.35 + 0.6 = 0.95.
  SceneObject* arm = Child(*o, "SawArm", Vec3(0.0f, 0.5f, 0.0f));
  // Pivoted at the disc's lowest point, so a grown saw rises from the road instead of sinking
  // into it (the road sticks it).
  SceneObject* s = Child(*arm, "Saw", Vec3(0.0f, 0.25f - kSawRadius, 2.75f));
  s->SetLocalScale(Vec3(1.0f));
  auto* sawBody = s->AddComponent<engine::PhysicsBody>();
  sawBody->SetKinematic(true);
  sawBody->SetUseGravity(false);
  // The collider, the model and the splitter are each raised by kSawRadius from the pivot to share
  // one centre. Moving one alone would make the saw touch or cut away from where it is drawn.
  auto* trigger = s->AddComponent<engine::SphereCollider>();
  trigger->SetRadius(kSawRadius);
  trigger->SetCenter(Vec3(0.0f, kSawRadius, 0.0f));
  trigger->SetTrigger(true);
  auto* saw = s->AddComponent<SawScript>();
  saw->TagsGotStuck = {"Ground", "Player", "Spike"};
  // The saw's breakable model stays for the next attempt.
  SceneObject* breakable = Child(*s, "SawModel", Vec3(0.0f, kSawRadius, 0.0f));
  SceneObject* disc = Child(*breakable, "Disc");
  // The quarter turn stands the flat cylinder on its edge, in line with the road. Its width of 0.8
  // is twice kSawRadius written out, so the two have to change together.
  disc->SetLocalRotation(engine::Euler(0.0f, 0.0f, 90.0f));
  AddModel(*disc, Primitive::Cylinder, kSawColour, Vec3(0.8f, 0.05f, 0.8f));
  auto* parts = breakable->AddComponent<ExplodeMe>();
  parts->model = disc;
  parts->destroyOnDisable = false;
  saw->ExplodeParts = parts;
  SceneObject* cutter = Child(*s, "SawSplitter", Vec3(0.0f, kSawRadius, 0.0f));
  cutter->SetLocalRotation(engine::Euler(0.0f, 0.0f, 90.0f));  // a vertical cut along the road
  auto* splitter = cutter->AddComponent<SplitterTrevok>();
  splitter->cross = cross;
  saw->slicerScript = splitter;
  // Comes after the saw has been given its parts and its splitter, so this switch-on finds those
  // links set.
  o->SetActive(true);

  FollowShot(road, *o, "SawCam", 35.0f);
}

engine::TemplatePtr SawRoad(const engine::MaterialPtr& cross, const engine::TemplatePtr& blade) {
  // The builder copies both handles, because SawRoad's parameters are gone once it returns.
  return engine::MakeTemplate(
      "SawRoad",
      [cross, blade](SceneObject& root) {
        AuthorSectionBase(root, kRoadColour);
        SceneObject* road = Child(root, "Road", Vec3(0.0f, -0.5f, kRoadLength * 0.5f + 10.0f));
        // The saw and the blade both list this tag in TagsGotStuck. The top of the box is at -0.5
        // + 0.5 = 0, the height the obstacles stand on.
        road->SetTag("Ground");
        road->AddComponent<engine::BoxCollider>()->SetSize(Vec3(14.0f, 1.0f, kRoadLength));
        AddModel(*road, Primitive::Box, kRoadColour, Vec3(14.0f, 1.0f, kRoadLength));
        for (const Obstacle& ob : kObstacles)
          AuthorObstacle(root, ob, cross);
        SceneObject* line = Child(root, "BonusStretch", Vec3(0.0f, 0.8f, kBonusStretchZ));
        // The trigger is 8 wide and the runner only reaches x -2 to 2, so steering cannot miss it.
        // The visible strip is a separate model, lowered by 0.78 to lie at y 0.02.
        auto* box = line->AddComponent<engine::BoxCollider>();
        box->SetSize(Vec3(8.0f, 1.6f, 0.3f));
        box->SetTrigger(true);
        auto* relay = line->AddComponent<ZINTOnTrigerEnterMM>();
        relay->CheckTags = {"Player"};
        relay->TriggerEventName = "INBONUSSECTION";
        AddModel(*line, Primitive::Box, kBonusLineColour, Vec3(8.0f, 0.05f, 0.6f),
                 Vec3(0.0f, -0.78f, 0.0f));
        AuthorLauncher(root, blade);
        AuthorRunner(root, cross);
      },
      "SawRoad");
}

engine::TemplatePtr SawGoal() {
  return engine::MakeTemplate(
      "GOAL_Saw",
      [](SceneObject& root) {
        // Adds only scenery to the section base: two posts at x -3 and 3, wider apart than the
        // runner's range.
        AuthorSectionBase(root, kRoadColour);
        for (float x : {-3.0f, 3.0f})
          AddModel(root, Primitive::Cylinder, Color(1.0f, 1.0f, 1.0f), Vec3(0.4f, 4.0f, 0.4f),
                   Vec3(x, 4.0f, 12.0f), "GatePost");
      },
      "GOAL_Saw");
}

}  // namespace

LevelData AddSawLevel(engine::World& world, engine::Scene& scene) {
  const LevelPools pools = FindLevelPools(scene, "AddSawLevel");
  // Returns before anything is created or added to a pool, so on failure the caller gets an empty
  // row.
  if (!pools) return {};
  ZINTMultiObjectPooler* sectionPool = pools.section;
  ObjectPooler* generalPool = pools.general;
  engine::Layers::SetName(kObstacleLayer, "Obstacles");
  auto cross = engine::MakeMaterial("SawCutOneFor");
  cross->SetColor(engine::ShaderProperty::PropertyToID("_BaseColor"), Color(1.0f, 0.95f, 0.8f));
  const engine::TemplatePtr blade = BladeTemplate();
  generalPool->itemsToPool.push_back({blade, 3, true, true});
  const engine::TemplatePtr road = SawRoad(cross, blade);
  const engine::TemplatePtr goal = SawGoal();
  return OneSectionLevel(world, *sectionPool, kSawLevelName, road, goal, kRoadLength + 10.0f);
}

}  // namespace content
