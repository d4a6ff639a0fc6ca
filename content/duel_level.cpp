/*
 * Builds a ball duel on a walled court and hands it back as a level row with its root object. The
 * ball template is made first, since the cannon inside the section and the general pool must share
 * it. The section template then assembles the court, the player, the opponent, the cannon and the
 * camera shot. The character and cannon functions are usable alone: each takes a parent and a
 * local position and returns the finished object. Animation controllers are made before the
 * ragdolls, which keep a pointer to them.
 */
#include "content/duel_level.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "characters/character.h"
#include "characters/duel/duel_characters.h"
#include "characters/input/health.h"
#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "hud/widgets/fill_bars.h"
#include "platform/animation/animation.h"
#include "platform/camera/rig.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/scene.h"
#include "platform/time_scale.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "weapons/balls/tennis_ball.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::World;
using Anim = engine::AnimationController;

// Layer numbers are what colliders and the collision rule use; DuelLayers gives them their names.
// Another use of 10 or 11 would take on the rule that these two layers ignore each other.
constexpr int kBallLayer = 10;
constexpr int kLimbLayer = 11;
constexpr float kCourtLength = 14.0f;
// Far along Z from the levels laid out from the origin, so their objects never meet the court;
// the shots aim across world x, so the court stays centred on x = 0.
constexpr float kCourtZ = 200.0f;
constexpr int kPlayerHealth = 20;
constexpr int kOpponentHealth = 40;
constexpr engine::Color kCourtColour{0.25f, 0.5f, 0.85f};
constexpr engine::Color kBackdropColour{0.85f, 0.85f, 0.8f};
constexpr engine::Color kPlayerColour{0.2f, 0.45f, 0.95f};
constexpr engine::Color kOpponentColour{0.9f, 0.2f, 0.15f};
constexpr engine::Color kSkinColour{1.0f, 0.8f, 0.6f};
constexpr engine::Color kBallColour{0.85f, 1.0f, 0.2f};
constexpr engine::Color kFlameColour{1.0f, 0.35f, 0.05f};
constexpr engine::Color kCannonColour{0.3f, 0.3f, 0.35f};
constexpr engine::Color kNeedleColour{1.0f, 0.55f, 0.0f};
// The numbers are values of "DynamicHIT" and also the endings of the state names. 8 and 9 are
// absent, so those values have no hit clip to start.
constexpr std::array<int, 9> kHitClips = {1, 2, 3, 4, 5, 6, 7, 10, 11};

SceneObject* Child(SceneObject& parent, const char* name, const Vec3& local = Vec3(0.0f)) {
  // Takes the current world rather than a parameter, so that template builders, which receive just
  // their root, can call it too.
  SceneObject* o = World::Get().CreateObject(name, &parent);
  o->SetLocalPosition(local);
  return o;
}

// The ball flies through the characters' limbs; only their triggers meet it.
void DuelLayers() {
  // The ball, the player and the opponent each run this, so any of them can be authored alone.
  // Repeating it is harmless because it sets the same names and the same rule again.
  engine::Layers::SetName(kBallLayer, "Ball");
  engine::Layers::SetName(kLimbLayer, "DuelLimbs");
  engine::Physics::IgnoreLayerCollision(kBallLayer, kLimbLayer);
}

// The receiving volume: wide enough to see a ball pass out of reach, tall enough for lobs.
void Reach(SceneObject& character) {
  auto* body = character.AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  auto* reach = character.AddComponent<engine::BoxCollider>();
  reach->SetTrigger(true);
  // A box 12 tall centred at y = 5 covers heights from -1 to 11, so it starts below the feet and
  // leaves no gap at the ground. Its width of 4 reaches 2 to either side.
  reach->SetCenter(Vec3(0.0f, 5.0f, 0.0f));
  reach->SetSize(Vec3(4.0f, 12.0f, 3.0f));
}

