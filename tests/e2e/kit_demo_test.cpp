#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/character.h"
#include "characters/input/kit_characters.h"
#include "flow/kit_level_manager.h"
#include "hud/menus/screen_fader.h"
#include "platform/input/input.h"
#include "platform/loading_screen.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"
#include "props/reactions/event_reactions.h"
#include "support/demo_run.h"
#include "support/event_tape.h"

namespace {

using Korvani::Tools::LevelManager;

constexpr const char* kKitSections = "KitSection1@0 GOAL_Kit@30 points 0";

// Counts the level events and screen fades raised while it lives.
class KitTape : public engine::IEventListener<VantorEvent>,
                public engine::IEventListener<ScreenFadeEvent> {
 public:
  KitTape() {
    engine::EventBus<VantorEvent>::Subscribe(this);
    engine::EventBus<ScreenFadeEvent>::Subscribe(this);
  }
  ~KitTape() override {
    engine::EventBus<VantorEvent>::Unsubscribe(this);
    engine::EventBus<ScreenFadeEvent>::Unsubscribe(this);
  }
  void OnMMEvent(VantorEvent e) override { ++level[static_cast<int>(e.EventType)]; }
  void OnMMEvent(ScreenFadeEvent e) override { ++(e.Cover ? covers : reveals); }
  int Count(VantorEventTypes type) const { return level[static_cast<int>(type)]; }

  int level[13] = {};
  int covers = 0;
  int reveals = 0;
};

class KitDemo : public DemoRun {
 protected:
  std::string Built() const { return "level " + std::to_string(level) + " built: " + kKitSections; }
  static engine::SceneObject* Player() {
    LevelManager* m = LevelManager::TryInstance();
    if (m == nullptr || m->Players.empty() || m->Players[0].Get() == nullptr) return nullptr;
    return &m->Players[0]->Owner();
  }
};

// The first run ends in the spikes: the player is switched off, the manager covers the screen
// and brings the same player back at the start with a new running time; the second run takes
// the lane past the spikes and wins.
TEST_F(KitDemo, WinDiesInTheSpikesRespawnsAtTheStartAndReachesTheFlag) {
  KitTape tape;
  Play("kit_win.txt", 3.5f, "KitLevel");
  engine::SceneObject* player = Player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Tag(), "Player");
  EXPECT_FALSE(player->ActiveInHierarchy());
  EXPECT_EQ(tape.Count(VantorEventTypes::PlayerDeath), 1);
  LevelManager* manager = LevelManager::TryInstance();
  const auto firstStart = manager->_started;
  // The bounds the camera is confined to hold the road.
  const engine::Bounds bounds = manager->LevelBounds();
  EXPECT_TRUE(bounds.Contains(engine::Vec3(0.0f, 1.0f, 20.0f)));
  EXPECT_FALSE(bounds.Contains(engine::Vec3(0.0f, 1.0f, 60.0f)));

  // The interface's fader covers the screen through the respawn.
  std::vector<ScreenFader*> faders = engine::FindObjectsOfType<ScreenFader>();
  ASSERT_EQ(faders.size(), 1u);
  const engine::CanvasGroup* fade = faders[0]->Group.Get();
  ASSERT_NE(fade, nullptr);
  float darkest = 0.0f;
  for (int frame = 0; frame < 102; ++frame) {
    tw.Step();
    darkest = std::max(darkest, fade->Alpha());
  }
  // The reveal is asked for as the cover's time runs out: it turns back a frame short of black.
  EXPECT_GT(darkest, 0.95f);
  EXPECT_EQ(tape.Count(VantorEventTypes::RespawnStarted), 1);
  EXPECT_EQ(tape.Count(VantorEventTypes::RespawnComplete), 1);
  EXPECT_EQ(tape.covers, 1);
  EXPECT_EQ(tape.reveals, 1);
  EXPECT_EQ(Player(), player);  // the same player, not a second one
  EXPECT_TRUE(player->ActiveInHierarchy());
  EXPECT_LT(player->Position().z, 1.0f);
  EXPECT_GT(manager->_started, firstStart);
  EXPECT_LT(manager->RunningTime(), std::chrono::seconds(1));

  tw.StepSeconds(8.8f);
  EXPECT_EQ(Count(Built()), 2);  // the manager's own level start builds it once more
  EXPECT_EQ(Count(Of("won")), 1);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_GT(Find("screen won shown", Find(Of("won"))), 0);
  EXPECT_EQ(tape.Count(VantorEventTypes::PlayerDeath), 1);
  EXPECT_GT(player->Position().z, 20.0f);
  EXPECT_FLOAT_EQ(fade->Alpha(), 0.0f);
  // Walking up the lane past the spikes it came by the signpost, which it turns to look at.
  const std::vector<CheckNearBy*> signs = engine::FindObjectsOfType<CheckNearBy>();
  ASSERT_EQ(signs.size(), 1u);
  EXPECT_TRUE(signs[0]->Detected());
  const auto* character = player->GetComponent<PhysicsBodyCharacter>();
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->LookAtTrans.Get(), &signs[0]->Owner());
}

