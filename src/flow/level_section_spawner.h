#pragma once

#include <map>
#include <vector>

#include "flow/game_events.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/template.h"

class SetColor;
class HausHelper;

// How a section template is looked up in the section pool.
enum class SearchPoolTag { Tag = 0, Name = 1 };

struct SectionEnviroment {
  engine::TemplatePtr sectionPrefabs;
};

struct SectionColors {
  engine::Color WaterColor;
  engine::Color WallColor;
  engine::Color GroundColor;
};

// One row of the level table. The builder plays a copy of it; a random level shuffles the
// row's own `sectionEnviroments`, so the order carries over to later builds.
struct LevelData {
  engine::Ref<engine::SceneObject> rootLevel;
  engine::Ref<engine::SceneObject> rootSection;
  engine::Ref<engine::SceneObject> Enviroment;
  engine::TemplatePtr GoalLevelPrefab;
  float ZPosOffset = 0.0f;
  engine::Ref<SetColor> WaterColorScr;
  engine::Color WaterColor;
  engine::Ref<SetColor> GroundColorScr;
  engine::Color GroundColor;
  bool UseGroundColor = false;
  int GroundColorIdx = 0;
  int PointsToSolve = 0;
  bool randomCreation = false;
  int numOfSections = 0;
  std::vector<engine::TemplatePtr> GoalLevels;
  std::vector<SectionEnviroment> sectionEnviroments;
};

// Builds the current level at every level start: the sections from the section pool in a row
// along Z under the level's environment, the goal last, the enemy counts and player starts per
// section, the points to solve, then the ground and water colours.
class LevelSectionSpawner : public engine::GlobalSingleton<LevelSectionSpawner>,
                            public engine::IEventListener<VantorEvent>,
                            public engine::IEventListener<MMGameEvent> {
 public:
  LevelSectionSpawner();

  int testingLevel = 0;
  float minSpaceIsland = 16.0f;
  float offSetZ = -15.0f;
  int DisableAfterSection = 4;
  bool OnlyCountBossEnemies = false;
  SearchPoolTag poolSearchSetting = SearchPoolTag::Tag;
  std::vector<engine::Ref<engine::SceneObject>> PatrollPoints;
  std::vector<::SectionColors> SectionColors;
  // Scene objects switched off before every build.
  std::vector<engine::Ref<engine::SceneObject>> AllEnviroments;
  std::vector<LevelData> levelsData;
  LevelData CurrentLevelData;
  ::SectionColors CurrentSectionColor;
  std::vector<engine::Ref<engine::SceneObject>> listSections;
  std::map<int, int> EnemiesPerSecion;
  std::map<int, engine::Vec3> SectionPlayerPos;
  int CurSectionNum = 0;
  int lastLevelNum = 0;
  bool playerWasDead = false;
  std::vector<engine::Ref<SetColor>> setColorCurEnv;
  // The raid's houses of the placed sections; each house lists itself while it is live.
  std::vector<engine::Ref<HausHelper>> allHausTargets;
  engine::Ref<engine::SceneObject> newSection;
  std::vector<engine::Ref<engine::SceneObject>> allSec;

  void OnFirstFrame() override;
  void OnMMEvent(VantorEvent e) override;
  void OnMMEvent(MMGameEvent e) override;

  // `show` is the active state given to every placed section.
  void CreateNewSection(bool show);
  // Destroys the sections of the previous build and switches the environments off.
  void DisableAll();

 private:
  float Step() const;
  engine::SceneObject* TakeFromPool(const std::string& key, const std::string& shownName);
  void PlaceAt(engine::SceneObject& section, float z);
  void PlaceSection(engine::SceneObject& section, bool show);
  void PlaceGoal(float z, bool show, bool switchOnPart);
  void BuildOrdered(bool show);
  void BuildRandom(bool show);
  void BuildReplay(bool show);
  void FinishRandom(bool show);
  void TakeSectionColors();
  void CutFarSections();
  engine::TimedRoutine ColourRoutine();

  // Non-goal sections of the last build, which a replay takes again.
  int sectionsPlaced_ = 0;
};

enum class LevelStatusEnum { enable = 0, disable = 1 };

// A trigger that switches a section's heavy part on as the player reaches it (enable) or off
// once the player has passed it (disable); a goal's part is never switched off.
class EnableLevel : public engine::ScriptComponent {
 public:
  LevelStatusEnum EnumLevelStat = LevelStatusEnum::enable;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

// Switches objects that stay scene roots (a thrower leaves any parent it has when a section
// starts) on and off with its own object: placed under a level's environment, they are live
// only while that level is.
class SwitchWithLevel : public engine::ScriptComponent {
 public:
  std::vector<engine::Ref<engine::SceneObject>> Objects;

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void SwitchAll(bool on);
};