Korvani::Tools::Health* Hits(SceneObject& character, int health) {
  auto* h = character.AddComponent<Korvani::Tools::Health>();
  h->InitialHealth = h->MaximumHealth = health;
  SceneObject* bar = Child(character, "HealthBar", Vec3(0.0f, 2.6f, 0.0f));
  auto* widget = bar->AddComponent<Korvani::Tools::FillBarWidget>();
  // The bar is tied to its character by name, so two characters with the same name would share an
  // ID. Renaming a character after this call leaves the bar with the old one.
  widget->PlayerID = character.Name();
  widget->ForegroundBar = Child(*bar, "Fill")->AddComponent<engine::Image>();
  return h;
}

// One limb under "Rig", drawn as the body, so that the fall is seen.
RagdollScript* Ragdoll(SceneObject& character, RagDollType type, Anim& anim,
                       const engine::Color& colour) {
  SceneObject* rig = Child(character, "Rig");
  // The capsule is 1.8 high and centred at 0.9, so it spans from the feet at y = 0 to y = 1.8,
  // where the callers put the head.
  SceneObject* limb = Child(*rig, "Body", Vec3(0.0f, 0.9f, 0.0f));
  AddModel(*limb, engine::Primitive::Capsule, colour, Vec3(0.8f, 0.9f, 0.8f), Vec3(0.0f), "Shape");
  limb->SetLayer(kLimbLayer);
  limb->AddComponent<engine::CapsuleCollider>()->SetHeight(1.8f);
  auto* b = limb->AddComponent<engine::PhysicsBody>();
  // Kinematic to begin with, so gravity doesn't topple the character while it is still playing.
  b->SetKinematic(true);
  b->SetMass(5.0f);
  // Leads from the limb back to the character, for code that has only the limb in hand.
  limb->AddComponent<RootRef>()->ROOTGameObj = &character;
  auto* ragdoll = character.AddComponent<RagdollScript>();
  ragdoll->mRagDollType = type;
  ragdoll->parentRagdoll = rig;
  ragdoll->anim = &anim;
  ragdoll->force = 10.0f;
  return ragdoll;
}

Anim* Model(SceneObject& character, const std::vector<const char*>& triggers) {
  SceneObject* model = Child(character, "Model");
  auto* a = model->AddComponent<Anim>();
  for (const char* b : {"Right", "Moving"})
    a->AddParameter(b, Anim::ParameterType::Bool);
  for (const char* t : triggers)
    a->AddParameter(t, Anim::ParameterType::Trigger);
  // Sits on the same object as the animation controller, apart from the character's own components
  // on the parent.
  model->AddComponent<AnimHitHelper>();
  return a;
}

// Idle, the hit clips chosen by "DynamicHIT" with the contact frame's `HITBALL`, and the
// victories.
void AuthorPlayerAnimation(Anim& a) {
  using C = Anim::ConditionMode;
  a.AddParameter("DynamicHIT", Anim::ParameterType::Int);
  a.AddState({"IDLE", 1.0f, true, {}, {}});
  for (int n : kHitClips) {
    const std::string name = "Hit" + std::to_string(n);
    // Each hit state carries its own contact event at 0.15, so whichever clip is chosen, the ball
    // is struck through the same `HITBALL`. For example, "DynamicHIT" = 4 leads from IDLE to Hit4.
    a.AddState({name, 0.4f, false, {}, {{0.15f, "HITBALL", {}}}});
    a.AddTransition({"IDLE", name, {{"DynamicHIT", C::Equals, static_cast<float>(n)}}});
    // The way back has no condition, so no parameter has to be set for the player to return to
    // IDLE.
    a.AddTransition({name, "IDLE", {}, 1.0f});
  }
  // No transition leads into these states, so no parameter value can start them; they have to be
  // played directly.
  for (const char* s : {"Victory", "Victory2", "Victory3"})
    a.AddState({s, 1.0f, true, {}, {}});
}

