#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/content.h"
#include "flow/flow_logger.h"
#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "flow/object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/ui/controls.h"
#include "support/game_event_log.h"
#include "support/test_world.h"
#include "weapons/throw/throw_controller.h"
#include "weapons/throw/weapon.h"

namespace {

using engine::Vec3;

// The throw level loaded with the interface and started by the start button; every
// "SECTIONREACHED" is counted.
class ThrowLevelRun : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    engine::Input::Reset();
    Korvani::Tools::MyGameManager::CurLevelNum = 0;
    content::RegisterAll();
    tw->CreateObject("FlowLogger")->AddComponent<FlowLogger>([this](std::string_view line) {
      lines.emplace_back(line);
    });
    events = tw->CreateObject("Events")->AddComponent<GameEventLog>();
    ASSERT_NE(engine::SceneLoader::LoadNow("Game", engine::LoadMode::Additive), nullptr);
    tw.StepSeconds(1.0f);
    ASSERT_TRUE(engine::Button::PressByName("StartButton"));
    tw.StepSeconds(1.0f);
    player = tw->FindWithTag("Player");
    ASSERT_NE(player, nullptr);
  }
  void TearDown() override { engine::Input::Reset(); }

  // Drags to the screen point of the cursor for `offset` from the player, lets go and waits
  // `settle` seconds.
  void ThrowAt(const Vec3& offset, float settle = 1.9f) {
    const Vec3 s = engine::Camera::Main()->WorldToScreenPoint(player->Position() + offset);
    const engine::Vec2 p(s.x, s.y);
    engine::Input::PointerDown(p - engine::Vec2(0.0f, 40.0f));
    tw.Step(2);
    engine::Input::PointerMove(p - engine::Vec2(0.0f, 1.0f));
    tw.Step();
    engine::Input::PointerMove(p);
    tw.Step(2);
    engine::Input::PointerUp(p);
    tw.StepSeconds(settle);
  }

  // The enemies of a section stand 10 ahead; the cursor goes 1.2 short of them.
  void ClearSection(std::initializer_list<float> xs) {
    for (float x : xs)
      ThrowAt(Vec3(x, 0.0f, 8.8f));
  }

  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::string Built() const {
    const auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.starts_with("level 0 built");
    });
    return it != lines.end() ? *it : std::string();
  }

  // Clears the first two sections and waits for the run into the third.
  void ReachThirdSection() {
    ClearSection({-1.5f, 1.5f});
    tw.StepSeconds(2.2f);
    ClearSection({-2.0f, 2.0f});
    tw.StepSeconds(2.2f);
  }

  std::vector<std::string> lines;
  GameEventLog* events = nullptr;
  int Reached() const { return events->CountName("SECTIONREACHED"); }
  int EnemyHits() const { return events->CountName("PointUser"); }
  TestWorld tw{1.0f / 60.0f};
  engine::SceneObject* player = nullptr;
};

TEST_F(ThrowLevelRun, ThrowsClearEverySectionAndWin) {
  const float startZ = player->Position().z;
  ClearSection({-1.5f, 1.5f});
  EXPECT_EQ(LevelSectionSpawner::TryInstance()->CurSectionNum, 1);
  tw.StepSeconds(2.2f);
  EXPECT_EQ(Reached(), 1);
  EXPECT_NEAR(player->Position().z, startZ + 24.0f, 1e-3f);
  ClearSection({-2.0f, 2.0f});
  tw.StepSeconds(2.2f);
  EXPECT_EQ(Reached(), 2);
  // The computer thrower 14 ahead first, before its first lob can land, then the enemy.
  ThrowAt(Vec3(0.0f, 0.0f, 12.8f), 0.4f);
  ThrowAt(Vec3(2.0f, 0.0f, 8.8f), 3.0f);
  // A lob still in the air when the level is won does not lose it.
  tw.StepSeconds(4.0f);
  EXPECT_TRUE(Has("won level 0"));
  EXPECT_TRUE(Has("screen won shown"));
  EXPECT_FALSE(Has("screen death shown"));
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 1);
  // Each hit counts towards the fever weapon.
  EXPECT_EQ(EnemyHits(), 6);
}

