#include "content/runner_level.h"

#include <string>
#include <vector>

#include "characters/character.h"
#include "characters/ragdoll/ragdoll.h"
#include "characters/runners/collect_items.h"
#include "characters/runners/swerve.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/button_game_event.h"
#include "flow/level_section_spawner.h"
#include "flow/multi_object_pooler.h"
#include "flow/raft_manager.h"
#include "platform/animation/animation.h"
#include "platform/camera/rig.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "props/colour/set_color.h"
#include "props/fish_helper.h"
#include "props/level_props/event_props.h"
#include "props/reactions/event_reactions.h"

namespace content {
namespace {

using engine::Color;
using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;
using engine::World;

// Both levels stand 30 ahead of the origin, where the throw level's thrower waits out of view.
constexpr float kLevelZ = 30.0f;
constexpr float kSwerveRoadLength = 40.0f;
constexpr float kStackRoadLength = 48.0f;
// Runners sit on their own layer, so that ground rays see only the ground.
constexpr int kRunnerLayer = 8;
constexpr int kGroundMask = 1 << 0;
// The builder puts a one-section level's goal this far short of the section's end: the goal
// templates start their parts there.
constexpr float kGoalShift = 15.0f;

const Color kGround(0.45f, 0.7f, 0.35f);
const Color kRail(0.55f, 0.55f, 0.6f);
const Color kRunner(0.2f, 0.45f, 0.9f);
const Color kSpike(0.85f, 0.15f, 0.15f);
const Color kFish(1.0f, 0.55f, 0.15f);
const Color kItem(0.95f, 0.85f, 0.2f);
const Color kGatePlus(0.2f, 0.6f, 1.0f);
const Color kGateMinus(1.0f, 0.3f, 0.5f);
const Color kEndZone(0.95f, 0.95f, 0.95f);

SceneObject* Child(SceneObject& parent, const std::string& name, const Vec3& local = Vec3(0.0f)) {
  SceneObject* o = World::Get().CreateObject(name, &parent);
  o->SetLocalPosition(local);
  return o;
}

// A static box (solid unless `trigger`) with its look.
SceneObject* Block(SceneObject& parent, const std::string& name, const Vec3& centre,
                   const Vec3& size, const Color& colour, const char* tag = "Untagged",
                   bool trigger = false) {
  SceneObject* o = Child(parent, name, centre);
  o->SetTag(tag);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetTrigger(trigger);
  AddModel(*o, Primitive::Box, colour, size);
  return o;
}

// A full-width line across the road that raises `eventName` with `value` once per attempt
// when the runner crosses it.
void EventLine(SceneObject& section, const std::string& name, float z, const char* eventName,
               int value, float width = 8.0f) {
  SceneObject* o = Child(section, name, Vec3(0.0f, 0.5f, z));
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(Vec3(width, 1.0f, 0.3f));
  box->SetTrigger(true);
  auto* relay = o->AddComponent<ZINTOnTrigerEnterMM>();
  relay->CheckTags = {"Player"};
  relay->TriggerEventName = eventName;
  relay->TriggerVal = value;
}

// A value gate: a trigger of `width` centred at x that raises "GateValue" with its value.
void Gate(SceneObject& section, const std::string& name, float x, float z, float width, int value) {
  SceneObject* o = Child(section, name, Vec3(x, 0.75f, z));
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(Vec3(width, 1.5f, 0.3f));
  box->SetTrigger(true);
  auto* relay = o->AddComponent<ZINTOnTrigerEnterMM>();
  relay->CheckTags = {"Player"};
  relay->TriggerEventName = "GateValue";
  relay->TriggerVal = value;
  AddModel(*o, Primitive::Box, value > 0 ? kGatePlus : kGateMinus, Vec3(width, 1.5f, 0.05f));
}

// The section's parts the builder expects: a start (child 0) and a part switched on when the
// section is placed (child 1), then the spawn point.
void SectionFrame(SceneObject& root, float spawnZ) {
  Child(root, "Start");
  Child(root, "Active")->SetActive(false);
  Child(root, "PlayerSpawn", Vec3(0.0f, 0.0f, spawnZ))->AddComponent<TypeSpawnPoint>();
}

// --------------------------------------------------------------------------------------------
// The swerve level

struct Piece {
  const char* name;
  Vec3 centre;
  Vec3 size;
};

// Ground with edges: the corridor is wider than the road; a gap crossed on two rails, where
// the runner slides; then a hole in the middle and on the right.
const Piece kSwerveGround[] = {
    {"Ground1", {0.0f, -0.5f, 5.5f}, {5.0f, 1.0f, 11.0f}},
    {"Ground2", {0.0f, -0.5f, 25.0f}, {5.0f, 1.0f, 6.0f}},
    {"Ground3Left", {-1.5f, -0.5f, 34.0f}, {2.0f, 1.0f, 12.0f}},
    {"Ground3Right", {1.0f, -0.5f, 36.5f}, {3.0f, 1.0f, 7.0f}},
};
const Piece kSwerveRails[] = {
    {"RailLeft", {-1.2f, -0.05f, 16.5f}, {0.1f, 0.1f, 13.0f}},
    {"RailRight", {1.2f, -0.05f, 16.5f}, {0.1f, 0.1f, 13.0f}},
};

void AuthorSwerveRunner(SceneObject& section) {
  SceneObject* o = Child(section, "SwerveRunner", Vec3(0.0f, 0.0f, 1.0f));
  o->SetActive(false);
  o->SetTag("Player");
  o->SetLayer(kRunnerLayer);
  o->AddComponent<Character>()->CharacterType = Character::CharacterTypes::Player;
  auto* volume = o->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(0.8f, 1.6f, 0.6f));
  volume->SetCenter(Vec3(0.0f, 0.8f, 0.0f));
  volume->SetTrigger(true);
  auto* body = o->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  body->SetMass(10.0f);
  body->SetConstraints(engine::kFreezeRotation);
  auto* rail = o->AddComponent<engine::BoxCollider>();
  rail->SetSize(Vec3(3.0f, 0.2f, 0.8f));
  rail->SetCenter(Vec3(0.0f, 0.1f, 0.0f));
  rail->SetEnabled(false);
  // The ragdoll: one limb above the rays and the rail collider.
  SceneObject* rig = Child(*o, "Rig");
  SceneObject* limb = Child(*rig, "Body", Vec3(0.0f, 0.9f, 0.0f));
  limb->SetLayer(kRunnerLayer);
  auto* limbShape = limb->AddComponent<engine::CapsuleCollider>();
  limbShape->SetRadius(0.3f);
  limbShape->SetHeight(1.2f);
  limb->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
  AddModel(*limb, Primitive::Capsule, kRunner, Vec3(0.6f, 0.45f, 0.6f));
  auto* ragdoll = o->AddComponent<RagdollScript>();
  ragdoll->mRagDollType = RagDollType::Player;
  ragdoll->parentRagdoll = rig;
  auto* runner = o->AddComponent<SwerveTouchRgb>();
  runner->M_Anim = o->AddComponent<engine::AnimationController>();
  runner->M_RagdollScr = ragdoll;
  runner->RailSlideCol = rail;
  runner->SwipeSpeed = 50.0f;  // one unit of finger movement at the touch depth: one unit
  runner->xMin = -3.5f;
  runner->xMax = 3.5f;
  runner->GrndLayerMask = kGroundMask;
  for (float z : {-0.25f, 0.25f})
    runner->RayCastGrndTrans.emplace_back(Child(*o, "GroundRay", Vec3(0.0f, 0.3f, z)));
  o->SetActive(true);
  RunnerCamera(section, *o, kSwerveRoadLength);
}

engine::TemplatePtr SwerveRoad() {
  return engine::MakeTemplate(
      "SwerveRoad",
      [](SceneObject& root) {
        SectionFrame(root, 1.0f);
        for (const Piece& p : kSwerveGround)
          Block(root, p.name, p.centre, p.size, kGround, "Ground");
        for (const Piece& p : kSwerveRails)
          Block(root, p.name, p.centre, p.size, kRail, "Ground");
        // The slide starts on the ground before the gap and ends on the ground after it.
        EventLine(root, "RailStart", 9.5f, "RAIL_SLIDE_START", 1);
        EventLine(root, "RailEnd", 23.0f, "RAIL_SLIDE_END", 1);
        AuthorSwerveRunner(root);
      },
      "SwerveRoad");
}

engine::TemplatePtr SwerveGoal() {
  return engine::MakeTemplate(
      "GOAL_Swerve",
      [](SceneObject& root) {
        SectionFrame(root, kGoalShift);
        Block(root, "Ground", Vec3(0.0f, -0.5f, kGoalShift + 8.0f), Vec3(5.0f, 1.0f, 16.0f),
              kGround, "Ground");
        Block(root, "FinishLine", Vec3(0.0f, 0.01f, kGoalShift + 4.0f), Vec3(5.0f, 0.02f, 0.5f),
              kEndZone);
        EventLine(root, "Finish", kGoalShift + 4.0f, "SectionCompleted", 1);
      },
      "GOAL_Swerve");
}

// --------------------------------------------------------------------------------------------
// The item-stack level

// Fish lie on the left; of the two gates the left one adds, the right one takes; the spike
// rows leave one half of the road free each.
const float kFishZ[] = {6.0f, 8.0f, 10.0f};
constexpr float kFishX = -1.2f;
const Piece kSpikes[] = {
    {"SpikesA", {1.35f, 0.4f, 26.0f}, {2.3f, 0.8f, 0.4f}},
    {"SpikesB", {-1.35f, 0.4f, 32.0f}, {2.3f, 0.8f, 0.4f}},
    {"SpikesC", {1.35f, 0.4f, 38.0f}, {2.3f, 0.8f, 0.4f}},
};

engine::TemplatePtr StackItem() {
  return engine::MakeTemplate(
      "StackItem",
      [](SceneObject& root) {
        auto* body = root.AddComponent<engine::PhysicsBody>();
        body->SetKinematic(true);
        auto* box = root.AddComponent<engine::BoxCollider>();
        box->SetSize(Vec3(0.5f, 0.14f, 0.5f));
        box->SetTrigger(true);
        auto* cube = root.AddComponent<CubeControl>();
        cube->mCubeRgb = body;
        cube->mPriceFish = 10.0f;
        AddModel(root, Primitive::Box, kItem, Vec3(0.5f, 0.14f, 0.5f));
      },
      "StackItem");
}

void AuthorStackRunner(SceneObject& section, const engine::TemplatePtr& item) {
  SceneObject* o = Child(section, "StackRunner", Vec3(0.0f, 0.0f, 1.0f));
  o->SetActive(false);
  o->SetTag("Player");
  o->SetLayer(kRunnerLayer);
  o->AddComponent<Character>()->CharacterType = Character::CharacterTypes::Player;
  auto* volume = o->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(0.9f, 1.6f, 0.6f));
  volume->SetCenter(Vec3(0.0f, 0.8f, 0.0f));
  volume->SetTrigger(true);
  auto* body = o->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  body->SetUseGravity(false);
  AddModel(*o, Primitive::Box, kRunner, Vec3(0.7f, 0.2f, 0.9f), Vec3(0.0f, 0.1f, 0.0f));
  auto* runner = o->AddComponent<SwerveTouch>();
  runner->BMoveType = SwerveTouch::BodyMoveType::MoveRigibody;
  runner->RunSpeed = 6.0f;
  runner->SwipeSpeed = 0.3f;  // 1080 pixels: about 6.5 units at the fixed step of 0.02 s
  runner->xMin = -2.3f;
  runner->xMax = 2.3f;
  // The ground ray keeps the runner's height pinned while it is over the road.
  auto* ray = o->AddComponent<ActionOnRayHit>();
  ray->rayPoint = Child(*o, "RayPoint", Vec3(0.0f, 0.5f, 0.0f));
  ray->rayLength = 2.0f;
  ray->hitLayerMask = kGroundMask;
  auto* collect = o->AddComponent<CollectItems>();
  collect->mParentBoxes = Child(*o, "Stack", Vec3(0.0f, 0.2f, 0.0f));
  SceneObject* rider = Child(*o, "Rider");
  rider->SetLayer(kRunnerLayer);
  AddModel(*rider, Primitive::Capsule, kRunner, Vec3(0.4f, 0.3f, 0.4f), Vec3(0.0f, 0.3f, 0.0f));
  auto* anim = rider->AddComponent<engine::AnimationController>();
  for (const char* s : {"idle", "dance1", "dance2", "dance3", "dance4", "cheers", "backflip"})
    anim->AddState({s, 1.0f, true, {}, {}});
  collect->mBossCharacter = rider;
  collect->mTxtCollected =
      Child(*o, "Count", Vec3(0.0f, 2.2f, 0.0f))->AddComponent<engine::WorldTextLabel>();
  // The count's holder: which text shows the stack and which object holds the stack's items.
  auto* holder = collect->mTxtCollected->Owner().AddComponent<SetNumOfChilds>();
  holder->mTxtMesh = collect->mTxtCollected;
  holder->mParentTrans = collect->mParentBoxes;
  collect->mNextPrefab = item;
  o->SetActive(true);
  RunnerCamera(section, *o, kStackRoadLength);
}

