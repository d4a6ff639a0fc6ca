#include "content/throw_level.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "camera/camera_mgr.h"
#include "characters/character.h"
#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "content/authoring.h"
#include "content/level_flow.h"
#include "content/visuals.h"
#include "flow/game_manager.h"
#include "flow/level_reactions.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/camera/camera.h"
#include "platform/camera/rig.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "props/colour/set_color.h"
#include "weapons/throw/throw_controller.h"
#include "weapons/throw/weapon.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::World;
using Anim = engine::AnimationController;

constexpr float kSectionStep = 24.0f;
constexpr float kFirstSectionZ = -15.0f;  // the builder's shift of a multi-section row
// A weapon that touches nothing is back in its pool below the sections' ground or after this
// long in flight (a lob takes about 2 s).
constexpr float kKillHeight = -10.0f;
constexpr float kWeaponLifeTime = 8.0f;
constexpr const char* kPlayerWeapon = "ThrowAxe";
constexpr const char* kEnemyWeapon = "EnemyAxe";
constexpr std::array<const char*, 8> kThrowerTriggers = {"throw",   "charge", "lose", "fever",
                                                         "victory", "idle",   "run",  "jump"};

// The throw cycle: "TakeGun" aims, its release throws ("WeaponThrow" early in the clip), a
// recall ("pulling") ends with "WeaponCatch"; run, jump, fever, victory and lose on triggers.
// Every recall ends in its catch before anything else is thrown: a recall met while aiming (or
// an aim met while recalling) plays "AimPull", which catches and then goes on aiming, or throws
// when the finger was lifted meanwhile.
void AuthorThrowerAnimation(Anim& a) {
  using C = Anim::ConditionMode;
  for (const char* b : {"TakeGun", "pulling"})
    a.AddParameter(b, Anim::ParameterType::Bool);
  for (const char* t : kThrowerTriggers)
    a.AddParameter(t, Anim::ParameterType::Trigger);
  a.AddState({"Idle", 1.0f, true, {}, {}});
  a.AddState({"Aim", 1.0f, true, {}, {}});
  a.AddState({"Throw", 0.3f, false, {}, {{0.1f, "WeaponThrow", {}}}});
  a.AddState({"Pull", 0.3f, true, {}, {{0.25f, "WeaponCatch", {}}}});
  a.AddState({"AimPull", 0.3f, true, {}, {{0.25f, "WeaponCatch", {}}}});
  for (const char* s : {"Run", "Jump", "Fever", "Victory", "Lose"})
    a.AddState({s, 1.0f, true, {}, {}});
  a.AddTransition({"Idle", "Pull", {{"pulling", C::If}}});
  a.AddTransition({"", "Lose", {{"lose", C::If}}});
  a.AddTransition({"", "Victory", {{"victory", C::If}}});
  a.AddTransition({"", "Run", {{"run", C::If}}});
  a.AddTransition({"", "Jump", {{"jump", C::If}}});
  a.AddTransition({"", "Fever", {{"fever", C::If}}});
  a.AddTransition({"Run", "Idle", {{"idle", C::If}}});
  a.AddTransition({"Jump", "Idle", {{"idle", C::If}}});
  a.AddTransition({"Idle", "Aim", {{"TakeGun", C::If}}});
  a.AddTransition({"Aim", "AimPull", {{"pulling", C::If}}});
  a.AddTransition({"Aim", "Throw", {{"TakeGun", C::IfNot}}});
  a.AddTransition({"Throw", "Idle", {}, 1.0f});
  a.AddTransition({"Pull", "AimPull", {{"TakeGun", C::If}}});
  a.AddTransition({"Pull", "Idle", {{"pulling", C::IfNot}}});
  a.AddTransition({"AimPull", "Aim", {{"pulling", C::IfNot}, {"TakeGun", C::If}}});
  a.AddTransition({"AimPull", "Throw", {{"pulling", C::IfNot}, {"TakeGun", C::IfNot}}});
  a.AddTransition({"Fever", "Idle", {}, 1.0f});
}

