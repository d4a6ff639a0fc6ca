#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loading_screen.h"
#include "platform/scene.h"
#include "platform/ui/controls.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// A "LoadingScreen" scene with its bar, and a target scene that records its build.
struct LoadingScenes {
  explicit LoadingScenes(std::vector<std::string>& built) {
    SceneRegistry::Register(kLoadingScreenScene, [&built](World& world, Scene&) {
      built.push_back(kLoadingScreenScene);
      SceneObject* o = world.CreateObject("Loader");
      auto* loader = o->AddComponent<LoadingScreen>();
      loader->progressBar = world.CreateObject("Bar", o)->AddComponent<Slider>();
    });
    SceneRegistry::Register("Next", [&built](World& world, Scene&) {
      built.push_back("Next");
      world.CreateObject("NextRoot");
    });
    SceneRegistry::Register("Old", [](World& world, Scene&) { world.CreateObject("OldRoot"); });
  }
  ~LoadingScenes() { SceneRegistry::Clear(); }
};

// The bar of the loading screen in the loaded scenes; null when it is not loaded.
Slider* LoadingBar() {
  for (LoadingScreen* l : FindObjectsOfType<LoadingScreen>())
    return l->progressBar.Get();
  return nullptr;
}

}  // namespace

// A replacing load passes through the loading screen: it replaces the old scene, its bar rises
// while the target loads with its activation held, is seen full, and the target replaces it.
TEST(LoadingScreen, ReplacingLoadPassesThroughTheLoadingScreenWithItsBar) {
  std::vector<std::string> built;
  TestWorld w;
  LoadingScenes scenes(built);
  SceneLoader::LoadNow("Old", LoadMode::Single);
  SceneLoader::LoadScene("Next");
  EXPECT_EQ(SceneLoader::LoadingTargetScene(), "Next");
  std::vector<float> bar;
  for (int i = 0; i < 20 && !SceneLoader::IsLoaded("Next"); ++i) {
    w.Step();
    if (Slider* s = LoadingBar()) bar.push_back(s->Value());
  }
  EXPECT_EQ(built, (std::vector<std::string>{kLoadingScreenScene, "Next"}));
  EXPECT_TRUE(SceneLoader::IsLoaded("Next"));
  EXPECT_FALSE(SceneLoader::IsLoaded(kLoadingScreenScene));
  EXPECT_FALSE(SceneLoader::IsLoaded("Old"));
  EXPECT_EQ(w->FindObjectByName("OldRoot"), nullptr);
  EXPECT_EQ(SceneLoader::LoadingTargetScene(), "");
  ASSERT_GE(bar.size(), 3u);
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
  EXPECT_LT(bar.front(), 0.9f);
  EXPECT_FLOAT_EQ(bar.back(), 1.0f);
}

// Without a loading screen the load goes straight to the scene; a loading screen with nothing
// to load warns and stays.
TEST(LoadingScreen, WithoutALoadingScreenOrATargetTheLoadStillEnds) {
  {
    TestWorld w;
    SceneRegistry::Register("Next", [](World& world, Scene&) { world.CreateObject("NextRoot"); });
    SceneLoader::LoadScene("Next");
    w.Step(4);
    EXPECT_TRUE(SceneLoader::IsLoaded("Next"));
    SceneRegistry::Clear();
  }
  {
    std::vector<std::string> built;
    TestWorld w;
    LoadingScenes scenes(built);
    SceneLoader::LoadNow(kLoadingScreenScene, LoadMode::Single);
    w.Step(4);
    EXPECT_TRUE(w.log().Contains("no scene to load"));
    EXPECT_TRUE(SceneLoader::IsLoaded(kLoadingScreenScene));
  }
}
