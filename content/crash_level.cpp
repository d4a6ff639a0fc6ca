#include "content/crash_level.h"

#include <string>

#include "characters/character.h"
#include "characters/ragdoll/markers.h"
#include "characters/runners/swerve.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/game_event_names.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/pool_lifecycle.h"
#include "platform/world.h"
#include "props/contact/contact_props.h"
#include "props/level_props/event_props.h"
#include "props/reactions/event_reactions.h"
#include "props/resets/section_resets.h"
#include "weapons/bombs/explode_me.h"

namespace content {
namespace {

using engine::Color;
using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;

constexpr float kRoadLength = 60.0f;
constexpr float kFinishZ = 54.0f;
constexpr const char* kWreck = "RunnerWreck";
constexpr const char* kBonus = "CrashBonusStar";
constexpr const char* kSkyCrate = "CrashSkyCrate";
constexpr const char* kSkyCrateTag = "SkyCrate";

constexpr Color kRoadColour{0.45f, 0.5f, 0.55f};
constexpr Color kRunnerColour{0.2f, 0.45f, 0.9f};
constexpr Color kWreckColour{0.25f, 0.25f, 0.3f};
constexpr Color kCrateColour{0.75f, 0.5f, 0.25f};
constexpr Color kBarrierColour{0.9f, 0.2f, 0.15f};
constexpr Color kGemColour{0.3f, 0.9f, 0.9f};
constexpr Color kLampColour{0.85f, 0.85f, 0.3f};
constexpr Color kBannerColour{1.0f, 1.0f, 1.0f};
constexpr Color kBonusColour{1.0f, 0.85f, 0.1f};

constexpr float kWallZ = 8.0f;
constexpr float kGemZ[] = {13.0f, 15.0f};
// Barriers across the middle of the road; the lanes at x = +-2 stay open.
constexpr Vec3 kBarriers[] = {{0.0f, 0.6f, 22.0f}, {0.0f, 0.6f, 30.0f}, {0.0f, 0.6f, 40.0f}};
constexpr Vec3 kBarrierSize{2.6f, 1.2f, 0.6f};
constexpr Vec3 kLampAt{-2.0f, 1.0f, 34.0f};
constexpr Vec3 kFallingCrateAt{2.0f, 4.0f, 44.0f};
// Crates rain on the verges, out of the runner's reach; points are drawn from all but the
// last, so the list ends with a spare.
constexpr Vec3 kSkyDrops[] = {{-3.4f, 6.0f, 20.0f}, {3.4f, 6.0f, 30.0f}, {3.4f, 6.0f, 48.0f}};
constexpr float kSkyDropMin = 1.5f;
constexpr float kSkyDropMax = 2.5f;
// A barrel in the middle of the road, shoved along by whoever runs that way.
constexpr Vec3 kBarrelAt{0.0f, 0.4f, 12.0f};
constexpr Color kBarrelColour{0.3f, 0.55f, 0.3f};
constexpr Color kPadColour{0.95f, 0.95f, 0.95f};
// Down the middle, before the barrel: coins, a roadside bomb and the boards it blows loose.
constexpr Vec3 kRoadBombAt{0.0f, 0.4f, 10.0f};
constexpr Vec3 kBoardsAt{1.8f, 0.0f, 10.0f};
constexpr Vec3 kBoardSize{1.0f, 0.15f, 0.3f};
// The boards' own layer: the bomb's blast reaches nothing else.
constexpr int kBoardLayer = 14;
constexpr Color kBombColour{0.8f, 0.15f, 0.1f};
constexpr Color kBoardColour{0.85f, 0.7f, 0.45f};

// The runner's wreck, taken from the general pool when it crashes.
engine::TemplatePtr WreckTemplate() {
  return engine::MakeTemplate(
      kWreck,
      [](SceneObject& root) {
        root.AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f, 0.8f, 0.8f));
        auto* body = root.AddComponent<engine::PhysicsBody>();
        body->SetMass(2.0f);
        AddModel(root, Primitive::Box, kWreckColour, Vec3(0.8f, 0.8f, 0.8f));
      },
      kWreck);
}

