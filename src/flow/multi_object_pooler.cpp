/*
 * Keeps inactive copies of several templates ready and hands them out by name or by a configurable
 * draw. Creation fills the pool under a holder object, and a scene load fills it again when that
 * holder has gone. A draw picks a slot or a row, looks for a free copy of that name, and may grow
 * the pool from the matching row. Copies and rows are linked by name alone, so a pooled copy must
 * keep its template's name. Copies are handed out still inactive; unless the caller activates one,
 * a later request may return it again.
 */
#include "flow/multi_object_pooler.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/world.h"

namespace {

// An object under an inactive parent counts as free too, even if its own active flag is set.
bool IsFree(const engine::SceneObject* o) {
  return o != nullptr && !o->ActiveInHierarchy() && !o->IsDestroyPending();
}

void DropDead(ZINTMultiObjectPooler::PooledList& list) {
  std::erase_if(list, [](const auto& ref) { return !ref; });
}

}  // namespace

engine::SceneObject* MMObjectPooler::GetPooledByName(std::string_view) {
  return nullptr;
}

void MMObjectPooler::RemoveSceneObjectFromPool(engine::SceneObject*, bool) {}

std::string MMObjectPooler::DetermineObjectPoolName() const {
  return "[MMObjectPooler] " + Owner().Name();
}

void MMObjectPooler::OnCreate() {
  Instance = this;
  FillObjectPool();
}

// A scene load may take the holder away while this component lives on; the handler then fills the
// pool afresh. It is registered only while the component is active.
void MMObjectPooler::OnActivate() {
  sceneLoadedHandler_ = engine::World::Get().AddSceneLoadedHandler([this](engine::Scene&) {
    if (HolderMissing()) FillObjectPool();
  });
}

void MMObjectPooler::OnDeactivate() {
  if (engine::World* w = engine::World::Current()) w->RemoveSceneLoadedHandler(sceneLoadedHandler_);
  sceneLoadedHandler_ = 0;
}

// A shared holder is found by name, so two pools share one only if their prefixes and owner names
// agree.
void MMObjectPooler::CreateWaitingPool() {
  const std::string name = DetermineObjectPoolName();
  engine::World& world = engine::World::Get();
  if (MutualizeWaitingPools) {
    if (engine::SceneObject* shared = world.FindObjectByName(name)) {
      waitingPool_ = shared;
      return;
    }
  }
  engine::SceneObject* holder = NestUnderThis ? world.CreateObject(name, &Owner())
                                              : world.CreateObjectIn(*Owner().GetScene(), name);
  waitingPool_ = holder;
}

std::string ZINTMultiObjectPooler::DetermineObjectPoolName() const {
  return "[MultipleObjectPooler] " + Owner().Name();
}

// An empty Pool returns before filled_ is set, so HolderMissing does not ask for a refill. A
// refill drops the old references without destroying the objects behind them.
void ZINTMultiObjectPooler::FillObjectPool() {
  if (Pool.empty()) return;
  CreateWaitingPool();
  _pooledSceneObjects.clear();
  filled_ = true;
  // With one row there is no other name to switch to, so the no-repeat rule would only waste
  // redraws.
  if (Pool.size() <= 1) CanPoolSameObjectTwice = true;
  if (PoolingMethod == PoolDrawOrder::OriginalOrder) {
    std::vector<int> made(Pool.size(), 0);
    // Each round takes one copy from every unfinished row: sizes 2 and 3 for A and B give A, B, A,
    // B, B, where the other branch gives A, A, B, B, B.
    for (bool any = true; any;) {
      any = false;
      for (std::size_t i = 0; i < Pool.size(); ++i) {
        if (made[i] >= Pool[i].PoolSize) continue;
        AddOneObjectToThePool(Pool[i].SceneObjectToPool);
        // Counted even when no copy was made; otherwise a row without a template would keep the
        // loop running for ever.
        ++made[i];
        any = true;
      }
    }
  } else {
    for (const MultiPoolRow& row : Pool) {
      for (int n = 0; n < row.PoolSize; ++n)
        AddOneObjectToThePool(row.SceneObjectToPool);
    }
  }
  if (PoolingMethod == PoolDrawOrder::OriginalOrder ||
      PoolingMethod == PoolDrawOrder::OriginalOrderSequential) {
    _pooledSceneObjectsOriginalOrder = _pooledSceneObjects;
  }
}

