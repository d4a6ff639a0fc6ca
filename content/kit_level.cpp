#include "content/kit_level.h"

#include "camera/camera_helpers.h"
#include "characters/character.h"
#include "characters/input/health.h"
#include "characters/input/input_manager.h"
#include "characters/input/kit_characters.h"
#include "content/authoring.h"
#include "content/throw_level.h"
#include "content/visuals.h"
#include "flow/game_event_names.h"
#include "flow/game_manager.h"
#include "flow/kit_level_manager.h"
#include "flow/multi_object_pooler.h"
#include "platform/camera/rig.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"
#include "platform/world.h"
#include "props/reactions/event_reactions.h"
#include "props/resets/section_resets.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::World;
using Korvani::Tools::MyGameManager;

constexpr engine::Color kGroundColour{0.55f, 0.6f, 0.7f};
constexpr engine::Color kPlayerColour{0.2f, 0.8f, 0.4f};
constexpr engine::Color kSpikeColour{0.85f, 0.2f, 0.2f};
constexpr engine::Color kFlagColour{1.0f, 0.85f, 0.1f};
constexpr engine::Color kExitColour{0.35f, 0.35f, 0.4f};
constexpr float kRoadLength = 30.0f;
constexpr float kRoadWidth = 8.0f;
// The goal section comes after the road's end.
constexpr float kGoalStep = 45.0f;
constexpr engine::Vec2 kStickCentre{260.0f, 520.0f};
constexpr float kStickSize = 360.0f;
const Vec3 kCameraOffset(0.0f, 6.0f, -7.0f);

// The kit player: a dynamic upright body moved by the kit stick, one hit point, its camera
// target, and its start pose taken back on "SectionPrepare".
engine::TemplatePtr KitPlayerTemplate() {
  return engine::MakeTemplate(
      "KitPlayer",
      [](SceneObject& o) {
        Child(o, "GroundCheck");
        auto* character = o.AddComponent<Character>();
        character->CharacterType = Character::CharacterTypes::Player;
        character->CameraTarget = Child(o, "CameraTarget", Vec3(0.0f, 1.0f, 0.0f));
        auto* body = o.AddComponent<engine::PhysicsBody>();
        body->SetMass(1.0f);
        body->SetConstraints(engine::kFreezeRotation);
        auto* capsule = o.AddComponent<engine::CapsuleCollider>();
        capsule->SetCenter(Vec3(0.0f, 0.9f, 0.0f));
        capsule->SetRadius(0.4f);
        capsule->SetHeight(1.8f);
        auto* mover = o.AddComponent<PhysicsBodyCharacter>();
        mover->CameraBased = false;
        mover->Speed = 5.0f;
        auto* health = o.AddComponent<Korvani::Tools::Health>();
        health->InitialHealth = 1;
        health->MaximumHealth = 1;
        health->DisableModelOnDeath = false;
        o.AddComponent<ResetMyPosAndRot>()->IsKinematicAfterReset = false;
        AddBodyModel(o, kPlayerColour);
      },
      "Player");
}

// A trigger box at a local point of the section.
SceneObject* Volume(SceneObject& section, const char* name, const Vec3& local, const Vec3& size) {
  SceneObject* o = Child(section, name, local);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetTrigger(true);
  return o;
}

engine::TemplatePtr KitSectionTemplate(engine::Ref<MyGameManager> gameManager) {
  return engine::MakeTemplate(
      "KitSection1",
      [gameManager](SceneObject& root) {
        AuthorLongSectionBase(root, kRoadLength, kRoadWidth, kGroundColour);
        // The spikes leave a lane on the right (x from 2 to 4) to walk past them.
        const Vec3 spikes(-1.0f, 0.4f, 8.0f);
        const Vec3 spikesSize(6.0f, 0.8f, 1.0f);
        SceneObject* spikeStrip = Volume(root, "Spikes", spikes, spikesSize);
        spikeStrip->SetTag("Spike");
        AddModel(*spikeStrip, engine::Primitive::Box, kSpikeColour, spikesSize);
        spikeStrip->AddComponent<KitRespawnZone>()->RespawnPoint = root.Find("Start");

        SceneObject* flag =
            Volume(root, "Flag", Vec3(0.0f, 1.0f, 22.0f), Vec3(kRoadWidth, 2.0f, 1.0f));
        AddModel(*flag, engine::Primitive::Cylinder, kFlagColour, Vec3(0.2f, 1.0f, 0.2f),
                 Vec3(3.0f, 0.0f, 0.0f), "Pole");
        auto* goal = flag->AddComponent<ZINTOnTrigerEnterMM>();
        goal->CheckTags = {"Player"};
        goal->TriggerEventName = GameEventNames::SectionCompleted;

        // A signpost past the spikes by the lane: a player walking by turns to look at it.
        SceneObject* sign = Child(root, "Signpost", Vec3(3.5f, 1.0f, 15.0f));
        AddModel(*sign, engine::Primitive::Box, kFlagColour, Vec3(0.8f, 0.5f, 0.1f));
        sign->AddComponent<engine::SphereCollider>()->SetTrigger(true);
        auto* look = sign->AddComponent<CheckNearBy>();
        look->TriggerRadius = 2.5f;
        look->TagsToCheck = {"Player"};

        // Below the road: whoever falls off it has lost the attempt.
        SceneObject* floor = Volume(root, "FallFloor", Vec3(0.0f, -6.0f, 0.5f * kRoadLength),
                                    Vec3(60.0f, 1.0f, 80.0f));
        auto* fall = floor->AddComponent<ZINTOnTriggerAction>();
        fall->CheckTags = {"Player"};
        fall->newEventEnter.Add(gameManager.Get(), "GameOverManual");
      },
      "KitSection1");
}

