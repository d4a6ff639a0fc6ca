/*
 * Fills two kinds of object pool from templates and checks which copy a request gets, when a pool
 * grows and what happens to returned or destroyed copies. The helpers build a pooler on an
 * inactive object, because activation starts the filling and needs the rows in place. ObjectPooler
 * fills over the following frames, the section pool at once. Asking for a copy doesn't reserve it:
 * it counts as taken once it is active, so the tests activate what they want to use up.
 */
#include <gtest/gtest.h>

#include <string>

#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/singleton.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

TemplatePtr Plain(const std::string& name, const std::string& tag = "Untagged") {
  return MakeTemplate(name, nullptr, tag);
}

// The two flags default to off: such a row can't grow, and its copies are destroyed on return
// instead of kept.
ObjectPoolItem Row(TemplatePtr t, int amount, bool expand = false, bool keep = false) {
  return ObjectPoolItem{std::move(t), amount, expand, keep};
}

// Adds the pooler to an inactive object so the rows are in place before it is created.
ObjectPooler* MakePooler(TestWorld& w, std::vector<ObjectPoolItem> items,
                         std::vector<ObjectPoolItem> levels = {}) {
  SceneObject* o = w->CreateObject("Pooler");
  o->SetActive(false);
  auto* pooler = o->AddComponent<ObjectPooler>();
  // The holder is a child of the pooler, so it stays off in the hierarchy until the pooler is
  // switched on.
  pooler->parentPooledObj = w->CreateObject("Pooled", o);
  pooler->itemsToPool = std::move(items);
  pooler->levelsToPool = std::move(levels);
  o->SetActive(true);
  return pooler;
}

// The pool fills inside SetActive(true), so its copies can be used as soon as this returns.
ZINTMultiObjectPooler* MakeSectionPool(TestWorld& w, std::vector<MultiPoolRow> rows,
                                       PoolDrawOrder order) {
  SceneObject* o = w->CreateObject("Sections");
  o->SetActive(false);
  auto* pool = o->AddComponent<ZINTMultiObjectPooler>();
  pool->Pool = std::move(rows);
  pool->PoolingMethod = order;
  o->SetActive(true);
  return pool;
}

// A copy that was destroyed but is still listed shows as "<gone>", which keeps the positions in
// the list visible.
std::vector<std::string> Names(const ZINTMultiObjectPooler::PooledList& list) {
  std::vector<std::string> out;
  for (const auto& ref : list)
    out.push_back(ref ? ref->Name() : "<gone>");
  return out;
}

}  // namespace

TEST(ObjectPooler, FillsLevelsNextFrameAndItemsAfterAQuarterSecond) {
  TestWorld w(0.05f);
  // The saved level decides how many level rows are filled: rows 0 up to and including 2.
  SettingsStore::SetInt("MaxPassedLevel", 2);
  std::vector<ObjectPoolItem> levels;
  for (int i = 0; i < 5; ++i)
    levels.push_back(Row(Plain("L" + std::to_string(i)), 1));
  ObjectPooler* pooler = MakePooler(w, {Row(Plain("Axe"), 3)}, levels);
  EXPECT_EQ(ObjectPooler::SharedInstance.Get(), pooler);
  // Activation only schedules the filling; the list is still empty until the first step.
  EXPECT_TRUE(pooler->pooledObjects.empty());
  w.Step();
  EXPECT_EQ(pooler->pooledObjects.size(), 3u);  // rows 0, 1 and 2
  w.Step(2);
  // The three level copies are followed by three Axe copies, which therefore stand at the end of
  // the list.
  EXPECT_EQ(pooler->pooledObjects.size(), 6u);
  EXPECT_EQ(pooler->pooledObjects.back()->Name(), "Axe(Clone)");
  EXPECT_FALSE(pooler->pooledObjects.back()->ActiveSelf());

  SettingsStore::SetInt("MaxPassedLevel", 9);
  ObjectPooler* all = MakePooler(w, {}, levels);
  w.Step();
  // Level 9 asks for ten rows, but the table has five, so the count stops at its end.
  EXPECT_EQ(all->pooledObjects.size(), 5u);
}

