/*
 * Builds the rocket level as templates that the pools hand out, plus the HUD controls that go with
 * it. The level function makes the rocket, bomb and missile templates first, because the section
 * template captures them and plants them in its components. Inside the section the parts mostly
 * meet through tags, layers and game events: trigger gates raise events as the plane passes, and
 * other objects act on them. The HUD function stores its buttons in the GUI manager, and the
 * level's leave handler later finds the panel again through one of those buttons, so the two rely
 * on the same panel layout.
 */
#include "content/rocket_level.h"

#include <string>

#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "characters/runners/runners.h"
#include "content/authoring.h"
#include "content/visuals.h"
#include "flow/button_game_event.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "hud/gui_manager.h"
#include "platform/animation/animation.h"
#include "platform/camera/rig.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/pool_lifecycle.h"
#include "platform/projectile_limit.h"
#include "platform/scene.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "props/reactions/event_reactions.h"
#include "weapons/bombs/explode_me.h"
#include "weapons/bombs/rockets.h"

namespace content {
namespace {

using engine::Primitive;
using engine::SceneObject;
using engine::Vec3;

// Both groups of foes are put on this layer, and the blast masks and the foes have to agree on it.
// The mask form is a single bit: 1 << 12 = 4096.
constexpr int kTargetLayer = 12;
constexpr int kTargetMask = 1 << kTargetLayer;
constexpr int kSledLayer = 13;
// Sets the ground's length and the row's offset together, and the wingman's waypoint lies 100
// units beyond it. The gates, foes and launcher have z values of their own, which do not move with
// it.
constexpr float kRangeLength = 100.0f;
// Shared by the plane, its spawn point, the wingman, the seeker and the gates, so that they stay
// on one level. The reticle subtracts it again to get back down to the ground.
constexpr float kPlaneHeight = 12.0f;
constexpr const char* kPlacedRocket = "PlacedRocket";
constexpr const char* kPlaneBomb = "PlaneBomb";
constexpr const char* kMissile = "HomingMissile";
// Counts the HUD icons only; the bomb's pool row has its own number, so a change here needs a look
// there too.
constexpr int kBombSlots = 4;

constexpr engine::Color kGroundColour{0.62f, 0.55f, 0.4f};
constexpr engine::Color kPlaneColour{0.3f, 0.65f, 0.3f};
constexpr engine::Color kRocketColour{0.9f, 0.9f, 0.95f};
constexpr engine::Color kSledColour{0.45f, 0.3f, 0.15f};
constexpr engine::Color kBombColour{0.15f, 0.15f, 0.15f};
constexpr engine::Color kMissileColour{0.9f, 0.15f, 0.1f};
constexpr engine::Color kFoeColour{0.8f, 0.25f, 0.6f};
constexpr engine::Color kRangeColour{0.95f, 0.85f, 0.2f, 0.35f};

constexpr Vec3 kFoeSize{1.0f, 2.0f, 1.0f};
// Straight ahead of the sled, which starts at z = 20 and reaches from x = -5 to 5, so a sled
// pushed forward meets both. They stand 4 apart, within the sled's blast radius of 7.
constexpr Vec3 kSledFoes[] = {{-2.0f, 0.0f, 36.0f}, {2.0f, 0.0f, 36.0f}};
// Centred on the painted bombing range (z = 54 to 70) and 3 apart, so one bomb of radius 6 landing
// between them can reach both.
constexpr Vec3 kRangeFoes[] = {{-1.5f, 0.0f, 62.0f}, {1.5f, 0.0f, 62.0f}};

// Settings common to the sled and the falling bombs. What sets the blast off is left out: each
// caller must add the collision flag and its own tags afterwards.
void Blast(ExplodeMe& blast, SceneObject* model, float radius) {
  blast.model = model;
  blast.affectOthers = true;
  blast.radius = radius;
  blast.disableColliderOnExpl = true;
  blast.layerCheck = kTargetMask;
  blast.layerCheckParts = kTargetMask;
  blast.ResetTime = 3.0f;
}

// A rocket as the section pool hands it out: its mount (dragged and stuck) carries the model.
engine::TemplatePtr PlacedRocketTemplate() {
  return engine::MakeTemplate(kPlacedRocket, [](SceneObject& root) {
    SceneObject* mount = Child(root, "Mount");
    auto* shell = AddModel(*mount, Primitive::Capsule, kRocketColour, Vec3(0.4f, 0.4f, 1.4f));
    // The reticle component sits on the root but moves the child mount, so the model shifts
    // relative to the pooled object's root. Its renderer list must name the shell created just
    // above.
    auto* reticle = root.AddComponent<MoveTargetReticle>();
    reticle->m_TransToMove = mount;
    reticle->RocketRendere = {shell};
    reticle->CooldownDuration = 0.2f;
    reticle->PushForce = 30.0f;
    // The sled is the one object authored on this layer, which keeps the foes and the ground out
    // of the reticle's mask.
    reticle->layerMask = 1 << kSledLayer;
    reticle->TagsCantAttach = {"Ground"};
  });
}

// Colour and radius are captured by value because the builder can run after this call has
// returned.
engine::TemplatePtr FallingBomb(const char* name, const engine::Color& colour, float radius) {
  return engine::MakeTemplate(
      name,
      [colour, radius](SceneObject& root) {
        SceneObject* model = Child(root, "Model");
        AddModel(*model, Primitive::Sphere, colour, Vec3(0.6f));
        auto* body = root.AddComponent<engine::PhysicsBody>();
        // Starts kinematic, so gravity does not pull on it while it is still held.
        body->SetKinematic(true);
        body->SetMass(1.0f);
        root.AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        auto* blast = root.AddComponent<ExplodeMe>();
        Blast(*blast, model, radius);
        blast->exlodeOnCollision = true;
        // Unlike the sled, a bomb also goes off on the ground, so a near miss can still catch a
        // foe inside its radius.
        blast->tagsCollide = {"Ground", "Enemy"};
        blast->SetBombIsDetached(true);
        root.AddComponent<engine::PoolLifecycle>();
        auto* limit = root.AddComponent<engine::ProjectileLimit>();
        // Bounds for a bomb that meets neither ground nor enemy, such as one dropped past the end
        // of the range: a height well below the ground's top at 0, and a time.
        limit->KillHeight = -20.0f;
        limit->LifeTime = 8.0f;
      },
      "Bomb");
}

engine::TemplatePtr MissileTemplate() {
  return engine::MakeTemplate(
      kMissile,
      [](SceneObject& root) {
        AddModel(root, Primitive::Capsule, kMissileColour, Vec3(0.3f, 0.3f, 1.0f));
        auto* body = root.AddComponent<engine::PhysicsBody>();
        // Without gravity the path comes from the missile component alone, which drives this same
        // body. The target is not set here; it is given to the launcher in the section.
        body->SetUseGravity(false);
        root.AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
        auto* missile = root.AddComponent<Missle>();
        missile->rocketRgb = body;
        missile->turn = 4.0f;
        missile->rocketSpeed = 16.0f;
        root.AddComponent<engine::PoolLifecycle>();
        // At speed 16, six seconds allow about 96 units of flight. From the launcher at (12, 1,
        // 75) to the plane at the alarm, (0, 12, 63), is about 20 units, so there is ample time to
        // arrive.
        root.AddComponent<engine::ProjectileLimit>()->LifeTime = 6.0f;
      },
      "Missile");
}

// The sled the rockets stick to: a tall back board to aim at, going off against the enemies.
void AuthorSled(SceneObject& section) {
  // The board is 3 high and centred at y = 2, so it spans 0.5 to 3.5 and clears the ground, whose
  // top is at 0.
  SceneObject* sled = Child(section, "Sled", Vec3(0.0f, 2.0f, 20.0f));
  sled->SetTag("Cart");
  sled->SetLayer(kSledLayer);
  auto* body = sled->AddComponent<engine::PhysicsBody>();
  body->SetMass(2.0f);
  // It slides above the ground without turning: only the enemies set it off.
  body->SetUseGravity(false);
  // Leaves only x and z free. With gravity off, an upward or downward push would otherwise carry
  // it off its height for good.
  body->SetConstraints(engine::kFreezeRotation | engine::kFreezePositionY);
  const Vec3 size(10.0f, 3.0f, 1.0f);
  sled->AddComponent<engine::BoxCollider>()->SetSize(size);
  SceneObject* model = Child(*sled, "Model");
  AddModel(*model, Primitive::Box, kSledColour, size);
  auto* blast = sled->AddComponent<ExplodeMe>();
  Blast(*blast, model, 7.0f);
  blast->exlodeOnCollision = true;
  // Ground and rockets are left out, so sticking rockets to the sled does not set it off.
  blast->tagsCollide = {"Enemy"};
}

// The root carries the kinematic body, the mover and the bomb dropper, while the hull child
// carries the collider and the models. The bomb template is filled in afterwards by the section
// builder.
void AuthorPlane(SceneObject& section) {
  SceneObject* plane = Child(section, "Plane", Vec3(0.0f, kPlaneHeight, 0.0f));
  plane->SetTag("Player");
  auto* body = plane->AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  SceneObject* hull = Child(*plane, "Hull");
  // Tagged like its parent, because the collider is on this child: a gate's tag check then matches
  // whichever of the two objects it looks at.
  hull->SetTag("Player");
  hull->AddComponent<engine::BoxCollider>()->SetSize(Vec3(3.0f, 1.0f, 2.5f));
  AddModel(*hull, Primitive::Capsule, kPlaneColour, Vec3(1.0f, 0.9f, 2.6f));
  AddModel(*hull, Primitive::Box, kPlaneColour, Vec3(5.0f, 0.15f, 0.9f), Vec3(0.0f), "Wings");
  auto* mover = plane->AddComponent<AutoMove>();
  mover->UseRgbMove = true;
  // Sets the timing of the run: from z = 0 the plane's centre reaches the bombing gate at 45 after
  // 9 seconds, the alarm at 63 after 12.6 and the end gate at 90 after 18.
  mover->runSpeed = 5.0f;
  mover->localRgb = body;
  auto* dropper = plane->AddComponent<BombReleaseAutFly>();
  dropper->prefabBomb = nullptr;  // set by the level with the pooled template
  dropper->bombHolder = Child(*plane, "BombHolder", Vec3(0.0f, -1.0f, 0.0f));
  dropper->bombSpeed = 20.0f;
  dropper->zOffset = 0.0f;
  // A child of the plane, so it travels along below it. The local height 0.1 - 12 puts it at 0.1
  // in the world, just above the painted range, whose top is at 0.055.
  SceneObject* reticle = Child(*plane, "Reticle", Vec3(0.0f, 0.1f - kPlaneHeight, 0.0f));
  AddModel(*reticle, Primitive::Cylinder, kMissileColour, Vec3(1.5f, 0.02f, 1.5f));

  // Placed under the section, not the plane, and moved by following. Its starting place equals the
  // plane's position plus the follow offset, (0, 12 + 8, -14), so the two must be changed together
  // to avoid a jump at the start.
  SceneObject* shot = Child(section, "PlaneCam", Vec3(0.0f, kPlaneHeight + 8.0f, -14.0f));
  shot->SetLocalRotation(engine::Euler(35.0f, 0.0f, 0.0f));
  auto* cam = shot->AddComponent<engine::CameraShot>();
  cam->Priority = 25;
  cam->Follow = plane;
  cam->HasFollowBody = true;
  cam->Body.CameraFollowOffset = Vec3(0.0f, 8.0f, -14.0f);
}

// The wingman flies beside the plane towards the far end of the range and drops its own bomb
// with each of the plane's; it starts with the run.
void AuthorWingman(SceneObject& section, const engine::TemplatePtr& bomb) {
  // Four units to the side leaves a narrow gap: the plane's wings end at x = -2.5 and the
  // wingman's begin at -2.7.
  SceneObject* wingman = Child(section, "Wingman", Vec3(-4.0f, kPlaneHeight, 0.0f));
  // The seeker looks for this tag. It also keeps the wingman from tripping the gates, which it
  // flies through as well but which accept only "Player".
  wingman->SetTag("Wingman");
  auto* body = wingman->AddComponent<engine::PhysicsBody>();
  body->SetUseGravity(false);
  wingman->AddComponent<engine::BoxCollider>()->SetSize(Vec3(2.0f, 0.6f, 1.6f));
  AddModel(*wingman, Primitive::Capsule, kPlaneColour, Vec3(0.6f, 0.5f, 1.6f));
  AddModel(*wingman, Primitive::Box, kPlaneColour, Vec3(2.6f, 0.1f, 0.5f), Vec3(0.0f), "Wings");
  auto* fly = wingman->AddComponent<AutMoveForward>();
  fly->m_Speed = 5.0f;
  fly->turnDegree = 1.0f;
  // Same x and height as the wingman, so the course is straight, and 100 units past the ground's
  // end, so the target is not reached while crossing the range.
  fly->rocketTarget =
      Child(section, "WingmanWaypoint", Vec3(-4.0f, kPlaneHeight, kRangeLength + 100.0f));
  fly->SetEnabled(false);
  auto* start = wingman->AddComponent<DoActionOnFeedBack>();
  start->ConditionFeddback = GameEventNames::SectionStart;
  // The listener holds a reference it checks on each call, not a bare pointer, so an event
  // arriving after the component is gone does nothing.
  const engine::Ref<AutMoveForward> flyRef(fly);
  start->DoEvent.AddListener([flyRef] {
    if (AutMoveForward* f = flyRef.Get()) f->SetEnabled(true);
  });
  auto* rack = wingman->AddComponent<BombRelease>();
  rack->prefabBomb = bomb;
  rack->bombHolder = Child(*wingman, "BombHolder", Vec3(0.0f, -0.8f, 0.0f));
  rack->bombSpeed = 20.0f;
}

// A seeker parked over the launcher: the missile alarm sets it homing on the wingman, which it
// passes close by and then flies on straight.
void AuthorSeeker(SceneObject& section) {
  SceneObject* seeker = Child(section, "Seeker", Vec3(-12.0f, kPlaneHeight, 78.0f));
  AddModel(*seeker, Primitive::Sphere, kMissileColour, Vec3(0.8f));
  auto* follow = seeker->AddComponent<MissileFollow>();
  // Must match the tag set on the wingman, letter for letter.
  follow->targetTag = "Wingman";
  // Faster than the wingman's 5, so it can close in from behind as well as from ahead.
  follow->speed = 9.0f;
  follow->focusDistance = 3.0f;
  auto* alarm = seeker->AddComponent<DoActionOnFeedBack>();
  alarm->ConditionFeddback = GameEventNames::STARTMISSLE;
  const engine::Ref<MissileFollow> followRef(follow);
  alarm->DoEvent.AddListener([followRef] {
    if (MissileFollow* f = followRef.Get()) f->IsReady = true;
  });
}

// A trigger volume across the range that raises `eventName` (with `value`) as the plane passes.
void EventGate(SceneObject& section, const char* name, float z, const char* eventName,
               const char* value = nullptr) {
  // The volume reaches from 8 to 16 in height and 10 to each side, which takes in the plane's hull
  // but stays clear of the foes and the sled below.
  SceneObject* gate = Child(section, name, Vec3(0.0f, kPlaneHeight, z));
  auto* volume = gate->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(20.0f, 8.0f, 0.5f));
  volume->SetTrigger(true);
  auto* relay = gate->AddComponent<ZINTOnTriggerAction>();
  relay->CheckTags = {"Player"};
  // Two ways to raise the event: with a value, a listener triggers it directly together with that
  // value; without one, a helper component on the gate raises the name alone.
  if (value != nullptr) {
    // Captured by value, since the parameters no longer exist when the plane reaches the gate.
    const engine::Text event(eventName);
    const engine::ValueText v(value);
    relay->newEventEnter.AddListener([event, v] { MMGameEvent::Trigger(event, v); });
  } else {
    auto* raise = gate->AddComponent<HelpTriggerGameEvent>();
    raise->GameEventName = eventName;
    relay->newEventEnter.Add(raise, "TriggerGameEvent");
  }
}

// The missile alarm across the range: the plane flying into it sets the launcher and the seeker
// off.
void AuthorMissileAlarm(SceneObject& section, float z) {
  // Lies 18 units after the bombing gate, which gives the plane 3.6 seconds over the range before
  // the missile starts.
  SceneObject* gate = Child(section, "MissileAlarm", Vec3(0.0f, kPlaneHeight, z));
  auto* volume = gate->AddComponent<engine::BoxCollider>();
  volume->SetSize(Vec3(20.0f, 8.0f, 0.5f));
  volume->SetTrigger(true);
  auto* alarm = gate->AddComponent<ActionOnTriggerMM>();
  alarm->useOnTriggerEnter = true;
  alarm->TagsToCheck = {"Player"};
  // The seeker's alarm waits for this same event name, so both must change together.
  alarm->TriggerEnterEventNameGOOD = GameEventNames::STARTMISSLE;
}

// The three templates are captured by value, so the section can be built whenever the pool asks
// for it.
engine::TemplatePtr RocketSection(const engine::TemplatePtr& rocket,
                                  const engine::TemplatePtr& bomb,
                                  const engine::TemplatePtr& missile) {
  return engine::MakeTemplate(
      "RocketSection",
      [rocket, bomb, missile](SceneObject& root) {
        Child(root, "Start");
        Child(root, "Active")->SetActive(false);
        // One unit thick and centred at y = -0.5, which puts the walking surface at 0; centred at
        // half its length, it runs from z = 0 to 100.
        SceneObject* ground = Child(root, "Ground", Vec3(0.0f, -0.5f, kRangeLength * 0.5f));
        ground->SetTag("Ground");
        const Vec3 size(30.0f, 1.0f, kRangeLength);
        ground->AddComponent<engine::BoxCollider>()->SetSize(size);
        AddModel(*ground, Primitive::Box, kGroundColour, size);
        Child(root, "PlayerSpawn", Vec3(0.0f, kPlaneHeight, 0.0f))->AddComponent<TypeSpawnPoint>();
        Child(root, "Rockets")->AddComponent<RocketManager>()->PrefabRocket = rocket;
        AuthorSled(root);
        AuthorPlane(root);
        // Has to follow the plane's authoring, which creates the object looked up here and leaves
        // its bomb template null. The launcher's target below depends on the same order.
        root.Find("Plane")->GetComponent<BombReleaseAutFly>()->prefabBomb = bomb;
        AuthorWingman(root, bomb);
        AuthorSeeker(root);
        SceneObject* launcher = Child(root, "MissileLauncher", Vec3(12.0f, 1.0f, 75.0f));
        AddModel(*launcher, Primitive::Cylinder, kMissileColour, Vec3(1.5f, 2.0f, 1.5f));
        auto* launch = launcher->AddComponent<MissleLauncher>();
        launch->prefabMissle = missile;
        launch->missleTarget = root.Find("Plane");
        // A painted marker with no collider, so bombs fall through it to the ground. It spans z =
        // 54 to 70.
        AddModel(root, Primitive::Box, kRangeColour, Vec3(14.0f, 0.05f, 16.0f),
                 Vec3(0.0f, 0.03f, 62.0f), "BombingRange");
        EventGate(root, "BombingRangeStart", 45.0f, GameEventNames::READYTOBOMB);
        AuthorMissileAlarm(root, 63.0f);
        // The value goes along with the event, so this gate takes the listener path of the helper,
        // unlike the bombing gate.
        EventGate(root, "RangeEnd", 90.0f, GameEventNames::GameOver, "Player");
        // Numbers the foes for their names and restarts for the second group: SledFoe0 and
        // SledFoe1, then RangeFoe0 and RangeFoe1.
        int i = 0;
        for (const Vec3& at : kSledFoes)
          AuthorOneLimbEnemy(root, "SledFoe" + std::to_string(i++), at, kTargetLayer, kFoeColour,
                             kFoeSize);
        i = 0;
        for (const Vec3& at : kRangeFoes)
          AuthorOneLimbEnemy(root, "RangeFoe" + std::to_string(i++), at, kTargetLayer, kFoeColour,
                             kFoeSize);
      },
      "RocketSection");
}

// A click calls the raiser's action with the event name, bound as a string of its own. The button
// starts hidden, so showing its panel is not enough: each button must be switched on as well.
engine::Button* EventButton(SceneObject& parent, const char* name, const char* eventName) {
  auto* button = engine::World::Get().CreateObject(name, &parent)->AddComponent<engine::Button>();
  auto* raiser = button->Owner().AddComponent<Korvani::Tools::ButtonMMGameEvent>();
  button->OnClick().Add(raiser, "ButtonAction", std::string(eventName));
  button->Owner().SetActive(false);
  return button;
}

}  // namespace

