/*
 * Builds the table row of a level in which a crowd of thrower units backs up the throw player. The
 * player is authored first, because the army takes its cursor from it. The army, its box formation
 * and the crowd controller are then wired to one another under the level's environment. The three
 * sections and the goal are templates, entered both in the section pool and in the row. Without a
 * section pool nothing is created and an empty row comes back.
 */
#include "content/crowd_level.h"

#include "characters/crowd/formation.h"
#include "content/authoring.h"
#include "content/throw_level.h"
#include "flow/level_reactions.h"
#include "flow/multi_object_pooler.h"
#include "platform/log.h"
#include "platform/world.h"
#include "weapons/throw/throw_controller.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr float kFirstSectionZ = -15.0f;  // the builder's shift of a multi-section row
// The crowd stands this far behind the point its leader runs to.
constexpr float kCrowdBehind = 2.5f;

struct CrowdTuning {
  float unitSpeed;
  float spread;
  int startingUnits;
  int addPerSection;
  int maxWidth;
  int maxDepth;
};
constexpr CrowdTuning kCrowd{20.0f, 1.2f, 1, 2, 6, 4};

// The army behind the player, its box formation (one unit to begin with) and the crowd
// controller, all under the level's environment.
void AuthorCrowd(engine::World& world, SceneObject& environment, SceneObject& player) {
  SceneObject* root = world.CreateObject("CrowdArmy", &environment);
  root->SetPosition(Vec3(0.0f, 0.0f, kFirstSectionZ));
  // The crowd is a child of the army root, so it starts at z = -15 - 2.5 = -17.5 while the root
  // itself stays on the leader's point.
  SceneObject* crowd = Child(*root, "Crowd", Vec3(0.0f, 0.0f, -kCrowdBehind));
  auto* box = crowd->AddComponent<BoxFormation>();
  box->SetWidth(kCrowd.startingUnits);
  box->SetDeph(1);
  box->SetMaxAmt(kCrowd.startingUnits);
  box->Spread = kCrowd.spread;
  auto* army = crowd->AddComponent<ExampleArmy>();
  army->_formation = box;
  army->_unitPrefab = ThrowerUnitTemplate("CrowdUnit");
  army->_unitSpeed = kCrowd.unitSpeed;
  // The cursor is shared, not copied, so the army follows the player's own aim. A player without a
  // throw controller gives the army no cursor here, and no error is logged.
  if (auto* thrower = player.GetComponent<ThrowController>())
    army->CursorTrans = thrower->targetCursor;

  auto* ctrl = Child(environment, "PlayerFormatCtrl")->AddComponent<PlayerFormatCtrl>();
  ctrl->ArmyGameObj = root;
  ctrl->ExArmy = army;
  ctrl->BoxForm = box;
  ctrl->StartingPos = Vec3(0.0f, 0.0f, kFirstSectionZ);
  ctrl->StartingNumOfPlayers = kCrowd.startingUnits;
  // From 1 unit, three additions of 2 make 7, well inside the 6 x 4 = 24 places of the largest
  // box.
  ctrl->AddPerSection = kCrowd.addPerSection;
  ctrl->MaxWidth = kCrowd.maxWidth;
  ctrl->MaxDepth = kCrowd.maxDepth;
  // Each section reached brings more throwers.
  auto* reached = Child(environment, "OnSectionReached")->AddComponent<GameEventRelay>();
  reached->EventName = GameEventNames::ENDRUNTO;
  reached->RaiseName = GameEventNames::PREPARE_PLAYER;
}

}  // namespace

LevelData AddCrowdLevel(engine::World& world, engine::Scene& scene) {
  auto* sectionPool = FindInRoots<ZINTMultiObjectPooler>(scene);
  if (sectionPool == nullptr) {
    engine::Log::Error("AddCrowdLevel: the scene needs the section pool");
    return {};
  }
  LevelData row = NewLevelRow(world, kCrowdLevelName);
  SceneObject* player =
      AddThrowPlayer(world, scene, *row.Enviroment, Vec3(0.0f, 0.0f, kFirstSectionZ));
  AuthorCrowd(world, *row.Enviroment, *player);
  const engine::TemplatePtr sections[] = {
      ThrowSectionTemplate("CrowdSection1", {-1.5f, 1.5f}, false),
      ThrowSectionTemplate("CrowdSection2", {-2.0f, 2.0f}, false),
      ThrowSectionTemplate("CrowdSection3", {2.0f}, true),
  };
  const engine::TemplatePtr goal = ThrowSectionTemplate("GOAL_Crowd", {}, false);
  for (const auto& t : sections) {
    sectionPool->Pool.push_back({t, 1, true, true});
    row.sectionEnviroments.push_back(SectionEnviroment{t});
  }
  sectionPool->Pool.push_back({goal, 1, true, true});
  row.GoalLevelPrefab = goal;
  return row;
}

}  // namespace content