TEST(ObjectPooler, HandsOutFreeCopiesAndGrowsByRule) {
  TestWorld w(0.2f);
  ObjectPooler* pooler =
      MakePooler(w, {Row(Plain("Axe", "Weapon"), 3), Row(Plain("Bomb"), 1),
                     Row(Plain("Bomb"), 4, true), Row(Plain("Gem", "Gem"), 4, true)});
  // Two steps of 0.2 s leave time for the delayed item rows as well.
  w.Step(2);
  SceneObject* first = pooler->GetPooledObjectByName("Axe");
  EXPECT_EQ(pooler->GetPooledObjectByName("Axe(Clone)"), first);  // not activated: same copy
  EXPECT_EQ(pooler->GetPooledObjectByName("Axe"), first);
  // An unknown name gives null and creates nothing.
  EXPECT_EQ(pooler->GetPooledObjectByName("Axe2"), nullptr);

  // A parent that is off makes its active child free.
  first->SetActive(true);
  EXPECT_NE(pooler->GetPooledObjectByName("Axe"), first);
  pooler->parentPooledObj->SetActive(false);
  // Free means not active in the hierarchy: the copy's own flag is still on, but its parent is
  // off.
  EXPECT_EQ(pooler->GetPooledObjectByName("Axe"), first);
  pooler->parentPooledObj->SetActive(true);

  // The first Bomb row may not grow; the later one adds four and hands out the fourth.
  for (int i = 0; i < 5; ++i)
    pooler->GetPooledObjectByName("Bomb")->SetActive(true);
  const std::size_t before = pooler->pooledObjects.size();
  SceneObject* grown = pooler->GetPooledObjectByName("Bomb");
  EXPECT_EQ(pooler->pooledObjects.size(), before + 4);
  // Growth by name adds the row's whole amount and hands out the newest, so the other three wait
  // for later requests.
  EXPECT_EQ(grown, pooler->pooledObjects.back().Get());

  // Tag growth adds exactly one copy; the Axe row cannot grow at all.
  for (int i = 0; i < 4; ++i)
    pooler->GetPooledObjectByTag("Gem")->SetActive(true);
  const std::size_t gems = pooler->pooledObjects.size();
  EXPECT_NE(pooler->GetPooledObjectByTag("Gem"), nullptr);
  EXPECT_EQ(pooler->pooledObjects.size(), gems + 1);
  for (int i = 0; i < 3; ++i) {
    // One of the three Axe copies is active already, so the third pass gets null and needs the
    // check.
    if (SceneObject* axe = pooler->GetPooledObjectByTag("Weapon")) axe->SetActive(true);
  }
  EXPECT_EQ(pooler->GetPooledObjectByTag("Weapon"), nullptr);
  EXPECT_TRUE(pooler->AnyActiveWithTag("Weapon"));
}

TEST(ObjectPooler, ReturnKeepsOrDestroysAndDisableAllVisitsEachOnce) {
  TestWorld w(0.2f);
  ObjectPooler* pooler = MakePooler(w, {Row(Plain("Keep"), 2, false, true), Row(Plain("Drop"), 3)});
  w.Step(2);
  SceneObject* keep = pooler->GetPooledObjectByName("Keep");
  SceneObject* elsewhere = w->CreateObject("Elsewhere");
  keep->SetParent(elsewhere);
  keep->SetActive(true);
  pooler->ReturnToPool(keep);
  EXPECT_FALSE(keep->ActiveSelf());
  // The copy had been moved under another parent; returning it switches it off and brings it home.
  EXPECT_EQ(keep->Parent(), pooler->parentPooledObj.Get());
  EXPECT_EQ(pooler->pooledObjects.size(), 5u);

  // A weak reference, so the test can later tell that the copy was really destroyed.
  Ref<SceneObject> drop(pooler->GetPooledObjectByName("Drop"));
  pooler->ReturnToPool(drop.Get());
  // A copy that isn't kept leaves the list at once, though its object may live until the frame
  // ends.
  EXPECT_EQ(pooler->pooledObjects.size(), 4u);
  SceneObject* stranger = w->CreateObject("Stranger");
  pooler->ReturnToPool(stranger);
  pooler->ReturnToPool(nullptr);

  // Four copies are listed now, two Keep and two Drop. The walk removes entries as it goes and
  // must not skip the neighbour of a removed one.
  pooler->AddEnemy(w->CreateObject("Enemy"));
  pooler->DisableAll();  // the three Drop copies in a row go, the Keep ones stay
  // Destruction takes effect with the step, so the references and the search by name are checked
  // after it.
  w.Step();
  EXPECT_FALSE(drop);
  EXPECT_EQ(pooler->pooledObjects.size(), 2u);
  EXPECT_TRUE(pooler->pooledEnemies.empty());
  EXPECT_EQ(w->FindObjectByName("Enemy"), nullptr);
}

