/*
 * Drives a level builder through whole builds and checks the scene each one leaves behind. A
 * typical case fills builder->levelsData with rows of section templates and an optional goal,
 * calls Start once, then LevelStart for every build it wants. Results are read back from
 * listSections, the enemy and player-start maps, the playing copy in CurrentLevelData and the
 * event log. The row played follows MyGameManager::CurLevelNum, so cases that need a particular
 * row set it before LevelStart. Effects that take time or destroy objects are checked after
 * stepping the world.
 */
#include <gtest/gtest.h>

#include <set>

#include "flow/level_flow/flow_fixture.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/render/renderer.h"
#include "props/colour/set_color.h"

namespace flow_test {
namespace {

using Korvani::Tools::MyGameManager;

// One row of the placement table. With zPosOffset 0 the parts stand 16 apart from -15 on, so three
// templates give -15, 1, 17 and the goal 33; an offset of 10 replaces that step and gives -15, -5,
// 5. A lone template differs: it stands at 0, while its goal keeps the second place, -15 + 16 = 1.
struct ZCase {
  int templates;
  float zPosOffset;
  std::vector<float> expected;  // sections, then the goal
};

class LevelBuilderZ : public FlowTest, public ::testing::WithParamInterface<ZCase> {};
class LevelBuilder : public FlowTest {};

TEST_P(LevelBuilderZ, PlacesOrderedSectionsAndGoalAlongZ) {
  const ZCase& c = GetParam();
  std::vector<engine::TemplatePtr> sections;
  for (int i = 0; i < c.templates; ++i)
    sections.push_back(Add({"S" + std::to_string(i)}));
  builder->levelsData.push_back(Level(sections, Add({"Goal"})));
  builder->levelsData[0].ZPosOffset = c.zPosOffset;
  Start();
  LevelStart();
  EXPECT_EQ(SectionZ(), c.expected);
  // The check is fatal because back() on an empty list is undefined. The goal is built last, so
  // newSection must still refer to it.
  ASSERT_EQ(builder->listSections.size(), c.expected.size());
  EXPECT_EQ(builder->newSection.Get(), builder->listSections.back().Get());
  for (const auto& s : builder->listSections) {
    EXPECT_EQ(s->Parent(), env);
    EXPECT_TRUE(s->ActiveInHierarchy());
  }
  // The event announces the build as a whole, so four sections still raise it once.
  EXPECT_EQ(log->Count("SectionCreated"), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelBuilderZ,
                         ::testing::Values(ZCase{3, 0.0f, {-15, 1, 17, 33}}, ZCase{1, 0.0f, {0, 1}},
                                           ZCase{2, 10.0f, {-15, -5, 5}}));

// An ordered goal leaves child 1 off, whereas a goal drawn from GoalLevels has it switched on, as
// a later case shows.
TEST_F(LevelBuilder, SwitchesOnChildOneOfSectionsButNotOfTheOrderedGoal) {
  builder->levelsData.push_back(Level({Add({"A"}), Add({"B"})}, Add({"Goal"})));
  Start();
  LevelStart();
  ASSERT_EQ(builder->listSections.size(), 3u);
  EXPECT_TRUE(builder->listSections[0]->Child(1)->ActiveSelf());
  EXPECT_TRUE(builder->listSections[1]->Child(1)->ActiveSelf());
  EXPECT_FALSE(builder->listSections[2]->Child(1)->ActiveSelf());
}

// Enemies add up over the sections and the goal: 3 + 0 + 2 + 1 = 6. A section without enemies
// still gets its key, with 0, so the keys match the section indices.
TEST_F(LevelBuilder, CountsEnemiesAndPointsToSolve) {
  auto a = Add({"A", 3, true, 1.0f});
  auto b = Add({"B", 0, true, 2.0f});
  auto c = Add({"C", 2, true, 3.0f});
  builder->levelsData.push_back(Level({a, b, c}, Add({"Goal", 1, true, 4.0f})));
  Start();
  LevelStart();
  EXPECT_EQ(builder->CurrentLevelData.PointsToSolve, 6);
  EXPECT_EQ(builder->EnemiesPerSecion, (std::map<int, int>{{0, 3}, {1, 0}, {2, 2}, {3, 1}}));
  ASSERT_EQ(builder->SectionPlayerPos.size(), 4u);
  // A player start lies 2 further along z than its section: section 1 stands at 1 and gives 3, the
  // goal stands at 33 and gives 35. The x value is the one given to the template.
  EXPECT_EQ(builder->SectionPlayerPos[1], engine::Vec3(2.0f, 0.0f, 3.0f));
  EXPECT_EQ(builder->SectionPlayerPos[3], engine::Vec3(4.0f, 0.0f, 35.0f));
  // The table row keeps its own value: the builder plays a copy.
  EXPECT_EQ(builder->levelsData[0].PointsToSolve, 0);

  // Now just the goal's single enemy counts, and it moves to key 0. Comparing the whole map also
  // shows that a rebuild drops the counts of the build before.
  builder->OnlyCountBossEnemies = true;
  LevelStart();
  EXPECT_EQ(builder->EnemiesPerSecion, (std::map<int, int>{{0, 1}}));
  EXPECT_EQ(builder->CurrentLevelData.PointsToSolve, 1);
}

// A has no player start, so key 0 stays absent and the later keys do not move up: B keeps 1 and
// the goal, third in the list, gets 2.
TEST_F(LevelBuilder, KeysTheGoalStartByItsSectionIndex) {
  auto a = Add({"A", 1, false});
  auto b = Add({"B", 1, true, 2.0f});
  builder->levelsData.push_back(Level({a, b}, Add({"Goal", 1, true, 9.0f})));
  Start();
  LevelStart();
  EXPECT_EQ(builder->SectionPlayerPos.count(0), 0u);
  EXPECT_EQ(builder->SectionPlayerPos.at(1).x, 2.0f);
  EXPECT_EQ(builder->SectionPlayerPos.at(2).x, 9.0f);
}

TEST_F(LevelBuilder, SkipsWhatThePoolCannotSupplyAndKeepsKeysConsistent) {
  auto a = Add({"A", 2});
  auto c = Add({"C", 3});
  // Unlike Add, MakeSection does not give the template to the pool, so the builder's lookup fails
  // for it.
  auto missing = MakeSection({"Missing", 5});
  builder->levelsData.push_back(Level({a, missing, c}, MakeSection({"NoGoal", 4})));
  Start();
  LevelStart();
  EXPECT_TRUE(tw.log().Contains("No Section Found.. Searched for: Missing"));
  EXPECT_TRUE(tw.log().Contains("No Section Found.. Searched for: NoGoal"));
  EXPECT_EQ(SectionNames(), (std::vector<std::string>{"A", "C"}));
  // A skipped template still uses up its place along z, so C stands at -15 + 2 * 16 = 17. The
  // enemy keys follow the sections actually built, so C gets key 1 and not 2.
  EXPECT_EQ(SectionZ(), (std::vector<float>{-15, 17}));
  EXPECT_EQ(builder->EnemiesPerSecion, (std::map<int, int>{{0, 2}, {1, 3}}));
  EXPECT_EQ(builder->CurrentLevelData.PointsToSolve, 5);
  EXPECT_EQ(log->Count("SectionCreated"), 1);
}

// A null goal does not stop the build: the message is logged and the enemy in A still counts.
TEST_F(LevelBuilder, WarnsWithoutGoalTemplate) {
  builder->levelsData.push_back(Level({Add({"A", 1})}, nullptr));
  Start();
  LevelStart();
  EXPECT_TRUE(tw.log().Contains("<color=blue>NO GOAL SECTION WAS SET FOR THIS LEVEL</color>"));
  EXPECT_EQ(builder->listSections.size(), 1u);
  EXPECT_EQ(builder->CurrentLevelData.PointsToSolve, 1);
}

TEST_F(LevelBuilder, LooksSectionsUpByTagWithTheTagSetting) {
  auto pooled = Add({"Pooled", 1});
  // The name matches nothing in the pool and only the tag does, so a lookup by name would leave
  // the list empty.
  auto byTag = engine::MakeTemplate("Authored", {}, "Pooled");
  builder->poolSearchSetting = SearchPoolTag::Tag;
  builder->levelsData.push_back(Level({byTag}, nullptr));
  Start();
  LevelStart();
  EXPECT_EQ(SectionNames(), (std::vector<std::string>{"Pooled"}));
}

TEST_F(LevelBuilder, DestroysThePreviousSectionsAtEveryBuild) {
  builder->levelsData.push_back(Level({Add({"A"})}, Add({"Goal"})));
  Start();
  LevelStart();
  // This has to be a copy, since the next build refills listSections.
  const auto first = builder->listSections;
  LevelStart();
  // Destroyed objects are gone once a step has run, so the old references are tested after it.
  tw.Step();
  for (const auto& s : first)
    EXPECT_FALSE(s) << "a section of the first build survived";
  EXPECT_EQ(builder->listSections.size(), 2u);
  for (const auto& s : builder->listSections)
    EXPECT_TRUE(s && s->ActiveInHierarchy());
  // One entry per template remains, so building neither uses the pool up nor adds to it.
  EXPECT_EQ(pool->_pooledSceneObjects.size(), 2u);
}

// The list holds seven parts with the goal. Indices 0 to 3 keep Far/Heavy on and 4 to 6 have it
// off, so the goal at index 6 is cut as well.
TEST_F(LevelBuilder, CutsTheFarPartsFromDisableAfterSection) {
  std::vector<engine::TemplatePtr> sections;
  for (int i = 0; i < 6; ++i)
    sections.push_back(Add({"S" + std::to_string(i)}));
  builder->levelsData.push_back(Level(sections, Add({"Goal"})));
  Start();
  LevelStart();
  ASSERT_EQ(builder->listSections.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(builder->listSections[i]->Find("Far/Heavy")->ActiveSelf(), i < 4) << i;
  }
}

// The stored number is clamped to 0..9 and written back, and lastLevelNum becomes the level before
// it, but not below 0. So 12 plays row 9 with last 8, and -4 plays row 0 with last 0.
TEST_F(LevelBuilder, ClampsTheLevelNumberIntoTheTable) {
  struct Case {
    int stored;
    int row, level, last;
  };
  std::vector<engine::TemplatePtr> rows;
  for (int i = 0; i < 10; ++i)
    rows.push_back(Add({"Row" + std::to_string(i)}));
  // Without a goal, each build yields a single name, which identifies the row that was played.
  for (const auto& r : rows)
    builder->levelsData.push_back(Level({r}, nullptr));
  Start();
  for (const Case& c : {Case{12, 9, 9, 8}, Case{-4, 0, 0, 0}, Case{3, 3, 3, 2}}) {
    MyGameManager::CurLevelNum = c.stored;
    LevelStart();
    EXPECT_EQ(SectionNames(), std::vector<std::string>{"Row" + std::to_string(c.row)}) << c.stored;
    EXPECT_EQ(MyGameManager::CurLevelNum, c.level) << c.stored;
    EXPECT_EQ(builder->lastLevelNum, c.last) << c.stored;
  }
}

TEST_F(LevelBuilder, GuardsEmptyTables) {
  auto goal = Add({"Goal", 2});
  Start();
  LevelStart();
  EXPECT_TRUE(tw.log().Contains("LevelSectionSpawner has no levels to build"));
  EXPECT_EQ(log->Count("SectionCreated"), 0);

  // The same builder carries on after the empty build once a row exists. Three random sections are
  // requested with no templates to draw from, so the goal alone is built.
  LevelData random = Level({}, goal);
  random.randomCreation = true;
  random.numOfSections = 3;
  random.WaterColor = engine::Color::Red();
  builder->levelsData.push_back(random);
  LevelStart();
  EXPECT_TRUE(tw.log().Contains("A random level has no section templates to draw from"));
  EXPECT_EQ(SectionNames(), std::vector<std::string>{"Goal"});
  // No colour sets: the level keeps its own colours.
  EXPECT_EQ(builder->CurrentLevelData.WaterColor, engine::Color::Red());
}

// The renderer goes on first, so the object already has one when SetColor is added.
SetColor* Paintable(engine::SceneObject& o) {
  o.AddComponent<engine::Renderer>(std::vector<engine::MaterialPtr>{engine::MakeMaterial("M")});
  return o.AddComponent<SetColor>();
}

TEST_F(LevelBuilder, ColoursGroundAndWaterAfterTheBuild) {
  auto grounded = engine::MakeTemplate(
      "Grounded",
      [](engine::SceneObject& root) {
        auto& w = engine::World::Get();
        // Child order matters: the builder switches on child 1 of a section, so Part takes that
        // place ahead of Ground and Wall.
        w.CreateObject("Far", &root);
        w.CreateObject("Part", &root);
        engine::SceneObject* ground = w.CreateObject("Ground", &root);
        ground->SetTag("Ground");
        Paintable(*ground);
        Paintable(*w.CreateObject("Wall", &root));
      },
      "Grounded");
  templates.push_back(grounded);
  SetColor* water = Paintable(*tw->CreateObject("Water"));
  LevelData level = Level({grounded}, nullptr);
  level.WaterColorScr = water;
  level.GroundColorIdx = 1;
  builder->levelsData.push_back(level);
  // With a single set the draw has one possible outcome: blue for the water and green for the
  // ground.
  builder->SectionColors = {{engine::Color::Blue(), {}, engine::Color::Green()}};
  Start();
  LevelStart();
  SetColor* ground = builder->listSections[0]->Find("Ground")->GetComponent<SetColor>();
  EXPECT_EQ(ground->Color1, engine::Color(0, 0, 0, 0)) << "coloured 0.1 s later";
  tw.StepSeconds(0.15f);
  // Ground and Wall are both gathered from the section, but only the one tagged Ground is
  // recoloured. Water lies outside the section and is reached through WaterColorScr.
  EXPECT_EQ(builder->setColorCurEnv.size(), 2u);
  EXPECT_EQ(builder->CurrentLevelData.GroundColorScr.Get(), ground);
  EXPECT_EQ(ground->Color1, engine::Color::Green());
  EXPECT_EQ(builder->listSections[0]->Find("Wall")->GetComponent<SetColor>()->Color1,
            engine::Color(0, 0, 0, 0));
  EXPECT_EQ(water->Color1, engine::Color::Blue());
  // The check above reads the field of SetColor; this one reads what the renderer shows, after
  // more time for the change to arrive.
  tw.StepSeconds(0.6f);
  EXPECT_EQ(water->_renderer->ShownColor(0, water->material_color_id), engine::Color::Blue());
}

// Entering acts only with enable and leaving only with disable; the two mixed pairs change
// nothing. Under the GOAL_Big root, even leaving with disable keeps the object on.
TEST_F(LevelBuilder, EnableLevelSwitchesFarPartsButNeverAGoals) {
  struct Case {
    const char* root;
    LevelStatusEnum stat;
    bool enter;
    bool startsOn;
    bool endsOn;
  };
  const Case cases[] = {
      {"Section", LevelStatusEnum::enable, true, false, true},
      {"Section", LevelStatusEnum::disable, true, false, false},
      {"Section", LevelStatusEnum::disable, false, true, false},
      {"Section", LevelStatusEnum::enable, false, true, true},
      {"GOAL_Big", LevelStatusEnum::disable, false, true, true},
  };
  auto* trigger = tw->CreateObject("Trigger")->AddComponent<EnableLevel>();
  for (const Case& c : cases) {
    engine::SceneObject* root = tw->CreateObject(c.root);
    engine::SceneObject* part = tw->CreateObject("Part", root);
    engine::SceneObject* hit = tw->CreateObject("Hit", part);
    engine::SceneObject* heavy = tw->CreateObject("Heavy", root);
    heavy->SetActive(c.startsOn);
    // The trigger finds the object to switch through the CheckParent on the collider it touched,
    // so one trigger can serve all the cases.
    hit->AddComponent<CheckParent>()->MyGameObjToDeact = heavy;
    auto* collider = hit->AddComponent<engine::BoxCollider>();
    trigger->EnumLevelStat = c.stat;
    if (c.enter) {
      trigger->OnTriggerEnter(*collider);
    } else {
      trigger->OnTriggerExit(*collider);
    }
    EXPECT_EQ(heavy->ActiveSelf(), c.endsOn) << c.root << " " << int(c.stat) << " " << c.enter;
  }
}

class LevelBuilderRandom : public FlowTest {
 protected:
  // Prepares a random level of five sections from three templates with one enemy each. The ordered
  // goal is null, so a goal can come only from GoalLevels. This also runs Start, so a test calls
  // it once and then LevelStart itself.
  void SetUpRandom(int goals) {
    for (const char* n : {"A", "B", "C"})
      sections.push_back(Add({n, 1}));
    LevelData level = Level(sections, nullptr);
    level.randomCreation = true;
    level.numOfSections = 5;
    for (int i = 0; i < goals; ++i)
      level.GoalLevels.push_back(Add({"Goal" + std::to_string(i)}));
    builder->levelsData.push_back(level);
    builder->SectionColors = {{engine::Color::Red(), {}, engine::Color::Green()},
                              {engine::Color::Blue(), {}, engine::Color::Yellow()},
                              {engine::Color::White(), {}, engine::Color::Black()}};
    Start();
  }
  std::vector<engine::TemplatePtr> sections;
};

TEST_F(LevelBuilderRandom, DrawsFromAllButTheLastShuffledTemplate) {
  SetUpRandom(2);
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    engine::Random::Seed(seed);
    LevelStart();
    // The build shuffles the table row itself, so the order is read after LevelStart. Of three
    // templates, the five draws use the first two, and the last must not appear.
    const auto& order = builder->levelsData[0].sectionEnviroments;
    const std::string never = order.back().sectionPrefabs->name;
    const auto names = SectionNames();
    ASSERT_EQ(names.size(), 6u);
    for (int i = 0; i < 5; ++i)
      EXPECT_NE(names[i], never) << "seed " << seed;
    EXPECT_EQ(names.back(), "Goal0") << "two alternatives always give the first";
    EXPECT_EQ(SectionZ(), (std::vector<float>{-15, 1, 17, 33, 49, 65}));
    EXPECT_EQ(builder->CurrentLevelData.PointsToSolve, 5);
  }
}

TEST_F(LevelBuilderRandom, ReplaysTheSameSectionsAfterADeath) {
  SetUpRandom(3);
  engine::Random::Seed(7);
  LevelStart();
  const auto names = SectionNames();
  const auto colour = builder->CurrentLevelData.GroundColor;
  const auto goal = builder->listSections.back();
  // The flag is raised once, and all three rebuilds below still replay the sections and the
  // colour, whatever the seed.
  builder->playerWasDead = true;
  // A draw after the death could only take this set.
  builder->SectionColors = {
      {engine::Color(0.5f, 0.5f, 0.5f, 1.0f), {}, engine::Color(0.5f, 0.5f, 0.5f, 1.0f)}};
  for (std::uint64_t seed : {11u, 12u, 13u}) {
    engine::Random::Seed(seed);
    LevelStart();
    const auto again = SectionNames();
    ASSERT_EQ(again.size(), names.size());
    // The range stops before the last name because the goal is not part of what must repeat.
    EXPECT_TRUE(std::equal(names.begin(), names.end() - 1, again.begin())) << seed;
    EXPECT_EQ(builder->CurrentLevelData.GroundColor, colour);
    EXPECT_NE(builder->listSections.back().Get(), goal.Get());
    EXPECT_EQ(SectionZ(), (std::vector<float>{-15, 1, 17, 33, 49, 65}));
  }
  EXPECT_TRUE(builder->allSec.empty());
}

TEST_F(LevelBuilderRandom, ReplayNeverTakesTheGoalAsASection) {
  SetUpRandom(1);
  builder->levelsData[0].numOfSections = 2;
  LevelStart();
  // The first build leaves two sections and a goal to replay. Asking for five, in both the playing
  // copy and the row, goes beyond those two, so a replay that read on would take the goal as a
  // section. The result must stay at two sections plus the goal.
  builder->CurrentLevelData.numOfSections = 5;
  builder->levelsData[0].numOfSections = 5;
  builder->playerWasDead = true;
  LevelStart();
  const auto names = SectionNames();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names.back(), "Goal0");
  EXPECT_NE(names[0], "Goal0");
  EXPECT_NE(names[1], "Goal0");
}

TEST_F(LevelBuilderRandom, SwitchesOnChildOneOfTheRandomGoal) {
  SetUpRandom(1);
  LevelStart();
  EXPECT_TRUE(builder->listSections.back()->Child(1)->ActiveSelf());
}

// Two levels, each with a root object switched with its environment: building one switches its
// object on and the other's off, and a rebuild of the same level keeps it on.
TEST_F(LevelBuilder, RootObjectsSwitchOnAndOffWithTheirLevelsEnvironment) {
  engine::SceneObject* otherEnv = tw->CreateObject("OtherEnviroment");
  engine::SceneObject* players[2] = {tw->CreateObject("PlayerA"), tw->CreateObject("PlayerB")};
  engine::SceneObject* envs[2] = {env, otherEnv};
  for (int i = 0; i < 2; ++i) {
    envs[i]->SetActive(false);
    players[i]->SetActive(false);
    // The component sits inside the environment and so follows its activation. Environments and
    // players start inactive, so whatever is on later was switched on by a build.
    tw->CreateObject("PlayerSwitch", envs[i])->AddComponent<SwitchWithLevel>()->Objects = {
        players[i]};
    LevelData row = Level({Add({"S" + std::to_string(i)})}, Add({"Goal" + std::to_string(i)}));
    row.Enviroment = envs[i];
    builder->levelsData.push_back(row);
    builder->AllEnviroments.emplace_back(envs[i]);
  }
  Start();
  // This order covers a first build, a change of level, a rebuild of the same level and a return
  // to the first.
  for (int level : {0, 1, 1, 0}) {
    Korvani::Tools::MyGameManager::CurLevelNum = level;
    LevelStart();
    EXPECT_TRUE(players[level]->ActiveInHierarchy()) << level;
    EXPECT_FALSE(players[1 - level]->ActiveInHierarchy()) << level;
  }
}

}  // namespace
}  // namespace flow_test
