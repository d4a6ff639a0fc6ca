#include "content/boss_level.h"

#include <string>
#include <vector>

#include "characters/boss/giant.h"
#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "content/authoring.h"
#include "content/throw_level.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "hud/widgets/hud_widgets.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "props/level_props/event_props.h"
#include "props/reactions/event_reactions.h"
#include "weapons/bombs/explode_me.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::World;

// Three throws of 10: the second leaves him at 1, in his finishing pose.
constexpr float kGiantHealth = 21.0f;

constexpr engine::Color kGiantColour{0.45f, 0.2f, 0.55f};
constexpr engine::Color kGiantSkin{0.75f, 0.6f, 0.45f};
constexpr engine::Color kGroundColour{0.55f, 0.5f, 0.4f};
constexpr engine::Color kBarColour{0.9f, 0.15f, 0.1f};
constexpr engine::Color kArmourColour{0.7f, 0.7f, 0.75f};
constexpr engine::Color kCrownColour{0.95f, 0.75f, 0.15f};
constexpr engine::Color kArenaSkyTop{0.35f, 0.05f, 0.1f};
constexpr engine::Color kArenaSkyBottom{0.95f, 0.45f, 0.2f};

// The giant's crown and the armour plates on his back: when he falls they burst off him. The
// plates sit behind him, out of the way of the axes thrown at his front.
void AuthorGiantBlast(SceneObject& giant) {
  SceneObject* blast = Child(giant, "BossBlast", Vec3(0.0f, 1.2f, 0.0f));
  auto* bomb = blast->AddComponent<ExplodeMe>();
  bomb->model = &AddModel(*blast, engine::Primitive::Cylinder, kCrownColour,
                          Vec3(0.5f, 0.12f, 0.5f), Vec3(0.0f, 1.2f, 0.0f), "Crown")
                     ->Owner();
  SceneObject* armour = Child(*blast, "Armour");
  for (int i = 0; i < 4; ++i) {
    const Vec3 at((i % 2) * 0.4f - 0.2f, (i / 2) * 0.5f - 0.2f, -0.35f);
    SceneObject* plate = Child(*armour, ("Plate" + std::to_string(i)).c_str(), at);
    plate->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.35f, 0.45f, 0.1f));
    auto* body = plate->AddComponent<engine::PhysicsBody>();
    body->SetKinematic(true);
    body->SetMass(1.0f);
    AddModel(*plate, engine::Primitive::Box, kArmourColour, Vec3(0.35f, 0.45f, 0.1f));
  }
  bomb->parentParts = armour;
  bomb->partsRadius = 4.0f;
  // The burst is his own: it pushes nothing around him.
  bomb->affectOthers = false;

  auto* helper = giant.AddComponent<BossHelper>();
  helper->expldScr = bomb;
  auto* score =
      Child(giant, "BossScore", Vec3(0.0f, 3.0f, 0.0f))->AddComponent<engine::WorldTextLabel>();
  score->SetFontSize(72.0f);
  helper->BossScore = score;
}