engine::SceneObject* ZINTMultiObjectPooler::AddOneObjectToThePool(const engine::TemplatePtr& t) {
  if (!t) {
    engine::Log::Warning("ZINTMultiObjectPooler: a pool row has no template");
    return nullptr;
  }
  engine::InstantiateOptions options;
  options.parent = NestWaitingPool ? waitingPool_.Get() : nullptr;
  options.inactive = true;
  // Lookups and growth match on the template's exact name, so any other name here would cut the
  // copy off from its row.
  options.name = t->name;
  engine::SceneObject* copy = engine::Instantiate(t, options);
  if (copy == nullptr) return nullptr;
  copy->SetActive(false);
  _pooledSceneObjects.emplace_back(copy);
  return copy;
}

engine::SceneObject* ZINTMultiObjectPooler::GetPooledByName(std::string_view name) {
  return GetPooledSceneObjectOfType(name);
}

// Ignores the row's Enabled flag. When no copy is free, the pool grows by the row's whole
// PoolSize: with 5, five are added and the last is returned, leaving four for later calls.
engine::SceneObject* ZINTMultiObjectPooler::GetPooledSceneObjectOfType(std::string_view name) {
  if (engine::SceneObject* free = FindInactiveObject(name, _pooledSceneObjects)) return free;
  const MultiPoolRow* row = GetPoolObjectByName(name);
  if (row == nullptr || !row->PoolCanExpand || row->PoolSize <= 0) return nullptr;
  engine::SceneObject* last = nullptr;
  const engine::TemplatePtr t = row->SceneObjectToPool;
  for (int n = row->PoolSize; n > 0; --n)
    last = AddOneObjectToThePool(t);
  return last;
}

// Without destroy, the copy stays listed and goes inactive under the holder, so the next lookup
// can find it.
void ZINTMultiObjectPooler::RemoveSceneObjectFromPool(engine::SceneObject* object, bool destroy) {
  if (object == nullptr) return;
  if (destroy) {
    std::erase_if(_pooledSceneObjects, [object](const auto& ref) { return ref.Get() == object; });
    engine::Destroy(object);
    DropDead(_pooledSceneObjects);
    DropDead(_pooledSceneObjectsOriginalOrder);
    return;
  }
  object->SetActive(false);
  object->SetParent(waitingPool_.Get(), true);
}

engine::SceneObject* ZINTMultiObjectPooler::GetPooledSceneObject() {
  engine::SceneObject* result = nullptr;
  switch (PoolingMethod) {
    case PoolDrawOrder::OriginalOrder:
    case PoolDrawOrder::OriginalOrderSequential:
      result = GetPooledSceneObjectOriginalOrder();
      break;
    case PoolDrawOrder::RandomBetweenObjects:
      result = GetPooledSceneObjectRandomBetweenObjects();
      break;
    case PoolDrawOrder::RandomPoolSizeBased:
      result = GetPooledSceneObjectPoolSizeBased();
      break;
  }
  // A failed draw clears the name, so the draw after it may repeat any copy.
  _lastPooledObjectName = result != nullptr ? result->Name() : std::string();
  return result;
}

engine::SceneObject* ZINTMultiObjectPooler::GrowOne(const engine::SceneObject* like) {
  const MultiPoolRow* row = GetPoolObject(like);
  if (row == nullptr || !row->PoolCanExpand) return nullptr;
  return AddOneObjectToThePool(row->SceneObjectToPool);
}

// Serves one slot of the fill order per call. If that slot's copy is in use, another free copy of
// the same name stands in, then a newly grown one. Growth appends, so the slots before it keep
// their order.
engine::SceneObject* ZINTMultiObjectPooler::GetPooledSceneObjectOriginalOrder() {
  if (_currentIndex >= static_cast<int>(_pooledSceneObjectsOriginalOrder.size())) {
    _currentIndex = 0;
  }
  if (_currentIndex >= static_cast<int>(_pooledSceneObjects.size())) return nullptr;
  engine::SceneObject* copy = _pooledSceneObjects[_currentIndex].Get();
  // A dead reference has no row and counts as disabled, so copy is not null below this test. The
  // index moves on, and the next call tries the following slot.
  if (!PoolObjectEnabled(copy)) {
    ++_currentIndex;
    return nullptr;
  }
  if (IsFree(copy)) {
    ++_currentIndex;
    return copy;
  }
  const std::string name = copy->Name();
  if (engine::SceneObject* other = FindInactiveObject(name, _pooledSceneObjects)) {
    ++_currentIndex;
    return other;
  }
  const MultiPoolRow* row = GetPoolObjectByName(name);
  if (row != nullptr && row->PoolCanExpand) {
    ++_currentIndex;
    return AddOneObjectToThePool(row->SceneObjectToPool);
  }
  // The index stays put, so the order waits at this slot until a copy comes free.
  return nullptr;
}