// The star a fallen crate leaves where it lands; it vanishes when the runner touches it.
engine::TemplatePtr BonusTemplate() {
  return engine::MakeTemplate(
      kBonus,
      [](SceneObject& root) {
        auto* volume = root.AddComponent<engine::SphereCollider>();
        volume->SetRadius(0.5f);
        volume->SetTrigger(true);
        root.AddComponent<RemoveOnContact>()->removeMe = RemoveOnContact::RemoveMe::myself;
        AddModel(root, Primitive::Sphere, kBonusColour, Vec3(0.6f));
        root.AddComponent<engine::PoolLifecycle>();
      },
      kBonus);
}

// A crate the sky drops on the road's verge, taken from the general pool; every set-up puts it
// back up where it was dropped, switched off and free for the next drop.
engine::TemplatePtr SkyCrateTemplate() {
  return engine::MakeTemplate(
      kSkyCrate,
      [](SceneObject& root) {
        root.AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.7f));
        root.AddComponent<engine::PhysicsBody>()->SetMass(1.0f);
        auto* reset = root.AddComponent<ResetMyPosAndRot>();
        reset->IsKinematicAfterReset = false;
        reset->IsActiveAfterReset = false;
        AddModel(root, Primitive::Box, kCrateColour, Vec3(0.7f));
      },
      kSkyCrateTag);
}

// Drops a crate at a random point of the verges every 1.5 to 2.5 s from the start, the first
// one at once.
void AuthorSkyDrops(SceneObject& road) {
  SceneObject* drops = Child(road, "SkyDrops");
  auto* spawner = drops->AddComponent<TimeSpawnerMulti>();
  spawner->SpawnObjTag = kSkyCrateTag;
  spawner->UseFixedSettings = true;
  spawner->MinFrequency = kSkyDropMin;
  spawner->MaxFrequency = kSkyDropMax;
  int i = 0;
  for (const Vec3& at : kSkyDrops)
    spawner->SpawnPoints.emplace_back(Child(*drops, ("Drop" + std::to_string(i++)).c_str(), at));
}

// The pad the runner starts from: it takes the runner's ground place as the level is built.
void AuthorStartPad(SceneObject& road) {
  SceneObject* pad = Child(road, "StartPad", Vec3(0.0f, 0.01f, 0.0f));
  auto* follow = pad->AddComponent<SetSamePosAsPlayer>();
  follow->m_Xpos = true;
  follow->m_Zpos = true;
  AddModel(*pad, Primitive::Cylinder, kPadColour, Vec3(1.2f, 0.01f, 1.2f));
}

// A crate wall the runner breaks through: the whole wall, and its pieces that fall apart.
void AuthorCrateWall(SceneObject& road) {
  SceneObject* wall = Child(road, "CrateWall", Vec3(-1.2f, 0.0f, kWallZ));
  auto* volume = wall->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(2.0f, 2.0f, 0.6f));
  volume->SetCenter(Vec3(0.0f, 1.0f, 0.0f));
  volume->SetTrigger(true);
  auto* breakable = wall->AddComponent<ShowPartsExploded>();
  breakable->TagsToTrigger = {"Player"};
  SceneObject* whole = Child(*wall, "Whole");
  AddModel(*whole, Primitive::Box, kCrateColour, Vec3(2.0f, 2.0f, 0.6f), Vec3(0.0f, 1.0f, 0.0f));
  breakable->RootObj = whole;
  for (int i = 0; i < 4; ++i) {
    const Vec3 at((i % 2) * 1.0f - 0.5f, (i / 2) * 1.0f + 0.5f, 0.0f);
    SceneObject* piece = Child(*wall, ("Piece" + std::to_string(i)).c_str(), at);
    piece->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.9f, 0.9f, 0.5f));
    piece->AddComponent<engine::PhysicsBody>()->SetMass(0.5f);
    AddModel(*piece, Primitive::Box, kCrateColour, Vec3(0.9f, 0.9f, 0.5f));
    piece->SetActive(false);
    breakable->Parts.emplace_back(piece);
  }
  // The pieces go back into the wall for the next attempt, switched off and loose.
  auto* reset = wall->AddComponent<ResetMyPosAndRot>();
  reset->IsKinematicAfterReset = false;
  reset->IsActiveAfterReset = false;
}

