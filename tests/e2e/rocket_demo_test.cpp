#include <string>

#include "content/rocket_level.h"
#include "hud/gui_manager.h"
#include "platform/physics/physics.h"
#include "platform/settings_store.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "props/reactions/event_reactions.h"
#include "support/demo_run.h"
#include "support/event_tape.h"
#include "weapons/bombs/rockets.h"

namespace {

class RocketDemo : public DemoRun {
 protected:
  std::string L(const char* prefix) const { return prefix + std::to_string(level); }
  // Placing and firing the rocket: its sled takes the first two enemies.
  int SledFrom(int at) const {
    const int placed = Find("rocket placed", at);
    EXPECT_GT(placed, at);
    const int fired = Find("rockets fired", placed);
    EXPECT_GT(fired, placed);
    const int fall = Find("fall Enemy", fired);
    EXPECT_GT(fall, fired);
    return fall;
  }
};

TEST_F(RocketDemo, WinPlacesAndFiresTheRocketAndBombsTheRestFromThePlane) {
  GameEventTape events;
  Play("rocket_win.txt", 16.0f, content::kRocketLevelName);
  const int won = Find(L("won level "));
  ASSERT_GE(won, 0);
  const int start = Find("SectionStart");
  ASSERT_GE(start, 0);
  const int sled = SledFrom(start);
  const int drop = Find("plane bomb released", sled);
  ASSERT_GT(drop, sled);
  EXPECT_GT(Find("fall Enemy", drop), drop);
  EXPECT_EQ(Count("fall Enemy"), 4);
  EXPECT_LT(drop, won);
  EXPECT_EQ(Count("rocket placed"), 1);
  EXPECT_EQ(Count(L("lost level ")), 0);
  // The gate at the start of the bombing range readied the plane, once.
  EXPECT_EQ(events.CountName("READYTOBOMB"), 1);
  const auto* gate = engine::World::Get().FindObjectOfType<HelpTriggerGameEvent>();
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->Owner().Name(), "BombingRangeStart");
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
}

TEST_F(RocketDemo, LateBombAndAMissileHitLoseAndRetryHasTheWholeBudget) {
  Play("rocket_lose.txt", 27.0f, content::kRocketLevelName);
  const int start = Find("SectionStart");
  ASSERT_GE(start, 0);
  const int sled = SledFrom(start);
  const int launched = Find("missile launched", sled);
  ASSERT_GT(launched, sled);
  const int hit = Find("plane hit", launched);
  EXPECT_GT(hit, launched);
  EXPECT_EQ(Count("plane hit"), 1);
  const int lost = Find(L("lost level "), hit);
  ASSERT_GT(lost, hit);
  EXPECT_EQ(Count("fall Enemy"), 2);
  EXPECT_EQ(Count(L("won level ")), 0);
  EXPECT_GT(Find("screen death shown", lost), lost);
  // The retry's attempt may add both rockets again.
  const int again = Find("SectionStart", lost);
  ASSERT_GT(again, lost);
  const auto* hud = Korvani::Tools::GUIManager::TryInstance();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->ROCKETAVAILABLETEXT->GetText(), "2");
}

// The wingman flies level beside the plane and drops its own bomb from its rack with the plane's
// one release; that release fades the first of the HUD's four bomb icons.
TEST_F(RocketDemo, TheWingmanDropsItsBombWithThePlanesAndTheFirstIconFades) {
  Play("rocket_win.txt", 12.9f, content::kRocketLevelName);
  auto& world = engine::World::Get();
  const auto* plane = world.FindObjectOfType<BombReleaseAutFly>();
  const auto* rack = world.FindObjectOfType<BombRelease>();
  ASSERT_NE(plane, nullptr);
  ASSERT_NE(rack, nullptr);
  const engine::SceneObject& wingman = rack->Owner();
  EXPECT_NEAR(wingman.Position().x, -4.0f, 0.05f);
  EXPECT_NEAR(wingman.Position().z, plane->Owner().Position().z, 0.5f);
  EXPECT_FALSE(rack->bomb);
  int frames = 0;
  while (!rack->bomb && frames++ < 30)
    tw.Step();
  ASSERT_TRUE(rack->bomb);
  const engine::Ref<engine::SceneObject> dropped = rack->bomb;
  EXPECT_EQ(dropped->Parent(), rack->bombHolder.Get());
  while (rack->bomb && frames++ < 60)
    tw.Step();
  ASSERT_FALSE(rack->bomb);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->Parent(), nullptr);
  EXPECT_FALSE(dropped->GetComponent<engine::PhysicsBody>()->IsKinematic());
  EXPECT_NEAR(dropped->Position().x, -4.0f, 0.5f);
  tw.StepSeconds(1.0f);
  const auto* hud = Korvani::Tools::GUIManager::TryInstance();
  ASSERT_NE(hud, nullptr);
  ASSERT_EQ(hud->HudBulletsYellow.size(), 4u);
  EXPECT_EQ(plane->bombSlots, 4);
  EXPECT_EQ(plane->bombThrown, 1);
  EXPECT_NEAR(hud->HudBulletsYellow[0]->GetColor().a, 0.0f, 0.01f);
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_NEAR(hud->HudBulletsYellow[i]->GetColor().a, 1.0f, 0.01f) << i;
}

// The seeker waits over the launcher until the missile alarm, then homes in on the wingman,
// passes it within its focus distance and flies on along its last heading.
TEST_F(RocketDemo, TheSeekerHomesOnTheWingmanAfterTheAlarmAndFliesOnPastIt) {
  GameEventTape events;
  Play("rocket_lose.txt", 12.5f, content::kRocketLevelName);
  const auto* alarm = engine::World::Get().FindObjectOfType<ActionOnTriggerMM>();
  ASSERT_NE(alarm, nullptr);
  EXPECT_FALSE(alarm->IsTriggeredEnter());
  const auto* seeker = engine::World::Get().FindObjectOfType<MissileFollow>();
  ASSERT_NE(seeker, nullptr);
  const engine::Vec3 parked = seeker->Owner().Position();
  EXPECT_FALSE(seeker->IsReady);
  EXPECT_EQ(Find("missile launched"), -1);
  ASSERT_TRUE(seeker->target);
  EXPECT_EQ(seeker->target->Name(), "Wingman");
  float closest = 1e9f;
  for (int i = 0; i < 300; ++i) {
    tw.Step();
    closest =
        std::min(closest, glm::distance(seeker->Owner().Position(), seeker->target->Position()));
  }
  // The plane flew into the alarm: its one "STARTMISSLE" launched the missile and the seeker.
  EXPECT_TRUE(alarm->IsTriggeredEnter());
  EXPECT_EQ(events.CountName("STARTMISSLE"), 1);
  EXPECT_GE(Find("missile launched"), 0);
  EXPECT_TRUE(seeker->IsReady);
  EXPECT_FALSE(seeker->isFollowingTarget);
  EXPECT_LT(closest, seeker->focusDistance);
  EXPECT_GT(glm::distance(seeker->Owner().Position(), seeker->target->Position()), 10.0f);
  EXPECT_GT(glm::distance(seeker->Owner().Position(), parked), 20.0f);
}

}  // namespace