// Draws among copies, not rows: with one A and three B, all enabled and repeats allowed, B comes
// up three times in four. Growth shifts these odds.
engine::SceneObject* ZINTMultiObjectPooler::GetPooledSceneObjectPoolSizeBased() {
  const int count = static_cast<int>(_pooledSceneObjects.size());
  if (count == 0) return nullptr;
  int index = 0;
  for (int tries = 0; tries < count; ++tries) {
    index = engine::Random::Range(0, count);
    if (PoolObjectEnabled(_pooledSceneObjects[index].Get())) break;
  }
  // The tries can run out on a disabled or dead copy, so the final index is tested again.
  if (!PoolObjectEnabled(_pooledSceneObjects[index].Get())) return nullptr;
  if (!CanPoolSameObjectTwice) {
    // The redraws are bounded, so a pool left with a single name ends by accepting a repeat.
    for (int tries = 0; tries < count; ++tries) {
      const engine::SceneObject* o = _pooledSceneObjects[index].Get();
      if (o == nullptr || o->Name() != _lastPooledObjectName) break;
      index = engine::Random::Range(0, count);
    }
  }
  engine::SceneObject* drawn = _pooledSceneObjects[index].Get();
  if (drawn == nullptr) return nullptr;
  if (IsFree(drawn)) return drawn;
  const std::string name = drawn->Name();
  if (engine::SceneObject* other = FindInactiveObject(name, _pooledSceneObjects)) return other;
  return GrowOne(drawn);
}

// Gives each row the same chance whatever its PoolSize, when repeats are allowed. A disabled row
// yields null instead of another draw.
engine::SceneObject* ZINTMultiObjectPooler::GetPooledSceneObjectRandomBetweenObjects() {
  const int rows = static_cast<int>(Pool.size());
  if (rows == 0) return nullptr;
  int index = engine::Random::Range(0, rows);
  if (!CanPoolSameObjectTwice) {
    const int held = static_cast<int>(_pooledSceneObjects.size());
    for (int tries = 0; tries < held; ++tries) {
      const auto& t = Pool[index].SceneObjectToPool;
      if (!t || t->name != _lastPooledObjectName) break;
      index = engine::Random::Range(0, rows);
    }
  }
  const MultiPoolRow& row = Pool[index];
  if (!row.Enabled || !row.SceneObjectToPool) return nullptr;
  const engine::TemplatePtr t = row.SceneObjectToPool;
  if (engine::SceneObject* free = FindInactiveObject(t->name, _pooledSceneObjects)) return free;
  return row.PoolCanExpand ? AddOneObjectToThePool(t) : nullptr;
}

engine::SceneObject* ZINTMultiObjectPooler::FindInactiveObject(std::string_view name,
                                                               PooledList& list) {
  for (std::size_t i = 0; i < list.size();) {
    engine::SceneObject* o = list[i].Get();
    if (o == nullptr) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      // The next entry has moved into this position, so advancing i would skip it.
      continue;
    }
    if (o->Name() == name && IsFree(o)) return o;
    ++i;
  }
  return nullptr;
}

engine::SceneObject* ZINTMultiObjectPooler::FindAnyInactiveObject(PooledList& list) {
  for (const auto& ref : list) {
    if (engine::SceneObject* o = ref.Get(); IsFree(o)) return o;
  }
  return nullptr;
}

engine::SceneObject* ZINTMultiObjectPooler::FindObject(std::string_view name,
                                                       const PooledList& list) const {
  for (const auto& ref : list) {
    if (engine::SceneObject* o = ref.Get(); o != nullptr && o->Name() == name) return o;
  }
  return nullptr;
}

MultiPoolRow* ZINTMultiObjectPooler::GetPoolObject(const engine::SceneObject* object) {
  return object != nullptr ? GetPoolObjectByName(object->Name()) : nullptr;
}

MultiPoolRow* ZINTMultiObjectPooler::GetPoolObjectByName(std::string_view name) {
  for (MultiPoolRow& row : Pool) {
    if (row.SceneObjectToPool && row.SceneObjectToPool->name == name) return &row;
  }
  return nullptr;
}

bool ZINTMultiObjectPooler::PoolObjectEnabled(const engine::SceneObject* object) {
  const MultiPoolRow* row = GetPoolObject(object);
  return row != nullptr && row->Enabled;
}

// Changes every row of that name; copies already in use are left as they are.
void ZINTMultiObjectPooler::EnableObjects(std::string_view name, bool enabled) {
  for (MultiPoolRow& row : Pool) {
    if (row.SceneObjectToPool && row.SceneObjectToPool->name == name) row.Enabled = enabled;
  }
}
