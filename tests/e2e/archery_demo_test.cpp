#include <string>

#include "characters/ragdoll/ragdoll.h"
#include "content/archery_level.h"
#include "platform/settings_store.h"
#include "support/demo_run.h"
#include "weapons/archery/archery.h"

namespace {

class ArcheryDemo : public DemoRun {
 protected:
  // The name of the section character an arrow is stuck in ("" when it is in none).
  static std::string StuckIn(const ArrowScript& arrow) {
    for (const engine::SceneObject* o = arrow.Owner().Parent(); o != nullptr; o = o->Parent()) {
      if (o->GetComponent<RagdollScript>() != nullptr) return o->Name();
    }
    return "";
  }
  static const ArrowThrowCtrl* Archer() {
    const auto archers = engine::FindObjectsOfType<ArrowThrowCtrl>();
    return archers.size() == 1 ? archers[0] : nullptr;
  }
};

TEST_F(ArcheryDemo, WinShootsTheThreeEnemiesAndEveryArrowComesBack) {
  Play("archery_win.txt", 4.5f, content::kArcheryLevelName);
  EXPECT_GE(
      Find("level " + std::to_string(level) + " built: ArcheryRange@0 GOAL_Archery@30 points 3"),
      0);
  // The first arrow stays in the left enemy it knocked down; the bow, empty since the second
  // release (3.8 s), holds the next arrow 0.94 s after it.
  int inLeft = 0;
  for (const ArrowScript* arrow : engine::FindObjectsOfType<ArrowScript>())
    inLeft += StuckIn(*arrow) == "LeftEnemy" ? 1 : 0;
  EXPECT_EQ(inLeft, 1);
  EXPECT_EQ(Count("fall Enemy"), 1);
  const ArrowThrowCtrl* archer = Archer();
  ASSERT_NE(archer, nullptr);
  EXPECT_FALSE(archer->hasWeapon);
  tw.StepSeconds(0.3f);
  EXPECT_TRUE(archer->hasWeapon);
  ASSERT_TRUE(archer->currentArrowTrans);
  EXPECT_TRUE(archer->currentArrowTrans->IsChildOf(archer->mHand.Get()));

  tw.StepSeconds(5.7f);
  const int won = Find(Of("won"));
  ASSERT_GE(won, 0);
  EXPECT_EQ(Count("fall Enemy"), 3);
  EXPECT_EQ(Count("fall Civil"), 0);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
  // Two seconds after its hit each arrow is back in the section pool: only the one on the bow
  // is still live, and the pool never had to grow past its four copies.
  EXPECT_EQ(engine::FindObjectsOfType<ArrowScript>().size(), 1u);
  EXPECT_EQ(engine::FindObjectsOfType<ArrowScript>(true).size(), 4u);
}

TEST_F(ArcheryDemo, AnArrowInTheBystanderLosesAndTheRetryRearmsTheArcher) {
  Play("archery_lose.txt", 11.0f, content::kArcheryLevelName);
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_GT(lost, Find("fall Civil"));
  EXPECT_EQ(Count("fall Enemy"), 0);
  EXPECT_GT(Find("screen death shown", lost), lost);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_LE(engine::SettingsStore::GetInt("MaxPassedLevel"), level);
  // The retry builds the range again; the new attempt starts with an arrow on the bow.
  EXPECT_GT(Find("SectionStart", lost), lost);
  const ArrowThrowCtrl* archer = Archer();
  ASSERT_NE(archer, nullptr);
  EXPECT_TRUE(archer->isReady);
  EXPECT_TRUE(archer->hasWeapon);
}

}  // namespace