void AuthorCourt(SceneObject& section) {
  // The box is 1 thick and centred at y = -0.5, which puts its top at y = 0, the height the
  // characters stand on. Along z it covers 7 - 20 = -13 to 7 + 20 = 27, beyond both end walls.
  SceneObject* ground = Child(section, "Ground", Vec3(0.0f, -0.5f, kCourtLength * 0.5f));
  ground->SetTag("Ground");
  ground->AddComponent<engine::BoxCollider>()->SetSize(Vec3(30.0f, 1.0f, 40.0f));
  AddModel(*ground, engine::Primitive::Box, kCourtColour, Vec3(30.0f, 1.0f, 40.0f));
  // Bounds just before the walls behind each side and along both sides: a ball out of play
  // there, and a burning one lands on the walls.
  auto bounds = [&](const char* name, const Vec3& at, const Vec3& size) {
    SceneObject* o = Child(section, name, at);
    o->SetTag("LevelBounds");
    auto* box = o->AddComponent<engine::BoxCollider>();
    // Triggers report the ball without stopping it, so it can go on to the solid wall behind. At
    // the back the trigger ends at z = -4.5 and the wall begins at -5; at the front the same half
    // unit lies between 18.5 and 19.
    box->SetTrigger(true);
    box->SetSize(size);
  };
  bounds("BoundsBack", Vec3(0.0f, 20.0f, -4.0f), Vec3(30.0f, 50.0f, 1.0f));
  bounds("BoundsFront", Vec3(0.0f, 20.0f, kCourtLength + 4.0f), Vec3(30.0f, 50.0f, 1.0f));
  bounds("BoundsLeft", Vec3(-9.0f, 20.0f, kCourtLength * 0.5f), Vec3(1.0f, 50.0f, 40.0f));
  bounds("BoundsRight", Vec3(9.0f, 20.0f, kCourtLength * 0.5f), Vec3(1.0f, 50.0f, 40.0f));
  for (const auto& [name, z] : {std::pair{"WallBack", -5.5f}, {"WallFront", kCourtLength + 5.5f}}) {
    Child(section, name, Vec3(0.0f, 20.0f, z))
        ->AddComponent<engine::BoxCollider>()
        ->SetSize(Vec3(30.0f, 50.0f, 1.0f));
  }
  // Only the far wall is drawn: the near one stands between the camera and the player.
  AddModel(*section.Find("WallFront"), engine::Primitive::Box, kBackdropColour,
           Vec3(30.0f, 50.0f, 1.0f));
}

// The section: its start (child 0), the part switched on when placed (child 1), the court,
// the player's start, the two characters, the cannon and the shot that frames the court.
engine::TemplatePtr DuelSection(engine::TemplatePtr ball) {
  return engine::MakeTemplate(
      "DuelSection",
      [ball](SceneObject& root) {
        Child(root, "Start");
        Child(root, "Active")->SetActive(false);
        AuthorCourt(root);
        Child(root, "PlayerSpawn")->AddComponent<TypeSpawnPoint>();
        // Authored before the cannon, which needs the player as its target.
        SceneObject* player = AuthorDuelPlayer(root, Vec3(0.0f));
        AuthorDuelOpponent(root, Vec3(0.0f, 0.0f, kCourtLength));
        // The cannon stands 3 to the side and at z = 14 - 2 = 12, in front of the opponent but out
        // of the straight line between the two characters.
        AuthorDuelCannon(root, Vec3(3.0f, 0.0f, kCourtLength - 2.0f), *player, ball);
        SceneObject* cam = Child(root, "DuelCam", Vec3(0.0f, 7.0f, -9.0f));
        cam->SetLocalRotation(engine::Euler(20.0f, 0.0f, 0.0f));
        // Above the throw level's shots while the duel is placed.
        cam->AddComponent<engine::CameraShot>()->Priority = 50;
      },
      "DuelSection");
}

engine::TemplatePtr DuelGoal() {
  return engine::MakeTemplate(
      "GOAL_Duel",
      [](SceneObject& root) {
        // The same leading children as in the duel section: the start must stay child 0 and the
        // switched-off part child 1.
        Child(root, "Start");
        Child(root, "Active")->SetActive(false);
        SceneObject* ground = Child(root, "Ground", Vec3(0.0f, -0.5f, 8.0f));
        ground->SetTag("Ground");
        ground->AddComponent<engine::BoxCollider>()->SetSize(Vec3(24.0f, 1.0f, 16.0f));
      },
      "GOAL_Duel");
}

template <class T>
T* FindInScene(const engine::Scene& scene) {
  // Roots are searched in scene order and the first match wins; null means no root holds the
  // component.
  for (SceneObject* root : scene.Roots()) {
    if (T* t = root->GetComponentInChildren<T>(true)) return t;
  }
  return nullptr;
}

}  // namespace

