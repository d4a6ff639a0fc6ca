#include "content/archery_level.h"

#include <string>

#include "characters/character.h"
#include "content/authoring.h"
#include "content/throw_level.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/projectile_limit.h"
#include "platform/render/line_renderer.h"
#include "platform/world.h"
#include "weapons/archery/archery.h"

namespace content {
namespace {

using engine::Color;
using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;
using Anim = engine::AnimationController;

constexpr const char* kArrow = "ArcheryArrow";
constexpr float kRangeLength = 30.0f;
constexpr float kRangeWidth = 16.0f;
// The reticle's plane: an arrow aimed at a character's feet would land short of its body.
constexpr float kChestHeight = 1.0f;
constexpr Vec3 kLimbSize{0.8f, 1.8f, 0.6f};
// The launch point, in the archer's turning model.
constexpr Vec3 kDraw{0.0f, 1.5f, 0.4f};

constexpr Color kRangeColour{0.8f, 0.72f, 0.5f};
constexpr Color kArcherColour{0.15f, 0.45f, 0.95f};
constexpr Color kEnemyColour{0.9f, 0.2f, 0.15f};
constexpr Color kBystanderColour{0.2f, 0.75f, 0.35f};
constexpr Color kArrowColour{0.45f, 0.28f, 0.12f};
constexpr Color kTipColour{0.75f, 0.78f, 0.82f};
constexpr Color kReticleColour{1.0f, 0.85f, 0.1f, 0.8f};
constexpr Color kWallColour{0.55f, 0.45f, 0.35f};
constexpr Color kArcColour{1.0f, 1.0f, 1.0f, 0.8f};

struct Standing {
  const char* name;
  Vec3 at;
  RagDollType type;
};
// The bystander stands in front: arrows for the far enemy fly over his head.
constexpr Standing kCharacters[] = {
    {"LeftEnemy", {-3.0f, 0.0f, 11.0f}, RagDollType::Enemy},
    {"FarEnemy", {0.0f, 0.0f, 15.0f}, RagDollType::Enemy},
    {"RightEnemy", {3.0f, 0.0f, 11.0f}, RagDollType::Enemy},
    {"Bystander", {0.0f, 0.0f, 8.0f}, RagDollType::Civil},
};

// An arrow: a kinematic body until shot, a thin box that sticks, a shaft with its tip and a
// trail; one that meets nothing is back in the pool below the range or after its flight time.
engine::TemplatePtr ArrowTemplate() {
  return engine::MakeTemplate(
      kArrow,
      [](SceneObject& root) {
        auto* body = root.AddComponent<engine::PhysicsBody>();
        body->SetKinematic(true);
        body->SetMass(0.2f);
        root.AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.12f, 0.12f, 0.9f));
        auto* arrow = root.AddComponent<ArrowScript>();
        arrow->destroyMe = true;
        auto* limit = root.AddComponent<engine::ProjectileLimit>();
        limit->KillHeight = -10.0f;
        limit->LifeTime = 6.0f;
        arrow->limit = limit;
        arrow->model = Child(root, "Model");
        AddModel(*arrow->model, Primitive::Box, kArrowColour, Vec3(0.05f, 0.05f, 0.9f));
        AddModel(*arrow->model, Primitive::Box, kTipColour, Vec3(0.1f, 0.1f, 0.15f),
                 Vec3(0.0f, 0.0f, 0.45f), "Tip");
        arrow->trail = Child(root, "Trail");
        auto* trail = arrow->trail->AddComponent<engine::TrailRenderer>();
        trail->time = 0.2f;
        trail->width = 0.08f;
        trail->color = kArcColour;
        arrow->trail->SetActive(false);
      },
      "Weapon");
}