// The giant: twice a man's size, kinematic limbs that route hits to him (not tagged "RagDoll":
// a weapon's trigger must not knock him down, only his bar does), his bar over his head.
void AuthorGiant(SceneObject& arena, const engine::TemplatePtr& damageNumber) {
  SceneObject* giant = Child(arena, "Giant", Vec3(0.0f, 0.0f, 10.0f));
  giant->SetTag("Enemy");
  giant->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  giant->SetLocalScale(Vec3(2.0f));
  giant->AddComponent<TypeEnemy>();
  auto* anim = giant->AddComponent<engine::AnimationController>();
  anim->AddState({"Idle", 1.0f, true, {}, {}});
  anim->AddState({"FinishHim", 1.5f, true, {}, {}});
  anim->AddState({"Attack01", 1.2f, false, {}, {}});
  anim->AddTransition({"Attack01", "Idle", {}, 1.0f});

  SceneObject* rig = Child(*giant, "Rig");
  SceneObject* body = Child(*rig, "Body", Vec3(0.0f, 0.9f, 0.0f));
  body->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f, 1.6f, 0.5f));
  SceneObject* head = Child(*rig, "Head", Vec3(0.0f, 2.0f, 0.0f));
  head->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  AddModel(*body, engine::Primitive::Capsule, kGiantColour, Vec3(0.8f, 0.8f, 0.5f));
  AddModel(*head, engine::Primitive::Sphere, kGiantSkin, Vec3(0.6f));
  for (SceneObject* limb : {body, head}) {
    auto* b = limb->AddComponent<engine::PhysicsBody>();
    b->SetKinematic(true);
    b->SetMass(20.0f);
    limb->AddComponent<RootRef>()->ROOTGameObj = giant;
  }
  auto* ragdoll = giant->AddComponent<RagdollScript>();
  ragdoll->mRagDollType = RagDollType::Enemy;
  ragdoll->parentRagdoll = rig;
  ragdoll->force = 60.0f;
  ragdoll->upForce = 0.3f;

  SceneObject* barObject = Child(*giant, "HealthBar", Vec3(0.0f, 2.6f, 0.0f));
  AddModel(*barObject, engine::Primitive::Box, kBarColour, Vec3(1.0f, 0.1f, 0.05f));
  auto* bar = barObject->AddComponent<ZINTProgressBar>();
  bar->MaxHealth = kGiantHealth;
  bar->CurHealth = kGiantHealth;
  bar->FillImage = Child(*barObject, "Fill")->AddComponent<engine::Image>();
  bar->HealthTxt = Child(*barObject, "Health")->AddComponent<engine::TextLabel>();

  auto* ctrl = giant->AddComponent<GiantCtrl>();
  ctrl->AnimatorGiant = anim;
  ctrl->ProgressGiant = bar;
  ctrl->ParentRagDoll = rig;
  ctrl->RagDollScr = ragdoll;
  ctrl->DmgNumberPrefab = damageNumber;
  ctrl->FeedBackHit = Child(*giant, "FeedBackHit")->AddComponent<engine::FeedbackPlayer>();
  ctrl->FeedBackRoar = Child(*giant, "FeedBackRoar")->AddComponent<engine::FeedbackPlayer>();
  ctrl->FeedBackDie = Child(*giant, "FeedBackDie")->AddComponent<engine::FeedbackPlayer>();
  // As he falls, his score shows over him.
  ctrl->FeedBackDie->AddStep<GameEventFeedback>(GameEventNames::BossScore);
  AuthorGiantBlast(*giant);
}

// A strip of the arena's ground where a landing weapon is a missed throw. The strips leave
// the giant's place free: a weapon stuck in him falls with him.
void AuthorMissStrip(SceneObject& arena, const char* name, const Vec3& centre, const Vec3& size,
                     GuiHelper& gui) {
  SceneObject* strip = Child(arena, name, centre);
  auto* volume = strip->AddComponent<engine::BoxCollider>();
  volume->SetSize(size);
  volume->SetTrigger(true);
  auto* relay = strip->AddComponent<ZINTOnTrigerEnterMM>();
  relay->CheckTags = {"Weapon"};
  relay->TriggerOnlyOnce = false;
  relay->TriggerEventName = "MissedKnife";
  relay->newEventEnter.Add(&gui, "DecrementDisplayedMissedCount");
}

engine::TemplatePtr ArenaTemplate(const char* name, const engine::TemplatePtr& damageNumber,
                                  const engine::Ref<GuiHelper>& gui) {
  return engine::MakeTemplate(
      name,
      [damageNumber, gui](SceneObject& root) {
        AuthorSectionBase(root, kGroundColour);
        AuthorGiant(root, damageNumber);
        if (GuiHelper* g = gui.Get()) {
          AuthorMissStrip(root, "MissFront", Vec3(0.0f, 0.2f, 5.5f), Vec3(24.0f, 0.4f, 5.0f), *g);
          AuthorMissStrip(root, "MissLeft", Vec3(-7.25f, 0.2f, 14.0f), Vec3(9.5f, 0.4f, 12.0f), *g);
          AuthorMissStrip(root, "MissRight", Vec3(7.25f, 0.2f, 14.0f), Vec3(9.5f, 0.4f, 12.0f), *g);
        }
      },
      name);
}