// Falling off the road loses the attempt; the retry puts the player back at the start.
TEST_F(KitDemo, LoseFallsOffTheRoadAndTheRetryStartsAgainAtTheStart) {
  KitTape tape;
  Play("kit_lose.txt", 7.0f, "KitLevel");
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Of("lost")), 1);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_GT(Find("screen death shown", lost), lost);
  EXPECT_GT(Find(Built(), lost), lost);
  EXPECT_EQ(Count("SectionStart"), 2);
  // A fall is a loss, not a death the manager respawns from.
  EXPECT_EQ(tape.Count(VantorEventTypes::RespawnStarted), 0);
  engine::SceneObject* player = Player();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->ActiveInHierarchy());
  EXPECT_NEAR(player->Position().x, 0.0f, 0.01f);
  EXPECT_NEAR(player->Position().y, 0.0f, 0.05f);
  EXPECT_NEAR(player->Position().z, 0.0f, 0.01f);
}

// The exit button changes the scene: the loading screen replaces the game scene, its bar fills,
// and the game scene comes back alone, with the kit level built again and its start screen.
TEST_F(KitDemo, ExitLoadsTheGameSceneThroughTheLoadingScreen) {
  KitTape tape;
  Play("kit_exit.txt", 2.1f, "KitLevel");
  EXPECT_EQ(tape.Count(VantorEventTypes::LevelEnd), 1);
  EXPECT_EQ(tape.covers, 1);
  // The flow lines go on across the change.
  engine::SceneObject* logger = tw->FindObjectByName("FlowLogger");
  ASSERT_NE(logger, nullptr);
  tw->MarkPersistent(logger);
  lines.clear();

  std::vector<float> bar;
  bool sawLoadingScreen = false;
  for (int frame = 0; frame < 240 && !(sawLoadingScreen && engine::SceneLoader::IsLoaded("Game"));
       ++frame) {
    tw.Step();
    if (engine::SceneLoader::IsLoaded(engine::kLoadingScreenScene)) {
      sawLoadingScreen = true;
      EXPECT_FALSE(engine::SceneLoader::IsLoaded("Game"));
      for (const engine::LoadingScreen* l : engine::FindObjectsOfType<engine::LoadingScreen>())
        bar.push_back(l->progressBar->Value());
    }
  }
  ASSERT_TRUE(sawLoadingScreen);
  ASSERT_TRUE(engine::SceneLoader::IsLoaded("Game"));
  EXPECT_FALSE(engine::SceneLoader::IsLoaded(engine::kLoadingScreenScene));
  ASSERT_FALSE(bar.empty());
  EXPECT_FLOAT_EQ(bar.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));

  tw.StepSeconds(1.0f);
  // The new game manager starts at the level reached (the first: the kit level was not won).
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("level 0 built:", 0), 0u) << lines[0];
  EXPECT_GE(Find("screen start shown"), 0);
  // One kit level, and no live manager or kit player: the old scene's went with it.
  int kitRoots = 0;
  tw->ForEachRoot([&](engine::SceneObject& root) { kitRoots += root.Name() == "KitLevel"; });
  EXPECT_EQ(kitRoots, 1);
  EXPECT_TRUE(engine::FindObjectsOfType<LevelManager>().empty());
  EXPECT_EQ(tw->FindObjectByName("KitPlayer"), nullptr);
}

}  // namespace

namespace {

// A finger on the stick at the bottom left walks the player as the keys do: right to the lane
// past the spikes, then forward to the flag; letting go gives the axes back.
TEST_F(KitDemo, TheStickWalksThePlayerPastTheSpikesToTheFlag) {
  KitTape tape;
  Play("kit_touch.txt", 3.2f, "KitLevel");
  const auto sticks = engine::FindObjectsOfType<engine::OnScreenJoystick>();
  ASSERT_EQ(sticks.size(), 1u);
  const engine::SceneObject* hit = engine::RaycastInterface(engine::Vec2(260.0f, 520.0f));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Name(), "KitStick");
  EXPECT_GT(sticks[0]->Horizontal(), 0.4f);
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("Player1_Horizontal"), sticks[0]->Horizontal());
  tw.StepSeconds(7.5f);
  EXPECT_EQ(Count(Of("won")), 1);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_EQ(tape.Count(VantorEventTypes::PlayerDeath), 0);
  EXPECT_FALSE(sticks[0]->Direction() != engine::Vec2(0.0f));
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("Player1_Vertical"), 0.0f);
}

}  // namespace
