#include "content/puffball_level.h"

#include <string>

#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "platform/feedback.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/scene.h"
#include "platform/spline_path.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "props/contact/contact_props.h"
#include "props/level_props/event_props.h"
#include "props/reactions/event_reactions.h"
#include "props/resets/section_resets.h"
#include "weapons/balls/puff_balls.h"
#include "weapons/guns/guns.h"

namespace content {
namespace {

using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;
using engine::World;

constexpr float kRoadLength = 48.0f;
constexpr float kStopZ = 20.0f;
constexpr float kDoorZ = 28.0f;
constexpr float kFinishZ = 40.0f;
constexpr float kRunSpeed = 5.0f;
// Where the ball sits on the blower of the runner stopped at the line.
constexpr float kBlowZ = kStopZ + 2.35f;
constexpr float kBlowY = 1.1f;
// A burst point on the road behind the door, in the line of the shots.
constexpr float kBurstZ = kDoorZ + 8.0f;
// More than the balls of the road can hold together when they are barely blown up.
constexpr int kRopeValue = 6;
constexpr const char* kStackBall = "PuffStackBall";
constexpr const char* kShotBall = "PuffShotBall";
constexpr const char* kBlower = "PuffBlower";

constexpr engine::Color kRoadColour{0.6f, 0.8f, 0.95f};
constexpr engine::Color kRunnerColour{0.95f, 0.55f, 0.2f};
constexpr engine::Color kBlowerColour{0.3f, 0.3f, 0.35f};
constexpr engine::Color kCrateColour{0.6f, 0.45f, 0.25f};
constexpr engine::Color kDoorColour{0.45f, 0.45f, 0.5f};
constexpr engine::Color kRopeColour{0.85f, 0.75f, 0.5f};
constexpr engine::Color kChestColour{0.6f, 0.4f, 0.15f};
constexpr engine::Color kSpikeColour{0.25f, 0.25f, 0.3f};
constexpr engine::Color kBurstColour{0.95f, 0.8f, 0.2f};
// Entry 0 is never picked up; the pick-ups name the others.
constexpr engine::Color kBallColours[] = {
    {1.0f, 1.0f, 1.0f}, {0.95f, 0.35f, 0.6f}, {0.35f, 0.75f, 0.95f}};

struct Pickup {
  float x, z;
  int colour;
};
constexpr Pickup kPickups[] = {
    {0.0f, 3.0f, 1}, {0.0f, 5.0f, 2}, {0.0f, 7.0f, 1}, {0.0f, 9.0f, 2}, {0.0f, 11.0f, 1}};

// A stacked ball: its mesh is its first child.
engine::TemplatePtr StackBallTemplate() {
  return engine::MakeTemplate(
      kStackBall,
      [](SceneObject& root) {
        root.SetTag("PuffBall");
        AddModel(root, Primitive::Sphere, kBallColours[1], Vec3(0.35f));
      },
      kStackBall);
}

// A shot ball: its mesh is its second child; the push carries it on along the aim.
engine::TemplatePtr ShotBallTemplate() {
  return engine::MakeTemplate(
      kShotBall,
      [](SceneObject& root) {
        root.SetTag("PuffBall");
        Child(root, "Knot", Vec3(0.0f, -0.3f, 0.0f));
        SceneObject* mesh =
            &AddModel(root, Primitive::Sphere, kBallColours[1], Vec3(0.6f))->Owner();
        auto* body = root.AddComponent<engine::PhysicsBody>();
        body->SetKinematic(true);
        body->SetMass(0.5f);
        auto* collider = root.AddComponent<engine::SphereCollider>();
        collider->SetRadius(0.3f);
        auto* push = root.AddComponent<ConstantForceInDir>();
        push->CollBall = collider;
        push->MeshObject = mesh;
      },
      kShotBall);
}

// The blower: grips, nozzle, and as its third child the ball holder whose first child is where
// a ball sits while it is blown up (well ahead of the runner's body).
engine::TemplatePtr BlowerTemplate() {
  return engine::MakeTemplate(
      kBlower,
      [](SceneObject& root) {
        SceneObject* grips = Child(root, "Grips");
        Child(*grips, "GripL", Vec3(-0.1f, 0.0f, -0.1f));
        Child(*grips, "GripR", Vec3(0.1f, 0.0f, 0.1f));
        AddModel(*Child(root, "Nozzle"), Primitive::Cylinder, kBlowerColour,
                 Vec3(0.15f, 0.3f, 0.15f))
            ->Owner()
            .SetLocalRotation(engine::Euler(90.0f, 0.0f, 0.0f));
        SceneObject* holder = Child(root, "BallHolder", Vec3(0.0f, 0.0f, 0.5f));
        Child(*holder, "BallPose", Vec3(0.0f, 0.0f, 1.2f));
      },
      kBlower);
}

void AuthorPickup(SceneObject& section, const Pickup& p, int i) {
  SceneObject* pickup =
      Child(section, ("PuffPickup" + std::to_string(i)).c_str(), Vec3(p.x, 0.8f, p.z));
  pickup->SetTag("Pickup");
  auto* volume = pickup->AddComponent<engine::SphereCollider>();
  volume->SetRadius(0.6f);
  volume->SetTrigger(true);
  auto* relay = pickup->AddComponent<ZINTOnTrigerEnterMM>();
  relay->CheckTags = {"Player"};
  relay->TriggerEventName = GameEventNames::CollectPuffBall;
  relay->TriggerVal = p.colour;
  pickup->AddComponent<RemoveOnContact>();
  AddModel(*pickup, Primitive::Sphere, kBallColours[p.colour], Vec3(0.5f));
}

// The door across the road, held by its rope: the rope counts the ball sizes it still takes,
// and once cut the door drops out of the way.
void AuthorChainDoor(SceneObject& section) {
  SceneObject* gate = Child(section, "ChainGate", Vec3(0.0f, 0.0f, kDoorZ));
  for (float x : {-3.6f, 3.6f}) {
    SceneObject* post = Child(*gate, x < 0.0f ? "PostL" : "PostR", Vec3(x, 1.75f, 0.0f));
    post->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.4f, 3.5f, 0.4f));
    AddModel(*post, Primitive::Box, kDoorColour, Vec3(0.4f, 3.5f, 0.4f));
  }
  SceneObject* door = Child(*gate, "Door", Vec3(0.0f, 1.5f, 0.0f));
  door->SetTag("Chain");
  door->AddComponent<engine::BoxCollider>()->SetSize(Vec3(7.0f, 3.0f, 0.3f));
  AddModel(*door, Primitive::Box, kDoorColour, Vec3(7.0f, 3.0f, 0.3f));
  SceneObject* rope = Child(*gate, "Rope", Vec3(0.0f, 3.3f, 0.0f));
  SceneObject* cord =
      &AddModel(*rope, Primitive::Cylinder, kRopeColour, Vec3(0.12f, 3.6f, 0.12f))->Owner();
  cord->SetLocalRotation(engine::Euler(0.0f, 0.0f, 90.0f));
  auto* value = rope->AddComponent<RopeScriptZint>();
  value->RopeValue = kRopeValue;
  auto* text =
      Child(*rope, "RopeValue", Vec3(0.0f, -1.3f, -0.3f))->AddComponent<engine::WorldTextLabel>();
  text->SetFontSize(72.0f);
  value->TextRopeValue = text;
  auto* cut = Child(*rope, "CutFeedback")->AddComponent<engine::FeedbackPlayer>();
  // Cut, the rope and its door drop out of the way.
  for (SceneObject* part : {door, cord}) {
    const engine::Ref<SceneObject> ref(part);
    cut->AddStep<engine::BoundEventsFeedback>()->Calls.AddListener([ref] {
      if (SceneObject* o = ref.Get()) o->SetActive(false);
    });
  }
  value->FeedBackCutted = cut;
}

