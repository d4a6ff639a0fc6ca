#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/physics/physics.h"

namespace engine {

class World;

inline btVector3 ToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quat FromBt(const btQuaternion& q) {
  return glm::normalize(Quat(q.w(), q.x(), q.y(), q.z()));
}

// The Bullet world of one engine World, created by the first physics component of that World
// and torn down with it. Structural changes are queued and applied by Sync(), which runs
// before every step and every query.
class PhysicsWorld {
 public:
  // The current World's physics, created on first use; null without a current World.
  static PhysicsWorld* Get();
  // Without creating it.
  static PhysicsWorld* Find();

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  btDiscreteDynamicsWorld& Bullet() { return *dynamics_; }
  World& Owner() const { return world_; }

  void MarkDirty(Collider& c);
  void MarkDirty(PhysicsBody& b);
  void MarkDirty(Joint& j);
  void Forget(Collider& c);
  void Forget(PhysicsBody& b);
  void Forget(Joint& j);
  void Sync();

  // One fixed step: transforms in, forces, the Bullet step, poses out.
  void Step(float dt);
  // Trigger and contact events of the last step.
  void DispatchEvents();

  // Pair filter shared by the broadphase and the queries.
  bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;
  static Collider* Resolve(const btCollisionObject* co, int childIndex);
  static PhysicsBody* BodyOf(const btCollisionObject* co);
  static int LayerOf(const btCollisionObject* co);

  // A pair with a trigger on one side passed the broadphase: notes whether the two touch. Only
  // whether they overlap matters for a trigger, so no contact points are computed for it.
  void TouchTrigger(const btCollisionObject* a, const btCollisionObject* b);

  void SetIgnore(const Collider& a, const Collider& b, bool ignore);
  bool IsIgnored(const Collider& a, const Collider& b) const;
  void ApplyGravity();
  void RefreshAllFilters();

 private:
  struct PairRecord {
    std::uint64_t sa = 0, sb = 0;  // serials, sa < sb
    Ref<Collider> a, b;
    bool trigger = false;
  };
  struct PointRecord {
    std::uint64_t sa = 0, sb = 0;
    std::size_t order = 0;  // found order, for a stable sort without a buffer
    Collider* a = nullptr;
    Collider* b = nullptr;
    ContactPoint point;  // normal towards a
  };
  struct Event {
    bool enter = true;
    bool trigger = false;
    Ref<Collider> a, b;
    std::uint64_t sa = 0, sb = 0;
    std::vector<ContactPoint> points;  // normals towards a
  };

  void RebuildCollider(Collider& c);
  void RebuildBody(PhysicsBody& b);
  void RebuildJoint(Joint& j);
  void DetachBody(PhysicsBody& b);
  // Bodies asleep on something that goes, moves or stops colliding would hang in the air.
  void WakeTouching(const btCollisionObject& co);
  void RemoveColliderObject(Collider& c);
  void AddColliderObject(Collider& c);
  void RemoveJointConstraint(Joint& j);
  void PushTransforms(float dt);
  void WriteBack();
  void Deliver(const Event& e);
  void SortBodies();

  World& world_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<Ref<Collider>> dirtyColliders_;
  std::vector<Ref<PhysicsBody>> dirtyBodies_;
  std::vector<Ref<Collider>> spareColliders_;
  std::vector<Ref<PhysicsBody>> spareBodies_;
  std::vector<Collider*> colliderScratch_;
  std::vector<Collider*> standalone_;  // colliders with their own collision object
  std::vector<PhysicsBody*> bodies_;   // bodies in the simulation, parents first
  std::vector<Joint*> joints_;
  bool bodiesUnsorted_ = false;
  std::uint64_t seenScaleChanges_ = 0;
  std::set<std::pair<int, int>> ignored_;

  std::vector<PairRecord> pairs_;  // sorted by (sa, sb)
  std::vector<PointRecord> points_;
  // Kept from step to step, so that a steady step allocates nothing.
  std::vector<PairRecord> currentPairs_;
  std::vector<Event> exits_;
  std::vector<Event> enters_;
  std::vector<Ref<Component>> targets_;
  Contact contact_;
  // Counting sort of the bodies by depth.
  std::vector<PhysicsBody*> sortedBodies_;
  std::vector<std::size_t> depthStarts_;
  // Colliders (object and compound child, or -1) touching a trigger in this step.
  struct TriggerTouch {
    const btCollisionObject* a;
    int childA;
    const btCollisionObject* b;
    int childB;
  };
  std::vector<TriggerTouch> triggerTouches_;
};

}  // namespace engine
