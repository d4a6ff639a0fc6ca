/*
 * Turns one row of the level table into a line of sections and later colours it. A LevelStart
 * event leads to CreateNewSection, which copies the row into CurrentLevelData and hands over to
 * one of three builders: fixed order, random draw, or a replay of the last build after a death.
 * Each builder clears the old sections, places new ones from the pool and ends with the goal. A
 * section's index in listSections is also its key in SectionPlayerPos. The trigger classes at the
 * end switch parts of sections during play.
 */
#include "flow/level_section_spawner.h"

#include <algorithm>
#include <string>
#include <utility>

#include "characters/ragdoll/markers.h"
#include "flow/game_manager.h"
#include "flow/multi_object_pooler.h"
#include "online/score_client.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "props/colour/set_color.h"

using engine::SceneObject;
using Korvani::Tools::MyGameManager;

namespace {

// The replay looks sections up by template name, so the instance suffix has to go:
// "Yard(Clone)(Clone)" becomes "Yard". The loop ends because each pass shortens the text.
std::string WithoutClone(std::string name) {
  static constexpr std::string_view kClone = "(Clone)";
  for (auto at = name.find(kClone); at != std::string::npos; at = name.find(kClone)) {
    name.erase(at, kClone.size());
  }
  return name;
}

void SwitchOnPart(SceneObject& section, std::size_t index, bool on) {
  if (index < section.ChildCount()) section.Child(index)->SetActive(on);
}

}  // namespace

LevelSectionSpawner::LevelSectionSpawner() {
  ListenTo<VantorEvent>(this);
  ListenTo<MMGameEvent>(this);
}

void LevelSectionSpawner::OnFirstFrame() {
  lastLevelNum = std::max(MyGameManager::CurLevelNum - 1, 0);
}

void LevelSectionSpawner::OnMMEvent(VantorEvent e) {
  if (e.EventType != VantorEventTypes::LevelStart) return;
  const bool wasDead = playerWasDead;
  CurSectionNum = 0;
  // After a death the colour set of the last attempt is kept; otherwise one is drawn. The upper
  // bound is excluded, so with 3 sets the index is 0 to 2.
  if (!wasDead && !SectionColors.empty()) {
    CurrentSectionColor = SectionColors[engine::Random::Range(0, int(SectionColors.size()))];
  }
  lastLevelNum = std::max(MyGameManager::CurLevelNum - 1, 0);
  CreateNewSection(true);
}

void LevelSectionSpawner::OnMMEvent(MMGameEvent e) {
  if (e.EventName != GameEventNames::SectionStart) return;
  // The poster lives in the scene when the score server is in use; never create one here.
  if (ZINT_PostProgress* poster = ZINT_PostProgress::TryInstance()) {
    poster->PostProgress("Level", engine::ToText(lastLevelNum));
  }
}

float LevelSectionSpawner::Step() const {
  // Zero in the row means it has no spacing of its own, so the default applies.
  return CurrentLevelData.ZPosOffset != 0.0f ? CurrentLevelData.ZPosOffset : minSpaceIsland;
}

SceneObject* LevelSectionSpawner::TakeFromPool(const std::string& key,
                                               const std::string& shownName) {
  MMObjectPooler* pool = MMObjectPooler::Instance.Get();
  SceneObject* section = pool != nullptr ? pool->GetPooledByName(key) : nullptr;
  if (section == nullptr) engine::Log::Error("No Section Found.. Searched for: " + shownName);
  return section;
}

void LevelSectionSpawner::PlaceAt(SceneObject& section, float z) {
  section.SetParent(CurrentLevelData.Enviroment.Get(), false);
  section.SetLocalPosition(engine::Vec3(0.0f, 0.0f, z));
}

// Expects a section already put in place by PlaceAt, since the start position is read here as it
// stands. sectionsPlaced_ rises here and not for the goal, which is how a replay tells the two
// apart. A section without a spawn point gets no entry in SectionPlayerPos.
void LevelSectionSpawner::PlaceSection(SceneObject& section, bool show) {
  // Keys follow the placed sections, so a section the pool could not supply leaves no hole.
  const int k = static_cast<int>(listSections.size());
  section.SetActive(show);
  SwitchOnPart(section, 1, true);
  listSections.emplace_back(&section);
  newSection = &section;
  ++sectionsPlaced_;
  if (!OnlyCountBossEnemies) {
    EnemiesPerSecion[k] = static_cast<int>(section.GetComponentsInChildren<TypeEnemy>(true).size());
  }
  if (auto* spawn = section.GetComponentInChildren<TypeSpawnPoint>(true)) {
    SectionPlayerPos[k] = spawn->Owner().Position();
  }
}