// Throws past the level's edge touch nothing: each is back in its pool below the sections'
// ground, so the objects and the pools stop growing.
TEST_F(ThrowLevelRun, ThrowsThatTouchNothingGoBackToTheirPool) {
  auto* ctrl = player->GetComponent<ThrowController>();
  std::size_t objects = 0;
  for (int i = 0; i < 8; ++i) {
    engine::SceneObject* thrown = ctrl->weapon.Get();
    ThrowAt(Vec3(i % 2 == 0 ? 30.0f : -30.0f, 0.0f, 8.8f), 4.0f);
    EXPECT_EQ(thrown->Parent(), ObjectPooler::SharedInstance->parentPooledObj.Get()) << i;
    EXPECT_FALSE(thrown->ActiveSelf()) << i;
    if (i == 3) objects = tw->ObjectCount();
  }
  EXPECT_EQ(tw->ObjectCount(), objects);
}

// The trigger recalls the weapon in hand while the next throw is aimed, or the finger comes
// down just after a recall began: the recall still ends in its catch, with the weapon shown,
// and the release still throws it.
TEST_F(ThrowLevelRun, ARecallMetByAnAimEndsInItsCatch) {
  auto* ctrl = player->GetComponent<ThrowController>();
  const Vec3 s = engine::Camera::Main()->WorldToScreenPoint(player->Position() + Vec3(0, 0, 8));
  const engine::Vec2 at(s.x, s.y);
  for (const bool aimFirst : {true, false}) {
    if (!aimFirst) ctrl->WeaponStartPull(true);
    tw.Step(3);
    engine::Input::PointerDown(at);
    tw.Step(3);
    if (aimFirst) ctrl->WeaponStartPull(true);
    engine::Input::PointerMove(at + engine::Vec2(0.0f, 1.0f));
    tw.StepSeconds(0.5f);
    engine::SceneObject* held = ctrl->weapon.Get();
    EXPECT_FALSE(ctrl->pulling) << aimFirst;
    EXPECT_TRUE(ctrl->weaponScript->model->ActiveSelf()) << aimFirst;
    EXPECT_EQ(held->Parent(), ctrl->hand.Get()) << aimFirst;
    engine::Input::PointerUp(at + engine::Vec2(0.0f, 1.0f));
    tw.StepSeconds(0.5f);
    EXPECT_EQ(held->Parent(), nullptr) << aimFirst << ": thrown";
    EXPECT_TRUE(held->GetComponent<WeaponScript>()->model->ActiveSelf()) << aimFirst;
    tw.StepSeconds(2.0f);
  }
}

TEST_F(ThrowLevelRun, ComputerThrowerHitsAStandingPlayerAndRetryStartsAgain) {
  ReachThirdSection();
  ASSERT_EQ(Reached(), 2);
  // Standing still: the lobs land on the player within a few seconds.
  for (int i = 0; i < 600 && !Has("lost level 0"); ++i)
    tw.Step();
  ASSERT_TRUE(Has("lost level 0"));
  tw.StepSeconds(1.5f);
  EXPECT_TRUE(Has("screen death shown"));
  EXPECT_FALSE(Has("won level 0"));
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), 0);

  const std::string built = Built();
  ASSERT_FALSE(built.empty());
  lines.clear();
  ASSERT_TRUE(engine::Button::PressByName("RetryButton"));
  tw.StepSeconds(1.0f);
  EXPECT_EQ(Built(), built);
  EXPECT_TRUE(Has("screen death hidden"));
  EXPECT_NEAR(player->Position().z, -15.0f, 1e-3f);
  EXPECT_FALSE(Has("SectionStart"));

  ASSERT_TRUE(engine::Button::PressByName("PlayButton"));
  tw.StepSeconds(1.0f);
  EXPECT_TRUE(Has("SectionStart"));
  // The fallen thrower stood up with a weapon in hand, held still: the new attempt plays.
  auto* ctrl = player->GetComponent<ThrowController>();
  ASSERT_NE(ctrl->weapon.Get(), nullptr);
  EXPECT_EQ(ctrl->weapon->Parent(), ctrl->hand.Get());
  EXPECT_NEAR(engine::Magnitude(ctrl->weapon->LocalPosition()), 0.0f, 1e-4f);
  EXPECT_FALSE(ctrl->weaponScript->activated);
  EXPECT_TRUE(ctrl->weaponRb->IsKinematic());
  ClearSection({-1.5f, 1.5f});
  EXPECT_EQ(LevelSectionSpawner::TryInstance()->CurSectionNum, 1);
  tw.StepSeconds(2.2f);
  EXPECT_EQ(Reached(), 3);
}

}  // namespace