// The colours of the throw level: the player in blue, enemies in red, the level's own ground
// and water, grey walls, golden coins and weapons.
constexpr engine::Color kPlayerColour{0.15f, 0.45f, 0.95f};
constexpr engine::Color kEnemyColour{0.9f, 0.2f, 0.15f};
constexpr engine::Color kSkinColour{1.0f, 0.8f, 0.6f};
constexpr engine::Color kGroundColour{0.45f, 0.75f, 0.3f};
constexpr engine::Color kWaterColour{0.15f, 0.45f, 0.85f};
constexpr engine::Color kWallColour{0.85f, 0.85f, 0.8f};
constexpr engine::Color kWeaponColour{0.95f, 0.75f, 0.1f};
constexpr engine::Color kGoalColour{1.0f, 1.0f, 1.0f};
constexpr engine::Color kArcColour{1.0f, 1.0f, 1.0f, 0.8f};

// A body as a capsule and a head as a sphere on the limbs, so that a fall is seen.
void AddRigModels(SceneObject& body, SceneObject& head, bool enemy) {
  AddModel(body, engine::Primitive::Capsule, enemy ? kEnemyColour : kPlayerColour,
           Vec3(0.8f, 0.8f, 0.5f));
  AddModel(head, engine::Primitive::Sphere, kSkinColour, Vec3(0.6f));
}

// The level's ground under every section and the water around it, coloured by the builder.
void AddEnvironmentModels(SceneObject& environment, LevelData& row) {
  SceneObject* ground = Child(environment, "GroundStrip", Vec3(0.0f, -0.5f, 22.0f));
  ground->SetTag("Ground");
  ground->SetLocalScale(Vec3(24.0f, 1.0f, 120.0f));
  AddMeshRenderer(*ground, engine::Primitive::Box, kGroundColour);
  ground->AddComponent<SetColor>()->Color1 = kGroundColour;
  SceneObject* water = Child(environment, "Water", Vec3(0.0f, -1.2f, 22.0f));
  water->SetLocalScale(Vec3(40.0f, 1.0f, 40.0f));
  AddMeshRenderer(*water, engine::Primitive::Plane, kWaterColour);
  auto* waterColour = water->AddComponent<SetColor>();
  waterColour->Color1 = kWaterColour;
  row.WaterColorScr = waterColour;
  row.GroundColor = kGroundColour;
  row.WaterColor = kWaterColour;
  row.GroundColorIdx = 1;
}

// Low walls along both sides of a section and, on the goal, a gate to run through.
void AddSectionModels(SceneObject& section, bool goal) {
  for (float x : {-12.5f, 12.5f})
    AddModel(section, engine::Primitive::Box, kWallColour, Vec3(1.0f, 1.0f, kSectionStep),
             Vec3(x, 0.0f, 8.0f), "Wall");
  if (!goal) return;
  for (float x : {-3.0f, 3.0f})
    AddModel(section, engine::Primitive::Cylinder, kGoalColour, Vec3(0.4f, 2.0f, 0.4f),
             Vec3(x, 2.0f, 10.0f), "GatePost");
  AddModel(section, engine::Primitive::Box, kEnemyColour, Vec3(6.4f, 1.0f, 0.3f),
           Vec3(0.0f, 4.2f, 10.0f), "GateBanner");
}

// A body and a head on kinematic limbs under "Rig", each routing hits to the root.
SceneObject* AuthorRig(SceneObject& root, const char* limbTag) {
  SceneObject* rig = Child(root, "Rig");
  SceneObject* body = Child(*rig, "Body", Vec3(0.0f, 0.9f, 0.0f));
  SceneObject* head = Child(*rig, "Head", Vec3(0.0f, 2.0f, 0.0f));
  body->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f, 1.6f, 0.5f));
  head->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  AddRigModels(*body, *head, std::string_view(limbTag) == "RagDoll");
  for (SceneObject* limb : {body, head}) {
    limb->SetTag(limbTag);
    auto* b = limb->AddComponent<engine::PhysicsBody>();
    b->SetKinematic(true);
    b->SetMass(5.0f);
    limb->AddComponent<RootRef>()->ROOTGameObj = &root;
  }
  return rig;
}