// Names match with every "(Clone)" taken out, also one that a removal brings together, however
// long the name.
TEST(ObjectPooler, NamesMatchWithoutTheirCloneMarks) {
  const std::string longName(300, 'n');
  // The nested case needs repeated removal: taking the inner mark out of "Coin((Clone)Clone)"
  // leaves "Coin(Clone)", which holds a mark again. An incomplete mark such as "(Clone" stays part
  // of the name.
  const struct {
    std::string a, b;
    bool match;
  } cases[] = {
      {"Coin", "Coin", true},
      {"Coin(Clone)", "Coin", true},
      {"Coin(Clone)(Clone)", "Coin(Clone)", true},
      {"Co(Clone)in", "Coin", true},
      {"Coin((Clone)Clone)", "Coin", true},
      {"(Clone)", "", true},
      {"Coin(Clone", "Coin", false},
      {"Coin(Clone)", "Coins", false},
      {longName + "(Clone)", longName, true},
      {longName + "(Clone)x", longName, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ObjectPooler::StringsMatch(c.a, c.b), c.match) << c.a.substr(0, 30) << " ~ " << c.b;
    // Checked with the names swapped too, since the marks must be removed from both sides.
    EXPECT_EQ(ObjectPooler::StringsMatch(c.b, c.a), c.match) << c.b.substr(0, 30) << " ~ " << c.a;
  }
}

TEST(SectionPool, FillOrderByDrawMethod) {
  struct Case {
    PoolDrawOrder order;
    // With three A and two B, the original order takes one copy from each row in turn until the
    // rows run out, while the sequential order finishes a row first. The size-based method fills
    // like the sequential one; its chance lies in the drawing.
    std::vector<std::string> expected;
  } cases[] = {
      {PoolDrawOrder::OriginalOrder, {"A", "B", "A", "B", "A"}},
      {PoolDrawOrder::OriginalOrderSequential, {"A", "A", "A", "B", "B"}},
      {PoolDrawOrder::RandomPoolSizeBased, {"A", "A", "A", "B", "B"}},
  };
  for (const Case& c : cases) {
    TestWorld w;
    auto* pool = MakeSectionPool(w, {{Plain("A"), 3}, {Plain("B"), 2}}, c.order);
    // Section copies keep the plain template name, without the "(Clone)" that ObjectPooler's
    // copies carry.
    EXPECT_EQ(Names(pool->_pooledSceneObjects), c.expected);
    EXPECT_EQ(pool->WaitingPool()->Name(), "[MultipleObjectPooler] Sections");
    EXPECT_EQ(MMObjectPooler::Instance.Get(), pool);
  }
}

