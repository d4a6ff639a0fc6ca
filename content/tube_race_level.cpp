#include "content/tube_race_level.h"

#include <array>
#include <string>

#include "characters/racers/tube_race.h"
#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/game_event_names.h"
#include "flow/game_manager.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "hud/gui_manager.h"
#include "hud/names/names.h"
#include "hud/rankings/race_bars.h"
#include "hud/rankings/rankings.h"
#include "platform/animation/animation.h"
#include "platform/camera/rig.h"
#include "platform/feedback.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/projectile_limit.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "platform/world.h"
#include "props/contact/contact_props.h"
#include "props/reactions/event_reactions.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using engine::World;
using Anim = engine::AnimationController;

// Away from the levels laid out from the origin.
constexpr float kLevelX = -200.0f;
constexpr float kTrackLength = 56.0f;
constexpr float kFinishZ = 50.0f;
constexpr std::array<float, 3> kWallZ = {16.0f, 28.0f, 40.0f};
// Lines across the track, from the start to the finish, where each racer's crossing ranks the
// race again: the bars reorder, the crown changes hands and the countdown names the racer last
// at that moment.
constexpr float kRankLineStep = 2.0f;
// Up to the fourth tube: three tubes under the body carry it over, and are knocked off.
constexpr float kWallHeight = 1.2f;
constexpr float kRacerSpeed = 3.0f;
constexpr int kEliminationSeconds = 6;
// The ragdoll's limb stays out of its own body's box and crash check, and the countdown pad is
// no crash.
constexpr int kLimbLayer = 24;
constexpr int kRacerLayer = 25;
constexpr int kPadLayer = 26;
constexpr int kCrashLayer = 27;
constexpr int kTubeLayer = 28;

struct RacerRow {
  const char* name;
  float x;
  bool human;
  engine::Color colour;
};
constexpr std::array<RacerRow, 4> kRacers = {{
    {"Player", -1.0f, true, {0.2f, 0.45f, 0.95f}},
    {"Bot1", -3.0f, false, {0.9f, 0.2f, 0.15f}},
    {"Bot2", 1.0f, false, {0.2f, 0.8f, 0.3f}},
    {"Bot3", 3.0f, false, {0.95f, 0.7f, 0.1f}},
}};
constexpr engine::Color kTrackColour{0.55f, 0.55f, 0.6f};
constexpr engine::Color kWallColour{0.85f, 0.3f, 0.3f};
constexpr engine::Color kTubeColour{0.95f, 0.95f, 0.95f};
constexpr engine::Color kFinishColour{1.0f, 1.0f, 1.0f};
constexpr engine::Color kCrownColour{1.0f, 0.85f, 0.1f};
constexpr engine::Color kPadColour{0.6f, 0.3f, 0.9f};
constexpr engine::Color kBarBack{0.0f, 0.0f, 0.0f, 0.45f};

std::string BarId(const RacerRow& r) {
  return r.human ? std::string("Player1") : std::string(r.name);
}

engine::TemplatePtr TubeTemplate() {
  return engine::MakeTemplate(
      "RaceTube",
      [](SceneObject& root) {
        root.SetTag("Tube");
        root.SetLayer(kTubeLayer);
        root.AddComponent<engine::PhysicsBody>()->SetKinematic(true);
        const Vec3 size(0.9f, 0.5f, 0.9f);
        root.AddComponent<engine::BoxCollider>()->SetSize(size);
        AddModel(root, engine::Primitive::Cylinder, kTubeColour, Vec3(0.9f, 0.25f, 0.9f),
                 Vec3(0.0f), "Shape");
        // Knocked off, a tube falls, and a moment later goes back to the pool as it came out.
        auto* body = root.GetComponent<engine::PhysicsBody>();
        auto* limit = root.AddComponent<engine::ProjectileLimit>();
        limit->LifeTime = 2.0f;
        limit->KillHeight = -10.0f;
        const engine::Ref<engine::PhysicsBody> bodyRef(body);
        limit->OnExpired = [bodyRef](SceneObject& tube) {
          if (engine::PhysicsBody* b = bodyRef.Get()) b->SetKinematic(true);
          tube.SetActive(false);
        };
        auto* lost = Child(root, "LostFeedback")->AddComponent<engine::FeedbackPlayer>();
        const engine::Ref<engine::ProjectileLimit> limitRef(limit);
        lost->AddStep<engine::BoundEventsFeedback>()->Calls.AddListener([bodyRef, limitRef] {
          if (engine::PhysicsBody* b = bodyRef.Get()) b->SetKinematic(false);
          if (engine::ProjectileLimit* l = limitRef.Get()) l->Launch();
        });
        auto* knock = root.AddComponent<RemoveParentOnColl>();
        knock->RootTrans = &root;
        knock->RemoveFeedback = lost;
      },
      "Tube");
}