engine::TemplatePtr StackRoad(const engine::TemplatePtr& item) {
  return engine::MakeTemplate(
      "StackRoad",
      [item](SceneObject& root) {
        SectionFrame(root, 1.0f);
        Block(root, "Ground", Vec3(0.0f, -0.5f, kStackRoadLength / 2.0f),
              Vec3(5.0f, 1.0f, kStackRoadLength), kGround, "Ground");
        int i = 0;
        for (float z : kFishZ) {
          SceneObject* fish = Child(root, "Fish" + std::to_string(i++), Vec3(kFishX, 0.4f, z));
          fish->SetTag("Fish");
          auto* sphere = fish->AddComponent<engine::SphereCollider>();
          sphere->SetRadius(0.4f);
          sphere->SetTrigger(true);
          auto* helper = fish->AddComponent<FishHelper>();
          helper->mFishPrefab = item;
          helper->mFishLevel = 0;
          AddModel(*fish, Primitive::Sphere, kFish, Vec3(0.6f, 0.35f, 0.8f));
        }
        // In the fish lane, past the fish.
        AddCoinPickups(root, {Vec3(kFishX, 0.6f, 11.2f), Vec3(kFishX, 0.6f, 12.4f)});
        Gate(root, "GatePlus", -1.6f, 18.0f, 1.8f, 3);
        Gate(root, "GateMinus", 1.6f, 18.0f, 1.8f, -2);
        for (const Piece& p : kSpikes)
          Block(root, p.name, p.centre, p.size, kSpike, "Spike");
        Block(root, "EndZoneMark", Vec3(0.0f, 0.01f, 44.5f), Vec3(5.0f, 0.02f, 6.0f), kEndZone);
        EventLine(root, "EndZone", 42.0f, "ENDZONE", 1);
        EventLine(root, "EndReached", 45.0f, "ENDREACHED", 1);
        AuthorStackRunner(root, item);
      },
      "StackRoad");
}