void AuthorGems(SceneObject& road) {
  int i = 0;
  for (float z : kGemZ) {
    SceneObject* gem = Child(road, ("Gem" + std::to_string(i++)).c_str(), Vec3(-2.0f, 0.8f, z));
    auto* volume = gem->AddComponent<engine::SphereCollider>();
    volume->SetRadius(0.5f);
    volume->SetTrigger(true);
    gem->AddComponent<RemoveOnContact>()->removeMe = RemoveOnContact::RemoveMe::myself;
    AddModel(*gem, Primitive::Sphere, kGemColour, Vec3(0.5f));
  }
}

void AuthorBarriers(SceneObject& road) {
  int i = 0;
  for (const Vec3& at : kBarriers) {
    SceneObject* barrier = Child(road, ("Barrier" + std::to_string(i++)).c_str(), at);
    barrier->SetTag("Obstacle");
    barrier->AddComponent<engine::BoxCollider>()->SetSize(kBarrierSize);
    AddModel(*barrier, Primitive::Box, kBarrierColour, kBarrierSize);
  }
}

// A lamp post the runner's shoulder knocks off its base as it goes by.
void AuthorLamp(SceneObject& road) {
  SceneObject* base = Child(road, "LampBase", kLampAt);
  SceneObject* lamp = Child(*base, "Lamp");
  auto* volume = lamp->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(0.3f, 2.0f, 0.3f));
  volume->SetTrigger(true);
  auto* body = lamp->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  body->SetMass(1.0f);
  auto* part = lamp->AddComponent<ExplodePart>();
  part->ExplOnEvent = ExplodePart::ExplTypeCol::Both;
  part->TagsCollide = {"Player"};
  part->ExplForce = 40.0f;
  part->UpForce = 2.0f;
  AddModel(*lamp, Primitive::Cylinder, kLampColour, Vec3(0.3f, 2.0f, 0.3f));
}

// A crate that drops from the sky at the start and leaves a star where it lands.
void AuthorFallingCrate(SceneObject& road, const engine::TemplatePtr& bonus) {
  SceneObject* crate = Child(road, "FallingCrate", kFallingCrateAt);
  crate->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f));
  auto* body = crate->AddComponent<engine::PhysicsBody>();
  body->SetMass(1.0f);
  crate->AddComponent<SpawnBonus>()->BonusPrefab = bonus;
  // Up in the sky again for the next attempt.
  crate->AddComponent<ResetMyPosAndRot>()->IsKinematicAfterReset = false;
  AddModel(*crate, Primitive::Box, kCrateColour, Vec3(0.8f));
}

void AuthorFinish(SceneObject& road) {
  SceneObject* line = Child(road, "FinishLine", Vec3(0.0f, 0.8f, kFinishZ));
  line->AddComponent<GoalGate>();
  auto* box = line->AddComponent<engine::BoxCollider>();
  box->SetSize(Vec3(8.0f, 1.6f, 0.3f));
  box->SetTrigger(true);
  auto* relay = line->AddComponent<ZINTOnTrigerEnterMM>();
  relay->CheckTags = {"Player"};
  relay->TriggerEventName = GameEventNames::SectionCompleted;
  AddModel(*line, Primitive::Box, kBannerColour, Vec3(8.0f, 0.05f, 0.6f), Vec3(0.0f, -0.78f, 0.0f));
  // The banner over the line marks the way from afar and gets out of the view up close.
  SceneObject* marker = Child(road, "FinishMarker", Vec3(0.0f, 0.0f, kFinishZ));
  SceneObject* banner = Child(*marker, "Banner", Vec3(0.0f, 4.0f, 0.0f));
  AddModel(*banner, Primitive::Box, kBannerColour, Vec3(6.0f, 1.0f, 0.2f));
  banner->SetActive(false);
  auto* show = marker->AddComponent<ShowObjectOnDistance>();
  show->OjbetToShow = banner;
  show->ShowAtDistance = 12.0f;
  show->checkEachSec = 0.5f;
}

