/*
 * Keeps one list of copies for both items and levels, filled from two row tables by delayed
 * routines, and serves inactive ones by name or tag. The list does not record which table a copy
 * came from: the table passed to a lookup governs growth, and the item table decides whether a
 * returned copy is kept or destroyed. Copies are handed out inactive, so the caller must activate
 * one before asking for another of its kind.
 */
#include "flow/object_pooler.h"

#include <algorithm>
#include <array>
#include <string>

#include "flow/game_manager.h"
#include "platform/bound_event.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/world.h"

namespace {

// `name` with every "(Clone)" taken out, also one that a removal brings together. Kept in
// `buffer`, so that matching names (every return to the pool) allocates nothing; a longer name
// goes to `spill`. "(Clone)" never overlaps itself, so one pass that drops a match as soon as
// it ends gives what repeated removal gives.
std::string_view WithoutClone(std::string_view name, std::array<char, 128>& buffer,
                              std::string& spill) {
  static constexpr std::string_view kClone = "(Clone)";
  // The result may point into name, buffer or spill, so all three must outlive it.
  if (name.find(kClone) == std::string_view::npos) return name;
  char* out = buffer.data();
  if (name.size() > buffer.size()) {
    spill.resize(name.size());
    out = spill.data();
  }
  std::size_t n = 0;
  // For "(Cl(Clone)one)", n climbs to 10, drops to 3, climbs to 7 and drops to 0, so the match
  // formed by the first removal goes too.
  for (const char c : name) {
    out[n++] = c;
    if (n >= kClone.size() && std::string_view(out + n - kClone.size(), kClone.size()) == kClone) {
      n -= kClone.size();
    }
  }
  return {out, n};
}

bool IsFree(const engine::SceneObject* o) {
  return o != nullptr && !o->ActiveInHierarchy() && !o->IsDestroyPending();
}

}  // namespace

// "Box(Clone)" matches "Box", but "Box(1)" does not, since other bracketed text is kept.
bool ObjectPooler::StringsMatch(std::string_view a, std::string_view b) {
  // Most names carry no "(Clone)": compare them as they are (returns match every pooled copy
  // against every row).
  if (a.find('(') == std::string_view::npos && b.find('(') == std::string_view::npos) {
    return a == b;
  }
  std::array<char, 128> bufferA;
  std::array<char, 128> bufferB;
  std::string spillA;
  std::string spillB;
  return WithoutClone(a, bufferA, spillA) == WithoutClone(b, bufferB, spillB);
}

void ObjectPooler::OnCreate() {
  engine::World::Get().MarkPersistent(&Owner());
  SharedInstance = this;
  pooledObjects.clear();
  StartRoutine(FillLevels());
  StartRoutine(FillItems());
}

engine::TimedRoutine ObjectPooler::FillLevels() {
  co_await engine::WaitSeconds{0.0f};
  // The bound is inclusive: a stored 2 fills rows 0, 1 and 2 as far as the table goes, and with
  // nothing stored only row 0 is filled.
  const int reached = engine::SettingsStore::GetInt("MaxPassedLevel", 0);
  for (int i = 0; i <= reached && i < static_cast<int>(levelsToPool.size()); ++i) {
    FillRow(levelsToPool[i]);
  }
}

engine::TimedRoutine ObjectPooler::FillItems() {
  co_await engine::WaitSeconds{0.15f};
  for (std::size_t i = 0; i < itemsToPool.size(); ++i)
    FillRow(itemsToPool[i]);
}

ObjectPooler::ObjectPooler() {
  // Bound in the editor.
  static const bool registered = [] {
    engine::RegisterOperation("PoolLevels", &ObjectPooler::PoolLevels);
    engine::RegisterOperation("DisableAll", &ObjectPooler::DisableAll);
    return true;
  }();
  (void)registered;
}

// Each call adds a full batch for the current level, whatever copies already exist; a level number
// outside the table does nothing.
void ObjectPooler::PoolLevels() {
  const int level = Korvani::Tools::MyGameManager::CurLevelNum;
  if (level >= 0 && level < static_cast<int>(levelsToPool.size())) FillRow(levelsToPool[level]);
}

void ObjectPooler::FillRow(const ObjectPoolItem& row) {
  for (int n = 0; n < row.amountToPool; ++n)
    MakeCopy(row);
}

// No name is set on the copy, so name lookups rely on StringsMatch to disregard a "(Clone)"
// suffix.
engine::SceneObject* ObjectPooler::MakeCopy(const ObjectPoolItem& row) {
  if (!row.objectToPool) {
    engine::Log::Warning("ObjectPooler: a pooling row has no template");
    return nullptr;
  }
  engine::InstantiateOptions options;
  options.parent = parentPooledObj.Get();
  options.inactive = true;
  engine::SceneObject* copy = engine::Instantiate(row.objectToPool, options);
  if (copy == nullptr) return nullptr;
  copy->SetActive(false);
  pooledObjects.emplace_back(copy);
  return copy;
}

