#pragma once

#include <utility>
#include <vector>

#include "flow/object_pooler.h"
#include "platform/world.h"

// The general object pool filled with `rows`, as the game scene creates it.
inline ObjectPooler* MakeGeneralPool(std::vector<ObjectPoolItem> rows) {
  engine::SceneObject* pool = engine::World::Get().CreateObject("Pool");
  pool->SetActive(false);
  auto* pooler = pool->AddComponent<ObjectPooler>();
  pooler->parentPooledObj = engine::World::Get().CreateObject("Pooled", pool);
  pooler->itemsToPool = std::move(rows);
  pool->SetActive(true);
  return pooler;
}