// A racer: the mover, the tower and the victory on its root; the body riding the tower with
// its crash check and one-limb ragdoll; the crown above.
void AuthorRacer(SceneObject& section, const RacerRow& row, const engine::TemplatePtr& tube) {
  engine::Layers::SetName(kLimbLayer, "RacerLimbs");
  engine::Layers::SetName(kRacerLayer, "Racers");
  engine::Layers::SetName(kPadLayer, "RacePads");
  engine::Layers::SetName(kCrashLayer, "RacerCrash");
  engine::Physics::IgnoreLayerCollision(kLimbLayer, kRacerLayer);
  engine::Physics::IgnoreLayerCollision(kLimbLayer, kCrashLayer);
  engine::Physics::IgnoreLayerCollision(kPadLayer, kCrashLayer);
  // Tubes carry bodies and meet walls; nothing else of the race touches them.
  engine::Layers::SetName(kTubeLayer, "RaceTubes");
  for (int layer : {kLimbLayer, kPadLayer, kCrashLayer})
    engine::Physics::IgnoreLayerCollision(kTubeLayer, layer);
  SceneObject* r = Child(section, row.name, Vec3(row.x, 0.0f, 0.0f));
  r->AddComponent<RacerRoot>();
  auto* move = r->AddComponent<PlayerMove>();
  move->isAI = !row.human;
  move->Speed = kRacerSpeed;
  SceneObject* tubes = Child(*r, "Tubes");
  SceneObject* body = Child(*r, "Body", Vec3(0.0f, 0.25f, 0.0f));
  body->SetTag(row.human ? "Player" : "Bot");
  body->SetLayer(kRacerLayer);
  auto* b = body->AddComponent<engine::PhysicsBody>();
  b->SetMass(1.0f);
  b->SetConstraints(engine::kFreezeRotation);
  b->SetKinematic(true);
  body->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.6f, 0.5f, 0.6f));
  // Inside the body's box: resting on the ground or a tube is no crash.
  SceneObject* hit = Child(*body, "Hit");
  hit->SetLayer(kCrashLayer);
  auto* sphere = hit->AddComponent<engine::SphereCollider>();
  sphere->SetTrigger(true);
  sphere->SetRadius(0.1f);
  // On the crash volume's own object: the body's other colliders report to the body.
  auto* check = hit->AddComponent<PlayerCheckCol>();
  SceneObject* rig = Child(*body, "Rig");
  SceneObject* limb = Child(*rig, "Limb", Vec3(0.0f, 0.6f, 0.0f));
  limb->SetLayer(kLimbLayer);
  AddModel(*limb, engine::Primitive::Capsule, row.colour, Vec3(0.5f, 0.6f, 0.5f), Vec3(0.0f),
           "Shape");
  auto* lb = limb->AddComponent<engine::PhysicsBody>();
  lb->SetKinematic(true);
  limb->AddComponent<engine::CapsuleCollider>()->SetHeight(1.0f);
  limb->AddComponent<RootRef>()->ROOTGameObj = r;
  auto* model = Child(*body, "Model")->AddComponent<Anim>();
  model->AddParameter("victory", Anim::ParameterType::Trigger);
  model->AddState({"Run", 1.0f, true, {}, {}});
  model->AddState({"Victory", 1.0f, true, {}, {}});
  model->AddTransition({"Run", "Victory", {{"victory", Anim::ConditionMode::If, 0.0f}}});
  auto* ragdoll = body->AddComponent<RagdollScript>();
  ragdoll->mRagDollType = RagDollType::Attacker;
  ragdoll->parentRagdoll = rig;
  ragdoll->anim = model;
  ragdoll->force = 6.0f;
  check->RagDoll = ragdoll;
  check->HeadRagDoll = limb;
  check->Iks.emplace_back(body->AddComponent<engine::IkChainSolver>());
  auto* tower = r->AddComponent<PlayerAddNewTube>();
  tower->isAI = !row.human;
  tower->mainTubeTrans = b;
  tower->prefabTube = tube;
  tower->parentTubes = tubes;
  r->AddComponent<AnimHelper>()->anim = model;
  SceneObject* crown = Child(*body, "Crown", Vec3(0.0f, 1.6f, 0.0f));
  AddModel(*crown, engine::Primitive::Cylinder, kCrownColour, Vec3(0.4f, 0.15f, 0.4f));
  auto* cc = r->AddComponent<CrownCntrl>();
  cc->Crown = crown;
  cc->PlName = BarId(row);
  if (row.human) {
    r->AddComponent<PlayerCheckGO>();
    SceneObject* cam = Child(*r, "RaceCam", Vec3(1.0f, 7.0f, -9.0f));
    cam->SetLocalRotation(engine::Euler(25.0f, 0.0f, 0.0f));
    // Above the throw level's shots while the race is placed.
    cam->AddComponent<engine::CameraShot>()->Priority = 50;
  }
}