void LevelSectionSpawner::PlaceGoal(float z, bool show, bool switchOnPart) {
  const engine::TemplatePtr& goalTemplate = CurrentLevelData.GoalLevelPrefab;
  if (!goalTemplate) {
    engine::Log::Warning(switchOnPart
                             ? "NO GOAL SECTION WAS SET FOR THIS LEVEL"
                             : "<color=blue>NO GOAL SECTION WAS SET FOR THIS LEVEL</color>");
    return;
  }
  const std::string& key =
      poolSearchSetting == SearchPoolTag::Tag ? goalTemplate->tag : goalTemplate->name;
  SceneObject* goal = TakeFromPool(key, goalTemplate->name);
  if (goal == nullptr) return;
  PlaceAt(*goal, z);
  goal->SetActive(show);
  if (switchOnPart) SwitchOnPart(*goal, 1, true);
  // The goal's start is keyed by its own section index: keying it by the number of stored
  // starts would collide with a later section after one without a spawn point.
  const int index = static_cast<int>(listSections.size());
  listSections.emplace_back(goal);
  newSection = goal;
  // The size is read before the new entry exists. After three counted sections the goal gets key
  // 3; with OnlyCountBossEnemies no section was counted, so it gets key 0.
  EnemiesPerSecion[static_cast<int>(EnemiesPerSecion.size())] =
      static_cast<int>(goal->GetComponentsInChildren<TypeEnemy>(true).size());
  if (auto* spawn = goal->GetComponentInChildren<TypeSpawnPoint>(true)) {
    SectionPlayerPos[index] = spawn->Owner().Position();
  }
}

void LevelSectionSpawner::CreateNewSection(bool show) {
  if (levelsData.empty()) {
    engine::Log::Error("LevelSectionSpawner has no levels to build");
    return;
  }
  const int rows = static_cast<int>(levelsData.size());
  // The stored level number is untrusted: keep it inside the table.
  if (MyGameManager::CurLevelNum < 0) MyGameManager::CurLevelNum = 0;
  if (MyGameManager::CurLevelNum >= rows) {
    // With 5 rows and a stored level of 9, the level becomes 4 and the last level 3.
    MyGameManager::CurLevelNum = rows - 1;
    lastLevelNum = std::max(rows - 2, 0);
  }
  // Done before CurrentLevelData is replaced below, because the handle to the old environment goes
  // with it.
  if (SceneObject* env = CurrentLevelData.Enviroment.Get()) env->SetActive(false);
  engine::Log::Info("Current Level: " + engine::ToText(MyGameManager::CurLevelNum));

  int row = MyGameManager::CurLevelNum;
  // Zero means no test level, so row 0 cannot be forced this way. A value outside the table leaves
  // the stored level in use, and CurLevelNum itself is not changed in either case.
  if (testingLevel != 0) {
    if (testingLevel > 0 && testingLevel < rows) {
      row = testingLevel;
    } else {
      engine::Log::Error("testingLevel " + engine::ToText(testingLevel) + " is not in the table");
    }
  }
  LevelData& tableRow = levelsData[static_cast<std::size_t>(row)];
  CurrentLevelData = tableRow;
  EnemiesPerSecion = {};
  SectionPlayerPos.clear();

  if (CurrentLevelData.randomCreation && playerWasDead) {
    BuildReplay(show);
  } else if (CurrentLevelData.randomCreation) {
    auto& templates = tableRow.sectionEnviroments;
    const int count = static_cast<int>(templates.size());
    // The draw excludes its upper bound, so the last place never takes part in the swap.
    for (int i = 0; i < count; ++i) {
      std::swap(templates[static_cast<std::size_t>(i)],
                templates[static_cast<std::size_t>(engine::Random::Range(0, count - 1))]);
    }
    // CurrentLevelData was copied before the shuffle, so the new order has to be handed to it for
    // BuildRandom to see it.
    CurrentLevelData.sectionEnviroments = templates;
    BuildRandom(show);
  } else {
    BuildOrdered(show);
  }

  CutFarSections();
  int points = 0;
  // Keys run from 0 without gaps, so counting up to the size reaches each entry. Sections with 2,
  // 3 and 4 enemies and a goal with 1 give 10 points; with OnlyCountBossEnemies only the goal's 1
  // is left.
  for (int k = 0; k < static_cast<int>(EnemiesPerSecion.size()); ++k) {
    if (auto it = EnemiesPerSecion.find(k); it != EnemiesPerSecion.end()) points += it->second;
  }
  CurrentLevelData.PointsToSolve = points;
  // Raised once the section list, the counts and the points are complete, so listeners can read
  // them; the colours follow later.
  MMGameEvent::Trigger(GameEventNames::SectionCreated);
  StartRoutine(ColourRoutine());
}