// The runner: swerves with the finger; a barrier it meets wrecks it and loses the attempt.
void AuthorRunner(SceneObject& road, const engine::TemplatePtr& wreck) {
  SceneObject* o = AuthorPlayerRunnerBody(road, "CrashRunner", Vec3(0.0f, 0.0f, 1.0f));
  o->AddComponent<TypeOfCharacter>()->m_PlayerType = TypeOfCharacter::PlayerTypeOf::Player;
  SceneObject* model = Child(*o, "Model");
  AddBodyModel(*model, kRunnerColour);
  // The hands: what they touch counts as touched by a part of the player.
  SceneObject* hands = Child(*o, "Hands", Vec3(0.0f, 1.0f, 0.3f));
  auto* reach = hands->AddComponent<engine::SphereCollider>();
  reach->SetRadius(0.4f);
  reach->SetTrigger(true);
  // A solid front that shoves loose pieces out of the way.
  SceneObject* bumper = Child(*o, "Bumper", Vec3(0.0f, 0.9f, 0.2f));
  bumper->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.7f, 0.8f, 0.3f));
  auto* runner = o->AddComponent<SwerveTouch>();
  runner->BMoveType = SwerveTouch::BodyMoveType::MoveRigibody;
  runner->RunSpeed = 6.0f;
  runner->SwipeSpeed = 0.3f;
  runner->xMin = -2.0f;
  runner->xMax = 2.0f;
  auto* damage = o->AddComponent<DamageCtrlScr>();
  damage->m_CrashedModelPrefab = wreck;
  damage->m_ModelNormal = model;
  damage->m_TagsCollide = {"Obstacle"};
  o->SetActive(true);

  FollowShot(road, *o, "CrashCam", 30.0f);
}

engine::TemplatePtr CrashRoad(const engine::TemplatePtr& wreck, const engine::TemplatePtr& bonus) {
  return engine::MakeTemplate(
      "CrashRoad",
      [wreck, bonus](SceneObject& root) {
        AuthorLongSectionBase(root, kRoadLength, 8.0f, kRoadColour);
        AuthorCrateWall(root);
        AuthorGems(root);
        AuthorBarriers(root);
        AuthorLamp(root);
        AuthorFallingCrate(root, bonus);
        AuthorSkyDrops(root);
        AuthorFinish(root);
        AuthorRunner(root, wreck);
        AuthorStartPad(root);
      },
      "CrashRoad");
}

// The barrel stands in the level's environment, so it outlives the road's copies: the runner
// shoves it, and every set-up puts it back where it stood.
void AuthorBarrel(SceneObject& environment) {
  SceneObject* barrel = Child(environment, "Barrel", kBarrelAt);
  auto* shape = barrel->AddComponent<engine::CapsuleCollider>();
  shape->SetRadius(0.35f);
  shape->SetHeight(0.8f);
  auto* body = barrel->AddComponent<engine::PhysicsBody>();
  body->SetMass(2.0f);
  AddModel(*barrel, Primitive::Cylinder, kBarrelColour, Vec3(0.7f, 0.4f, 0.7f));
  auto* reset = barrel->AddComponent<ResetTransformPosRot>();
  reset->StartPosition = barrel->Position();
  reset->StartRotation = barrel->Rotation();
  reset->RgbToReset = body;
}

// The coins outlive the road's copies too: every build switches the picked ones back on.
LevelObject* AuthorCoinTrail(SceneObject& environment) {
  SceneObject* trail = Child(environment, "CoinTrail");
  AddCoinPickups(*trail, {{0.0f, 0.8f, 4.0f}, {0.0f, 0.8f, 6.0f}, {0.0f, 0.8f, 8.0f}});
  auto* ships = trail->AddComponent<LevelObject>();
  for (SceneObject* coin : trail->Children())
    ships->m_ShipsToActivate.emplace_back(coin);
  return ships;
}