SceneObject* Trigger(SceneObject& parent, const char* name, const char* tag, const Vec3& at,
                     const Vec3& size) {
  SceneObject* o = Child(parent, name, at);
  o->SetTag(tag);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetTrigger(true);
  box->SetSize(size);
  return o;
}

engine::TemplatePtr RaceSection(engine::TemplatePtr tube,
                                engine::Ref<Korvani::Tools::MyGameManager> flow) {
  return engine::MakeTemplate(
      "TubeRaceSection",
      [tube, flow](SceneObject& root) {
        Child(root, "Start");
        Child(root, "Active")->SetActive(false);
        SceneObject* ground = Child(root, "Ground", Vec3(0.0f, -0.5f, kTrackLength * 0.5f - 4.0f));
        ground->SetTag("Ground");
        const Vec3 size(10.0f, 1.0f, kTrackLength + 8.0f);
        ground->AddComponent<engine::BoxCollider>()->SetSize(size);
        AddModel(*ground, engine::Primitive::Box, kTrackColour, size);
        Child(root, "PlayerSpawn")->AddComponent<TypeSpawnPoint>();
        for (const RacerRow& row : kRacers)
          AuthorRacer(root, row, tube);
        for (float z : kWallZ) {
          SceneObject* wall = Trigger(root, "Wall", "Obstacle", Vec3(0.0f, kWallHeight * 0.5f, z),
                                      Vec3(8.0f, kWallHeight, 0.4f));
          AddModel(*wall, engine::Primitive::Box, kWallColour, Vec3(8.0f, kWallHeight, 0.4f));
        }
        for (float z = kRankLineStep; z < kFinishZ; z += kRankLineStep) {
          SceneObject* line =
              Trigger(root, "RankLine", "Untagged", Vec3(0.0f, 4.0f, z), Vec3(8.0f, 8.0f, 0.5f));
          line->SetLayer(kPadLayer);
          auto* rank = line->AddComponent<ZINTOnTrigerEnterMM>();
          rank->CheckTags = {"Player", "Bot"};
          rank->TriggerEventName = GameEventNames::CHECKPOS;
        }
        // The player's crossing starts the elimination countdown.
        SceneObject* pad = Trigger(root, "EliminationPad", "Untagged", Vec3(0.0f, 4.0f, 4.0f),
                                   Vec3(8.0f, 8.0f, 0.5f));
        pad->SetLayer(kPadLayer);
        AddModel(*pad, engine::Primitive::Box, kPadColour, Vec3(8.0f, 0.02f, 0.5f),
                 Vec3(0.0f, -3.99f, 0.0f));
        auto* countdown = pad->AddComponent<ZINTOnTrigerEnterMM>();
        countdown->CheckTags = {"Player"};
        countdown->TriggerEventName = GameEventNames::TRIGGERTIMER;
        countdown->TriggerVal = kEliminationSeconds;
        // The finish: the player's crossing first wins; a computer racer's first loses.
        SceneObject* finish =
            Trigger(root, "Finish", "Finish", Vec3(0.0f, 3.0f, kFinishZ), Vec3(8.0f, 8.0f, 0.4f));
        AddModel(*finish, engine::Primitive::Box, kFinishColour, Vec3(8.0f, 0.02f, 0.6f),
                 Vec3(0.0f, -2.99f, 0.0f));
        auto* won = finish->AddComponent<ZINTOnTrigerEnterMM>();
        won->CheckTags = {"Player"};
        won->TriggerEventName = GameEventNames::SectionCompleted;
        auto* beaten = finish->AddComponent<ZINTOnTriggerAction>();
        beaten->CheckTags = {"Bot"};
        beaten->newEventEnter.Add(flow.Get(), "GameOverManual");
        Child(root, "TrackEnd", Vec3(0.0f, 0.0f, kTrackLength))->AddComponent<TrackEnd>();
      },
      "TubeRaceSection");
}

engine::TemplatePtr RaceGoal() {
  return engine::MakeTemplate(
      "GOAL_TubeRace",
      [](SceneObject& root) {
        Child(root, "Start");
        Child(root, "Active")->SetActive(false);
      },
      "GOAL_TubeRace");
}