// The kit camera: a follow shot with a confiner that the level manager gives its bounds.
void AuthorKitCamera(SceneObject& enviroment) {
  SceneObject* cam = Child(enviroment, "KitCam", kCameraOffset);
  cam->SetLocalRotation(engine::Euler(35.0f, 0.0f, 0.0f));
  auto* shot = cam->AddComponent<engine::CameraShot>();
  shot->Priority = 40;
  shot->HasFollowBody = true;
  shot->Body.CameraFollowOffset = kCameraOffset;
  cam->AddComponent<engine::CameraConfiner>();
  cam->AddComponent<RigCameraController>();
}

}  // namespace

LevelData AddKitLevel(World& world, engine::Scene& scene) {
  auto* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  auto* gameManager = FindInRoots<MyGameManager>(scene);
  if (sectionPool == nullptr || gameManager == nullptr) {
    engine::Log::Error("AddKitLevel: the scene needs the section pool and the game manager");
    return {};
  }
  Korvani::Tools::LevelManager::RegisterOperations();
  const engine::TemplatePtr goal = ThrowSectionTemplate("GOAL_Kit", {}, false);
  LevelData row =
      OneSectionLevel(world, *sectionPool, "KitLevel",
                      KitSectionTemplate(engine::Ref<MyGameManager>(gameManager)), goal, kGoalStep);

  // The manager is a global single instance: a scene root of its own, switched with the level.
  SceneObject* managerObject = world.CreateObject("KitLevelManager");
  managerObject->SetActive(false);
  auto* bounds = managerObject->AddComponent<engine::BoxCollider>();
  bounds->SetTrigger(true);
  bounds->SetCenter(Vec3(0.0f, 5.0f, 0.5f * kRoadLength - 6.0f));
  bounds->SetSize(Vec3(kRoadWidth + 16.0f, 20.0f, kRoadLength + 20.0f));
  auto* manager = managerObject->AddComponent<Korvani::Tools::LevelManager>();
  manager->PlayerPrefabs = {KitPlayerTemplate()};
  manager->PlayerParent = row.Enviroment;
  // The kit input reads the stick from the named axes, on a root of its own for the same reason.
  SceneObject* inputObject = world.CreateObject("KitInput");
  inputObject->SetActive(false);
  inputObject->AddComponent<Korvani::Tools::InputManager>()->InputForcedMode =
      Korvani::Tools::InputManager::InputForcedModes::Desktop;
  auto* switched = row.Enviroment->AddComponent<SwitchWithLevel>();
  switched->Objects.emplace_back(managerObject);
  switched->Objects.emplace_back(inputObject);

  AuthorKitCamera(*row.Enviroment);
  // A stick at the bottom left for a finger: it holds the axes the kit input reads, so touch and
  // keys walk alike. Under the game's screens, which take their presses first.
  SceneObject* controls = AddLevelCanvas(*row.Enviroment, "KitControls");
  SceneObject* stickObject = Child(*controls, "KitStick");
  stickObject->AddComponent<engine::RectLayout>(engine::Vec2(0.0f, 0.0f), kStickCentre,
                                                engine::Vec2(kStickSize));
  auto* stick = stickObject->AddComponent<engine::OnScreenJoystick>();
  stick->horizontalAxis = "Player1_Horizontal";
  stick->verticalAxis = "Player1_Vertical";
  // On the right, between the start screen's buttons and below the game's HUD values.
  engine::Button* exit =
      AddScreenButton(*controls, "ExitButton", kExitColour, "Exit", engine::Vec2(1.0f),
                      engine::Vec2(-140.0f, -820.0f), engine::Vec2(220.0f, 120.0f));
  exit->OnClick().Add(manager, "GotoLevel", std::string("Game"));
  return row;
}

}  // namespace content