// The limbs are tagged "RagDoll" (a weapon's trigger knocks them down and starts the recall);
// this volume around them is what a weapon's trigger counts as an enemy hit, on its way in.
void AuthorHitZone(SceneObject& root) {
  SceneObject* zone = Child(root, "HitZone", Vec3(0.0f, 1.2f, 0.0f));
  zone->SetTag("Enemy");
  auto* box = zone->AddComponent<engine::BoxCollider>();
  box->SetSize(Vec3(1.2f, 2.4f, 0.7f));
  box->SetTrigger(true);
}

RagdollScript* AuthorRagdoll(SceneObject& root, RagDollType type, SceneObject& rig) {
  auto* ragdoll = root.AddComponent<RagdollScript>();
  ragdoll->mRagDollType = type;
  ragdoll->parentRagdoll = &rig;
  ragdoll->force = 20.0f;
  ragdoll->upForce = 0.3f;
  return ragdoll;
}

// A thrower's animation, controller, hand, launch point and ragdoll on `root`.
ThrowController* AuthorThrower(SceneObject& root, bool ai, const char* limbTag) {
  AuthorThrowerAnimation(*root.AddComponent<Anim>());
  auto* ctrl = root.AddComponent<ThrowController>();
  ctrl->animator = root.GetComponent<Anim>();
  ctrl->isAIController = ai;
  ctrl->hand = Child(root, "Hand", Vec3(0.4f, 1.5f, 0.3f));
  ctrl->dotStartPoit =
      Child(root, "DotStart", ai ? Vec3(0.0f, 2.6f, 0.8f) : Vec3(0.4f, 1.8f, 0.6f));
  SceneObject* rig = AuthorRig(root, limbTag);
  RagdollScript* ragdoll = AuthorRagdoll(root, ai ? RagDollType::Enemy : RagDollType::Player, *rig);
  // A fallen thrower drops its weapon and throws no more.
  ragdoll->DeathEvent.Add(ctrl, "WeaponNoHold");
  return ctrl;
}

// A weapon: a kinematic body until thrown, a solid ball that sticks, a trigger that reacts by
// tag, a model and a trail. `ai` weapons are lobbed by force: this strength lands them on
// the aim point whatever its distance (range = 2·|dir|·45·(s·step)²/g for a unit mass).
engine::TemplatePtr WeaponTemplate(const char* name, bool ai) {
  return engine::MakeTemplate(
      name,
      [ai](SceneObject& root) {
        auto* body = root.AddComponent<engine::PhysicsBody>();
        body->SetKinematic(true);
        root.AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
        auto* weapon = root.AddComponent<WeaponScript>();
        weapon->destroyMe = true;
        auto* limit = root.AddComponent<engine::ProjectileLimit>();
        limit->KillHeight = kKillHeight;
        limit->LifeTime = kWeaponLifeTime;
        weapon->limit = limit;
        weapon->model = Child(root, "Model");
        AddModel(*weapon->model, engine::Primitive::Box, kWeaponColour, Vec3(0.15f, 0.7f, 0.15f));
        AddModel(*weapon->model, engine::Primitive::Box, engine::Color(0.75f, 0.78f, 0.82f),
                 Vec3(0.5f, 0.3f, 0.08f), Vec3(0.15f, 0.3f, 0.0f), "Blade");
        weapon->trail = Child(root, "Trail");
        auto* trail = weapon->trail->AddComponent<engine::TrailRenderer>();
        trail->time = 0.25f;
        trail->width = 0.15f;
        trail->color = kArcColour;
        weapon->trail->SetActive(false);
        if (ai) {
          const float strength = std::sqrt(9.81f / 90.0f) / World::Get().FixedDeltaTime();
          weapon->minVelocity = strength;
          weapon->maxVelocity = strength * 1.02f;
        }
        SceneObject* trigger = Child(root, "Trigger");
        auto* volume = trigger->AddComponent<engine::SphereCollider>();
        volume->SetRadius(0.35f);
        volume->SetTrigger(true);
        trigger->AddComponent<WeaponTrigger>();
      },
      "Weapon");
}

