#include "content/plates_level.h"

#include <string>

#include "characters/runners/swerve.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/camera/rig.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "platform/world.h"
#include "props/contact/contact_props.h"
#include "props/level_props/event_props.h"
#include "props/plates/plate_stack.h"
#include "props/reactions/event_reactions.h"
#include "props/resets/section_resets.h"
#include "props/timer/timer_with_progress.h"

namespace content {
namespace {

using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;
using engine::World;

constexpr float kRoadLength = 60.0f;
constexpr float kCarryHeight = 1.3f;
constexpr float kTimedSeconds = 12.0f;
constexpr const char* kPlate = "CarriedPlate";

constexpr engine::Color kRoadColour{0.55f, 0.6f, 0.7f};
constexpr engine::Color kCarrierColour{0.2f, 0.45f, 0.9f};
constexpr engine::Color kPlateColour{0.95f, 0.95f, 0.9f};
constexpr engine::Color kBarColour{0.9f, 0.3f, 0.2f};
constexpr engine::Color kChestColour{0.6f, 0.4f, 0.15f};

// Plate pick-ups along the road, then two bars sweeping across it at carrying height.
constexpr float kPickupZ[] = {4.0f, 7.0f, 10.0f, 13.0f, 16.0f, 19.0f};
struct Bar {
  const char* name;
  float z;
  float moveTime;
};
constexpr Bar kBars[] = {{"SweepBar0", 27.0f, 1.2f}, {"SweepBar1", 36.0f, 0.9f}};
// Then a beam from each side of the road at carrying height, their tips 1.4 from the middle: a
// carrier kept in the middle clears them, one steered towards a side loses that side's row.
struct Beam {
  const char* name;
  float x, z;
};
constexpr Beam kBeams[] = {{"BeamLeft", -2.7f, 40.0f}, {"BeamRight", 2.7f, 43.0f}};
constexpr Vec3 kBeamSize{2.6f, 0.3f, 0.3f};
// Where the carrier stops; arriving there without a plate loses.
constexpr float kEndZ = 46.0f;
constexpr float kCarrierSpeed = 4.0f;
constexpr float kSteerLimit = 2.5f;

engine::TemplatePtr PlateTemplate() {
  return engine::MakeTemplate(
      kPlate,
      [](SceneObject& root) {
        root.SetTag("Plate");
        root.AddComponent<engine::PhysicsBody>()->SetKinematic(true);
        auto* volume = root.AddComponent<engine::BoxCollider>();
        volume->SetSize(Vec3(0.22f, 0.06f, 0.5f));
        volume->SetTrigger(true);
        root.AddComponent<PlateFallOff>()->IgnoreTags = {"Player", "Plate", "Pickup", "Ground"};
        AddModel(root, Primitive::Cylinder, kPlateColour, Vec3(0.5f, 0.03f, 0.5f));
      },
      "Plate");
}

// Each pick-up adds one plate to whatever carries the player's tag through it.
void AuthorPickup(SceneObject& section, float z, int i) {
  SceneObject* pickup =
      Child(section, ("PlatePickup" + std::to_string(i)).c_str(), Vec3(0.0f, kCarryHeight, z));
  pickup->SetTag("Pickup");
  auto* volume = pickup->AddComponent<engine::SphereCollider>();
  volume->SetRadius(0.8f);
  volume->SetTrigger(true);
  auto* relay = pickup->AddComponent<ZINTOnTriggerAction>();
  relay->CheckTags = {"Player"};
  relay->newEventEnter.AddListener([] { VantorPointEvent::Trigger(PointsMethods::AddPlate, 1); });
  pickup->AddComponent<RemoveOnContact>();
  AddModel(*pickup, Primitive::Cylinder, kPlateColour, Vec3(0.6f, 0.04f, 0.6f));
}

// A bar that sweeps from one side of the road to the other and back, from the start on.
void AuthorBar(SceneObject& section, const Bar& bar) {
  SceneObject* o = Child(section, bar.name, Vec3(-3.0f, kCarryHeight, bar.z));
  o->SetTag("Obstacle");
  o->AddComponent<engine::BoxCollider>()->SetSize(Vec3(1.5f, 0.3f, 0.3f));
  AddModel(*o, Primitive::Box, kBarColour, Vec3(1.5f, 0.3f, 0.3f));
  auto* move = o->AddComponent<MoveObstacle>();
  move->moveTo = Vec3(3.0f, kCarryHeight, bar.z);
  move->moveTime = bar.moveTime;
  move->loop = true;
  move->easeFun = engine::TweenEase::InOutSine;
}

void AuthorBeam(SceneObject& section, const Beam& beam) {
  SceneObject* o = Child(section, beam.name, Vec3(beam.x, kCarryHeight, beam.z));
  o->SetTag("Obstacle");
  o->AddComponent<engine::BoxCollider>()->SetSize(kBeamSize);
  AddModel(*o, Primitive::Box, kBarColour, kBeamSize);
}

engine::TemplatePtr RoadTemplate() {
  return engine::MakeTemplate(
      "PlateRoad",
      [](SceneObject& root) {
        AuthorLongSectionBase(root, kRoadLength, 8.0f, kRoadColour);
        int i = 0;
        for (float z : kPickupZ)
          AuthorPickup(root, z, i++);
        for (const Bar& bar : kBars)
          AuthorBar(root, bar);
        for (const Beam& beam : kBeams)
          AuthorBeam(root, beam);
        AuthorEventLine(root, "EndLine", kEndZ, GameEventNames::ENDREACHED, 1);
        AuthorChest(root, Vec3(0.0f, 0.5f, kRoadLength - 6.0f), kChestColour);
      },
      "PlateRoad");
}

// The carrier walks the road with a plate holder on each side, the player's finger steering it
// sideways; its body goes back to the start on every "SectionPrepare". It must keep a plate:
// losing the last one, or reaching the end line without one, loses the attempt.
void AuthorCarrier(World& world, SceneObject& environment, const engine::TemplatePtr& plate) {
  SceneObject* holder = world.CreateObject("PlateCarrier", &environment);
  SceneObject* carrier = Child(*holder, "Carrier");
  carrier->SetTag("Player");
  auto* body = carrier->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  SceneObject* hull = Child(*carrier, "Hull", Vec3(0.0f, 0.8f, 0.0f));
  hull->SetTag("Player");
  auto* volume = hull->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(0.8f, 1.6f, 0.6f));
  volume->SetTrigger(true);
  AddBodyModel(*hull, kCarrierColour);
  auto* mover = carrier->AddComponent<SwerveTouch>();
  mover->BMoveType = SwerveTouch::BodyMoveType::MoveRigibody;
  mover->RunSpeed = kCarrierSpeed;
  mover->SwipeSpeed = 0.3f;  // 1080 pixels: about 6.5 units at the fixed step of 0.02 s
  mover->xMin = -kSteerLimit;
  mover->xMax = kSteerLimit;
  auto* plates = carrier->AddComponent<PlateHolderMgr>();
  plates->PlateParentLeft = Child(*carrier, "PlatesLeft", Vec3(-0.55f, kCarryHeight, 0.0f));
  plates->PlateParentRight = Child(*carrier, "PlatesRight", Vec3(0.55f, kCarryHeight, 0.0f));
  plates->PlatePrefab = plate;
  holder->AddComponent<ResetMyPosAndRot>();
  for (const char* event : {GameEventNames::PLATELOST, GameEventNames::ENDREACHED}) {
    auto* rule = holder->AddComponent<LoseWithoutPlates>();
    rule->EventName = event;
    rule->plates = plates;
  }