// A spiked block that sweeps once across the blowing spot at ball height, about five seconds into
// the run (just after the runner has stopped), and then waits on the right for six seconds: a
// ball being blown up while it passes bursts. Its body is frozen in place, so it meets the
// held ball without being pushed.
void AuthorSpikeBlock(SceneObject& section) {
  SceneObject* block = Child(section, "SpikeBlock", Vec3(-3.0f, kBlowY, kBlowZ));
  block->SetTag("Spike");
  auto* body = block->AddComponent<engine::PhysicsBody>();
  body->SetUseGravity(false);
  body->SetConstraints(engine::kFreezeAll);
  block->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.4f, 0.25f, 0.4f));
  AddModel(*block, Primitive::Box, kSpikeColour, Vec3(0.4f, 0.25f, 0.4f));
  for (float y : {-0.2f, 0.2f}) {
    AddModel(*block, Primitive::Box, kSpikeColour, Vec3(0.12f), Vec3(0.0f, y, 0.0f))
        ->Owner()
        .SetLocalRotation(engine::Euler(45.0f, 0.0f, 45.0f));
  }
  auto* move = block->AddComponent<MoveObstacle>();
  move->moveTo = Vec3(3.0f, kBlowY, kBlowZ);
  move->moveTime = 1.0f;
  move->loop = true;
  move->delayStart = 4.6f;
  move->delayEnd = 6.0f;
}