void AuthorEnemy(SceneObject& section, const char* name, const Vec3& local) {
  SceneObject* enemy = Child(section, name, local);
  enemy->SetTag("Enemy");
  enemy->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  enemy->AddComponent<TypeEnemy>();
  enemy->AddComponent<Anim>()->AddState({"Idle", 1.0f, true, {}, {}});
  AuthorRagdoll(*enemy, RagDollType::Enemy, *AuthorRig(*enemy, "RagDoll"));
  AuthorHitZone(*enemy);
}

// A section: its start (child 0, where the thrower stands), the part switched on when placed
// (child 1), the ground, the spawn point, its enemies 10 ahead and, when asked, a computer
// thrower 14 ahead facing back, aiming at the start.
engine::TemplatePtr SectionTemplate(const std::string& name, std::vector<float> enemyXs,
                                    bool withThrower, bool withCoins = false) {
  return engine::MakeTemplate(
      name,
      [enemyXs = std::move(enemyXs), withThrower, withCoins](SceneObject& root) {
        Child(root, "Start");
        Child(root, "Active")->SetActive(false);
        SceneObject* ground = Child(root, "Ground", Vec3(0.0f, -0.5f, 8.0f));
        ground->SetTag("Ground");
        ground->AddComponent<engine::BoxCollider>()->SetSize(Vec3(24.0f, 1.0f, kSectionStep));
        Child(root, "PlayerSpawn")->AddComponent<TypeSpawnPoint>();
        AddSectionModels(root, enemyXs.empty() && !withThrower);
        // On the run to the next section, past the enemies.
        if (withCoins) AddCoinPickups(root, {Vec3(0.0f, 1.0f, 16.0f), Vec3(0.0f, 1.0f, 17.5f)});
        int i = 0;
        for (float x : enemyXs)
          AuthorEnemy(root, ("Enemy" + std::to_string(i++)).c_str(), Vec3(x, 0.0f, 10.0f));
        if (!withThrower) return;
        SceneObject* thrower = Child(root, "EnemyThrower", Vec3(0.0f, 0.0f, 14.0f));
        thrower->SetTag("Enemy");
        thrower->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));
        thrower->AddComponent<TypeEnemy>();
        ThrowController* ctrl = AuthorThrower(*thrower, true, "RagDoll");
        AuthorHitZone(*thrower);
        // Half a unit short of the start: the lob drops a little past its aim point.
        ctrl->targetPoint = Child(*thrower, "TargetPoint", Vec3(0.0f, 1.0f, 13.5f));
        ctrl->curvePoint = Child(*thrower, "CurvePoint", Vec3(0.0f, 1.0f, 7.0f));
      },
      name);
}

bool HasRootTagged(const engine::Scene& scene, const char* tag) {
  for (SceneObject* root : scene.Roots()) {
    if (root->CompareTag(tag)) return true;
  }
  return false;
}

// A level reaction of kind `R` on its own object under `parent`, named after its event.
template <class R>
R& AddReaction(World& world, SceneObject& parent, const char* name, const char* value) {
  SceneObject* o = world.CreateObject(std::string("On") + name, &parent);
  auto* reaction = o->AddComponent<R>();
  reaction->EventName = name;
  reaction->EventValue = value;
  return *reaction;
}

// The thrower's relays: on the event (with the value, when one is given), raise the other.
struct RelayRow {
  const char* on;
  const char* value;
  const char* raise;
  const char* raiseValue;
};
constexpr RelayRow kThrowerRelays[] = {
    {GameEventNames::GOTONEXTSEC, "", GameEventNames::SECTIONDONE, "Player"},
    {GameEventNames::ENDRUNTO, "", GameEventNames::SECTIONREACHED, ""},
};