engine::TemplatePtr RangeTemplate() {
  return engine::MakeTemplate(
      "ArcheryRange",
      [](SceneObject& root) {
        AuthorLongSectionBase(root, kRangeLength, kRangeWidth, kRangeColour);
        for (const Standing& c : kCharacters) {
          const bool enemy = c.type == RagDollType::Enemy;
          AuthorOneLimbCharacter(root, c.name, c.at, 0, enemy ? kEnemyColour : kBystanderColour,
                                 kLimbSize, c.type, enemy ? "Enemy" : "Obstacle");
        }
        // A wall behind the enemies catches the arrows that fly past them.
        SceneObject* wall = Child(root, "Backstop", Vec3(0.0f, 2.0f, 21.0f));
        wall->SetTag("Obstacle");
        const Vec3 size(kRangeWidth, 4.0f, 0.5f);
        wall->AddComponent<engine::BoxCollider>()->SetSize(size);
        AddModel(*wall, Primitive::Box, kWallColour, size);
      },
      "ArcheryRange");
}

// The archer's model turns to the aim; its hand holds the arrow at the launch point.
void AuthorArcher(engine::World& world, SceneObject& environment, SceneObject& reticle,
                  const engine::TemplatePtr& arrow) {
  SceneObject* archer = world.CreateObject("Archer", &environment);
  archer->SetTag("Player");
  archer->AddComponent<Character>()->CharacterType = Character::CharacterTypes::Player;
  SceneObject* model = Child(*archer, "Model");
  auto* anim = model->AddComponent<Anim>();
  anim->AddState({"Idle", 1.0f, true, {}, {}});
  anim->AddState({"Charge", 1.0f, true, {}, {}});
  anim->AddState({"Throw", 0.3f, false, {}, {}});
  anim->AddTransition({"Throw", "Idle", {}, 1.0f});
  AddBodyModel(*model, kArcherColour);
  auto* ctrl = archer->AddComponent<ArrowThrowCtrl>();
  ctrl->mCharAnimator = anim;
  ctrl->mWeapons = {arrow};
  ctrl->mHand = Child(*model, "Hand", kDraw);
  AddModel(*ctrl->mHand, Primitive::Cylinder, kArrowColour, Vec3(0.06f, 0.6f, 0.06f), Vec3(0.0f),
           "Bow");
  ctrl->dotStartPoit = Child(*model, "DotStart", kDraw);
  ctrl->mTargetReticleTrans = &reticle;
  SceneObject* arc = Child(*archer, "Arc", kDraw);
  auto* line = arc->AddComponent<engine::LineRenderer>();
  line->width = 0.08f;
  line->color = kArcColour;
  ctrl->projectileArc = arc->AddComponent<ProjectileArc>();
  arc->SetActive(false);
}

}  // namespace

LevelData AddArcheryLevel(engine::World& world, engine::Scene& scene) {
  auto* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  if (sectionPool == nullptr) {
    engine::Log::Error("AddArcheryLevel: the scene needs the section pool");
    return {};
  }
  const engine::TemplatePtr arrow = ArrowTemplate();
  const engine::TemplatePtr goal = GoalSection("GOAL_Archery", kRangeColour);
  LevelData row = OneSectionLevel(world, *sectionPool, kArcheryLevelName, RangeTemplate(), goal,
                                  kRangeLength + 15.0f);
  sectionPool->Pool.push_back({arrow, 4, true, true});
  // The reticle first: it follows the finger before the archer reads it in the same frame.
  SceneObject* reticle = world.CreateObject("Reticle", row.Enviroment.Get());
  reticle->SetLocalPosition(Vec3(0.0f, kChestHeight, 11.0f));
  reticle->AddComponent<ThrowCursor>()->groundHeight = kChestHeight;
  AddModel(*reticle, Primitive::Cylinder, kReticleColour, Vec3(0.5f, 0.02f, 0.5f));
  AuthorArcher(world, *row.Enviroment, *reticle, arrow);
  AddLevelShot(row, "ArcheryCam", Vec3(0.0f, 5.0f, -6.0f), 22.0f);
  return row;
}

}  // namespace content