engine::TemplatePtr StackGoal() {
  return engine::MakeTemplate(
      "GOAL_Stack",
      [](SceneObject& root) {
        SectionFrame(root, kGoalShift);
        Block(root, "Ground", Vec3(0.0f, -0.5f, kGoalShift + 8.0f), Vec3(5.0f, 1.0f, 16.0f),
              kGround, "Ground");
      },
      "GOAL_Stack");
}

// --------------------------------------------------------------------------------------------
// The raft

// Groups of planks laid side by side, one group per raft level; every part has its colour
// setter, which the level-ups recolour.
void AddRaft(World& world) {
  SceneObject* o = world.CreateObject("RaftManager");
  o->SetActive(false);
  o->SetPosition(Vec3(4.5f, -0.2f, kLevelZ - 10.0f));
  auto* raft = o->AddComponent<RaftManager>();
  SceneObject* hull = Child(*o, "Raft");
  const int sizes[] = {3, 4, 5};
  const Color boats[] = {Color(0.6f, 0.4f, 0.2f), Color(0.7f, 0.5f, 0.3f), Color(0.8f, 0.7f, 0.4f)};
  float z = 0.0f;
  for (int g = 0; g < 3; ++g) {
    SceneObject* group = Child(*hull, "Level" + std::to_string(g));
    for (int p = 0; p < sizes[g]; ++p) {
      SceneObject* part = Child(*group, "Part" + std::to_string(p), Vec3(0.0f, 0.0f, z));
      z += 0.6f;
      AddModel(*part, Primitive::Box, boats[0], Vec3(2.0f, 0.2f, 0.5f));
      part->Child(0)->AddComponent<SetColor>()->Color1 = boats[0];
      part->SetActive(false);
    }
    raft->mRaftLevelGroups.emplace_back(group);
    raft->mUIRaftLeveling.push_back({"RaftLevel" + std::to_string(g + 1), boats[g]});
  }
  // Every level won adds one part for free.
  SceneObject* grow = Child(*o, "GrowOnWin");
  auto* button = grow->AddComponent<Korvani::Tools::ButtonMMGameEvent>();
  button->EventValue = 999999;
  auto* onWin = grow->AddComponent<DoActionOnFeedBack>();
  onWin->ConditionFeddback = "SectionCompleted";
  onWin->DoEvent.Add(button, "ButtonAction", std::string("UpgradeRaft"));
  o->SetActive(true);
}