MyCameraMgr& CameraManager(World& world, engine::Scene& scene) {
  MyCameraMgr* mgr = FindInRoots<MyCameraMgr>(scene);
  if (mgr == nullptr) mgr = world.CreateObject("CameraManager")->AddComponent<MyCameraMgr>();
  return *mgr;
}

}  // namespace

void ThrowCursor::OnUpdate() {
  if (engine::Input::TouchCount() < 1) return;
  const engine::Camera* cam = engine::Camera::Main();
  if (cam == nullptr) return;
  const engine::Ray ray = cam->ScreenPointToRay(engine::Input::GetTouch(0).position);
  const engine::Plane ground(engine::kUp, Vec3(0.0f, groundHeight, 0.0f));
  float enter = 0.0f;
  if (ground.Raycast(ray, enter)) Owner().SetPosition(ray.GetPoint(enter));
}

engine::TemplatePtr ThrowSectionTemplate(const std::string& name, std::vector<float> enemyXs,
                                         bool withThrower) {
  return SectionTemplate(name, std::move(enemyXs), withThrower);
}

engine::TemplatePtr ThrowerUnitTemplate(const std::string& name) {
  return engine::MakeTemplate(name,
                              [](SceneObject& root) { AuthorThrower(root, false, "Untagged"); });
}

void AddLevelShots(World& world, engine::Scene& scene, SceneObject& environment,
                   SceneObject& player, const Vec3& playerStart) {
  const Vec3 offset(0.0f, 9.0f, -8.0f);
  const engine::Quat look = engine::Euler(40.0f, 0.0f, 0.0f);
  SceneObject* cams = world.CreateObject("CameraShots", &environment);
  auto shot = [&](const char* name, int priority, bool active) {
    SceneObject* o = world.CreateObject(name, cams);
    o->SetPosition(playerStart + offset);
    o->SetRotation(look);
    o->AddComponent<engine::CameraShot>()->Priority = priority;
    o->SetActive(active);
    return o;
  };
  auto* shots = cams->AddComponent<LevelCameraShots>();
  shots->followCam1 = shot("FollowCam", 20, false);
  shots->stadyCam = shot("SteadyCam", 10, true);
  shots->camGameOver = shot("GameOverCam", 30, false);
  shots->plCharacter = player.GetComponent<Character>();
  auto* follow = shots->followCam1->GetComponent<engine::CameraShot>();
  follow->Follow = &player;
  follow->HasFollowBody = true;
  follow->Body.CameraFollowOffset = offset;
  shots->camGameOver->GetComponent<engine::CameraShot>()->LookAt = &player;

  if (!HasRootTagged(scene, "MainCamera")) {
    SceneObject* main = world.CreateObject("Main Camera");
    main->SetTag("MainCamera");
    main->SetPosition(playerStart + offset);
    main->SetRotation(look);
    main->AddComponent<engine::Camera>();
  }
  CameraManager(world, scene);
}

