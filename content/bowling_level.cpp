#include "content/bowling_level.h"

#include <string>

#include "characters/ragdoll/markers.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "platform/camera/rig.h"
#include "platform/feedback.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/scene.h"
#include "platform/swing_oscillator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/world.h"
#include "props/reactions/event_reactions.h"
#include "props/resets/section_resets.h"
#include "weapons/bowling/bowling.h"

namespace content {
namespace {

using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;
using engine::World;

constexpr float kLaneLength = 40.0f;
constexpr float kPinsZ = 26.0f;
constexpr float kArm = 4.0f;
constexpr float kBallRadius = 0.65f;
constexpr Vec3 kPinSize{0.24f, 1.0f, 0.24f};

constexpr engine::Color kLaneColour{0.85f, 0.65f, 0.4f};
constexpr engine::Color kPinColour{0.97f, 0.97f, 0.95f};
constexpr engine::Color kBallColour{0.15f, 0.2f, 0.7f};
constexpr engine::Color kLauncherColour{0.35f, 0.35f, 0.4f};
constexpr engine::Color kZoneColour{0.95f, 0.3f, 0.25f, 0.35f};

// The ten pins in four rows, the head pin nearest the bowler.
void AuthorPins(SceneObject& lane) {
  int n = 0;
  for (int row = 0; row < 4; ++row) {
    for (int i = 0; i <= row; ++i) {
      const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(row)) * 0.42f;
      SceneObject* pin = Child(lane, ("Pin" + std::to_string(n++)).c_str(),
                               Vec3(x, 0.5f * kPinSize.y, kPinsZ + 0.4f * static_cast<float>(row)));
      pin->SetTag("Pin");
      pin->AddComponent<engine::BoxCollider>()->SetSize(kPinSize);
      pin->AddComponent<engine::PhysicsBody>()->SetMass(1.0f);
      pin->AddComponent<TypeStrikePin>();
      // Each pin is one of the level's points.
      pin->AddComponent<TypeEnemy>();
      AddModel(*pin, Primitive::Capsule, kPinColour, kPinSize);
    }
  }
  // A thin layer at the pins' tops: a standing pin reaches it, a fallen one lies below it.
  SceneObject* zone = Child(lane, "PinZone", Vec3(0.0f, 0.9f, kPinsZ + 0.7f));
  auto* volume = zone->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(3.0f, 0.1f, 3.0f));
  volume->SetTrigger(true);
  zone->AddComponent<PointColliderType>();
  AddModel(*zone, Primitive::Box, kZoneColour, Vec3(3.0f, 0.02f, 3.0f), Vec3(0.0f, -0.89f, 0.0f));
}

engine::TemplatePtr LaneTemplate(const std::string& name) {
  return engine::MakeTemplate(
      name,
      [](SceneObject& root) {
        AuthorLongSectionBase(root, kLaneLength, 8.0f, kLaneColour);
        AuthorPins(root);
      },
      name);
}

// The bowler: the ball hangs under a launcher that swings it across the lane; the release lets
// it go and the throw feedback pushes it at the pins. The bowler's moving parts go back to their
// start poses on every "SectionPrepare", and each attempt begins with the ball on the launcher.
void AuthorBowler(World& world, SceneObject& environment) {
  SceneObject* bowler = world.CreateObject("Bowler", &environment);
  auto* strike = bowler->AddComponent<StrikeShoot>();
  SceneObject* launcher = Child(*bowler, "Launcher", Vec3(0.0f, kArm + kBallRadius + 0.02f, 0.0f));
  auto* swing = launcher->AddComponent<engine::SwingOscillator>();
  swing->Axis = Vec3(0.0f, 0.0f, 1.0f);
  swing->Amplitude = 35.0f;
  swing->Frequency = 0.25f;
  AddModel(*launcher, Primitive::Box, kLauncherColour, Vec3(0.3f, 0.3f, 0.3f));
  AddModel(*launcher, Primitive::Cylinder, kLauncherColour, Vec3(0.05f, 0.5f * kArm, 0.05f),
           Vec3(0.0f, -0.5f * kArm, 0.0f), "Arm");
  SceneObject* ball = Child(*launcher, "BowlingBall", Vec3(0.0f, -kArm, 0.0f));
  ball->SetTag("Ball");
  auto* body = ball->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  body->SetMass(8.0f);
  // The throw spins the ball about its path; the spin dies away before it can curve the ball.
  body->SetAngularDrag(20.0f);
  ball->AddComponent<engine::SphereCollider>()->SetRadius(kBallRadius);
  ball->AddComponent<StrikeBall>();
  AddModel(*ball, Primitive::Sphere, kBallColour, Vec3(2.0f * kBallRadius));
  bowler->AddComponent<ResetMyPosAndRot>();

  strike->BowlingBallRb = body;
  strike->BowlingBallLauncherWiggler = swing;
  strike->ThrowingForce = Vec3(0.0f, 0.0f, 120.0f);
  auto* thrown = Child(*bowler, "ThrowBallFeedback")->AddComponent<engine::FeedbackPlayer>();
  thrown->AddStep<engine::BoundEventsFeedback>()->Calls.Add(strike, "ThrowBall");
  strike->ThrowBallFeedback = thrown;
  auto* restart = bowler->AddComponent<DoActionOnFeedBack>();
  restart->ConditionFeddback = GameEventNames::SectionStart;
  restart->DoEvent.Add(strike, "ResetBallNow", true);

  SceneObject* shot = Child(*bowler, "BowlingCam", Vec3(0.0f, 5.0f, -7.0f));
  shot->SetLocalRotation(engine::Euler(20.0f, 0.0f, 0.0f));
  shot->AddComponent<engine::CameraShot>()->Priority = 25;
}

// A restart button in the top corner, below the HUD's counters, while the level is built: a miss
// does not lose, so the player may start the level over at any time.
void AuthorRestartButton(SceneObject& environment) {
  // Under the won screen, which would otherwise show the button through it and lose the
  // presses on that corner to it.
  SceneObject* canvas = AddLevelCanvas(environment, "BowlingHud");
  AddEventButton(*canvas, "RestartButton", engine::Color(0.9f, 0.25f, 0.2f), "Restart",
                 engine::Vec2(1.0f, 1.0f), engine::Vec2(-140.0f, -430.0f),
                 engine::Vec2(220.0f, 120.0f), GameEventNames::RestartLevel);
}

}  // namespace

LevelData AddBowlingLevel(World& world, engine::Scene& scene) {
  ZINTMultiObjectPooler* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  if (sectionPool == nullptr) {
    engine::Log::Error("AddBowlingLevel: the scene needs the section pool");
    return {};
  }
  const engine::TemplatePtr lane = LaneTemplate("BowlingLane");
  const engine::TemplatePtr goal = GoalSection("GOAL_Bowling", kLaneColour);
  sectionPool->Pool.push_back({lane, 1, true, true});
  sectionPool->Pool.push_back({goal, 1, true, true});

  LevelData row = NewLevelRow(world, kBowlingLevelName);
  row.ZPosOffset = kLaneLength + 15.0f;
  AuthorBowler(world, *row.Enviroment);
  AuthorRestartButton(*row.Enviroment);
  row.GoalLevelPrefab = goal;
  row.sectionEnviroments = {SectionEnviroment{lane}};
  return row;
}

}  // namespace content