void LevelSectionSpawner::BuildOrdered(bool show) {
  DisableAll();
  if (SceneObject* env = CurrentLevelData.Enviroment.Get()) env->SetActive(true);
  const auto& templates = CurrentLevelData.sectionEnviroments;
  const float step = Step();
  const float shift = templates.size() > 1 ? offSetZ : 0.0f;
  // With the default step of 16 and offset of -15, three templates stand at -15, 1 and 17 and the
  // goal at 33. A template that is skipped still uses up its place in Z, so the others do not move
  // up.
  for (std::size_t k = 0; k < templates.size(); ++k) {
    const engine::TemplatePtr& t = templates[k].sectionPrefabs;
    if (!t) {
      engine::Log::Error("Section template " + engine::ToText(static_cast<int>(k)) + " is not set");
      continue;
    }
    SceneObject* section =
        TakeFromPool(poolSearchSetting == SearchPoolTag::Tag ? t->tag : t->name, t->name);
    if (section == nullptr) continue;
    PlaceAt(*section, step * static_cast<float>(k) + shift);
    PlaceSection(*section, show);
  }
  TakeSectionColors();
  PlaceGoal(offSetZ + step * static_cast<float>(templates.size()), show, false);
}

void LevelSectionSpawner::BuildRandom(bool show) {
  DisableAll();
  if (SceneObject* env = CurrentLevelData.Enviroment.Get()) env->SetActive(true);
  const auto& templates = CurrentLevelData.sectionEnviroments;
  const int count = static_cast<int>(templates.size());
  const float step = Step();
  const float shift = count > 1 ? offSetZ : 0.0f;
  if (count == 0 && CurrentLevelData.numOfSections > 0) {
    engine::Log::Error("A random level has no section templates to draw from");
  }
  // An empty template list skips the loop, which keeps the draw from indexing an empty vector; the
  // goal is still placed afterwards.
  for (int i = 1; count > 0 && i <= CurrentLevelData.numOfSections; ++i) {
    const engine::TemplatePtr& t =
        templates[static_cast<std::size_t>(engine::Random::Range(0, count - 1))].sectionPrefabs;
    if (!t) {
      engine::Log::Error("A drawn section template is not set");
      continue;
    }
    SceneObject* section =
        TakeFromPool(poolSearchSetting == SearchPoolTag::Tag ? t->tag : t->name, t->name);
    if (section == nullptr) continue;
    PlaceAt(*section, step * static_cast<float>(i - 1) + shift);
    PlaceSection(*section, show);
  }
  FinishRandom(show);
}

void LevelSectionSpawner::BuildReplay(bool show) {
  // DisableAll empties listSections and zeroes sectionsPlaced_, so both are saved first.
  allSec = listSections;
  const int previous = sectionsPlaced_;
  DisableAll();
  if (SceneObject* env = CurrentLevelData.Enviroment.Get()) env->SetActive(true);
  const float step = Step();
  const float shift = CurrentLevelData.sectionEnviroments.size() > 1 ? offSetZ : 0.0f;
  // Only the sections of the last build come back, never its goal.
  const int n = std::min({CurrentLevelData.numOfSections, previous, int(allSec.size())});
  // Four placed sections plus a goal leave five entries; with numOfSections at 5 the smallest
  // value is 4, so the goal stays out.
  for (int k = 0; k < n; ++k) {
    SceneObject* old = allSec[static_cast<std::size_t>(k)].Get();
    if (old == nullptr) {
      engine::Log::Error("A section of the last build is gone and cannot be replayed");
      continue;
    }
    const std::string key =
        poolSearchSetting == SearchPoolTag::Tag ? old->Tag() : WithoutClone(old->Name());
    SceneObject* section = TakeFromPool(key, key);
    if (section == nullptr) continue;
    PlaceAt(*section, step * static_cast<float>(k) + shift);
    PlaceSection(*section, show);
  }
  allSec.clear();
  FinishRandom(show);
}

void LevelSectionSpawner::FinishRandom(bool show) {
  const auto& goals = CurrentLevelData.GoalLevels;
  if (!goals.empty()) {
    // Written to the played copy only, so the table row keeps its own goal. A replay also comes
    // through here and draws its goal anew.
    CurrentLevelData.GoalLevelPrefab =
        goals[static_cast<std::size_t>(engine::Random::Range(0, int(goals.size()) - 1))];
  }
  PlaceGoal(Step() * static_cast<float>(CurrentLevelData.numOfSections) + offSetZ, show, true);
  TakeSectionColors();
}