// The burst point: the first ball that reaches it turns into a ring of ten balls on the road.
void AuthorBurstPoint(SceneObject& section, const engine::TemplatePtr& ball) {
  SceneObject* point = Child(section, "BurstPoint", Vec3(0.0f, 0.3f, kBurstZ));
  point->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f, 0.6f, 0.3f));
  AddModel(*point, Primitive::Box, kBurstColour, Vec3(0.8f, 0.6f, 0.3f));
  auto* burst = point->AddComponent<BallExplode>();
  burst->BallPrefabs = {ball};
  auto* text =
      Child(*point, "Multiply", Vec3(0.0f, 1.0f, 0.0f))->AddComponent<engine::WorldTextLabel>();
  text->SetFontSize(72.0f);
  burst->TxtMultiplyInfo = text;
}

engine::TemplatePtr RoadTemplate(const engine::TemplatePtr& shotBall) {
  return engine::MakeTemplate(
      "PuffBallRoad",
      [shotBall](SceneObject& root) {
        AuthorLongSectionBase(root, kRoadLength, 8.0f, kRoadColour);
        // The runner follows this path from its start to the road's end.
        Child(root, "PuffPath")
            ->AddComponent<engine::SplinePath>()
            ->SetPoints({Vec3(0.0f), Vec3(0.0f, 0.0f, kRoadLength - 6.0f)});
        int i = 0;
        for (const Pickup& p : kPickups)
          AuthorPickup(root, p, i++);
        // A light crate in the runner's way: running into it costs the top ball.
        SceneObject* crate = Child(root, "Crate", Vec3(0.3f, 0.4f, 15.0f));
        crate->SetTag("Obstacle");
        crate->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f));
        crate->AddComponent<engine::PhysicsBody>()->SetMass(0.3f);
        AddModel(*crate, Primitive::Box, kCrateColour, Vec3(0.8f));
        AuthorEventLine(root, "StopLine", kStopZ, GameEventNames::STOPPLAYER, 1);
        AuthorSpikeBlock(root);
        AuthorChainDoor(root);
        AuthorBurstPoint(root, shotBall);
        AuthorChest(root, Vec3(2.2f, 0.5f, kDoorZ + 5.0f), kChestColour);
        AuthorEventLine(root, "FinishLine", kFinishZ, GameEventNames::SectionCompleted, 1);
      },
      "PuffBallRoad");
}

// The runner: the path moves it, the stack rides on its back, the blower sits in its hands. Its
// body goes back to the start on every "SectionPrepare".
struct RunnerTemplates {
  engine::TemplatePtr stackBall, shotBall, blower;
};

