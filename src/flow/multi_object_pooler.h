/*
 * Declares a pool base with a shared access point and a pool that serves copies of several
 * templates. The base drives the lifetime: it has the derived class fill itself on creation, and
 * again after a scene load if HolderMissing says so. The rows in Pool are the settings, while the
 * lists refer to the copies made from them, linked by name.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/template.h"

// The pool base that every user reaches through `Instance` (the last pool created).
class MMObjectPooler : public engine::ScriptComponent {
 public:
  static inline engine::Ref<MMObjectPooler> Instance;

  // When off, new copies are created without a parent, though returned ones still go under the
  // holder.
  bool NestWaitingPool = true;
  // Reuses an object that already bears the holder's name, in which case NestUnderThis has no
  // effect.
  bool MutualizeWaitingPools = false;
  bool NestUnderThis = false;

  virtual engine::SceneObject* GetPooledByName(std::string_view name);
  virtual void RemoveSceneObjectFromPool(engine::SceneObject* object, bool destroy);

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 protected:
  virtual std::string DetermineObjectPoolName() const;
  virtual void FillObjectPool() {}
  // Refills after a scene load when the holder has gone.
  virtual bool HolderMissing() const { return false; }

  engine::Ref<engine::SceneObject> waitingPool_;

  void CreateWaitingPool();

 private:
  int sceneLoadedHandler_ = 0;
};

enum class PoolDrawOrder {
  OriginalOrder = 0,
  OriginalOrderSequential = 1,
  RandomBetweenObjects = 2,
  RandomPoolSizeBased = 3,
};

struct MultiPoolRow {
  engine::TemplatePtr SceneObjectToPool;
  // Copies made at fill time, and the batch size when a lookup by name grows the pool; zero or
  // less makes none.
  int PoolSize = 0;
  bool PoolCanExpand = true;
  // Checked by the draws but not by GetPooledByName.
  bool Enabled = true;
};

// A pool of several templates, each with its own count of ready copies, named exactly like
// their template.
class ZINTMultiObjectPooler : public MMObjectPooler {
 public:
  using PooledList = std::vector<engine::Ref<engine::SceneObject>>;

  std::vector<MultiPoolRow> Pool;
  PoolDrawOrder PoolingMethod = PoolDrawOrder::RandomPoolSizeBased;
  bool CanPoolSameObjectTwice = true;

  PooledList _pooledSceneObjects;
  // Its length decides where _currentIndex wraps, while the copies are read from
  // _pooledSceneObjects. The random methods do not fill it.
  PooledList _pooledSceneObjectsOriginalOrder;
  std::string _lastPooledObjectName;
  int _currentIndex = 0;

  engine::SceneObject* GetPooledByName(std::string_view name) override;
  void RemoveSceneObjectFromPool(engine::SceneObject* object, bool destroy) override;

  std::string DetermineObjectPoolName() const override;
  void FillObjectPool() override;
  engine::SceneObject* GetPooledSceneObject();
  engine::SceneObject* AddOneObjectToThePool(const engine::TemplatePtr& t);
  engine::SceneObject* GetPooledSceneObjectOriginalOrder();
  engine::SceneObject* GetPooledSceneObjectPoolSizeBased();
  engine::SceneObject* GetPooledSceneObjectRandomBetweenObjects();
  engine::SceneObject* GetPooledSceneObjectOfType(std::string_view name);
  engine::SceneObject* FindInactiveObject(std::string_view name, PooledList& list);
  engine::SceneObject* FindAnyInactiveObject(PooledList& list);
  engine::SceneObject* FindObject(std::string_view name, const PooledList& list) const;
  MultiPoolRow* GetPoolObject(const engine::SceneObject* object);
  MultiPoolRow* GetPoolObjectByName(std::string_view name);
  bool PoolObjectEnabled(const engine::SceneObject* object);
  void EnableObjects(std::string_view name, bool enabled);
  void ResetCurrentIndex() { _currentIndex = 0; }

  engine::SceneObject* WaitingPool() const { return waitingPool_.Get(); }
  bool IsFilled() const { return filled_; }

 protected:
  // Without filled_, a pool that never made a holder would look as if it had lost one.
  bool HolderMissing() const override { return filled_ && !waitingPool_; }

 private:
  engine::SceneObject* GrowOne(const engine::SceneObject* like);

  bool filled_ = false;
};