void LevelSectionSpawner::TakeSectionColors() {
  // Without colour sets the level keeps its own colours.
  if (CurrentLevelData.UseGroundColor || SectionColors.empty()) return;
  CurrentLevelData.WaterColor = CurrentSectionColor.WaterColor;
  CurrentLevelData.GroundColor = CurrentSectionColor.GroundColor;
}

void LevelSectionSpawner::CutFarSections() {
  // With the default of 4, indices 0 to 3 stay whole; a negative value counts as 0. The goal is in
  // listSections too and can lose its part.
  const std::size_t from = static_cast<std::size_t>(std::max(DisableAfterSection, 0));
  for (std::size_t i = from; i < listSections.size(); ++i) {
    SceneObject* section = listSections[i].Get();
    if (section == nullptr || section->ChildCount() == 0) continue;
    auto* marker = section->Child(0)->GetComponent<CheckParent>();
    if (marker == nullptr) continue;
    if (SceneObject* part = marker->MyGameObjToDeact.Get()) part->SetActive(false);
  }
}

// During a build CurrentLevelData already holds the new level, so this switches the new
// environment off as well; the builders therefore switch it on only after this call.
void LevelSectionSpawner::DisableAll() {
  MMObjectPooler* pool = MMObjectPooler::Instance.Get();
  for (const auto& ref : listSections) {
    SceneObject* section = ref.Get();
    if (section == nullptr) continue;
    if (pool != nullptr) {
      pool->RemoveSceneObjectFromPool(section, true);
    } else {
      engine::Destroy(section);
    }
  }
  listSections.clear();
  sectionsPlaced_ = 0;
  if (SceneObject* env = CurrentLevelData.Enviroment.Get()) env->SetActive(false);
  for (const auto& ref : AllEnviroments) {
    if (SceneObject* env = ref.Get()) env->SetActive(false);
  }
}

// The level data is read after the wait, so if another build came in between, that one is
// coloured. Each setter tagged Ground gets the colour, but GroundColorScr ends up with the last
// one found.
engine::TimedRoutine LevelSectionSpawner::ColourRoutine() {
  co_await engine::WaitSeconds{0.1f};
  setColorCurEnv.clear();
  if (SceneObject* env = CurrentLevelData.Enviroment.Get()) {
    for (SetColor* setter : env->GetComponentsInChildren<SetColor>(true)) {
      setColorCurEnv.emplace_back(setter);
    }
  }
  for (const auto& ref : setColorCurEnv) {
    SetColor* setter = ref.Get();
    if (setter == nullptr || !setter->Owner().CompareTag("Ground")) continue;
    CurrentLevelData.GroundColorScr = setter;
    setter->ChangeColors(CurrentLevelData.GroundColor, CurrentLevelData.GroundColorIdx);
  }
  if (SetColor* water = CurrentLevelData.WaterColorScr.Get()) {
    water->Color1 = CurrentLevelData.WaterColor;
    water->DoChangeColor(0.5f);
  }
}

namespace {

// The marker sits on the object that touches the trigger, not on the trigger itself.
SceneObject* FarPartOf(const engine::Collider& other) {
  const auto* marker = other.Owner().GetComponent<CheckParent>();
  return marker != nullptr ? marker->MyGameObjToDeact.Get() : nullptr;
}

}  // namespace

void EnableLevel::OnTriggerEnter(engine::Collider& other) {
  if (EnumLevelStat != LevelStatusEnum::enable) return;
  if (SceneObject* part = FarPartOf(other)) part->SetActive(true);
}

void EnableLevel::OnTriggerExit(engine::Collider& other) {
  if (EnumLevelStat != LevelStatusEnum::disable) return;
  const SceneObject* parent = other.Owner().Parent();
  const SceneObject* grandparent = parent != nullptr ? parent->Parent() : nullptr;
  // Only the name two levels above the marker is checked, and the match is case-sensitive; with no
  // grandparent the part is switched off.
  if (grandparent != nullptr && grandparent->Name().find("GOAL") != std::string::npos) return;
  if (SceneObject* part = FarPartOf(other)) part->SetActive(false);
}

void SwitchWithLevel::OnActivate() {
  SwitchAll(true);
}

void SwitchWithLevel::OnDeactivate() {
  SwitchAll(false);
}

void SwitchWithLevel::SwitchAll(bool on) {
  for (const auto& ref : Objects) {
    if (engine::SceneObject* o = ref.Get()) o->SetActive(on);
  }
}