engine::TemplatePtr DuelBallTemplate() {
  return engine::MakeTemplate(
      "TennisBall",
      [](SceneObject& root) {
        // Done before the root gets its layer, so the collision rule is in place for a ball made
        // without any duel character.
        DuelLayers();
        root.SetLayer(kBallLayer);
        auto* body = root.AddComponent<engine::PhysicsBody>();
        body->SetMass(0.1f);
        root.AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
        auto* ball = root.AddComponent<Ball>();
        ball->rb = body;
        ball->ballRendere =
            AddModel(root, engine::Primitive::Sphere, kBallColour, Vec3(0.4f), Vec3(0.0f), "Shape");
        // The burning look is a separate material prepared in advance; the model keeps its normal
        // colour until something swaps it in.
        ball->flameMat = engine::MakeMaterial("BallOnFire");
        ball->flameMat->SetColor(engine::ShaderProperty::PropertyToID("_BaseColor"), kFlameColour);
        ball->flames = Child(root, "Flames");
        ball->flames->SetActive(false);
        // The ring lies 0.2 below the centre, which is the radius of the ball, so it touches the
        // ball's lowest point. `offset` below holds the same 0.2 and should change with the
        // radius.
        SceneObject* ring = Child(root, "Circle", Vec3(0.0f, -0.2f, 0.0f));
        auto* circle = ring->AddComponent<Anim>();
        circle->AddParameter("Paused", Anim::ParameterType::Bool);
        circle->AddState({"Spin", 1.0f, true, {}, {}});
        ball->circle = circle;
        ball->offset = 0.2f;
      },
      "Ball");
}

SceneObject* AuthorDuelPlayer(SceneObject& parent, const Vec3& local) {
  DuelLayers();
  SceneObject* p = Child(parent, "DuelPlayer", local);
  p->SetTag("Player");
  p->AddComponent<Character>()->CharacterType = Character::CharacterTypes::Player;
  Hits(*p, kPlayerHealth);
  Reach(*p);
  auto* move = p->AddComponent<PlayerSwipeMove>();
  // The model must come first: its controller is filled with states next, then kept by both the
  // swipe component and the ragdoll.
  Anim* anim = Model(*p, {"ShootBall", "Hit right"});
  AuthorPlayerAnimation(*anim);
  move->CharAnim = anim;
  move->HeadTrans = Child(*p, "Head", Vec3(0.0f, 1.8f, 0.0f));
  AddModel(*move->HeadTrans, engine::Primitive::Sphere, kSkinColour, Vec3(0.5f), Vec3(0.0f),
           "Shape");
  move->SpawnPos = Child(*p, "SwingPoint", Vec3(0.0f, 1.2f, 0.6f));
  SceneObject* indicator = Child(*p, "PowerIndicator", Vec3(0.0f, 3.2f, 0.0f));
  move->IndicatorLocation = Child(*indicator, "Pivot");
  // The needle is 1.2 long and shifted by half of that, 0.6, so the pivot lies at its end and it
  // swings like a clock hand instead of spinning about its middle.
  AddModel(*move->IndicatorLocation, engine::Primitive::Box, kNeedleColour,
           Vec3(0.12f, 0.12f, 1.2f), Vec3(0.0f, 0.0f, 0.6f), "Needle");
  indicator->SetActive(false);
  move->Indicator3dGO = indicator;
  // One slow swing each way: the centre comes 2 s after the swing starts.
  move->rotPowerBarSpeedMin = move->rotPowerBarSpeedMax = 2.0f;
  move->PowerTxt =
      Child(*p, "PowerText", Vec3(0.0f, 3.8f, 0.0f))->AddComponent<engine::WorldTextLabel>();
  move->VfxCharging = Child(*p, "Charging");
  move->VfxCharging->SetActive(false);
  move->RagdollScript = Ragdoll(*p, RagDollType::Player, *anim, kPlayerColour);
  return p;
}