SceneObject* AddThrowPlayer(World& world, engine::Scene& scene, SceneObject& environment,
                            const Vec3& playerStart) {
  // The cursor first: it follows the finger before the thrower reads it in the same frame.
  SceneObject* cursor = world.CreateObject("TargetCursor", &environment);
  cursor->AddComponent<ThrowCursor>();
  Child(*cursor, "Marker")->SetActive(false);

  // The thrower stays a scene root (it leaves any parent when a section starts), switched on
  // and off with the environment.
  SceneObject* player = world.CreateObject("PlayerThrower");
  player->SetActive(false);
  world.CreateObject("PlayerSwitch", &environment)->AddComponent<SwitchWithLevel>()->Objects = {
      player};
  player->SetTag("Player");
  player->SetPosition(playerStart);
  player->AddComponent<Character>()->CharacterType = Character::CharacterTypes::Player;
  ThrowController* ctrl = AuthorThrower(*player, false, "Untagged");
  ctrl->movingType = ThrowController::MovingTypePl::Run;
  ctrl->targetCursor = cursor;
  SceneObject* arc = Child(*player, "Arc", ctrl->dotStartPoit->LocalPosition());
  auto* arcLine = arc->AddComponent<engine::LineRenderer>();
  arcLine->width = 0.12f;
  arcLine->color = kArcColour;
  ctrl->projectileArc = arc->AddComponent<ProjectileArc>();
  arc->SetActive(false);

  AddLevelShots(world, scene, environment, *player, playerStart);

  SceneObject* reactions = world.CreateObject("LevelReactions", &environment);
  for (const RelayRow& row : kThrowerRelays) {
    auto& relay = AddReaction<GameEventRelay>(world, *reactions, row.on, row.value);
    relay.RaiseName = row.raise;
    relay.RaiseValue = row.raiseValue;
  }
  AddReaction<LoseUnlessSolved>(world, *reactions, GameEventNames::RAGDOLLDOWN, "Player");
  auto& reset = AddReaction<AttemptReset>(world, *reactions, GameEventNames::SectionPrepare, "");
  reset.pool = FindInRoots<ObjectPooler>(scene);
  reset.player = player;
  reset.startPosition = playerStart;
  reset.triggers.assign(kThrowerTriggers.begin(), kThrowerTriggers.end());
  reset.flags = {"TakeGun", "pulling"};
  return player;
}

ThrowLevel AddThrowLevel(World& world, engine::Scene& scene) {
  ThrowLevel level;
  const LevelPools pools = FindLevelPools(scene, "AddThrowLevel");
  if (!pools) return level;
  ZINTMultiObjectPooler* sectionPool = pools.section;
  ObjectPooler* generalPool = pools.general;

  const engine::TemplatePtr playerWeapon = WeaponTemplate(kPlayerWeapon, false);
  const engine::TemplatePtr enemyWeapon = WeaponTemplate(kEnemyWeapon, true);
  const std::vector<engine::TemplatePtr> sections = {
      SectionTemplate("ThrowSection1", {-1.5f, 1.5f}, false, true),
      SectionTemplate("ThrowSection2", {-2.0f, 2.0f}, false, true),
      SectionTemplate("ThrowSection3", {2.0f}, true, true),
  };
  const engine::TemplatePtr goal = SectionTemplate("GOAL_Throw", {}, false);
  for (const auto& t : sections)
    sectionPool->Pool.push_back({t, 1, true, true});
  sectionPool->Pool.push_back({goal, 1, true, true});
  sectionPool->Pool.push_back({playerWeapon, 4, true, true});
  sectionPool->Pool.push_back({enemyWeapon, 3, true, true});
  // Stuck weapons given back to the general pool stay free copies of the section pool.
  generalPool->itemsToPool.push_back({playerWeapon, 0, true, true});
  generalPool->itemsToPool.push_back({enemyWeapon, 0, true, true});

  SceneObject* root = world.CreateObject("ThrowLevel");
  level.root = root;
  world.CreateObject("WeaponMgr", root)->AddComponent<WeaponMgr>()->weaponPrefabs = {playerWeapon,
                                                                                     enemyWeapon};

  level.row.rootLevel = root;
  level.row.rootSection = root;
  level.row.Enviroment = world.CreateObject("Enviroment", root);
  level.row.Enviroment->SetActive(false);
  // The player, its listeners and its shots live with the level's environment, so they are
  // live only while this level is played.
  level.player =
      AddThrowPlayer(world, scene, *level.row.Enviroment, Vec3(0.0f, 0.0f, kFirstSectionZ));
  AddEnvironmentModels(*level.row.Enviroment, level.row);
  level.row.GoalLevelPrefab = goal;
  level.row.ZPosOffset = kSectionStep;
  level.row.UseGroundColor = true;
  for (const auto& t : sections)
    level.row.sectionEnviroments.push_back(SectionEnviroment{t});
  return level;
}

}  // namespace content