TEST(SectionPool, ByNameGrowsInBatchesAndRemoves) {
  TestWorld w;
  auto* pool = MakeSectionPool(w, {{Plain("A"), 3}}, PoolDrawOrder::OriginalOrder);
  // Activating all three leaves no free copy and forces the growth.
  for (int i = 0; i < 3; ++i)
    pool->GetPooledByName("A")->SetActive(true);
  SceneObject* grown = pool->GetPooledByName("A");
  EXPECT_EQ(pool->_pooledSceneObjects.size(), 6u);
  // The pool grows by the row's amount, from 3 to 6, and hands out the last new copy.
  EXPECT_EQ(grown, pool->_pooledSceneObjects[5].Get());
  // The copy at 5 was never activated, but a fresh search starts at the front and meets the free
  // one at 3 first.
  EXPECT_EQ(pool->GetPooledByName("A"), pool->_pooledSceneObjects[3].Get());
  EXPECT_EQ(pool->GetPooledByName("Nope"), nullptr);
  EXPECT_EQ(pool->_pooledSceneObjects.size(), 6u);

  SceneObject* used = pool->_pooledSceneObjects[0].Get();
  used->SetParent(w->CreateObject("Level"));
  // With false the copy is switched off and goes back under the holder; with true, below, it
  // leaves the pool for good and the list shrinks to 5.
  pool->RemoveSceneObjectFromPool(used, false);
  EXPECT_FALSE(used->ActiveSelf());
  EXPECT_EQ(used->Parent(), pool->WaitingPool());

  pool->RemoveSceneObjectFromPool(used, true);
  EXPECT_EQ(pool->_pooledSceneObjects.size(), 5u);
  w.Step();
  for (int i = 0; i < 5; ++i)
    EXPECT_NE(pool->GetPooledByName("A"), nullptr);
}

TEST(SectionPool, FreeSearchDropsDestroyedEntries) {
  TestWorld w;
  auto* pool = MakeSectionPool(w, {{Plain("A"), 4}}, PoolDrawOrder::OriginalOrderSequential);
  SceneObject* last = pool->_pooledSceneObjects[3].Get();
  for (int i = 0; i < 3; ++i)
    w->Destroy(pool->_pooledSceneObjects[i].Get());
  w.Step();
  // The search passes three dead entries before it reaches the living copy, and removes them on
  // the way.
  EXPECT_EQ(pool->GetPooledByName("A"), last);
  EXPECT_EQ(pool->_pooledSceneObjects.size(), 1u);
}

TEST(SectionPool, DrawsAndEmptyCases) {
  TestWorld w;
  // No rows: nothing is created and every draw yields none.
  auto* empty = MakeSectionPool(w, {}, PoolDrawOrder::RandomPoolSizeBased);
  EXPECT_EQ(empty->WaitingPool(), nullptr);
  EXPECT_EQ(empty->GetPooledSceneObject(), nullptr);
  EXPECT_EQ(empty->GetPooledByName("A"), nullptr);
  empty->PoolingMethod = PoolDrawOrder::RandomBetweenObjects;
  EXPECT_EQ(empty->GetPooledSceneObject(), nullptr);

  // One row always allows the same template twice.
  auto* single = MakeSectionPool(w, {{Plain("A"), 2}}, PoolDrawOrder::RandomPoolSizeBased);
  single->CanPoolSameObjectTwice = false;
  // Filling turns the flag back on for a single row: with one template, a draw that forbids
  // repeats could never succeed.
  single->FillObjectPool();
  EXPECT_TRUE(single->CanPoolSameObjectTwice);

  // Ordered draws walk the copies; a disabled row yields none and moves the cursor on.
  auto* ordered =
      MakeSectionPool(w, {{Plain("A"), 1}, {Plain("B"), 1}}, PoolDrawOrder::OriginalOrder);
  EXPECT_EQ(ordered->GetPooledSceneObject()->Name(), "A");
  EXPECT_EQ(ordered->GetPooledSceneObject()->Name(), "B");
  ordered->EnableObjects("A", false);
  // The cursor has wrapped round to A, which is disabled. The draw gives null and clears the last
  // name, but it still moves on, so the next draw gets B and not A again.
  EXPECT_EQ(ordered->GetPooledSceneObject(), nullptr);
  EXPECT_EQ(ordered->_lastPooledObjectName, "");
  EXPECT_EQ(ordered->GetPooledSceneObject()->Name(), "B");

  // Random draws never repeat the last template when that is asked for.
  // (The redraws are bounded by the number of copies held, so hold plenty.)
  auto* random =
      MakeSectionPool(w, {{Plain("A"), 20}, {Plain("B"), 20}}, PoolDrawOrder::RandomBetweenObjects);
  random->CanPoolSameObjectTwice = false;
  std::string last;
  for (int i = 0; i < 20; ++i) {
    // The drawn copies are not activated, so the twenty draws can't use up the pool.
    SceneObject* o = random->GetPooledSceneObject();
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o->Name(), last);
    last = o->Name();
  }
}

