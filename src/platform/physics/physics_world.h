#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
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

// Whether two convex parts of trigger pairs are the contact offset apart or more, between their
// surfaces (margins included). The first answers spheres and boxes without the distance test
// where the answer is certain; the second always runs the test.
bool PartsApart(const btConvexShape* sa, const btTransform& ta, const btConvexShape* sb,
                const btTransform& tb);
bool PartsApartByDistanceTest(const btConvexShape* sa, const btTransform& ta,
                              const btConvexShape* sb, const btTransform& tb);

// Bullet's world without the work that cannot change an answer: a static or kinematic object
// where its bounds were last worked out keeps them, a kinematic body at rest gets the
// velocities it got the last step it rested there, and a dynamic body in the pose and with the
// velocities of the last step (a sleeping one) keeps the pose predicted then. Every step ends
// as Bullet's own would.
class SteppedWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void addCollisionObject(btCollisionObject* co, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* co) override;
  void removeRigidBody(btRigidBody* body) override;
  void updateAabbs() override;
  // Bullet's bounds update of one object, noting what a still one's bounds came from.
  void UpdateBounds(btCollisionObject* co);

 protected:
  void saveKinematicState(btScalar step) override;
  void predictUnconstraintMotion(btScalar step) override;

 private:
  // An object's bounds as last worked out, by its place in the world.
  struct Bounds {
    const btCollisionShape* shape = nullptr;  // null: nothing kept
    btTransform pose = btTransform::getIdentity();
    btVector3 min{0, 0, 0};
    btVector3 max{0, 0, 0};
  };
  // A kinematic body's velocities at rest in a pose, by its place in the world (they depend on
  // nothing but the pose and the step).
  struct Rest {
    btTransform pose = btTransform::getIdentity();
    btScalar step = 0;  // 0: nothing kept
    btVector3 linear{0, 0, 0};
    btVector3 angular{0, 0, 0};
  };

  // A dynamic body's predicted pose and what it was predicted from, by its place in the world
  // (it depends on nothing else while the body has no damping).
  struct Prediction {
    btTransform from = btTransform::getIdentity();
    btVector3 linear{0, 0, 0};
    btVector3 angular{0, 0, 0};
    btScalar step = 0;  // 0: nothing kept
    btTransform predicted = btTransform::getIdentity();
  };

  Bounds& Slot(const btCollisionObject* co);
  // Removing an object moves the last one into its place.
  void Forget(int place);
  // Whether the object is where its bounds were worked out, its proxy among the moving ones and
  // holding them.
  static bool Still(const btCollisionObject* co, const Bounds& kept);
  static void Unlink(btDbvtProxy* proxy, btDbvtProxy*& list);
  static void Link(btDbvtProxy* proxy, btDbvtProxy*& list);

  std::vector<Bounds> bounds_;
  std::vector<btRigidBody*> rigidBodies_;  // in the world, in no particular order
  std::vector<Rest> resting_;
  std::vector<Prediction> predictions_;
};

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
    bool seen = false;  // touching in the step being dispatched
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
  // Notes that a and b touch in this step (at the point, for a contact). True when the pair
  // needs no more points: it touched in the last step too, or it is no pair.
  bool NoteTouch(Collider* a, Collider* b, const btManifoldPoint* point);
  // The same with a's serial below b's; flip: the point's normal is towards b.
  bool NoteTouchInOrder(Collider* a, Collider* b, const btManifoldPoint* point, bool flip);
  // The n-th touch of the step, not where it was last step: finds its pair, or notes the point
  // of a new one.
  bool NoteTouchElsewhere(Collider* a, Collider* b, const btManifoldPoint* point, bool flip,
                          std::size_t note);
  // Whether every point on the object resolves to one collider.
  static bool SinglePart(const btCollisionObject* co);
  void Deliver(const Event& e);
  struct TriggerAnswer;
  // The overlap tests of a trigger pair whose answer was not kept (null) or does not hold.
  void TestTrigger(const btCollisionObject* a, const btCollisionObject* b, TriggerAnswer* kept);
  // Trigger answers kept from the last step hold only while every shape stays as it was.
  void ForgetTriggerAnswers();
  void SortBodies();

  World& world_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
  SteppedWorld* stepped_ = nullptr;  // dynamics_ as what it is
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

  std::vector<PairRecord> pairs_;    // sorted by (sa, sb)
  std::vector<PointRecord> points_;  // of pairs that did not touch in the last step
  // Where the n-th touch noted in a step found its pair last time: touches come in the same
  // order step after step.
  std::vector<std::size_t> noteHints_;
  std::size_t notes_ = 0;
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
  // A trigger pair's touches for the two objects' poses: the same poses next step give the same
  // answer without a test. Kept for the pairs asked in the last step.
  static constexpr std::size_t kKeptTouches = 4;
  struct TriggerAnswer {
    const btCollisionObject* a;
    const btCollisionObject* b;
    btTransform poseA;
    btTransform poseB;
    std::uint64_t step;                                     // the last step that asked
    std::size_t count;                                      // touches; more than fit: none kept
    std::array<std::pair<int, int>, kKeptTouches> touches;  // child indexes
  };
  std::vector<TriggerAnswer> answers_;
  std::uint64_t steps_ = 0;
  std::size_t answerCursor_ = 0;  // pairs come in the same order step after step
};

}  // namespace engine
