/*
 * Shared building blocks from which levels assemble their sections, characters, props, cameras,
 * screen buttons and table rows. Most of them create their objects through Child, which parents a
 * new object and places it locally. A section's author function lays the base first and adds props
 * to it; OneSectionLevel then enters the section and goal templates in the section pool and
 * returns the level's row, to which AddLevelShot can add a camera.
 */
#include "content/authoring.h"

#include <string>

#include "characters/character.h"
#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "content/visuals.h"
#include "flow/button_game_event.h"
#include "flow/coins.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/camera/rig.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/pool_lifecycle.h"
#include "platform/projectile_limit.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "platform/world.h"
#include "props/level_props/event_props.h"
#include "props/reactions/event_reactions.h"
#include "weapons/bombs/carried_bomb.h"

namespace content {

// The object is created in the world that World::Get returns, so that must be the world the parent
// belongs to. The position is relative to the parent.
engine::SceneObject* Child(engine::SceneObject& parent, const char* name,
                           const engine::Vec3& local) {
  engine::SceneObject* o = engine::World::Get().CreateObject(name, &parent);
  o->SetLocalPosition(local);
  return o;
}

void AuthorSectionBase(engine::SceneObject& section, const engine::Color& groundColour) {
  Child(section, "Start");
  Child(section, "Active")->SetActive(false);
  // The slab is 1 thick and centred at -0.5, so its top is at y 0 and props can use their own half
  // height as y. Along z it runs from -4 to 20, and a section placed 24 further on starts where
  // this one ends.
  engine::SceneObject* ground = Child(section, "Ground", engine::Vec3(0.0f, -0.5f, 8.0f));
  ground->SetTag("Ground");
  const engine::Vec3 size(24.0f, 1.0f, 24.0f);
  ground->AddComponent<engine::BoxCollider>()->SetSize(size);
  AddModel(*ground, engine::Primitive::Box, groundColour, size);
  Child(section, "PlayerSpawn")->AddComponent<TypeSpawnPoint>();
}

engine::TemplatePtr GoalSection(const char* name, const engine::Color& groundColour) {
  // The colour is captured by value because the template's function can run after the caller's
  // reference has ended.
  return engine::MakeTemplate(
      name, [groundColour](engine::SceneObject& root) { AuthorSectionBase(root, groundColour); },
      name);
}

void AuthorLongSectionBase(engine::SceneObject& section, float length, float width,
                           const engine::Color& groundColour) {
  Child(section, "Start");
  Child(section, "Active")->SetActive(false);
  // The centre moves with the length so that the near edge stays at z -4, as in AuthorSectionBase.
  // A length of 30 puts the centre at 11 and the far edge at 26.
  engine::SceneObject* ground =
      Child(section, "Ground", engine::Vec3(0.0f, -0.5f, 0.5f * length - 4.0f));
  ground->SetTag("Ground");
  const engine::Vec3 size(width, 1.0f, length);
  ground->AddComponent<engine::BoxCollider>()->SetSize(size);
  AddModel(*ground, engine::Primitive::Box, groundColour, size);
  Child(section, "PlayerSpawn")->AddComponent<TypeSpawnPoint>();
}

// Numbering restarts at Coin0 with each call, so two calls on one section give repeated names. An
// empty list adds nothing.
void AddCoinPickups(engine::SceneObject& section, std::initializer_list<engine::Vec3> points) {
  int i = 0;
  for (const engine::Vec3& at : points) {
    engine::SceneObject* coin = Child(section, ("Coin" + std::to_string(i++)).c_str(), at);
    coin->SetTag("Coin");
    auto* volume = coin->AddComponent<engine::SphereCollider>();
    volume->SetRadius(0.6f);
    // As a trigger the coin reports the player's touch without blocking the way.
    volume->SetTrigger(true);
    coin->AddComponent<CoinPick>();
    AddCoinModel(*coin);
  }
}

// One object serves as both the level's root and the parent of its sections. Templates are left
// for the caller to fill in, as OneSectionLevel does.
LevelData NewLevelRow(engine::World& world, const std::string& levelName) {
  LevelData row;
  engine::SceneObject* root = world.CreateObject(levelName);
  row.rootLevel = root;
  row.rootSection = root;
  row.Enviroment = world.CreateObject("Enviroment", root);
  // Whatever is later put into the environment, such as the shot from AddLevelShot, stays inactive
  // with it until the environment is switched on.
  row.Enviroment->SetActive(false);
  // Fits the ground of AuthorSectionBase; a level with longer sections has to replace it, as
  // OneSectionLevel does with its zStep.
  row.ZPosOffset = 24.0f;
  row.UseGroundColor = true;
  return row;
}

void AuthorOneLimbEnemy(engine::SceneObject& section, const std::string& name,
                        const engine::Vec3& local, int layer, const engine::Color& colour,
                        const engine::Vec3& size) {
  AuthorOneLimbCharacter(section, name, local, layer, colour, size, RagDollType::Enemy, "Enemy");
}

// The type decides the root's tag and whether it gets TypeEnemy, while the limb's tag is the
// caller's own choice. The archery bystander, for example, has a root tagged Civil and a limb
// tagged Obstacle.
void AuthorOneLimbCharacter(engine::SceneObject& section, const std::string& name,
                            const engine::Vec3& local, int layer, const engine::Color& colour,
                            const engine::Vec3& size, RagDollType type, const char* limbTag) {
  const bool enemy = type == RagDollType::Enemy;
  engine::SceneObject* foe = Child(section, name.c_str(), local);
  foe->SetTag(enemy ? "Enemy" : "Civil");
  if (enemy) foe->AddComponent<TypeEnemy>();
  foe->AddComponent<engine::AnimationController>()->AddState({"Idle", 1.0f, true, {}, {}});
  engine::SceneObject* rig = Child(*foe, "Rig");
  auto* ragdoll = foe->AddComponent<RagdollScript>();
  ragdoll->mRagDollType = type;
  ragdoll->parentRagdoll = rig;
  // Raised by half its height, so that the given position is where the feet stand: a limb 1.8 high
  // is centred at 0.9 and reaches from 0 to 1.8.
  engine::SceneObject* limb = Child(*rig, "Body", engine::Vec3(0.0f, size.y * 0.5f, 0.0f));
  limb->SetTag(limbTag);
  limb->SetLayer(layer);
  limb->AddComponent<engine::BoxCollider>()->SetSize(size);
  // Gravity and hits do not move a kinematic body, so the character stands still until this is
  // switched off.
  limb->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
  // Leads from the limb that was hit back to the ragdoll on the character's root.
  limb->AddComponent<HelperRagdollRef>()->RagDollScrRef = ragdoll;
  AddModel(*limb, engine::Primitive::Capsule, colour, size);
}

// The same template handles go into the pool and into the row, so what the row names is also there
// to be pooled. Each call appends two pool rows without looking for existing ones, so call it once
// per level.
LevelData OneSectionLevel(engine::World& world, ZINTMultiObjectPooler& sectionPool,
                          const std::string& levelName, const engine::TemplatePtr& section,
                          const engine::TemplatePtr& goal, float zStep) {
  sectionPool.Pool.push_back({section, 1, true, true});
  sectionPool.Pool.push_back({goal, 1, true, true});
  LevelData row = NewLevelRow(world, levelName);
  row.GoalLevelPrefab = goal;
  row.ZPosOffset = zStep;
  row.sectionEnviroments.push_back(SectionEnviroment{section});
  return row;
}

engine::SceneObject* AuthorChest(engine::SceneObject& section, const engine::Vec3& local,
                                 const engine::Color& colour) {
  engine::SceneObject* chest = Child(section, "Chest", local);
  AddModel(*chest, engine::Primitive::Box, colour, engine::Vec3(1.6f, 1.0f, 1.0f));
  // The chest's top is at 0.5 and the lid, 0.15 thick, spans 0.475 to 0.625; the small overlap
  // leaves no gap between them.
  engine::SceneObject* lid = Child(*chest, "Lid", engine::Vec3(0.0f, 0.55f, 0.0f));
  AddModel(*lid, engine::Primitive::Box, colour, engine::Vec3(1.6f, 0.15f, 1.0f));
  auto* anim = chest->AddComponent<engine::AnimationController>();
  using A = engine::AnimationController;
  anim->AddParameter("open", A::ParameterType::Trigger);
  anim->AddParameter("close", A::ParameterType::Trigger);
  anim->AddState({"Closed", 1.0f, true, {}, {}});
  anim->AddState({"Open", 1.0f, true, {}, {}});
  // Each trigger has a transition from one state only: "open" acts on a closed chest and "close"
  // on an open one.
  anim->AddTransition({"Closed", "Open", {{"open"}}});
  anim->AddTransition({"Open", "Closed", {{"close"}}});
  chest->AddComponent<ChestHelper>()->chestAnim = anim;
  return chest;
}

engine::SceneObject* AuthorEventLine(engine::SceneObject& section, const char* name, float z,
                                     const char* eventName, int value) {
  // The trigger is 1 high and centred at 0.5, so it stands on the ground across 8 units of width.
  engine::SceneObject* o = Child(section, name, engine::Vec3(0.0f, 0.5f, z));
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(engine::Vec3(8.0f, 1.0f, 0.3f));
  box->SetTrigger(true);
  auto* relay = o->AddComponent<ZINTOnTrigerEnterMM>();
  // AuthorPlayerRunnerBody gives its object this tag, so such a runner sets off the line while
  // coins or enemies do not.
  relay->CheckTags = {"Player"};
  relay->TriggerEventName = eventName;
  relay->TriggerVal = value;
  // The visible strip sits at y 0.01 and is 0.02 thick, so it lies flat on the ground at the foot
  // of the taller trigger.
  AddModel(*o, engine::Primitive::Box, engine::Color(1.0f, 1.0f, 1.0f),
           engine::Vec3(8.0f, 0.02f, 0.3f), engine::Vec3(0.0f, -0.49f, 0.0f));
  return o;
}

void FollowShot(engine::SceneObject& section, engine::SceneObject& runner, const char* name,
                float pitch) {
  const engine::Vec3 offset(0.0f, 6.0f, -7.0f);
  // The camera starts at the offset it will follow with, so it need not jump when the shot begins.
  // The runner's local position is used as one in the section, so the runner has to be a direct
  // child of it.
  engine::SceneObject* cam = Child(section, name, runner.LocalPosition() + offset);
  cam->SetLocalRotation(engine::Euler(pitch, 0.0f, 0.0f));
  auto* shot = cam->AddComponent<engine::CameraShot>();
  shot->Priority = 40;
  shot->Follow = &runner;
  shot->HasFollowBody = true;
  shot->Body.CameraFollowOffset = offset;
}

// The row must already have its environment, as one from NewLevelRow does. The priority of 25 is
// below the 40 of the runner shots, which leaves those in front when both are active.
void AddLevelShot(LevelData& row, const char* name, const engine::Vec3& local, float pitch) {
  engine::SceneObject* shot = Child(*row.Enviroment, name, local);
  shot->SetRotation(engine::Euler(pitch, 0.0f, 0.0f));
  shot->AddComponent<engine::CameraShot>()->Priority = 25;
}

engine::SceneObject* AddLevelCanvas(engine::SceneObject& parent, const char* name) {
  engine::SceneObject* canvas = Child(parent, name);
  // A negative order places this canvas beneath those with the order 0, so level buttons do not
  // cover them.
  canvas->AddComponent<engine::Canvas>()->SetSortingOrder(-1);
  canvas->AddComponent<engine::RectLayout>()->Stretch();
  return canvas;
}

engine::Button* AddScreenButton(engine::SceneObject& canvas, const char* name,
                                const engine::Color& colour, const char* caption,
                                const engine::Vec2& anchor, const engine::Vec2& position,
                                const engine::Vec2& size) {
  engine::SceneObject* o = Child(canvas, name);
  auto* layout = o->AddComponent<engine::RectLayout>();
  // With both anchors at one point, sizeDelta is the button's full size and does not stretch with
  // the canvas.
  layout->anchorMin = layout->anchorMax = anchor;
  layout->anchoredPosition = position;
  layout->sizeDelta = size;
  o->AddComponent<engine::Image>()->SetColor(colour);
  auto* button = o->AddComponent<engine::Button>();
  engine::SceneObject* label = Child(*o, "Caption");
  auto* text = label->AddComponent<engine::TextLabel>();
  text->SetText(caption);
  text->SetFontSize(48.0f);
  text->SetAlignment(engine::TextAlignment::Middle);
  // The caption is stretched over the whole button and would otherwise take the presses meant for
  // the image below it.
  text->SetRaycastTarget(false);
  label->AddComponent<engine::RectLayout>()->Stretch();
  return button;
}

engine::Button* AddEventButton(engine::SceneObject& canvas, const char* name,
                               const engine::Color& colour, const char* caption,
                               const engine::Vec2& anchor, const engine::Vec2& position,
                               const engine::Vec2& size, const char* eventName) {
  engine::Button* button = AddScreenButton(canvas, name, colour, caption, anchor, position, size);
  auto* raiser = button->Owner().AddComponent<Korvani::Tools::ButtonMMGameEvent>();
  // The name is passed as a std::string, so the argument holds its own characters and not the
  // caller's pointer.
  button->OnClick().Add(raiser, "ButtonAction", std::string(eventName));
  return button;
}

engine::SceneObject* AuthorPlayerRunnerBody(engine::SceneObject& section, const char* name,
                                            const engine::Vec3& local) {
  engine::SceneObject* o = Child(section, name, local);
  // The runner is switched off before it gets its components and is returned that way. Nothing
  // here switches it on, so the caller can finish it first.
  o->SetActive(false);
  o->SetTag("Player");
  o->AddComponent<Character>()->CharacterType = Character::CharacterTypes::Player;
  auto* volume = o->AddComponent<engine::BoxCollider>();
  volume->SetSize(engine::Vec3(0.8f, 1.6f, 0.6f));
  // Lifts the 1.6 high volume by half, so the object's own position is at the feet.
  volume->SetCenter(engine::Vec3(0.0f, 0.8f, 0.0f));
  volume->SetTrigger(true);
  auto* body = o->AddComponent<engine::PhysicsBody>();
  // Physics neither drops nor pushes the runner; its position has to be set by code, and its
  // trigger volume only reports overlaps.
  body->SetKinematic(true);
  body->SetUseGravity(false);
  return o;
}

void RunnerCamera(engine::SceneObject& section, engine::SceneObject& runner, float roadLength) {
  const engine::Vec3 offset(0.0f, 5.0f, -6.0f);
  engine::SceneObject* cam = Child(section, "RunnerCam", runner.LocalPosition() + offset);
  cam->SetLocalRotation(engine::Euler(30.0f, 0.0f, 0.0f));
  auto* shot = cam->AddComponent<engine::CameraShot>();
  shot->Priority = 40;
  shot->Follow = &runner;
  shot->HasFollowBody = true;
  shot->Body.CameraFollowOffset = offset;
  // A thin volume along the centre line (a trigger out of the rays' way) holds the camera's x.
  engine::SceneObject* lane =
      Child(section, "CameraLane", engine::Vec3(0.0f, 5.0f, roadLength / 2.0f));
  lane->SetLayer(2);
  auto* bounds = lane->AddComponent<engine::BoxCollider>();
  // The lane reaches 20 beyond the road at both ends: for a road of 100 it covers z -20 to 120.
  // That leaves room for the camera, which trails the runner by 6. In height it spans -5 to 15,
  // around the camera's 5.
  bounds->SetSize(engine::Vec3(0.01f, 20.0f, roadLength + 40.0f));
  bounds->SetTrigger(true);
  cam->AddComponent<engine::CameraConfiner>()->BoundingVolume = bounds;
}

// Logs the error under the caller's name but still returns the pair, which may hold a null, so the
// caller has to test the result before using either pool.
LevelPools FindLevelPools(const engine::Scene& scene, const char* who) {
  LevelPools pools{FindInRoots<ZINTMultiObjectPooler>(scene), FindInRoots<ObjectPooler>(scene)};
  if (!pools) {
    engine::Log::Error(std::string(who) +
                       ": the scene needs the section pool and the general pool");
  }
  return pools;
}

void AddDroppedBombFlight(engine::SceneObject& root, engine::PhysicsBody& body) {
  root.AddComponent<engine::PoolLifecycle>();
  auto* limit = root.AddComponent<engine::ProjectileLimit>();
  // These limits end the flight of a bomb that meets nothing, by depth or after 8 seconds.
  limit->KillHeight = -20.0f;
  limit->LifeTime = 8.0f;
  auto* flight = root.AddComponent<MoveRocket>();
  flight->m_RgbToMove = &body;
  // The flight is off at first, so a bomb still being carried does not move by itself; whatever
  // drops it must switch this on.
  flight->SetEnabled(false);
}

}  // namespace content