// The missed-throw icons, emptied at every start of an attempt.
GuiHelper* AuthorMissedIcons(World& world, SceneObject& environment) {
  SceneObject* hud = world.CreateObject("BossHud", &environment);
  auto* gui = hud->AddComponent<GuiHelper>();
  SceneObject* panel = Child(*hud, "PanelMissed");
  for (int i = 0; i < 4; ++i)
    Child(*panel, ("Missed" + std::to_string(i)).c_str())->AddComponent<engine::Image>();
  gui->panelMissed = panel;
  gui->ResetMissed();
  auto* reset = hud->AddComponent<DoActionOnFeedBack>();
  reset->ConditionFeddback = "SectionStart";
  reset->DoEvent.Add(gui, "ResetMissed");
  return gui;
}

// The sky turns with the run to the arena and comes back with the next set-up.
void AuthorSkies(World& world, SceneObject& environment) {
  SceneObject* skies = world.CreateObject("BossSkies", &environment);
  auto* arenaSky = Child(*skies, "ArenaSky")->AddComponent<SetSkyBox>();
  arenaSky->m_SkyBox = engine::MakeMaterial("BossArenaSky");
  arenaSky->m_SkyBox->SetColor(engine::ShaderProperty::PropertyToID("_TopColor"), kArenaSkyTop);
  arenaSky->m_SkyBox->SetColor(engine::ShaderProperty::PropertyToID("_BottomColor"),
                               kArenaSkyBottom);
  auto* toArena = arenaSky->Owner().AddComponent<DoActionOnFeedBack>();
  toArena->ConditionFeddback = GameEventNames::GOTONEXTSEC;
  toArena->DoEvent.Add(arenaSky, "SetMaterial");
  // Without a material the default sky shows.
  auto* daySky = Child(*skies, "DaySky")->AddComponent<SetSkyBox>();
  auto* back = daySky->Owner().AddComponent<DoActionOnFeedBack>();
  back->ConditionFeddback = GameEventNames::RESETCAM;
  back->DoEvent.Add(daySky, "SetMaterial");
}

}  // namespace

LevelData AddBossLevel(World& world, engine::Scene& scene) {
  ZINTMultiObjectPooler* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  if (sectionPool == nullptr) {
    engine::Log::Error("AddBossLevel: the scene needs the section pool");
    return {};
  }
  LevelData row = NewLevelRow(world, "BossLevel");
  // The level's own thrower and icons: live and listening only while it is played.
  AddThrowPlayer(world, scene, *row.Enviroment, Vec3(0.0f, 0.0f, -15.0f));
  GuiHelper* gui = AuthorMissedIcons(world, *row.Enviroment);
  AuthorSkies(world, *row.Enviroment);
  const engine::TemplatePtr damageNumber = engine::MakeTemplate("BossDamageNumber", nullptr);
  const engine::TemplatePtr first = ThrowSectionTemplate("BossSection1", {-1.5f, 1.5f}, false);
  const engine::TemplatePtr arena = ArenaTemplate("BossArena", damageNumber, gui);
  const engine::TemplatePtr goal = ThrowSectionTemplate("GOAL_Boss", {}, false);
  for (const auto& t : {first, arena, goal})
    sectionPool->Pool.push_back({t, 1, true, true});

  // The ground under the first section and the goal (the arena has its own).
  SceneObject* strip = Child(*row.Enviroment, "GroundStrip", Vec3(0.0f, -0.52f, 20.0f));
  AddMeshRenderer(*strip, engine::Primitive::Box, kGroundColour);
  strip->SetLocalScale(Vec3(24.0f, 1.0f, 96.0f));
  row.GoalLevelPrefab = goal;
  row.sectionEnviroments = {SectionEnviroment{first}, SectionEnviroment{arena}};
  return row;
}

}  // namespace content
