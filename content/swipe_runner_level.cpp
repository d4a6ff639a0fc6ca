/*
 * Builds a one-section level whose runner moves by itself and is judged by the trigger boxes it
 * enters. AddSwipeRunnerLevel looks up the section pool and the game manager, then passes a road
 * template and a goal to OneSectionLevel. Obstacles call the game manager directly, while the
 * finish and the boost work through named events, the boost being heard by a listener on the
 * runner itself.
 */
#include "content/swipe_runner_level.h"

#include "camera/camera_helpers.h"
#include "characters/character.h"
#include "characters/runners/swipe_runner.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/game_event_names.h"
#include "flow/game_manager.h"
#include "flow/multi_object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/input/swipe.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/world.h"
#include "props/reactions/event_reactions.h"

namespace content {
namespace {

using engine::Color;
using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;
using Korvani::Tools::MyGameManager;

// The road box is centred at 50 / 2 + 10 = 35 and covers z 10 to 60; the section length passed on
// is 50 + 10 = 60.
constexpr float kRoadLength = 50.0f;
constexpr Color kRoadColour{0.55f, 0.5f, 0.6f};
constexpr Color kRunnerColour{0.2f, 0.45f, 0.9f};
constexpr Color kObstacleColour{0.9f, 0.3f, 0.2f};
constexpr Color kFinishColour{1.0f, 1.0f, 1.0f, 0.8f};

// Positions are box centres, and the standing runner's capsule spans y 0 to 2. The barrier's top
// is at 0.6; the bar's underside is at 1.2, so an upright runner hits it. The block ends at x
// 0.75, so a step of 2 clears it (2 - 0.3 radius = 1.7), but not the barrier or bar, which reach
// 3.5.
struct Obstacle {
  const char* name;
  Vec3 at;
  Vec3 size;
};
// In road order: jump the barrier, slide under the bar, step round the block.
constexpr Obstacle kObstacles[] = {
    {"Barrier", {0.0f, 0.3f, 12.0f}, {7.0f, 0.6f, 0.4f}},
    {"Bar", {0.0f, 1.6f, 24.0f}, {7.0f, 0.8f, 0.4f}},
    {"Block", {0.0f, 1.0f, 36.0f}, {1.5f, 2.0f, 0.8f}},
};
constexpr float kFinishZ = 46.0f;
// Past the last obstacle: the runner crossing it runs at twice its speed to the finish.
constexpr float kBoostPadZ = 40.0f;
constexpr Color kBoostColour{1.0f, 0.85f, 0.1f};
constexpr Color kShadowColour{0.2f, 0.2f, 0.25f};

// A trigger volume that reacts to the runner entering it.
ZINTOnTrigerEnterMM* AuthorTripwire(SceneObject& road, const char* name, const Vec3& at,
                                    const Vec3& size, const Color& colour) {
  // Trigger and model share one size, so what is seen is what reacts. The caller chooses the
  // reaction on the returned relay.
  SceneObject* o = Child(road, name, at);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetTrigger(true);
  auto* relay = o->AddComponent<ZINTOnTrigerEnterMM>();
  relay->CheckTags = {"Player"};
  AddModel(*o, Primitive::Box, colour, size);
  return relay;
}

void AuthorRunner(SceneObject& road) {
  SceneObject* o = Child(road, "SwipeRunner", Vec3(0.0f, 0.0f, 1.0f));
  // Kept inactive until its components are added and linked, so none of them starts half set up.
  // New set-up belongs before the switch-on below.
  o->SetActive(false);
  o->SetTag("Player");
  o->AddComponent<Character>()->CharacterType = Character::CharacterTypes::Player;
  auto* capsule = o->AddComponent<engine::CapsuleCollider>();
  capsule->SetRadius(0.3f);
  capsule->SetHeight(2.0f);
  capsule->SetCenter(Vec3(0.0f, 1.0f, 0.0f));
  capsule->SetTrigger(true);
  auto* body = o->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  body->SetUseGravity(false);
  AddBodyModel(*o, kRunnerColour);
  auto* anim = o->AddComponent<engine::AnimationController>();
  // Only Idle and Run get true here. The names are compared as std::string because == on two const
  // char* would compare addresses, not text.
  for (const char* state : {"Idle", "Run", "JumpUp", "Slide", "Left", "Right"})
    anim->AddState(
        {state, 1.0f, state == std::string("Idle") || state == std::string("Run"), {}, {}});
  const struct {
    const char* trigger;
    const char* state;
  } moves[] = {{"run", "Run"},
               {"jumpUp", "JumpUp"},
               {"slide", "Slide"},
               {"left", "Left"},
               {"right", "Right"}};
  // Each row ties a trigger to the state it leads to. A new move also needs its state in the list
  // above and, to get back to Run, a place in the list below.
  for (const auto& m : moves) {
    anim->AddParameter(m.trigger, engine::AnimationController::ParameterType::Trigger);
    anim->AddTransition({"", m.state, {{m.trigger}}});
  }
  // These have no trigger condition, so a finished move returns to Run without another swipe.
  for (const char* state : {"JumpUp", "Slide", "Left", "Right"})
    anim->AddTransition({state, "Run", {}, 1.0f});
  auto* runner = o->AddComponent<SwipeAndRunAction>();
  runner->AnimChar = anim;
  runner->CapsulColl = capsule;
  runner->RunSpeed = 6.0f;
  o->AddComponent<engine::SwipeDetector>();
  // The boost pad's "BOOST": twice the speed it set off with, until the next start.
  auto* boosted = o->AddComponent<DoActionOnFeedBack>();
  boosted->ConditionFeddback = GameEventNames::BOOST;
  // The listener asks a Ref each time instead of keeping a raw pointer, so an event that finds the
  // runner gone does nothing. Doubling initialRunSpeed, not RunSpeed, turns 6 into 12 and leaves
  // it at 12 on a second boost.
  const engine::Ref<SwipeAndRunAction> runnerRef(runner);
  boosted->DoEvent.AddListener([runnerRef] {
    if (SwipeAndRunAction* r = runnerRef.Get()) r->RunSpeed = 2.0f * r->initialRunSpeed;
  });
  o->SetActive(true);
  // The name must match the one passed to Find below, which fetches this shot to lock its x.
  FollowShot(road, *o, "SwipeRunnerCam", 30.0f);
  // The road is straight: the camera keeps to its centre line when the runner steps aside.
  road.Find("SwipeRunnerCam")->AddComponent<LockCameraX>()->m_XPosition = 0.0f;
  // Its shadow follows it along the road and across the lanes, and stays on the ground when it
  // jumps.
  SceneObject* shadow = Child(road, "RunnerShadow", Vec3(0.0f, 0.02f, 1.0f));
  // The shadow is a child of the road, not of the runner, or it would rise with a jump. At y 0.02
  // it lies just above the road's surface at 0.
  AddModel(*shadow, Primitive::Cylinder, kShadowColour, Vec3(0.7f, 0.01f, 0.7f));
  auto* follow = shadow->AddComponent<MoveWithTargetTrans>();
  follow->m_Xpos = true;
  follow->m_Zpos = true;
  follow->m_ZOffset = 0.0f;
  follow->m_PlayerTransform = o;
}

// A pad across the road that boosts whoever runs over it.
void AuthorBoostPad(SceneObject& road) {
  // The pad fills y 0 to 0.1, where the bottom of the running capsule overlaps it, and is as wide
  // as the road, so it cannot be sidestepped.
  SceneObject* o = Child(road, "BoostPad", Vec3(0.0f, 0.05f, kBoostPadZ));
  const Vec3 size(8.0f, 0.1f, 1.5f);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetTrigger(true);
  o->AddComponent<Boost>();
  AddModel(*o, Primitive::Box, kBoostColour, size);
}

engine::TemplatePtr SwipeRoad(MyGameManager* flow) {
  return engine::MakeTemplate(
      "SwipeRoad",
      [flow](SceneObject& root) {
        AuthorSectionBase(root, kRoadColour);
        SceneObject* road = Child(root, "Road", Vec3(0.0f, -0.5f, kRoadLength * 0.5f + 10.0f));
        road->SetTag("Ground");
        road->AddComponent<engine::BoxCollider>()->SetSize(Vec3(8.0f, 1.0f, kRoadLength));
        AddModel(*road, Primitive::Box, kRoadColour, Vec3(8.0f, 1.0f, kRoadLength));
        for (const Obstacle& ob : kObstacles) {
          AuthorTripwire(root, ob.name, ob.at, ob.size, kObstacleColour)
              ->newEventEnter.Add(flow, "GameOverManual");
        }
        // The finish raises an event and makes no direct call on the game manager, unlike the
        // obstacles above.
        AuthorTripwire(root, "Finish", Vec3(0.0f, 1.0f, kFinishZ), Vec3(8.0f, 2.0f, 0.3f),
                       kFinishColour)
            ->TriggerEventName = GameEventNames::SectionCompleted;
        AuthorBoostPad(root);
        AuthorRunner(root);
      },
      "SwipeRoad");
}

}  // namespace

LevelData AddSwipeRunnerLevel(engine::World& world, engine::Scene& scene) {
  auto* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  auto* flow = FindInRoots<MyGameManager>(scene);
  // Both objects are needed, so if either is absent this logs an error and returns an empty row
  // with nothing authored.
  if (sectionPool == nullptr || flow == nullptr) {
    engine::Log::Error(
        "AddSwipeRunnerLevel: the scene needs the section pool and the game manager");
    return {};
  }
  // Done before the templates are made, so the operations are registered before any runner can be
  // built.
  SwipeAndRunAction::RegisterOperations();
  return OneSectionLevel(world, *sectionPool, kSwipeRunnerLevelName, SwipeRoad(flow),
                         GoalSection("GOAL_SwipeRunner", kRoadColour), kRoadLength + 10.0f);
}

}  // namespace content