// The search covers the whole shared list; rows limits only growth. Growth adds amountToPool
// copies and returns the last, so with 4, three stay free for later calls. An amount of zero gives
// null.
engine::SceneObject* ObjectPooler::ByName(std::string_view name,
                                          std::vector<ObjectPoolItem>& rows) {
  for (const auto& ref : pooledObjects) {
    engine::SceneObject* o = ref.Get();
    if (IsFree(o) && StringsMatch(o->Name(), name)) return o;
  }
  for (const ObjectPoolItem& row : rows) {
    if (!row.objectToPool || !row.shouldExpand || !StringsMatch(row.objectToPool->name, name)) {
      continue;
    }
    engine::SceneObject* last = nullptr;
    for (int n = 0; n < row.amountToPool; ++n)
      last = MakeCopy(row);
    return last;
  }
  return nullptr;
}

// Grows by a single copy, where ByName adds a whole batch.
engine::SceneObject* ObjectPooler::ByTag(std::string_view tag, std::vector<ObjectPoolItem>& rows) {
  for (const auto& ref : pooledObjects) {
    engine::SceneObject* o = ref.Get();
    if (IsFree(o) && o->CompareTag(tag)) return o;
  }
  for (const ObjectPoolItem& row : rows) {
    if (row.objectToPool && row.shouldExpand && row.objectToPool->tag == tag) return MakeCopy(row);
  }
  return nullptr;
}

engine::SceneObject* ObjectPooler::GetPooledObjectByName(std::string_view name) {
  return ByName(name, itemsToPool);
}

engine::SceneObject* ObjectPooler::GetPooledObjectByTag(std::string_view tag) {
  return ByTag(tag, itemsToPool);
}

engine::SceneObject* ObjectPooler::GetPooledLevelByName(std::string_view name) {
  return ByName(name, levelsToPool);
}

engine::SceneObject* ObjectPooler::GetPooledLevelByTag(std::string_view tag) {
  return ByTag(tag, levelsToPool);
}

// Only item rows are consulted, so a copy that matches none of them, such as a level with no item
// row of its name, is destroyed. With deactivateOnReturn the copy stays listed for reuse.
void ObjectPooler::ReturnToPool(engine::SceneObject* object) {
  if (object == nullptr) return;
  // The copy's name is stripped once, not once per row (a level's return walks every copy).
  std::array<char, 128> buffer;
  std::string spill;
  const std::string_view bare = WithoutClone(object->Name(), buffer, spill);
  const auto row = std::find_if(itemsToPool.begin(), itemsToPool.end(), [&](const auto& r) {
    return r.objectToPool && StringsMatch(r.objectToPool->name, bare);
  });
  if (row != itemsToPool.end() && row->deactivateOnReturn) {
    object->SetParent(parentPooledObj.Get(), true);
    object->SetActive(false);
    return;
  }
  // Unlisted before it is destroyed, so later lookups do not meet it.
  std::erase_if(pooledObjects, [object](const auto& ref) { return ref.Get() == object; });
  engine::Destroy(object);
}

// Being listed here does not offer an object to the lookups; it only marks it for destruction in
// DisableAll.
void ObjectPooler::AddEnemy(engine::SceneObject* object) {
  pooledEnemies.emplace_back(object);
}

// Inactive copies go through the return step too, so unused copies without a keeping item row are
// also destroyed.
void ObjectPooler::DisableAll() {
  // Walk a snapshot so that entries dropped by the return step never make the walk skip one.
  const std::vector<engine::Ref<engine::SceneObject>> snapshot = pooledObjects;
  for (const auto& ref : snapshot) {
    if (engine::SceneObject* o = ref.Get()) {
      ReturnToPool(o);
    } else {
      // Dead references all give null, so the entry is matched by its Id instead.
      std::erase_if(pooledObjects, [&ref](const auto& r) { return r.Id() == ref.Id(); });
    }
  }
  for (const auto& ref : pooledEnemies)
    engine::Destroy(ref.Get());
  pooledEnemies.clear();
}

// A copy under an inactive parent does not count, and pooledEnemies is not searched.
bool ObjectPooler::AnyActiveWithTag(std::string_view tag) const {
  return std::any_of(pooledObjects.begin(), pooledObjects.end(), [tag](const auto& ref) {
    const engine::SceneObject* o = ref.Get();
    return o != nullptr && o->ActiveInHierarchy() && o->CompareTag(tag);
  });
}