TEST(SectionPool, RefillsAfterASceneLoadWhenTheHolderIsGone) {
  TestWorld w;
  SceneRegistry::Register("PoolRefill", [](World&, Scene&) {});
  auto* pool = MakeSectionPool(w, {{Plain("A"), 2}}, PoolDrawOrder::RandomPoolSizeBased);
  // The pooler has to outlive the scene change, while its holder is destroyed by hand to stand for
  // one lost with its scene.
  w->MarkPersistent(&pool->Owner());
  w->Destroy(pool->WaitingPool());
  w.Step();
  EXPECT_EQ(pool->WaitingPool(), nullptr);
  w->LoadSceneNow("PoolRefill", LoadMode::Additive);
  ASSERT_NE(pool->WaitingPool(), nullptr);
  // The load made the pool create a new holder and fill it: the copy found belongs to the new one.
  EXPECT_EQ(pool->GetPooledByName("A")->Parent(), pool->WaitingPool());
}

namespace {

// A single instance that section templates carry, as the duel's characters do.
class SectionResident : public engine::GlobalSingleton<SectionResident> {};
class RootManager : public engine::GlobalSingleton<RootManager> {};

}  // namespace

TEST(SectionPool, SingleInstancesInsideSectionCopiesFollowTheLatestActivation) {
  TestWorld w;
  auto section = MakeTemplate("Duel", [](SceneObject& root) {
    // Runs for every copy, so two section copies hold two objects that both claim to be the single
    // instance.
    World::Get().CreateObject("Player", &root)->AddComponent<SectionResident>();
  });
  ZINTMultiObjectPooler* pool =
      MakeSectionPool(w, {{section, 2, true, true}}, PoolDrawOrder::OriginalOrder);
  SceneObject* first = pool->GetPooledByName("Duel");
  ASSERT_NE(first, nullptr);
  first->SetActive(true);
  // The first copy is active now, so the same request has to give the other one.
  SceneObject* second = pool->GetPooledByName("Duel");
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  second->SetActive(true);
  w.Step();
  auto* a = first->GetComponentInChildren<SectionResident>();
  auto* b = second->GetComponentInChildren<SectionResident>();
  // The copy activated last is the instance; the first one is still active but steps back.
  EXPECT_EQ(SectionResident::TryInstance(), b);
  // The older copy stays whole, in its scene and under its section.
  EXPECT_FALSE(first->IsDestroyPending());
  EXPECT_EQ(a->Owner().Parent(), first);
  EXPECT_FALSE(first->GetScene()->IsPersistent());

  // Returned: an inactive copy is never handed out; taken again, it is the instance again.
  second->SetActive(false);
  // When the current instance goes off, the role falls back to the copy that is still active.
  EXPECT_EQ(SectionResident::TryInstance(), a);
  first->SetActive(false);
  EXPECT_EQ(SectionResident::TryInstance(), nullptr);
  SceneObject* again = pool->GetPooledByName("Duel");
  ASSERT_NE(again, nullptr);
  again->SetActive(true);
  EXPECT_EQ(SectionResident::TryInstance(), again->GetComponentInChildren<SectionResident>());
  w.Step();
  // Asked again after a full frame, when a delayed clean-up of duplicates would have shown.
  EXPECT_EQ(SectionResident::TryInstance(), again->GetComponentInChildren<SectionResident>());

  // A manager at the root keeps the old rule: the newer one wins, the older one goes.
  const int older = w->CreateObject("Manager")->AddComponent<RootManager>()->InstanceId();
  auto* newer = w->CreateObject("Manager")->AddComponent<RootManager>();
  w.Step();
  EXPECT_EQ(RootManager::TryInstance(), newer);
  EXPECT_FALSE(Object::IsAlive(older));
  // A root manager is moved to the persistent scene; the section's resident above stayed in its
  // own.
  EXPECT_TRUE(newer->Owner().GetScene()->IsPersistent());
}