SceneObject* AuthorDuelOpponent(SceneObject& parent, const Vec3& local) {
  DuelLayers();
  SceneObject* o = Child(parent, "DuelOpponent", local);
  o->SetTag("Enemy");
  // Turned about, so that its forward axis points back down the court at the player.
  o->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  Hits(*o, kOpponentHealth);
  Reach(*o);
  auto* opponent = o->AddComponent<OponnentTennis>();
  Anim* anim = Model(*o, {"ShootBall", "Hit left", "Hit right"});
  anim->AddState({"Idle", 1.0f, true, {}, {}});
  opponent->CharAnim = anim;
  opponent->HeadTrans = Child(*o, "Head", Vec3(0.0f, 1.8f, 0.0f));
  AddModel(*opponent->HeadTrans, engine::Primitive::Sphere, kSkinColour, Vec3(0.5f), Vec3(0.0f),
           "Shape");
  // Minimum and maximum are equal, which fixes the forward force at 12; just the upward force has
  // a range, 8 to 10, to vary the height of the returns.
  opponent->Force = opponent->ForceMin = opponent->ForceMax = 12.0f;
  opponent->UpForceMin = 8.0f;
  opponent->UpForceMax = 10.0f;
  // Its fall is not a kill to count: its own completion wins the duel.
  opponent->RagdollScript = Ragdoll(*o, RagDollType::Attacker, *anim, kOpponentColour);
  return o;
}

SceneObject* AuthorDuelCannon(SceneObject& parent, const Vec3& local, SceneObject& player,
                              engine::TemplatePtr ball) {
  SceneObject* c = Child(parent, "Cannon", local);
  auto* cannon = c->AddComponent<ShootProjectile>();
  cannon->prefabBall = std::move(ball);
  cannon->Player = &player;
  cannon->SpawnPos = Child(*c, "Muzzle", Vec3(0.0f, 1.5f, 0.0f));
  cannon->CannonPivot = Child(*c, "Barrel");
  // At zero scale the barrel can't be seen. Its shape hangs under this pivot, so scaling the pivot
  // up makes the barrel grow out of the ground.
  cannon->CannonPivot->SetLocalScale(Vec3(0.0f));
  AddModel(*cannon->CannonPivot, engine::Primitive::Cylinder, kCannonColour, Vec3(0.7f, 0.6f, 0.7f),
           Vec3(0.0f, 0.6f, 0.0f), "Shape");
  cannon->UpForce = 7.0f;
  return c;
}

DuelLevel AddDuelLevel(World& world, engine::Scene& scene) {
  DuelLevel level;
  auto* sectionPool = FindInScene<ZINTMultiObjectPooler>(scene);
  auto* generalPool = FindInScene<ObjectPooler>(scene);
  // Both pools are checked before anything is created or added, so a failed call leaves the scene
  // as it was and returns a level without a root.
  if (sectionPool == nullptr || generalPool == nullptr) {
    engine::Log::Error("AddDuelLevel: the scene needs both pools");
    return level;
  }
  // A manager already in the scene is reused, so adding the duel never makes a second one.
  if (FindInScene<engine::TimeScaleManager>(scene) == nullptr) {
    world.CreateObject("TimeScaleManager")->AddComponent<engine::TimeScaleManager>();
  }
  const engine::TemplatePtr ball = DuelBallTemplate();
  const engine::TemplatePtr section = DuelSection(ball);
  const engine::TemplatePtr goal = DuelGoal();
  sectionPool->Pool.push_back({section, 1, true, true});
  sectionPool->Pool.push_back({goal, 1, true, true});
  // The ball goes to the general pool, unlike the section and the goal, and must be the very
  // template given to the cannon.
  generalPool->itemsToPool.push_back({ball, 2, true, true});

  SceneObject* root = world.CreateObject("DuelLevel");
  root->SetPosition(Vec3(0.0f, 0.0f, kCourtZ));
  level.root = root;
  level.row.rootLevel = root;
  level.row.rootSection = root;
  // The environment starts switched off and has no children here, since the duel's objects all
  // live in the section template.
  level.row.Enviroment = world.CreateObject("Enviroment", root);
  level.row.Enviroment->SetActive(false);
  level.row.GoalLevelPrefab = goal;
  level.row.ZPosOffset = 30.0f;
  level.row.UseGroundColor = true;
  level.row.sectionEnviroments.push_back(SectionEnviroment{section});
  return level;
}

}  // namespace content