engine::MaterialPtr BallMaterial(const engine::Color& colour) {
  engine::MaterialPtr m = engine::MakeMaterial("PuffBall");
  m->SetColor(engine::ShaderProperty::PropertyToID("_BaseColor"), colour);
  return m;
}

void AuthorRunner(World& world, SceneObject& environment, const RunnerTemplates& t) {
  SceneObject* holder = world.CreateObject("PuffRunner", &environment);
  SceneObject* runner = Child(*holder, "Runner");
  runner->SetTag("Player");
  runner->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
  auto* volume = runner->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(0.8f, 1.6f, 0.6f));
  volume->SetCenter(Vec3(0.0f, 0.8f, 0.0f));
  AddBodyModel(*runner, kRunnerColour);
  auto* follower = runner->AddComponent<PathFollower>();
  follower->Speed = kRunSpeed;
  follower->DistanceStartPoint = 0.0f;

  auto* stack = runner->AddComponent<BallStacking>();
  stack->BallPrefab = t.stackBall;
  stack->BallHolderTransform = Child(*runner, "BallHolder", Vec3(0.0f, 1.0f, -0.5f));
  stack->FirstBallPosAndRot = Child(*runner, "FirstBall");
  stack->TargetEndLocation = Child(*runner, "UnloadSpot", Vec3(1.5f, 0.2f, -1.0f));
  for (const engine::Color& c : kBallColours)
    stack->BallMat.push_back(BallMaterial(c));
  auto* count =
      Child(*runner, "BallCount", Vec3(0.0f, 2.6f, 0.0f))->AddComponent<engine::WorldTextLabel>();
  count->SetFontSize(72.0f);
  stack->TxtBallSize = count;

  auto* hands = runner->AddComponent<TargetIKHandler>();
  hands->CurWeaponPrefab = t.blower;
  hands->WeaponParentTrans = Child(*runner, "Hands", Vec3(0.0f, 1.1f, 0.4f));
  hands->WeaponPosition = Child(*runner, "CarryPose", Vec3(0.3f, 1.1f, 0.3f));
  hands->WeaponPosRot_Shooting = Child(*runner, "ShootPose", Vec3(0.0f, 1.1f, 0.4f));
  auto* blower = runner->AddComponent<BallShooting>();
  blower->PrefabBall = t.shotBall;
  blower->ParentTrans = Child(*runner, "Aim", Vec3(0.0f, 1.1f, 0.0f));
  blower->BallStackingScript = stack;
  blower->TargetIKH = hands;
  auto* size =
      Child(*runner, "BallSize", Vec3(0.0f, 3.2f, 1.0f))->AddComponent<engine::WorldTextLabel>();
  size->SetFontSize(72.0f);
  size->Owner().SetActive(false);
  blower->TxtBallSize = size;
  holder->AddComponent<ResetMyPosAndRot>();
  holder->AddComponent<ChainManager>();
  FollowShot(*holder, *runner, "PuffCam", 30.0f);
}

}  // namespace

LevelData AddPuffBallLevel(World& world, engine::Scene& scene) {
  ZINTMultiObjectPooler* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  if (sectionPool == nullptr) {
    engine::Log::Error("AddPuffBallLevel: the scene needs the section pool");
    return {};
  }
  const RunnerTemplates t{StackBallTemplate(), ShotBallTemplate(), BlowerTemplate()};
  const engine::TemplatePtr road = RoadTemplate(t.shotBall);
  const engine::TemplatePtr goal = GoalSection("GOAL_PuffBall", kRoadColour);
  LevelData row =
      OneSectionLevel(world, *sectionPool, kPuffBallLevelName, road, goal, kRoadLength + 15.0f);
  sectionPool->Pool.push_back({t.stackBall, 6, true, true});
  sectionPool->Pool.push_back({t.shotBall, 6, true, true});
  sectionPool->Pool.push_back({t.blower, 1, true, true});
  AuthorRunner(world, *row.Enviroment, t);
  return row;
}

}  // namespace content
