#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/template.h"

// One row of a pooling list.
struct ObjectPoolItem {
  engine::TemplatePtr objectToPool;
  int amountToPool = 0;
  bool shouldExpand = false;
  bool deactivateOnReturn = false;
};

// Ready-made inactive copies of play objects, handed out by template name or tag. A copy is
// free while it is not active in the hierarchy. The last pooler created serves the game.
class ObjectPooler : public engine::ScriptComponent {
 public:
  static inline engine::Ref<ObjectPooler> SharedInstance;

  ObjectPooler();

  engine::Ref<engine::SceneObject> parentPooledObj;
  std::vector<ObjectPoolItem> itemsToPool;
  std::vector<ObjectPoolItem> levelsToPool;
  std::vector<engine::Ref<engine::SceneObject>> pooledObjects;
  std::vector<engine::Ref<engine::SceneObject>> pooledEnemies;

  engine::SceneObject* GetPooledObjectByName(std::string_view name);
  engine::SceneObject* GetPooledObjectByTag(std::string_view tag);
  engine::SceneObject* GetPooledLevelByName(std::string_view name);
  engine::SceneObject* GetPooledLevelByTag(std::string_view tag);
  void ReturnToPool(engine::SceneObject* object);
  void AddEnemy(engine::SceneObject* object);
  void DisableAll();
  bool AnyActiveWithTag(std::string_view tag) const;
  // Makes the copies of the row of `levelsToPool` at the current level.
  void PoolLevels();

  // Names match when equal once every "(Clone)" is removed from both.
  static bool StringsMatch(std::string_view a, std::string_view b);

  void OnCreate() override;

 private:
  engine::TimedRoutine FillLevels();
  engine::TimedRoutine FillItems();
  engine::SceneObject* MakeCopy(const ObjectPoolItem& row);
  void FillRow(const ObjectPoolItem& row);
  engine::SceneObject* ByName(std::string_view name, std::vector<ObjectPoolItem>& rows);
  engine::SceneObject* ByTag(std::string_view tag, std::vector<ObjectPoolItem>& rows);
};