// Fills the GUI manager's rocket fields and leaves both the panel and the bomb display hidden.
void AddRocketHud(SceneObject& hud, Korvani::Tools::GUIManager& gui) {
  engine::World& w = engine::World::Get();
  SceneObject* panel = w.CreateObject("RocketPanel", &hud);
  gui.ROCKETADDBTN = EventButton(*panel, "ROCKETADDBTN", GameEventNames::ROCKETADD);
  gui.ROCKETREMOVEBTN = EventButton(*panel, "ROCKETREMOVEBTN", GameEventNames::ROCKETREMOVE);
  gui.ROCKETCONFIRMBTN = EventButton(*panel, "ROCKETCONFIRMBTN", GameEventNames::ROCKETCONFIRM);
  // The confirm button also shows the fire button.
  gui.ROCKETBOOSTBTN = EventButton(*panel, "ROCKETBOOSTBTN", GameEventNames::FIREROCKET);
  gui.ROCKETRETRYBTN = EventButton(*panel, "ROCKETRETRYBTN", "RestartLevel");
  // Runs in addition to the event bound by the button helper. The manager is captured by reference
  // and so must outlive the button; the fire button is looked up at the click and skipped if it is
  // gone.
  gui.ROCKETCONFIRMBTN->OnClick().AddListener([&gui] {
    if (engine::Button* fire = gui.ROCKETBOOSTBTN.Get()) fire->Owner().SetActive(true);
  });
  auto* text = w.CreateObject("ROCKETAVAILABLETEXT", panel)->AddComponent<engine::TextLabel>();
  gui.ROCKETAVAILABLETEXT = text;
  panel->SetActive(false);
  // Sits beside the rocket panel and not under it, so the two are shown and hidden independently.
  SceneObject* ready = w.CreateObject("BombUIReady", &hud);
  gui.BombUIReady = ready->AddComponent<engine::Image>();
  // The plane's bomb slots: one icon each, faded out as its bomb goes.
  for (int i = 0; i < kBombSlots; ++i) {
    SceneObject* icon = w.CreateObject("BombIcon" + std::to_string(i), ready);
    // Appended in slot order, so BombIcon0 comes before BombIcon1 in the manager's list.
    gui.HudBulletsYellow.emplace_back(icon->AddComponent<engine::Image>());
  }
  ready->SetActive(false);
}

