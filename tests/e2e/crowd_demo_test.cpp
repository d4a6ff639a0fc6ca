/*
 * Plays the crowd level from a scripted win and a scripted loss, then checks the flow lines each
 * run logged and the crowd left standing at its end. Play has to come first, since the line
 * searches, the saved progress and the live units all reflect the run it made.
 */
#include <string>

#include "characters/crowd/formation.h"
#include "content/crowd_level.h"
#include "platform/settings_store.h"
#include "support/demo_run.h"
#include "weapons/throw/throw_controller.h"

namespace {

class CrowdDemo : public DemoRun {
 protected:
  // The crowd's live units.
  std::vector<engine::SceneObject*> Units() const {
    std::vector<engine::SceneObject*> out;
    for (ThrowController* t : engine::FindObjectsOfType<ThrowController>()) {
      // The name test keeps other throwers, such as the player's own, out of the count.
      if (t->Owner().Name() == "CrowdUnit(Clone)") out.push_back(&t->Owner());
    }
    return out;
  }
};

TEST_F(CrowdDemo, WinGrowsTheCrowdAtEachSectionAndClearsThemAll) {
  Play("crowd_win.txt", 17.0f, content::kCrowdLevelName);
  const int won = Find(Of("won"));
  ASSERT_GE(won, 0);
  EXPECT_GE(
      Find("level " + std::to_string(level) +
           " built: CrowdSection1@-15 CrowdSection2@9 CrowdSection3@33 GOAL_Crowd@57 points 6"),
      0);
  EXPECT_EQ(Count("fall Enemy"), 6);
  EXPECT_EQ(Count(Of("lost")), 0);
  // Searching from the win and requiring a later index also fails when the line is absent, as Find
  // then gives -1.
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);
  // One unit to begin with and two for each section run to (the second and the third), in
  // one row behind the thrower.
  const std::vector<engine::SceneObject*> units = Units();
  EXPECT_EQ(units.size(), 5u);
  const PlayerFormatCtrl* crowd = PlayerFormatCtrl::TryInstance();
  ASSERT_NE(crowd, nullptr);
  EXPECT_EQ(crowd->NumOfPlayers, 5);
  EXPECT_EQ(crowd->BoxForm->CurWidth(), 5);
  EXPECT_EQ(crowd->BoxForm->CurDepth(), 1);
  const engine::SceneObject* player = engine::World::Get().FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  for (const engine::SceneObject* u : units) {
    EXPECT_LT(u->Position().z, player->Position().z) << "behind the thrower";
    // With the thrower at z 33, each unit must stand between 27 and 33.
    EXPECT_GT(u->Position().z, player->Position().z - 6.0f) << "close behind it";
  }
}

TEST_F(CrowdDemo, LoseStandsInTheLobAndTheRetryStartsFromOneUnit) {
  Play("crowd_lose.txt", 29.0f, content::kCrowdLevelName);
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Find(Of("won")), -1);
  EXPECT_GT(Find("screen death shown", lost), lost);
  // A win stores level + 1, so anything up to level shows the loss unlocked nothing.
  EXPECT_LE(engine::SettingsStore::GetInt("MaxPassedLevel"), level);
  // Sections count from 0 here, so this is CrowdSection3, reached with the crowd already at five.
  const int before = Find("section 2 start (0, 0, 33)");
  ASSERT_GE(before, 0);
  EXPECT_LT(before, lost);
  const int again = Find("SectionStart", lost);
  ASSERT_GT(again, lost);
  // The new attempt regrouped the crowd of five into one row of one.
  EXPECT_EQ(Units().size(), 1u);
  EXPECT_EQ(PlayerFormatCtrl::TryInstance()->BoxForm->CurMaxAmt(), 1);
}

}  // namespace
