#include <string>

#include "content/crash_level.h"
#include "platform/settings_store.h"
#include "platform/world.h"
#include "props/contact/contact_props.h"
#include "support/demo_run.h"

namespace {

class CrashDemo : public DemoRun {
 protected:
  // The road's pieces in play: the first switched-on object of each kind.
  template <class T>
  T* InPlay() {
    return engine::FindObjectOfType<T>();
  }
  // The fallen crate's stars still lying on the road.
  static int StarsLeft() {
    int n = 0;
    for (const RemoveOnContact* r : engine::FindObjectsOfType<RemoveOnContact>())
      if (r->Owner().Name().find("CrashBonusStar") != std::string::npos) ++n;
    return n;
  }
};

TEST_F(CrashDemo, WinSwervesPastTheBarriersThroughEverythingThatBreaksOrVanishes) {
  Play("crash_win.txt", 14.0f, content::kCrashLevelName);
  const int won = Find(Of("won"));
  ASSERT_GE(won, 0);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);

  // The crate wall lies in its pieces, the gems are gone, the lamp is off its base, the runner
  // is whole and the banner, seen from afar, was put away as the runner came near.
  auto* wall = InPlay<ShowPartsExploded>();
  ASSERT_NE(wall, nullptr);
  EXPECT_TRUE(wall->Exploded());
  ASSERT_NE(wall->RootObj.Get(), nullptr);
  EXPECT_FALSE(wall->RootObj->ActiveSelf());
  for (const auto& piece : wall->Parts)
    EXPECT_TRUE(piece.Get() != nullptr && piece->ActiveSelf());
  int gems = 0;
  for (auto* gem : engine::FindObjectsOfType<RemoveOnContact>(true)) {
    const engine::SceneObject* road = gem->Owner().Parent();
    if (road == nullptr || !road->ActiveInHierarchy() || gem->Owner().Name().rfind("Gem", 0) != 0)
      continue;
    ++gems;
    EXPECT_FALSE(gem->Owner().ActiveSelf()) << gem->Owner().Name();
  }
  EXPECT_EQ(gems, 2);
  // The lamp was blown off its base and is gone 3 s later.
  EXPECT_EQ(InPlay<ExplodePart>(), nullptr);
  const engine::SceneObject* road = wall->Owner().Parent();
  ASSERT_NE(road, nullptr);
  int bases = 0;
  for (const engine::SceneObject* o : road->Children()) {
    if (o->Name() != "LampBase") continue;
    ++bases;
    EXPECT_EQ(o->ChildCount(), 0u);
  }
  EXPECT_EQ(bases, 1);
  auto* runner = InPlay<DamageCtrlScr>();
  ASSERT_NE(runner, nullptr);
  EXPECT_FALSE(runner->HasCollided());
  auto* banner = InPlay<ShowObjectOnDistance>();
  ASSERT_NE(banner, nullptr);
  ASSERT_NE(banner->OjbetToShow.Get(), nullptr);
  EXPECT_FALSE(banner->OjbetToShow->ActiveSelf());
  // The star the crate left in the right lane was touched on the way to the line.
  EXPECT_EQ(StarsLeft(), 0);
}

TEST_F(CrashDemo, TheMiddleOfTheRoadEndsOnTheFirstBarrierAndRetryMendsEverything) {
  Play("crash_lose.txt", 12.0f, content::kCrashLevelName);
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_GT(Find("screen death shown", lost), lost);
  EXPECT_LE(engine::SettingsStore::GetInt("MaxPassedLevel"), level);
  // The retry builds the road again: a new attempt starts with the runner and the wall whole.
  ASSERT_GT(Find("SectionStart", lost), lost);
  auto* runner = InPlay<DamageCtrlScr>();
  ASSERT_NE(runner, nullptr);
  EXPECT_FALSE(runner->HasCollided());
  ASSERT_NE(runner->m_ModelNormal.Get(), nullptr);
  EXPECT_TRUE(runner->m_ModelNormal->ActiveSelf());
  // The crate fell at each attempt, put back in the sky in between, and left a star each time
  // in the right lane, where nobody came to touch them.
  EXPECT_GE(StarsLeft(), 2);
  // The runner broke the wall on its way to the barrier; it stands whole again with its pieces
  // back in it.
  auto* wall = InPlay<ShowPartsExploded>();
  ASSERT_NE(wall, nullptr);
  EXPECT_FALSE(wall->Exploded());
  ASSERT_NE(wall->RootObj.Get(), nullptr);
  EXPECT_TRUE(wall->RootObj->ActiveSelf());
  const engine::Vec3 built[] = {
      {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 1.5f, 0.0f}, {0.5f, 1.5f, 0.0f}};
  ASSERT_EQ(wall->Parts.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const engine::SceneObject* piece = wall->Parts[i].Get();
    ASSERT_NE(piece, nullptr);
    EXPECT_FALSE(piece->ActiveSelf());
    EXPECT_LT(engine::Distance(piece->LocalPosition(), built[i]), 0.01f) << piece->Name();
  }
}

}  // namespace
