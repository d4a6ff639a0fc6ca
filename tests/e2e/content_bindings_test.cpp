#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camera/camera_mgr.h"
#include "characters/input/health.h"
#include "characters/input/kit_characters.h"
#include "content/content.h"
#include "flow/coins.h"
#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "hud/gui_manager.h"
#include "hud/praise/praise.h"
#include "platform/bound_event.h"
#include "platform/physics/physics.h"
#include "platform/scene.h"
#include "support/test_world.h"

namespace {

// The whole default game built (both scenes, the pools filled, a level built): every name that
// a button, a callback list or an animation event calls is an operation, so a typo fails here
// instead of doing nothing in play.
TEST(ContentBindings, EveryBoundNameIsAnOperation) {
  TestWorld tw(1.0f / 60.0f);
  engine::Physics::ResetSettings();
  Korvani::Tools::MyGameManager::CurLevelNum = 0;
  content::RegisterAll();
  ASSERT_NE(engine::SceneLoader::LoadNow("Game", engine::LoadMode::Single), nullptr);
  tw.StepSeconds(1.0f);
  ASSERT_TRUE(engine::SceneLoader::IsLoaded("UI"));
  EXPECT_EQ(engine::OperationRegistry::UnresolvedBindings(), std::vector<std::string>{});
}

// Operations the interface, editor lists and animation events bind, each reaching its
// component with the argument it takes.
TEST(ContentBindings, BoundOperationsAnswerOnTheirComponents) {
  TestWorld tw(0.1f);
  content::RegisterAll();
  struct Case {
    const char* name;
    std::function<engine::Component*(engine::SceneObject&)> make;
    engine::BoundArgument argument;
  };
  const Case cases[] = {
      {"PickCoinNow", [](engine::SceneObject& o) { return o.AddComponent<CoinPick>(); }, {}},
      {"AddFollowCamPosY", [](engine::SceneObject& o) { return o.AddComponent<MyCameraMgr>(); },
       1.0f},
      {"AddFollowCamPosZ", [](engine::SceneObject& o) { return o.AddComponent<MyCameraMgr>(); },
       1.0f},
      {"ShowEmotiConSad",
       [](engine::SceneObject& o) { return o.AddComponent<EncouragingText>(); },
       {}},
      {"SetTarget", [](engine::SceneObject& o) { return o.AddComponent<AutoMovePlayer>(); },
       engine::Vec3(1.0f, 2.0f, 3.0f)},
      {"TakeDamange",
       [](engine::SceneObject& o) {
         o.AddComponent<Korvani::Tools::Health>();
         return o.AddComponent<AutoMovePlayer>();
       },
       engine::IntAndFlag{1, true}},
      {"SetRewardTxt",
       [](engine::SceneObject& o) { return o.AddComponent<Korvani::Tools::GUIManager>(); },
       {}},
      {"PoolLevels", [](engine::SceneObject& o) { return o.AddComponent<ObjectPooler>(); }, {}},
  };
  for (const Case& c : cases) {
    engine::SceneObject* o = tw->CreateObject(c.name);
    engine::Component* target = c.make(*o);
    EXPECT_TRUE(engine::OperationRegistry::Invoke(*target, c.name, c.argument)) << c.name;
    tw.Step();
    tw->Destroy(o);
    tw.Step();
  }
  auto* player = tw->CreateObject("Player")->AddComponent<AutoMovePlayer>();
  engine::OperationRegistry::Invoke(*player, "SetTarget", engine::Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(player->target, engine::Vec3(1.0f, 2.0f, 3.0f));
}

}  // namespace