// Returns an empty row when the pools are not found, before anything has been created or added to
// them.
LevelData AddRocketLevel(engine::World& world, engine::Scene& scene) {
  const LevelPools pools = FindLevelPools(scene, "AddRocketLevel");
  if (!pools) return {};
  ZINTMultiObjectPooler* sectionPool = pools.section;
  ObjectPooler* generalPool = pools.general;
  // Each template is made once and shared between the pool rows and the section's components.
  // Calling a template function again would give a separate template that the pool rows do not
  // name.
  const engine::TemplatePtr rocket = PlacedRocketTemplate();
  const engine::TemplatePtr bomb = FallingBomb(kPlaneBomb, kBombColour, 6.0f);
  const engine::TemplatePtr missile = MissileTemplate();
  const engine::TemplatePtr section = RocketSection(rocket, bomb, missile);
  const engine::TemplatePtr goal = GoalSection("GOAL_Rocket", kGroundColour);
  // The level's own pieces and the placed rocket go to the section pool, the bomb and the missile
  // to the general one.
  sectionPool->Pool.push_back({section, 1, true, true});
  sectionPool->Pool.push_back({goal, 1, true, true});
  sectionPool->Pool.push_back({rocket, 2, true, true});
  generalPool->itemsToPool.push_back({bomb, 4, true, true});
  generalPool->itemsToPool.push_back({missile, 1, true, true});

  LevelData row = NewLevelRow(world, kRocketLevelName);
  row.GoalLevelPrefab = goal;
  // Equal to the ground's length, so the offset and the end of the ground stay in step.
  row.ZPosOffset = kRangeLength;
  // The HUD's rocket controls, which the level's start shows, go with the level.
  auto* leave =
      world.CreateObject("RocketHudSwitch", row.Enviroment.Get())->AddComponent<ActionOnDisable>();
  // Runs when this object under the level's environment is disabled. The manager, the button and
  // its parent may each be missing by then, so each is checked. The panel is found as the add
  // button's parent, so that button must stay directly under it.
  leave->onDisableEvent.AddListener([] {
    const Korvani::Tools::GUIManager* gui = Korvani::Tools::GUIManager::TryInstance();
    if (const engine::Button* add = gui != nullptr ? gui->ROCKETADDBTN.Get() : nullptr) {
      if (SceneObject* panel = add->Owner().Parent()) panel->SetActive(false);
    }
  });
  // The same template as in the section pool's row above, not a second copy.
  row.sectionEnviroments.push_back(SectionEnviroment{section});
  return row;
}

}  // namespace content