// A bomb in the middle of the road that whoever runs into it sets off, and a stack of boards
// beside it that its blast throws about. The next set-up re-arms the bomb (or switches it on
// again once it has put itself away, 10 s after the blast) and stacks the boards again.
SceneObject* AuthorRoadBomb(SceneObject& environment) {
  SceneObject* o = Child(environment, "RoadBomb", kRoadBombAt);
  auto* volume = o->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(0.6f, 0.8f, 0.6f));
  volume->SetTrigger(true);
  auto* bomb = o->AddComponent<ExplodeMe>();
  bomb->tagsCollide = {"Player"};
  bomb->exlodeOnCollision = true;
  bomb->SkipTriggerExpl = false;
  bomb->disableColliderOnExpl = true;
  bomb->destroyOnDisable = false;
  bomb->affectOthers = true;
  bomb->radius = 3.0f;
  // A small blast: the boards tumble off their stack, the shards scatter about the bomb.
  bomb->minForce = 100.0f;
  bomb->maxForce = 150.0f;
  bomb->partsMinForce = 10.0f;
  bomb->partsMaxForce = 20.0f;
  bomb->partsRadius = 2.0f;
  bomb->layerCheck = 1 << kBoardLayer;
  bomb->layerCheckParts = 1 << kBoardLayer;
  bomb->model = &AddModel(*o, Primitive::Cylinder, kBombColour, Vec3(0.6f, 0.4f, 0.6f))->Owner();
  SceneObject* shards = Child(*o, "Shards");
  for (int i = 0; i < 3; ++i) {
    SceneObject* shard = Child(*shards, ("Shard" + std::to_string(i)).c_str(),
                               Vec3(0.2f * static_cast<float>(i - 1), 0.0f, 0.0f));
    shard->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.2f));
    auto* body = shard->AddComponent<engine::PhysicsBody>();
    body->SetKinematic(true);
    body->SetMass(0.2f);
    AddModel(*shard, Primitive::Box, kBombColour, Vec3(0.2f));
    shard->SetActive(false);
  }
  bomb->parentParts = shards;

  SceneObject* boards = Child(environment, "RoadWorks", kBoardsAt);
  for (int i = 0; i < 3; ++i) {
    const Vec3 at(0.0f, kBoardSize.y * (static_cast<float>(i) + 0.5f), 0.0f);
    SceneObject* board = Child(*boards, ("Board" + std::to_string(i)).c_str(), at);
    board->SetLayer(kBoardLayer);
    board->AddComponent<engine::BoxCollider>()->SetSize(kBoardSize);
    auto* body = board->AddComponent<engine::PhysicsBody>();
    body->SetKinematic(true);
    body->SetMass(1.0f);
    AddModel(*board, Primitive::Box, kBoardColour, kBoardSize);
  }
  auto* parts = boards->AddComponent<ResetMyParts>();
  auto* restack = boards->AddComponent<DoActionOnFeedBack>();
  restack->ConditionFeddback = GameEventNames::SectionPrepare;
  restack->DoEvent.Add(parts, "ResetBomb");
  return o;
}

}  // namespace

LevelData AddCrashLevel(engine::World& world, engine::Scene& scene) {
  const LevelPools pools = FindLevelPools(scene, "AddCrashLevel");
  if (!pools) return {};
  ZINTMultiObjectPooler* sectionPool = pools.section;
  ObjectPooler* generalPool = pools.general;
  const engine::TemplatePtr wreck = WreckTemplate();
  const engine::TemplatePtr bonus = BonusTemplate();
  generalPool->itemsToPool.push_back({wreck, 1, true, true});
  generalPool->itemsToPool.push_back({bonus, 2, true, true});
  generalPool->itemsToPool.push_back({SkyCrateTemplate(), 3, false, true});
  LevelData row = OneSectionLevel(world, *sectionPool, kCrashLevelName, CrashRoad(wreck, bonus),
                                  GoalSection("GOAL_Crash", kRoadColour), kRoadLength + 10.0f);
  AuthorBarrel(*row.Enviroment);
  AuthorCoinTrail(*row.Enviroment)->m_ShipsToActivate.emplace_back(AuthorRoadBomb(*row.Enviroment));
  return row;
}

}  // namespace content