LevelData Row(World& world, const char* name, const engine::TemplatePtr& section,
              const engine::TemplatePtr& goal, float length) {
  LevelData row;
  SceneObject* root = world.CreateObject(name);
  root->SetPosition(Vec3(0.0f, 0.0f, kLevelZ));
  row.rootLevel = root;
  row.rootSection = root;
  row.Enviroment = world.CreateObject("Enviroment", root);
  row.Enviroment->SetActive(false);
  row.GoalLevelPrefab = goal;
  row.ZPosOffset = length;
  row.sectionEnviroments = {SectionEnviroment{section}};
  return row;
}

}  // namespace

std::vector<LevelData> AddRunnerLevels(World& world, engine::Scene& scene) {
  auto* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  if (sectionPool == nullptr) {
    engine::Log::Error("AddRunnerLevels: the scene needs the section pool");
    return {};
  }
  const engine::TemplatePtr item = StackItem();
  const engine::TemplatePtr swerveRoad = SwerveRoad();
  const engine::TemplatePtr swerveGoal = SwerveGoal();
  const engine::TemplatePtr stackRoad = StackRoad(item);
  const engine::TemplatePtr stackGoal = StackGoal();
  for (const auto& t : {swerveRoad, swerveGoal, stackRoad, stackGoal})
    sectionPool->Pool.push_back({t, 1, true, true});
  sectionPool->Pool.push_back({item, 24, true, true});
  AddRaft(world);
  return {Row(world, "SwerveLevel", swerveRoad, swerveGoal, kSwerveRoadLength),
          Row(world, "RunnerLevel", stackRoad, stackGoal, kStackRoadLength)};
}

}  // namespace content