// The ranking, its bars and the eliminator; the player's name over its racer's lane. The bars
// and the elimination panel are drawn on the race's own interface layer: the bars in a column at
// the top left, leader first, the countdown panel in the middle of the top.
void AuthorRaceHud(SceneObject& env) {
  // Under the game's screens: the won and death panels cover the race's bars.
  SceneObject* hud = AddLevelCanvas(env, "RaceHud");
  SceneObject* bars = Child(*hud, "RaceBars");
  bars->AddComponent<engine::RectLayout>(Vec2(0.0f, 1.0f), Vec2(220.0f, -720.0f),
                                         Vec2(360.0f, 230.0f));
  auto* rows = bars->AddComponent<engine::ListLayout>();
  rows->rowHeight = 48.0f;
  rows->spacing = 10.0f;
  auto* ranking = Child(env, "RankingManager")->AddComponent<RankingManager>();
  for (const RacerRow& row : kRacers) {
    SceneObject* o = Child(*bars, row.name);
    o->AddComponent<engine::Image>()->SetColor(kBarBack);
    auto* bar = o->AddComponent<Korvani::Tools::FillBarWidget>();
    bar->PlayerID = BarId(row);
    SceneObject* fill = Child(*o, "Fill");
    fill->AddComponent<engine::RectLayout>()->Stretch(5.0f);
    auto* image = fill->AddComponent<engine::Image>();
    image->SetColor(row.colour);
    image->SetFillMethod(engine::FillMethod::Horizontal);
    image->SetFillAmount(0.0f);
    bar->ForegroundBar = image;
    ranking->allProgressBars.emplace_back(bar);
  }
  // The racers fill their bars through the HUD's bars by id: the race's bars join them for the
  // race (switched off with the level, the HUD passes them by).
  auto* join = bars->AddComponent<JoinRaceBars>();
  join->EventName = GameEventNames::SectionStart;
  join->bars = ranking->allProgressBars;
  SceneObject* elim = Child(env, "EliminateScript");
  auto* eliminator = elim->AddComponent<EliminateScript>();
  SceneObject* panel = Child(*hud, "EliminationPanel");
  panel->AddComponent<engine::RectLayout>(Vec2(0.5f, 1.0f), Vec2(0.0f, -470.0f),
                                          Vec2(560.0f, 190.0f));
  panel->AddComponent<engine::Image>()->SetColor(kBarBack);
  eliminator->UIPanelGO = panel;
  auto text = [panel](const char* name, float y, float size) {
    SceneObject* o = Child(*panel, name);
    o->AddComponent<engine::RectLayout>(Vec2(0.5f, 0.5f), Vec2(0.0f, y), Vec2(540.0f, 90.0f));
    auto* label = o->AddComponent<engine::TextLabel>();
    label->SetFontSize(size);
    label->SetAlignment(engine::TextAlignment::Middle);
    label->SetRaycastTarget(false);
    return label;
  };
  eliminator->UITimeLeft = text("TimeLeft", 40.0f, 80.0f);
  eliminator->UIPlayerToKill = text("PlayerToKill", -50.0f, 48.0f);
  SceneObject* name = Child(env, "PlayerName", Vec3(-1.0f, 3.0f, 2.0f));
  auto* change = name->AddComponent<NameChange>();
  change->UserName = name->AddComponent<engine::WorldTextLabel>();
  change->UserNameInput = Child(*name, "NameInput")->AddComponent<engine::InputField>();
}

}  // namespace

LevelData AddTubeRaceLevel(World& world, engine::Scene& scene) {
  auto* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  auto* generalPool = FindInRoots<ObjectPooler>(scene);
  auto* flow = FindInRoots<Korvani::Tools::MyGameManager>(scene);
  if (sectionPool == nullptr || generalPool == nullptr || flow == nullptr) {
    engine::Log::Error("AddTubeRaceLevel: the scene needs both pools and the game manager");
    return {};
  }
  NameChange::RegisterOperations();
  const engine::TemplatePtr tube = TubeTemplate();
  const engine::TemplatePtr section = RaceSection(tube, flow);
  const engine::TemplatePtr goal = RaceGoal();
  sectionPool->Pool.push_back({section, 1, true, true});
  sectionPool->Pool.push_back({goal, 1, true, true});
  generalPool->itemsToPool.push_back({tube, 48, true, true});

  LevelData row = NewLevelRow(world, "TubeRaceLevel");
  row.rootLevel->SetPosition(Vec3(kLevelX, 0.0f, 0.0f));
  row.ZPosOffset = kTrackLength + 10.0f;
  AuthorRaceHud(*row.Enviroment);
  row.GoalLevelPrefab = goal;
  row.sectionEnviroments = {SectionEnviroment{section}};
  return row;
}

}  // namespace content