  SceneObject* shot = Child(*holder, "PlatesCam", Vec3(0.0f, 6.0f, -8.0f));
  shot->SetLocalRotation(engine::Euler(25.0f, 0.0f, 0.0f));
  auto* cam = shot->AddComponent<engine::CameraShot>();
  cam->Priority = 25;
  cam->Follow = carrier;
  cam->HasFollowBody = true;
  cam->Body.CameraFollowOffset = Vec3(0.0f, 6.0f, -8.0f);
}

// The timed section: the time left as text and as a bar going from green to red.
void AuthorTimer(SceneObject& environment) {
  // Under the game's screens: the won and death panels cover the time left.
  SceneObject* canvas = AddLevelCanvas(environment, "PlatesHud");
  auto* timer = canvas->AddComponent<TimerWithProgress>();
  timer->StartTime = kTimedSeconds;
  timer->FullColor = engine::Color(0.3f, 0.85f, 0.3f);
  timer->LowColor = engine::Color(0.9f, 0.2f, 0.2f);
  auto place = [](SceneObject& o, float y, const engine::Vec2& size) {
    auto* r = o.AddComponent<engine::RectLayout>();
    r->anchorMin = r->anchorMax = engine::Vec2(0.5f, 1.0f);
    r->anchoredPosition = engine::Vec2(0.0f, y);
    r->sizeDelta = size;
  };
  SceneObject* bar = Child(*canvas, "TimerBar");
  place(*bar, -420.0f, engine::Vec2(700.0f, 40.0f));
  auto* image = bar->AddComponent<engine::Image>();
  image->SetFillMethod(engine::FillMethod::Horizontal);
  image->SetRaycastTarget(false);
  timer->ProgressImg = image;
  SceneObject* text = Child(*canvas, "TimerText");
  place(*text, -500.0f, engine::Vec2(400.0f, 100.0f));
  auto* label = text->AddComponent<engine::TextLabel>();
  label->SetFontSize(80.0f);
  label->SetAlignment(engine::TextAlignment::Middle);
  label->SetRaycastTarget(false);
  timer->TimeTxtUI = label;
}

}  // namespace

LevelData AddPlatesLevel(World& world, engine::Scene& scene) {
  const LevelPools pools = FindLevelPools(scene, "AddPlatesLevel");
  if (!pools) return {};
  ZINTMultiObjectPooler* sectionPool = pools.section;
  ObjectPooler* generalPool = pools.general;
  const engine::TemplatePtr road = RoadTemplate();
  const engine::TemplatePtr goal = GoalSection("GOAL_Plates", kRoadColour);
  const engine::TemplatePtr plate = PlateTemplate();
  sectionPool->Pool.push_back({road, 1, true, true});
  sectionPool->Pool.push_back({goal, 1, true, true});
  generalPool->itemsToPool.push_back({plate, 8, false, true});

  LevelData row = NewLevelRow(world, kPlatesLevelName);
  row.ZPosOffset = kRoadLength + 15.0f;
  AuthorCarrier(world, *row.Enviroment, plate);
  AuthorTimer(*row.Enviroment);
  row.GoalLevelPrefab = goal;
  row.sectionEnviroments = {SectionEnviroment{road}};
  return row;
}

}  // namespace content
