/*
 * Runs one Bullet world beside a World and keeps the two in step. Marked colliders, bodies and
 * joints wait until Sync rebuilds their Bullet side; a solid collider under a body becomes part of
 * that body's shape, while triggers and colliders without a body are Bullet objects of their own.
 * Step syncs, pushes scene poses in, simulates and writes the results back. DispatchEvents then
 * compares the step's touches with the remembered pairs and calls the components on both sides.
 * SteppedWorld and the trigger answers skip work whose inputs are bit for bit unchanged.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/block_pool.h"
#include "platform/log.h"
#include "platform/world.h"

namespace engine {
namespace {

// Points closer than this count as touching, for triggers and contacts alike.
constexpr float kContactOffset = 0.01f;
// The kinds go into a Bullet object's user index and decide how its user pointer is cast:
// PhysicsBody for this one, Collider for the next. Setting one without the other makes every later
// cast wrong. ShouldPair refuses objects whose index is 0, so 0 must not become a kind.
constexpr int kBodyKind = 1;
constexpr int kColliderKind = 2;

// Owns the physics of each World, keyed by address. An entry has to go when its World does, or a
// new World at the same address would find the old physics; Sentinel sees to that.
std::map<World*, std::unique_ptr<PhysicsWorld>>& Worlds() {
  static std::map<World*, std::unique_ptr<PhysicsWorld>> worlds;
  return worlds;
}

// Raised before use, so the first serial is 1 and 0 can mean "takes no part in events". Serials
// only grow, which gives the pairs a fixed order to be sorted by.
std::uint64_t g_serial = 0;

// Bullet's memory comes from the block pool: bodies, shapes, broadphase proxies and tree nodes
// made and dropped as objects come and go reuse blocks instead of reaching malloc. Installed
// before main, ahead of any Bullet allocation.
void* BulletAllocate(std::size_t size) {
  return BlockPool::Allocate(size);
}
void BulletFree(void* p) {
  BlockPool::Free(p);
}
[[maybe_unused]] const bool g_bulletMemory = [] {
  btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
  return true;
}();

// Tears the physics down when the World drops its hooks (the last thing it destroys).
struct Sentinel {
  explicit Sentinel(World* w) : world(w) {}
  // A copy that died early would erase the physics while the hooks still point at it, so the
  // sentinel is shared through a pointer and never copied.
  Sentinel(const Sentinel&) = delete;
  Sentinel& operator=(const Sentinel&) = delete;
  ~Sentinel() { Worlds().erase(world); }
  World* world;
};

// Asked when the pair cache is about to add a pair. A pair already in the cache is not taken out
// when the answer changes; its objects have to be removed and added again.
struct Filter : btOverlapFilterCallback {
  explicit Filter(const PhysicsWorld& w) : world(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return world.ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                            static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
  const PhysicsWorld& world;
};

// A body's own object answers false: RebuildBody leaves triggers out of the body's shape, so a
// trigger is reached only through a collider object.
bool IsTriggerObject(const btCollisionObject* co) {
  return co->getUserIndex() == kColliderKind &&
         static_cast<const Collider*>(co->getUserPointer())->IsTrigger();
}

bool IsDynamicObject(const btCollisionObject* co) {
  return co->getUserIndex() == kBodyKind &&
         !static_cast<const PhysicsBody*>(co->getUserPointer())->IsKinematic();
}

// Pairs with a trigger get an overlap test of their own; the rest Bullet's narrow phase.
class Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, PhysicsWorld& world)
      : btCollisionDispatcher(config), world_(world) {
    setNearCallback(&Near);
  }

 private:
  // Bullet calls this for each overlapping pair in its cache. A trigger pair never gets a
  // collision algorithm or a manifold; its touches go to the world's own list instead.
  static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                   const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!IsTriggerObject(a) && !IsTriggerObject(b)) {
      defaultNearCallback(pair, dispatcher, info);
    } else if (dispatcher.needsCollision(a, b)) {
      // The default callback asks needsCollision itself; this branch bypasses it and so has to ask
      // before testing.
      static_cast<Dispatcher&>(dispatcher).world_.TouchTrigger(a, b);
    }
  }

  PhysicsWorld& world_;
};

// Calls f(shape, world transform, child index or -1) for each convex part of the object.
template <class F>
void ForEachConvex(const btCollisionObject* co, F&& f) {
  const btCollisionShape* shape = co->getCollisionShape();
  const btTransform& t = co->getWorldTransform();
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
      const btCollisionShape* child = compound->getChildShape(i);
      // Only one level is walked: a child that is a mesh or another compound is not convex and is
      // passed over. The index passed on matches the body's members_, because RebuildBody adds the
      // children in that order.
      if (child->isConvex()) {
        f(static_cast<const btConvexShape*>(child), t * compound->getChildTransform(i), i);
      }
    }
  } else if (shape->isConvex()) {
    f(static_cast<const btConvexShape*>(shape), t, -1);
  }
}

// Whether the point lies inside the shape's core (the shape without its margin) by more than
// `depth`. Only boxes and spheres are asked; other shapes answer false.
bool DeepInside(const btConvexShape* shape, const btTransform& t, const btVector3& p, float depth) {
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 local = t.invXform(p);
      const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithoutMargin();
      // A core half extent of 0.46 with a depth of 0.01 accepts |x| below 0.45. A box thinner than
      // the depth has a negative limit and accepts nothing.
      return std::abs(local.x()) < half.x() - depth && std::abs(local.y()) < half.y() - depth &&
             std::abs(local.z()) < half.z() - depth;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const float reach = static_cast<const btSphereShape*>(shape)->getRadius() - depth;
      // The sign is tested before squaring: radius 0.005 less depth 0.01 gives -0.005, whose
      // square would wrongly accept points near the centre.
      return reach > 0.0f && (p - t.getOrigin()).length2() < reach * reach;
    }
    default:
      return false;
  }
}

// Shapes whose origin is a point of the shape.
bool HoldsOrigin(const btConvexShape* shape) {
  // A centre deep inside another shape proves an overlap only if that centre belongs to its own
  // shape. A hull, say, can lie wholly to one side of its origin, so other kinds answer false.
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
    case SPHERE_SHAPE_PROXYTYPE:
    case CAPSULE_SHAPE_PROXYTYPE:
    case CYLINDER_SHAPE_PROXYTYPE:
      return true;
    default:
      return false;
  }
}

// Whether two values hold the same bytes. Every step compares dozens of poses (64 bytes each):
// sixteen bytes at a time, with one branch at the end.
template <class T>
bool SameBits(const T& a, const T& b) {
#if defined(__SSE2__)
  // Comparing bytes is stricter than comparing numbers: 0.0 and -0.0 differ. For the caches built
  // on this, a needless mismatch costs one recomputation, while a match means the inputs really
  // are the same. Sizes that are no multiple of 16 go to memcmp.
  if constexpr (sizeof(T) % 16 == 0) {
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    __m128i same = _mm_set1_epi8(-1);
    for (std::size_t i = 0; i < sizeof(T); i += 16) {
      same = _mm_and_si128(
          same, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + i)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + i))));
    }
    // The mask has one bit per byte lane, and a lane stays set only if it matched in each block of
    // sixteen, so 0xFFFF means that all bytes are equal.
    return _mm_movemask_epi8(same) == 0xFFFF;
  }
#endif
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

btTransform Pose(const Vec3& p, const Quat& q) {
  return btTransform(ToBt(q), ToBt(p));
}

Vec3 ColliderWorldPos(const Collider& c) {
  return c.Owner().TransformPoint(c.Center());
}

std::pair<int, int> IgnoreKey(const Collider& a, const Collider& b) {
  const int x = a.InstanceId();
  const int y = b.InstanceId();
  // The smaller id goes first, so ids 9 and 4 give (4, 9) whichever collider is named first, and
  // one entry serves both orders.
  return x < y ? std::pair<int, int>(x, y) : std::pair<int, int>(y, x);
}

// A root has depth 0. SortBodies uses this to put parents ahead of their children.
int Depth(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.Parent(); p != nullptr; p = p->Parent())
    ++d;
  return d;
}

// The distance between a sphere's core (its centre) and a box's core (the box without its
// margin) when each corner of the box's core stands well apart from the others; false for
// other shapes.
bool SphereBoxCoreDistance(const btConvexShape* sphere, const btTransform& ts,
                           const btConvexShape* box, const btTransform& tb, btScalar& distance) {
  if (sphere->getShapeType() != SPHERE_SHAPE_PROXYTYPE ||
      box->getShapeType() != BOX_SHAPE_PROXYTYPE)
    return false;
  const btVector3& half = static_cast<const btBoxShape*>(box)->getHalfExtentsWithoutMargin();
  if (half[half.minAxis()] < 0.01f) return false;
  const btVector3 p = tb.invXform(ts.getOrigin());
  btVector3 outside(0, 0, 0);
  // Takes what sticks out of the box on each axis: with a half extent of 0.46, a coordinate of 2.0
  // leaves 1.54 and one of 0.3 leaves 0. A centre inside the box gives distance 0, which the
  // margins then turn into an overlap.
  for (int axis = 0; axis < 3; ++axis)
    outside[axis] = p[axis] - std::clamp(p[axis], -half[axis], half[axis]);
  distance = outside.length();
  return true;
}

// In Bullet a sphere's margin is its whole radius, so its core is a point and PartsApart takes the
// radius off through getMargin. When the answer is false, the distance has not been written.
bool CoreDistance(const btConvexShape* sa, const btTransform& ta, const btConvexShape* sb,
                  const btTransform& tb, btScalar& distance) {
  if (sa->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
      sb->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    distance = (tb.getOrigin() - ta.getOrigin()).length();
    return true;
  }
  return SphereBoxCoreDistance(sa, ta, sb, tb, distance) ||
         SphereBoxCoreDistance(sb, tb, sa, ta, distance);
}

}  // namespace

bool PartsApartByDistanceTest(const btConvexShape* sa, const btTransform& ta,
                              const btConvexShape* sb, const btTransform& tb) {
  // Distance answers false when the cores themselves overlap, and that counts as not apart. Cores
  // 0.095 apart with two margins of 0.04 leave 0.015, which is apart; 0.085 leaves 0.005, which is
  // touching.
  btGjkEpaSolver2::sResults r;
  // The distance is between the shapes' cores; their margins are the rest of them.
  return btGjkEpaSolver2::Distance(sa, ta, sb, tb, tb.getOrigin() - ta.getOrigin(), r) &&
         r.distance - sa->getMargin() - sb->getMargin() >= kContactOffset;
}

bool PartsApart(const btConvexShape* sa, const btTransform& ta, const btConvexShape* sb,
                const btTransform& tb) {
  // Spheres and boxes have the distance of their cores in closed form. The distance test finds
  // it to a ten-thousandth of itself, so outside a band a few times that wide around the offset
  // the two agree; inside the band the test decides.
  btScalar core = 0;
  if (CoreDistance(sa, ta, sb, tb, core)) {
    const btScalar gap = core - sa->getMargin() - sb->getMargin() - kContactOffset;
    // Two spheres of radius 0.5 with centres 1.02 apart have a gap of 0.01 and a band of about
    // 0.003, so they are apart at once. At 1.011 the gap is 0.001, inside the band, and the
    // distance test is run.
    const btScalar band = 2e-3f + 1e-3f * core;
    if (gap >= band) return true;
    if (gap <= -band) return false;
  }
  return PartsApartByDistanceTest(sa, ta, sb, tb);
}

// Bullet's addRigidBody comes through here too, which is how bodies reach rigidBodies_. The slot
// is emptied because it may still hold the bounds of an object that had this index before.
void SteppedWorld::addCollisionObject(btCollisionObject* co, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(co, group, mask);
  Slot(co).shape = nullptr;
  if (btRigidBody* body = btRigidBody::upcast(co)) rigidBodies_.push_back(body);
}

void SteppedWorld::removeCollisionObject(btCollisionObject* co) {
  // Read before the removal, which takes the index from the object. Bullet moves its last object
  // into the freed place, so the bounds kept there would otherwise be held against a different
  // object.
  const int place = co->getWorldArrayIndex();
  btDiscreteDynamicsWorld::removeCollisionObject(co);
  Forget(place);
}

void SteppedWorld::removeRigidBody(btRigidBody* body) {
  // Bullet's removeRigidBody calls the base class's removal directly and does not pass through the
  // override above, so the slot is cleared here as well.
  const int place = body->getWorldArrayIndex();
  btDiscreteDynamicsWorld::removeRigidBody(body);
  Forget(place);
  std::erase(rigidBodies_, body);
}

// Sets the bounds at once and records the result. PushTransforms calls this after moving a
// collider's object, since updateAabbs skips objects that are not active.
void SteppedWorld::UpdateBounds(btCollisionObject* co) {
  updateSingleAabb(co);
  Bounds& kept = Slot(co);
  kept.shape = nullptr;
  // Dynamic objects are not kept, as updateAabbs works theirs out anyway. Bullet switches an
  // object to DISABLE_SIMULATION when its box is absurdly large, and the proxy then does not hold
  // the new box.
  if (!co->isStaticOrKinematicObject() || co->getActivationState() == DISABLE_SIMULATION) return;
  const btBroadphaseProxy* proxy = co->getBroadphaseHandle();
  kept =
      Bounds{co->getCollisionShape(), co->getWorldTransform(), proxy->m_aabbMin, proxy->m_aabbMax};
}

void SteppedWorld::updateAabbs() {
  // The cast relies on the constructor of PhysicsWorld, which hands this world a btDbvtBroadphase.
  // Another broadphase would break this function and Still.
  auto& broadphase = static_cast<btDbvtBroadphase&>(*getBroadphase());
  if (bounds_.size() < static_cast<std::size_t>(m_collisionObjects.size()))
    bounds_.resize(static_cast<std::size_t>(m_collisionObjects.size()));
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* co = m_collisionObjects[i];
    if (!m_forceUpdateAllAabbs && !co->isActive()) continue;
    if (!co->isStaticOrKinematicObject() || !Still(co, bounds_[static_cast<std::size_t>(i)])) {
      UpdateBounds(co);
      continue;
    }
    // What setting the same bounds again does: the proxy stays among the moving ones, first in
    // this stage's list.
    auto* proxy = static_cast<btDbvtProxy*>(co->getBroadphaseHandle());
    ++broadphase.m_updates_call;
    // Unlinking needs the list the proxy is in now, so it comes before stage is overwritten. A
    // proxy left in an old stage would be taken for one that has stopped moving and be put into
    // the fixed tree.
    Unlink(proxy, broadphase.m_stageRoots[proxy->stage]);
    proxy->stage = broadphase.m_stageCurrent;
    Link(proxy, broadphase.m_stageRoots[broadphase.m_stageCurrent]);
  }
}

void SteppedWorld::saveKinematicState(btScalar step) {
  if (resting_.size() < static_cast<std::size_t>(m_collisionObjects.size()))
    resting_.resize(static_cast<std::size_t>(m_collisionObjects.size()));
  // Only rigid bodies have a kinematic state; each one's depends on nothing but itself, so the
  // order they are walked in does not matter.
  for (btRigidBody* body : rigidBodies_) {
    if (body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
    const btTransform& pose = body->getWorldTransform();
    // Taken before the save, which makes the two poses equal for any body. A motion state rules
    // this out, because Bullet would fetch the pose from it.
    const bool still =
        body->getMotionState() == nullptr && SameBits(body->getInterpolationWorldTransform(), pose);
    Rest& rest = resting_[static_cast<std::size_t>(body->getWorldArrayIndex())];
    // The velocities follow from the two poses and the step, so with all three unchanged the kept
    // ones can be set again. The interpolation pose needs no write, being equal already.
    if (still && rest.step == step && SameBits(rest.pose, pose)) {
      body->setLinearVelocity(rest.linear);
      body->setAngularVelocity(rest.angular);
      body->setInterpolationLinearVelocity(rest.linear);
      body->setInterpolationAngularVelocity(rest.angular);
      continue;
    }
    body->saveKinematicState(step);
    // A step of 0 marks the entry as empty, since Bullet does not simulate a step of no length. It
    // is filled again only if the body was at rest before the save.
    rest.step = 0;
    if (still) rest = Rest{pose, step, body->getLinearVelocity(), body->getAngularVelocity()};
  }
}

void SteppedWorld::predictUnconstraintMotion(btScalar step) {
  if (predictions_.size() < static_cast<std::size_t>(m_collisionObjects.size()))
    predictions_.resize(static_cast<std::size_t>(m_collisionObjects.size()));
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject()) continue;
    // Without damping (the engine's bodies have none, nor Bullet's additional damping: drag is
    // applied outside), Bullet's damping leaves the velocities as they are, and its prediction
    // depends on the pose, the velocities and the step alone.
    const bool undamped = body->getLinearDamping() == 0 && body->getAngularDamping() == 0;
    Prediction& kept = predictions_[static_cast<std::size_t>(body->getWorldArrayIndex())];
    // The last comparison covers the output: PushTransforms, for one, sets the interpolation pose
    // back to the body's pose, and then the prediction has to be written again even though its
    // inputs are the same.
    if (undamped && kept.step == step && SameBits(kept.from, body->getWorldTransform()) &&
        SameBits(kept.linear, body->getLinearVelocity()) &&
        SameBits(kept.angular, body->getAngularVelocity()) &&
        SameBits(kept.predicted, body->getInterpolationWorldTransform())) {
      continue;
    }
    body->applyDamping(step);
    body->predictIntegratedTransform(step, body->getInterpolationWorldTransform());
    // Empties the entry first, so that a damped body cannot match an older prediction later on.
    kept.step = 0;
    if (undamped) {
      kept = Prediction{body->getWorldTransform(), body->getLinearVelocity(),
                        body->getAngularVelocity(), step, body->getInterpolationWorldTransform()};
    }
  }
}

// The object must be in the world, as its array index is the slot. Growing the list moves it, so a
// returned reference holds only until the next call.
SteppedWorld::Bounds& SteppedWorld::Slot(const btCollisionObject* co) {
  const auto i = static_cast<std::size_t>(co->getWorldArrayIndex());
  if (i >= bounds_.size()) bounds_.resize(i + 1);
  return bounds_[i];
}

void SteppedWorld::Forget(int place) {
  if (place >= 0 && static_cast<std::size_t>(place) < bounds_.size())
    bounds_[static_cast<std::size_t>(place)].shape = nullptr;
}

// True when setting the bounds again would change nothing in the tree: same shape, pose and box, a
// proxy still among the moving ones, and a leaf that already encloses the box. The shape is
// compared by address, so one changed in place has to go through UpdateBounds or be added again.
bool SteppedWorld::Still(const btCollisionObject* co, const Bounds& kept) {
  const auto* proxy = static_cast<const btDbvtProxy*>(co->getBroadphaseHandle());
  return kept.shape != nullptr && kept.shape == co->getCollisionShape() &&
         SameBits(kept.pose, co->getWorldTransform()) && SameBits(kept.min, proxy->m_aabbMin) &&
         SameBits(kept.max, proxy->m_aabbMax) && proxy->stage != btDbvtBroadphase::STAGECOUNT &&
         proxy->leaf->volume.Contain(btDbvtVolume::FromMM(kept.min, kept.max));
}

// The broadphase's stage lists are doubly linked, new entries first.
void SteppedWorld::Unlink(btDbvtProxy* proxy, btDbvtProxy*& list) {
  // links[0] is the previous entry and links[1] the next. Without a previous one the proxy is the
  // head, so the list itself has to move on.
  if (proxy->links[0] != nullptr) {
    proxy->links[0]->links[1] = proxy->links[1];
  } else {
    list = proxy->links[1];
  }
  if (proxy->links[1] != nullptr) proxy->links[1]->links[0] = proxy->links[0];
}

void SteppedWorld::Link(btDbvtProxy* proxy, btDbvtProxy*& list) {
  proxy->links[0] = nullptr;
  proxy->links[1] = list;
  if (list != nullptr) list->links[0] = proxy;
  list = proxy;
}

// One row of bits for each of 32 layers; ShouldPair reads bit b of row a.
std::array<std::uint32_t, 32>& LayerMatrix();
Vec3& GravitySetting();

// Never creates anything: null means that there is no current World or that its physics has not
// been asked for yet. Get makes it on demand.
PhysicsWorld* PhysicsWorld::Find() {
  World* w = World::Current();
  if (w == nullptr) return nullptr;
  auto it = Worlds().find(w);
  return it == Worlds().end() ? nullptr : it->second.get();
}

PhysicsWorld* PhysicsWorld::Get() {
  World* w = World::Current();
  if (w == nullptr) return nullptr;
  auto& worlds = Worlds();
  auto it = worlds.find(w);
  if (it != worlds.end()) return it->second.get();
  auto owned = std::make_unique<PhysicsWorld>(*w);
  PhysicsWorld* pw = owned.get();
  worlds.emplace(w, std::move(owned));
  // The step hook's closure holds the sentinel, so dropping the hooks releases it and erases the
  // map entry. Until then the raw pointer in both hooks stays good, because the map holds the
  // world through a unique_ptr.
  auto sentinel = std::make_shared<Sentinel>(w);
  w->AddHook(FramePhase::PhysicsStep, [pw, sentinel, w] { pw->Step(w->FixedDeltaTime()); });
  w->AddHook(FramePhase::AfterPhysics, [pw] { pw->DispatchEvents(); });
  return pw;
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
  // Small pools: a section's few contacts fit, more come from the heap, and start-up does not
  // clear megabytes of pool memory it never uses.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 256;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  // The dynamics world only borrows the dispatcher, broadphase, solver and configuration, so all
  // four have to outlive it.
  auto stepped = std::make_unique<SteppedWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                config_.get());
  // Points at the object that dynamics_ owns, kept under its own type for the calls that only
  // SteppedWorld has.
  stepped_ = stepped.get();
  dynamics_ = std::move(stepped);
  filter_ = std::make_unique<Filter>(*this);
  dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Lets updateAabbs pass over inactive objects. The price is that a static collider moved by hand
  // needs its bounds updated by hand.
  dynamics_->setForceUpdateAllAabbs(false);
  dynamics_->setGravity(ToBt(GravitySetting()));
}

PhysicsWorld::~PhysicsWorld() {
  // Joints go first, because their constraints refer to the rigid bodies. The components own their
  // Bullet objects and may outlive this world, so their flags are cleared along with the removal.
  for (Joint* j : joints_) {
    RemoveJointConstraint(*j);
    j->world_ = nullptr;
  }
  for (PhysicsBody* b : bodies_) {
    dynamics_->removeRigidBody(b->body_.get());
    b->inSimulation_ = false;
  }
  for (Collider* c : standalone_) {
    dynamics_->removeCollisionObject(c->object_.get());
    c->inBullet_ = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Bookkeeping

void PhysicsWorld::MarkDirty(Collider& c) {
  c.world_ = this;
  // The flag keeps a collider from being listed twice, however often it changes before the next
  // Sync.
  if (c.dirty_) return;
  c.dirty_ = true;
  // Held as a Ref, so a collider destroyed while it waits reads as null in Sync and is skipped.
  dirtyColliders_.emplace_back(&c);
}

void PhysicsWorld::MarkDirty(PhysicsBody& b) {
  b.world_ = this;
  if (b.dirty_) return;
  b.dirty_ = true;
  dirtyBodies_.emplace_back(&b);
}

void PhysicsWorld::MarkDirty(Joint& j) {
  j.world_ = this;
  j.dirty_ = true;
  // A joint stays listed from its first mark until Forget, whether or not it has a constraint, so
  // that Sync can look at it each time.
  if (std::find(joints_.begin(), joints_.end(), &j) == joints_.end()) joints_.push_back(&j);
}

void PhysicsWorld::Forget(Collider& c) {
  if (PhysicsBody* b = c.body_.Get();
      b != nullptr && std::find(b->members_.begin(), b->members_.end(), &c) != b->members_.end()) {
    // The body's shape refers to the shape of this collider, so the body lets go of it first and
    // is marked to be rebuilt without it.
    DetachBody(*b);
    MarkDirty(*b);
  }
  RemoveColliderObject(c);
  // With serial 0 the collider is not gathered by RebuildBody, its touches are ignored, and pairs
  // it was in are dropped by DispatchEvents without an exit event.
  c.serial_ = 0;
  c.world_ = nullptr;
}

void PhysicsWorld::Forget(PhysicsBody& b) {
  DetachBody(b);
  b.world_ = nullptr;
}

void PhysicsWorld::Forget(Joint& j) {
  RemoveJointConstraint(j);
  std::erase(joints_, &j);
  j.world_ = nullptr;
}

void PhysicsWorld::Sync() {
  // A collider follows its object's scale: one that grew or shrank since its shape was built is
  // built again (a growing ball reaches what it grows into).
  if (SceneObject::ScaleChanges() != seenScaleChanges_) {
    // The walk over all colliders happens only when the counter has moved.
    seenScaleChanges_ = SceneObject::ScaleChanges();
    const auto check = [](Collider& c) {
      if (!c.shape_ || c.dirty_) return;
      const Vec3 now = glm::abs(c.Owner().LossyScale());
      const Vec3 d = glm::abs(now - c.builtScale_);
      // The tolerance grows with the size: for scale (1, 1, 1) the summed change must exceed
      // 0.0004 before the shape is rebuilt. Absolute values are used throughout, so mirroring an
      // object changes nothing.
      if (d.x + d.y + d.z > 1e-4f * (1.0f + c.builtScale_.x + c.builtScale_.y + c.builtScale_.z))
        c.MarkDirty();
    };
    for (Collider* c : standalone_)
      check(*c);
    for (PhysicsBody* b : bodies_) {
      for (Collider* c : b->members_)
        check(*c);
    }
  }
  // Colliders come before bodies, since a body gathers finished shapes and rebuilding a collider
  // often marks its body. The loop runs until neither list has been added to.
  while (!dirtyColliders_.empty() || !dirtyBodies_.empty()) {
    // The lists trade storage with kept spares, so that marking allocates nothing once grown.
    std::vector<Ref<Collider>> colliders = std::move(spareColliders_);
    colliders.clear();
    colliders.swap(dirtyColliders_);
    for (const auto& ref : colliders) {
      if (Collider* c = ref.Get()) {
        // Cleared before the rebuild, so that a mark made during it is listed again rather than
        // lost.
        c->dirty_ = false;
        RebuildCollider(*c);
      }
    }
    colliders.clear();
    spareColliders_ = std::move(colliders);
    std::vector<Ref<PhysicsBody>> bodies = std::move(spareBodies_);
    bodies.clear();
    bodies.swap(dirtyBodies_);
    for (const auto& ref : bodies) {
      if (PhysicsBody* b = ref.Get()) {
        b->dirty_ = false;
        RebuildBody(*b);
      }
    }
    bodies.clear();
    spareBodies_ = std::move(bodies);
  }
  for (Joint* j : joints_) {
    PhysicsBody* a = j->IsLive() ? j->Owner().GetComponent<PhysicsBody>() : nullptr;
    PhysicsBody* b = j->connectedBody_.Get();
    // A body's revision rises whenever it leaves or enters the simulation, so a constraint made on
    // an earlier state shows up here. A joint whose partner was not ready has builtA_ null and is
    // tried again at each Sync until it succeeds.
    const bool stale = j->dirty_ || a != j->builtA_ || b != j->builtB_ ||
                       (a != nullptr && a->revision_ != j->revA_) ||
                       (b != nullptr && b->revision_ != j->revB_);
    if (stale) RebuildJoint(*j);
  }
  // Last, because rebuilt bodies are appended at the end regardless of their depth.
  if (bodiesUnsorted_) SortBodies();
}

// WriteBack walks bodies_ in this order. A parent has to be placed before its children, or moving
// it afterwards would carry them off the poses just written.
void PhysicsWorld::SortBodies() {
  // Stable by depth, counted into kept storage: no allocation once the lists have grown.
  depthStarts_.clear();
  for (PhysicsBody* b : bodies_) {
    b->depth_ = Depth(b->Owner());
    const auto depth = static_cast<std::size_t>(b->depth_);
    if (depth + 2 > depthStarts_.size()) depthStarts_.resize(depth + 2, 0);
    // Counted one place further on, so that the running sum turns counts into starts. Depths 0, 2,
    // 0, 1 give counts 0, 2, 1, 1 and sums 0, 2, 3, 4: depth 0 starts at 0, depth 1 at 2 and depth
    // 2 at 3.
    ++depthStarts_[depth + 1];
  }
  for (std::size_t d = 1; d < depthStarts_.size(); ++d)
    depthStarts_[d] += depthStarts_[d - 1];
  sortedBodies_.resize(bodies_.size());
  for (PhysicsBody* b : bodies_)
    sortedBodies_[depthStarts_[static_cast<std::size_t>(b->depth_)]++] = b;
  bodies_.swap(sortedBodies_);
  bodiesUnsorted_ = false;
}

// Bullet does not wake a sleeping body when what it rests on moves or goes. The search is by
// manifold, which can exist before there is contact, so bodies that are merely close may wake too.
void PhysicsWorld::WakeTouching(const btCollisionObject& co) {
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const btCollisionObject* other = m->getBody0() == &co   ? m->getBody1()
                                     : m->getBody1() == &co ? m->getBody0()
                                                            : nullptr;
    if (other != nullptr && other->getInternalType() == btCollisionObject::CO_RIGID_BODY) {
      const_cast<btCollisionObject*>(other)->activate(true);
    }
  }
}

void PhysicsWorld::RemoveColliderObject(Collider& c) {
  // Done even if the object is not in Bullet: the caller may be about to replace the shape the
  // answers were worked out for.
  ForgetTriggerAnswers();
  if (!c.inBullet_) return;
  // Must come before the removal, which destroys the manifolds that name the neighbours.
  WakeTouching(*c.object_);
  dynamics_->removeCollisionObject(c.object_.get());
  c.inBullet_ = false;
  std::erase(standalone_, &c);
}

void PhysicsWorld::AddColliderObject(Collider& c) {
  ForgetTriggerAnswers();
  // The object is made once and then reused, so everything below sets its state afresh instead of
  // counting on defaults.
  if (!c.object_) c.object_ = std::make_unique<btCollisionObject>();
  btCollisionObject& co = *c.object_;
  co.setUserPointer(&c);
  co.setUserIndex(kColliderKind);
  co.setCollisionShape(c.shape_.get());
  int flags = co.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  const bool onBody = c.body_.Get() != nullptr;
  // A trigger on a body moves along with it and is kinematic; a collider without a body is static.
  flags |= onBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  co.setCollisionFlags(flags);
  // Records exactly what is handed to Bullet, so PushTransforms leaves the collider alone until
  // its owner's transform is worked out again.
  c.pushedPos_ = ColliderWorldPos(c);
  c.pushedRot_ = c.Owner().Rotation();
  c.pushedRevision_ = c.Owner().WorldRevision();
  co.setWorldTransform(Pose(c.pushedPos_, c.pushedRot_));
  co.setInterpolationWorldTransform(co.getWorldTransform());
  // Forced, because the plain setter will not leave DISABLE_DEACTIVATION, and a reused object may
  // be in that state from a time when it was on a body.
  co.forceActivationState(onBody ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  c.layer_ = c.Owner().Layer();
  // All group and mask bits are set, as ShouldPair does the filtering. Adding can ask it at once,
  // so the user data, the body and the layer have to be in place by now.
  dynamics_->addCollisionObject(&co, -1, -1);
  c.inBullet_ = true;
  standalone_.push_back(&c);
}

void PhysicsWorld::RebuildCollider(Collider& c) {
  // The old body must drop its shape before this collider's is replaced below, or its compound
  // would point at freed memory.
  if (PhysicsBody* old = c.body_.Get();
      old != nullptr &&
      std::find(old->members_.begin(), old->members_.end(), &c) != old->members_.end()) {
    DetachBody(*old);
    MarkDirty(*old);
  }
  RemoveColliderObject(c);
  c.body_.Reset();
  if (!c.IsLive()) {
    c.serial_ = 0;
    c.shape_.reset();
    return;
  }
  PhysicsBody* found = nullptr;
  // The nearest live body wins, starting with the collider's own object and going up through the
  // parents.
  for (SceneObject* o = &c.Owner(); o != nullptr && found == nullptr; o = o->Parent()) {
    for (const auto& component : o->Components()) {
      auto* b = dynamic_cast<PhysicsBody*>(component.get());
      if (b != nullptr && b->IsLive()) {
        found = b;
        break;
      }
    }
  }
  c.body_ = found;
  // With detection off the collider is neither an object of its own nor a part of the body, and
  // serial 0 keeps it out of events.
  if (found != nullptr && !found->detectCollisions_) {
    c.serial_ = 0;
    return;
  }
  if (found != nullptr && !c.isTrigger_) {
    DetachBody(*found);
    MarkDirty(*found);
  }
  c.builtScale_ = glm::abs(c.Owner().LossyScale());
  c.shape_ = c.BuildShape(c.builtScale_);
  // An existing serial is kept through a rebuild. A pair that still touches afterwards is then
  // found again under the same key, and no false exit and enter are sent.
  if (c.serial_ == 0) c.serial_ = ++g_serial;
  c.layer_ = c.Owner().Layer();
  if (found == nullptr || c.isTrigger_) AddColliderObject(c);
}

void PhysicsWorld::DetachBody(PhysicsBody& b) {
  ForgetTriggerAnswers();
  // Constraints hold references to the rigid body, so they go before it leaves the world. Losing
  // one also marks its joint dirty for the next Sync.
  for (Joint* j : joints_) {
    if (j->builtA_ == &b || j->builtB_ == &b) RemoveJointConstraint(*j);
  }
  if (b.inSimulation_) {
    WakeTouching(*b.body_);
    dynamics_->removeRigidBody(b.body_.get());
    std::erase(bodies_, &b);
    b.inSimulation_ = false;
    ++b.revision_;
  }
  // The rigid body is kept for reuse but must not point at the compound released below or at a
  // collider's shape, so it is given an empty one first.
  if (b.body_) {
    if (!b.empty_) b.empty_ = std::make_unique<btEmptyShape>();
    b.body_->setCollisionShape(b.empty_.get());
  }
  b.compound_.reset();
  b.members_.clear();
}

void PhysicsWorld::RebuildBody(PhysicsBody& b) {
  ForgetTriggerAnswers();
  DetachBody(b);
  // The detaching above has already happened, so a body that is no longer live simply stays out.
  if (!b.IsLive()) return;
  SceneObject& owner = b.Owner();
  const Vec3 bodyPos = owner.Position();
  const Quat bodyRot = owner.Rotation();
  const Quat invRot = glm::inverse(bodyRot);
  if (b.detectCollisions_) {
    owner.GetComponentsInChildren(colliderScratch_);
    for (Collider* c : colliderScratch_) {
      // The search also returns colliders under a nested body, which belong to that one; triggers
      // are objects of their own, and serial 0 marks a collider that takes no part.
      if (c->body_.Get() == &b && !c->isTrigger_ && c->serial_ != 0 && c->shape_) {
        b.members_.push_back(c);
      }
    }
  }
  if (!b.empty_) b.empty_ = std::make_unique<btEmptyShape>();
  btCollisionShape* shape = b.empty_.get();
  b.offsetPos_ = Vec3(0.0f);
  b.offsetRot_ = Identity();
  auto relPos = [&](const Collider* c) { return invRot * (ColliderWorldPos(*c) - bodyPos); };
  auto relRot = [&](const Collider* c) { return glm::normalize(invRot * c->Owner().Rotation()); };
  // A lone shape is used directly, without a compound, which puts Bullet's origin at the
  // collider's centre. The offsets record the difference: a body at height 1 with its collider 0.5
  // above it is simulated at 1.5, and WriteBack takes the 0.5 off again. With several members the
  // offsets stay zero.
  if (b.members_.size() == 1) {
    shape = b.members_[0]->shape_.get();
    b.offsetPos_ = relPos(b.members_[0]);
    b.offsetRot_ = relRot(b.members_[0]);
  } else if (b.members_.size() > 1) {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members_.size()));
    // The order of the children must be that of members_, since Resolve turns Bullet's child index
    // straight into a member.
    for (Collider* c : b.members_)
      compound->addChildShape(Pose(relPos(c), relRot(c)), c->shape_.get());
    shape = compound.get();
    b.compound_ = std::move(compound);
  }
  btVector3 inertia(0, 0, 0);
  if (!b.isKinematic_) {
    // An empty shape cannot work out an inertia, so the body gets that of a solid cube of side 1:
    // a mass of 3 gives 0.5 about each axis.
    if (shape == b.empty_.get()) {
      inertia = btVector3(1, 1, 1) * (b.mass_ / 6.0f);
    } else {
      shape->calculateLocalInertia(b.mass_, inertia);
    }
  }
  if (!b.body_) {
    btRigidBody::btRigidBodyConstructionInfo info(b.isKinematic_ ? 0.0f : b.mass_, nullptr, shape,
                                                  inertia);
    b.body_ = std::make_unique<btRigidBody>(info);
    b.body_->setUserPointer(&b);
    b.body_->setUserIndex(kBodyKind);
  }
  btRigidBody& rb = *b.body_;
  rb.setCollisionShape(shape);
  int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb.setCollisionFlags(flags);
  rb.setMassProps(b.isKinematic_ ? 0.0f : b.mass_, inertia);
  // Without this flag, adding the body or setting the world's gravity would overwrite the body's
  // own, and useGravity_ would have no effect.
  rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // Drag is applied in PushTransforms instead, and zero damping is also what lets SteppedWorld
  // reuse its predictions.
  rb.setDamping(0.0f, 0.0f);
  rb.setSleepingThresholds(0.1f, 0.1f);
  const unsigned k = b.constraints_;
  rb.setLinearFactor(btVector3((k & kFreezePositionX) ? 0 : 1, (k & kFreezePositionY) ? 0 : 1,
                               (k & kFreezePositionZ) ? 0 : 1));
  rb.setAngularFactor(btVector3((k & kFreezeRotationX) ? 0 : 1, (k & kFreezeRotationY) ? 0 : 1,
                                (k & kFreezeRotationZ) ? 0 : 1));
  if (b.detectionMode_ != CollisionDetectionMode::Discrete && shape != b.empty_.get()) {
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 ext = (mx - mn) * 0.5f;
    // The thinnest half extent sets the sweep: a 2 by 1 by 0.4 box gives 0.2, so motion beyond 0.2
    // in a step is swept with a sphere of radius 0.16. The floor of 0.01 keeps very flat shapes
    // from getting zero, which would turn sweeping off.
    const float half = std::max(0.01f, ext[ext.minAxis()]);
    rb.setCcdMotionThreshold(half);
    rb.setCcdSweptSphereRadius(half * 0.8f);
  } else {
    rb.setCcdMotionThreshold(0.0f);
    rb.setCcdSweptSphereRadius(0.0f);
  }
  const Vec3 worldPos = bodyPos + bodyRot * b.offsetPos_;
  const Quat worldRot = glm::normalize(bodyRot * b.offsetRot_);
  rb.setWorldTransform(Pose(worldPos, worldRot));
  rb.setInterpolationWorldTransform(rb.getWorldTransform());
  // The world inertia depends on the orientation, so it follows the new transform.
  rb.updateInertiaTensor();
  if (b.isKinematic_) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // The velocities are left alone here: the rigid body is reused, so a dynamic body keeps its
    // motion through a rebuild.
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0.0f);
  }
  b.layer_ = owner.Layer();
  dynamics_->addRigidBody(&rb, -1, -1);
  // Set after the body is added, and per body, because the world's gravity is switched off for it.
  rb.setGravity(b.useGravity_ && !b.isKinematic_ ? ToBt(GravitySetting()) : btVector3(0, 0, 0));
  b.inSimulation_ = true;
  // Makes the next PushTransforms write a kinematic pose instead of trusting the one remembered
  // from before.
  b.pushKept_ = false;
  ++b.revision_;
  bodies_.push_back(&b);
  bodiesUnsorted_ = true;
  // The baseline for noticing that someone else has moved the object; see the comparison in
  // PushTransforms.
  b.writtenLocalPos_ = owner.LocalPosition();
  b.writtenLocalRot_ = owner.LocalRotation();
}

void PhysicsWorld::RemoveJointConstraint(Joint& j) {
  if (j.constraint_) {
    // Both ends may be asleep in a pose that only the joint was holding, so they are woken before
    // it goes.
    j.constraint_->getRigidBodyA().activate();
    j.constraint_->getRigidBodyB().activate();
    dynamics_->removeConstraint(j.constraint_.get());
    j.constraint_.reset();
  }
  j.builtA_ = nullptr;
  j.builtB_ = nullptr;
  j.dirty_ = true;
}

void PhysicsWorld::RebuildJoint(Joint& j) {
  RemoveJointConstraint(j);
  // After the removal, which sets the flag itself; the other way round the joint would be rebuilt
  // at each Sync.
  j.dirty_ = false;
  if (!j.IsLive()) return;
  PhysicsBody* a = j.Owner().GetComponent<PhysicsBody>();
  PhysicsBody* b = j.connectedBody_.Get();
  // The joint's own body has to be simulated. A null partner ties it to the world, while a partner
  // that is not simulated yet leaves the joint without a constraint for now.
  if (a == nullptr || !a->inSimulation_ || (b != nullptr && !b->inSimulation_) || a == b) return;
  j.constraint_ = j.Build(*a->body_, b != nullptr ? b->body_.get() : nullptr);
  if (!j.constraint_) return;
  j.Refresh();
  dynamics_->addConstraint(j.constraint_.get(), !j.enableCollision_);
  j.builtA_ = a;
  j.builtB_ = b;
  j.revA_ = a->revision_;
  // Stands for "no partner"; Sync compares the revision only when there is one.
  j.revB_ = b != nullptr ? b->revision_ : -1;
  a->body_->activate(true);
  if (b != nullptr) b->body_->activate(true);
}

// Rebuilding removes and adds each object again, which drops its cached pairs and makes the
// broadphase ask ShouldPair anew. That is how changed filtering rules reach pairs that already
// overlap.
void PhysicsWorld::RefreshAllFilters() {
  for (PhysicsBody* b : bodies_)
    MarkDirty(*b);
  for (Collider* c : std::vector<Collider*>(standalone_))
    MarkDirty(*c);
}

void PhysicsWorld::ApplyGravity() {
  dynamics_->setGravity(ToBt(GravitySetting()));
  // Bodies ignore the world's gravity, so a new setting has to be given to each one. Sleeping
  // bodies are not woken here.
  for (PhysicsBody* b : bodies_) {
    b->body_->setGravity(b->useGravity_ && !b->isKinematic_ ? ToBt(GravitySetting())
                                                            : btVector3(0, 0, 0));
  }
}

// ---------------------------------------------------------------------------------------------
// Filtering

PhysicsBody* PhysicsWorld::BodyOf(const btCollisionObject* co) {
  if (co->getUserIndex() == kBodyKind) return static_cast<PhysicsBody*>(co->getUserPointer());
  if (co->getUserIndex() == kColliderKind)
    return static_cast<const Collider*>(co->getUserPointer())->body_.Get();
  return nullptr;
}

Collider* PhysicsWorld::Resolve(const btCollisionObject* co, int childIndex) {
  if (co->getUserIndex() == kColliderKind) return static_cast<Collider*>(co->getUserPointer());
  if (co->getUserIndex() != kBodyKind) return nullptr;
  const auto& members = static_cast<PhysicsBody*>(co->getUserPointer())->members_;
  // With one member the shape is not a compound, so the index means nothing and is ignored. Where
  // no member can be named the answer is null, and NoteTouch skips it.
  if (members.size() == 1) return members[0];
  if (childIndex >= 0 && childIndex < static_cast<int>(members.size())) return members[childIndex];
  return nullptr;
}

bool PhysicsWorld::SinglePart(const btCollisionObject* co) {
  return co->getUserIndex() != kBodyKind ||
         static_cast<const PhysicsBody*>(co->getUserPointer())->members_.size() <= 1;
}

int PhysicsWorld::LayerOf(const btCollisionObject* co) {
  if (co->getUserIndex() == kBodyKind)
    return static_cast<const PhysicsBody*>(co->getUserPointer())->layer_;
  return static_cast<const Collider*>(co->getUserPointer())->layer_;
}

bool PhysicsWorld::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
  if (a == nullptr || b == nullptr || a->getUserIndex() == 0 || b->getUserIndex() == 0)
    return false;
  PhysicsBody* ba = BodyOf(a);
  PhysicsBody* bb = BodyOf(b);
  if (ba == bb) return false;  // both static, or two parts of one body
  for (const btCollisionObject* co : {a, b}) {
    // A body without members has only the empty shape and nothing to touch with.
    if (co->getUserIndex() == kBodyKind && BodyOf(co)->members_.empty()) return false;
  }
  // Without a trigger at least one side has to be dynamic: static and kinematic objects do not
  // push each other.
  if (!IsTriggerObject(a) && !IsTriggerObject(b) && !IsDynamicObject(a) && !IsDynamicObject(b))
    return false;
  // For layers 3 and 5 this reads bit 5 of row 3 and not bit 3 of row 5. Either object may come
  // first, so the matrix has to be kept symmetric.
  if ((LayerMatrix()[LayerOf(a) & 31] & (1u << (LayerOf(b) & 31))) == 0) return false;
  if (!ignored_.empty()) {
    // Runs in the broad phase, every step: views, no copies.
    auto collidersOf = [](const btCollisionObject* co, Collider*& single) {
      if (co->getUserIndex() == kBodyKind) return std::span<Collider* const>(BodyOf(co)->members_);
      single = static_cast<Collider*>(co->getUserPointer());
      return std::span<Collider* const>(&single, 1);
    };
    // These live outside the lambda because the returned span points at them for a lone collider.
    Collider* singleA = nullptr;
    Collider* singleB = nullptr;
    // The pair is refused only if each combination of parts is ignored; a single one that is not
    // lets the two objects through.
    bool any = false;
    for (Collider* x : collidersOf(a, singleA)) {
      for (Collider* y : collidersOf(b, singleB))
        any = any || !IsIgnored(*x, *y);
    }
    if (!any) return false;
  }
  return true;
}

void PhysicsWorld::TouchTrigger(const btCollisionObject* a, const btCollisionObject* b) {
  // The answer of the last step holds while both objects stay where they were (a volume on a
  // still body, a resting body in a zone).
  TriggerAnswer* kept = nullptr;
  // Pairs tend to arrive in the same order each step, so the search starts just after the last
  // match and usually hits at once. With five answers and the cursor at 3 it looks at 3, 4, 0, 1,
  // 2.
  for (std::size_t n = 0, i = answerCursor_; n < answers_.size(); ++n, ++i) {
    if (i >= answers_.size()) i = 0;
    if (answers_[i].a == a && answers_[i].b == b) {
      kept = &answers_[i];
      answerCursor_ = i + 1;
      break;
    }
  }
  // The count may exceed what is stored; such an answer is incomplete and the pair is tested
  // again.
  if (kept != nullptr && kept->count <= kKeptTouches &&
      SameBits(kept->poseA, a->getWorldTransform()) &&
      SameBits(kept->poseB, b->getWorldTransform())) {
    // Renews the answer; Step drops those that do not carry the number of the step just done.
    kept->step = steps_;
    for (std::size_t k = 0; k < kept->count; ++k)
      triggerTouches_.push_back(
          TriggerTouch{a, kept->touches[k].first, b, kept->touches[k].second});
    return;
  }
  TestTrigger(a, b, kept);
}

void PhysicsWorld::TestTrigger(const btCollisionObject* a, const btCollisionObject* b,
                               TriggerAnswer* kept) {
  const std::size_t first = triggerTouches_.size();
  ForEachConvex(a, [&](const btConvexShape* sa, const btTransform& ta, int ia) {
    btVector3 minA, maxA;
    sa->getAabb(ta, minA, maxA);
    ForEachConvex(b, [&](const btConvexShape* sb, const btTransform& tb, int ib) {
      // Boxes (margins included) twice the offset apart hold shapes that are apart: the
      // distance test is left for the parts that come near each other.
      btVector3 minB, maxB;
      sb->getAabb(tb, minB, maxB);
      for (int axis = 0; axis < 3; ++axis) {
        if (minB[axis] - maxA[axis] >= 2.0f * kContactOffset ||
            minA[axis] - maxB[axis] >= 2.0f * kContactOffset) {
          // Leaves the inner lambda only, so the next pair of parts is still tested.
          return;
        }
      }
      // One shape's centre deep inside the other: they overlap, whatever the distance test
      // would take many iterations to find (a hit zone holds its own character's parts).
      if ((HoldsOrigin(sb) && DeepInside(sa, ta, tb.getOrigin(), kContactOffset)) ||
          (HoldsOrigin(sa) && DeepInside(sb, tb, ta.getOrigin(), kContactOffset))) {
        triggerTouches_.push_back(TriggerTouch{a, ia, b, ib});
        return;
      }
      if (!PartsApart(sa, ta, sb, tb)) triggerTouches_.push_back(TriggerTouch{a, ia, b, ib});
    });
  });
  if (kept == nullptr) {
    answers_.emplace_back();
    kept = &answers_.back();
    kept->a = a;
    kept->b = b;
  }
  kept->poseA = a->getWorldTransform();
  kept->poseB = b->getWorldTransform();
  kept->step = steps_;
  // An answer of no touches is kept too and saves the test just as well. The full count is stored
  // even when the touches do not all fit, which is how TouchTrigger recognises a cut-off answer.
  kept->count = triggerTouches_.size() - first;
  for (std::size_t k = 0; k < kept->count && k < kKeptTouches; ++k) {
    const TriggerTouch& t = triggerTouches_[first + k];
    kept->touches[k] = {t.childA, t.childB};
  }
}

// Answers are keyed by the addresses of Bullet objects and hold child indices. Both lose their
// meaning when an object or its shape is rebuilt, so any such change clears the whole list.
void PhysicsWorld::ForgetTriggerAnswers() {
  answers_.clear();
}

// Changes the set alone. Pairs already in Bullet's cache stay until their objects are added again.
void PhysicsWorld::SetIgnore(const Collider& a, const Collider& b, bool ignore) {
  const std::pair<int, int> key = IgnoreKey(a, b);
  if (ignore) {
    ignored_.insert(key);
  } else {
    ignored_.erase(key);
  }
}

bool PhysicsWorld::IsIgnored(const Collider& a, const Collider& b) const {
  return ignored_.count(IgnoreKey(a, b)) != 0;
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::PushTransforms(float dt) {
  for (std::size_t i = 0; i < standalone_.size(); ++i) {
    Collider& c = *standalone_[i];
    SceneObject& o = c.Owner();
    if (o.Layer() != c.layer_) {
      MarkDirty(c);
      continue;
    }
    // An object whose world transform was not worked out again is where it was pushed.
    const std::uint64_t revision = o.WorldRevision();
    if (revision == c.pushedRevision_) continue;
    c.pushedRevision_ = revision;
    const Vec3 pos = ColliderWorldPos(c);
    const Quat rot = o.Rotation();
    if (pos == c.pushedPos_ && rot == c.pushedRot_) continue;
    c.pushedPos_ = pos;
    c.pushedRot_ = rot;
    // A trigger's pairs never reach the narrow phase, so no manifold holds it.
    if (!c.isTrigger_) WakeTouching(*c.object_);
    c.object_->setWorldTransform(Pose(pos, rot));
    // Most of these objects are static and asleep, and updateAabbs would pass over them; without
    // this the broadphase would go on using the old place.
    stepped_->UpdateBounds(c.object_.get());
  }
  for (PhysicsBody* b : bodies_) {
    if (b->Owner().Layer() != b->layer_) MarkDirty(*b);
  }
  // The loops above only mark, since Sync removes from and appends to the very lists they walk.
  // The bodies below are then all up to date.
  Sync();
  for (PhysicsBody* b : bodies_) {
    btRigidBody& rb = *b->body_;
    SceneObject& o = b->Owner();
    if (b->isKinematic_) {
      // An object whose world transform was not worked out again since it was last read here
      // is where it was then, and the body with it.
      const bool moving = b->hasMovePos_ || b->hasMoveRot_;
      if (!moving && b->pushKept_ && b->revisionKept_ && o.WorldRevision() == b->readRevision_)
        continue;
      // A requested move reaches the object only in WriteBack, so the revision read now says
      // nothing about where the body will be next step.
      b->revisionKept_ = !moving;
      b->readRevision_ = o.WorldRevision();
      const Vec3 p = b->hasMovePos_ ? b->movePos_ : o.Position();
      const Quat q = b->hasMoveRot_ ? b->moveRot_ : o.Rotation();
      // The same pose again changes nothing: every step ends with the body's interpolation
      // pose on its pose, so it is at rest there either way.
      if (b->pushKept_ && SameBits(p, b->pushedPos_) && SameBits(q, b->pushedRot_)) continue;
      rb.setWorldTransform(Pose(p + q * b->offsetPos_, glm::normalize(q * b->offsetRot_)));
      // After a requested move the interpolation pose stays behind, and Bullet derives the
      // velocity from the difference: 0.1 units in a 0.02 second step gives 5 per second, which
      // pushes what it meets. Otherwise the move is a jump without velocity.
      if (!b->hasMovePos_ && !b->hasMoveRot_) {
        rb.setInterpolationWorldTransform(rb.getWorldTransform());
      }
      b->pushKept_ = true;
      b->pushedPos_ = p;
      b->pushedRot_ = q;
      continue;
    }
    // Local poses are compared, so a dynamic body is not moved just because its parent was. A
    // difference means that the object was placed by hand since the last WriteBack, and the body
    // jumps there.
    if (o.LocalPosition() != b->writtenLocalPos_ || o.LocalRotation() != b->writtenLocalRot_) {
      const Vec3 p = o.Position();
      const Quat q = o.Rotation();
      rb.setWorldTransform(Pose(p + q * b->offsetPos_, glm::normalize(q * b->offsetRot_)));
      rb.setInterpolationWorldTransform(rb.getWorldTransform());
      b->writtenLocalPos_ = o.LocalPosition();
      b->writtenLocalRot_ = o.LocalRotation();
      rb.activate(true);
    }
    if (b->hasMovePos_ || b->hasMoveRot_) {
      const btTransform& t = rb.getWorldTransform();
      // Undoes the offsets to get the object's own pose from the rigid body's. It supplies the
      // half that was not asked for, so moving only the position keeps the rotation.
      const Quat cur = FromBt(t.getRotation()) * glm::inverse(b->offsetRot_);
      const Vec3 curPos = FromBt(t.getOrigin()) - cur * b->offsetPos_;
      const Vec3 p = b->hasMovePos_ ? b->movePos_ : curPos;
      const Quat q = b->hasMoveRot_ ? b->moveRot_ : cur;
      rb.setWorldTransform(Pose(p + q * b->offsetPos_, glm::normalize(q * b->offsetRot_)));
      rb.setInterpolationWorldTransform(rb.getWorldTransform());
      rb.activate(true);
    }
    btVector3 v = rb.getLinearVelocity();
    btVector3 w = rb.getAngularVelocity();
    if (b->accel_ != Vec3(0.0f) || b->angularAccel_ != Vec3(0.0f)) {
      v += ToBt(b->accel_ * dt) * rb.getLinearFactor();
      w += ToBt(b->angularAccel_ * dt) * rb.getAngularFactor();
      // The accelerations count for one step; whoever wants a lasting force has to add it each
      // step.
      b->accel_ = Vec3(0.0f);
      b->angularAccel_ = Vec3(0.0f);
      rb.activate(true);
    }
    // Applied once more, since a velocity set from elsewhere may have parts along frozen axes.
    v *= rb.getLinearFactor();
    w *= rb.getAngularFactor();
    // Drag 2 with a step of 0.02 divides the speed by 1.04. Written as a division it can never
    // turn the velocity round, however large the drag or the step.
    if (b->drag_ > 0.0f) v *= 1.0f / (1.0f + b->drag_ * dt);
    if (b->angularDrag_ > 0.0f) w *= 1.0f / (1.0f + b->angularDrag_ * dt);
    rb.setLinearVelocity(v);
    rb.setAngularVelocity(w);
    // Contact events report speeds from before the collision, which the solver is about to change.
    b->preStepVelocity_ = FromBt(v);
  }
}

void PhysicsWorld::Step(float dt) {
  triggerTouches_.clear();
  // Trigger answers are kept for the pairs the last step asked about.
  std::erase_if(answers_, [this](const TriggerAnswer& answer) { return answer.step != steps_; });
  // Raised after the clean-up above, which still compares with the number of the last step.
  ++steps_;
  answerCursor_ = 0;
  Sync();
  for (Joint* j : joints_) {
    if (j->constraint_) j->BeforeStep();
  }
  PushTransforms(dt);
  // Zero substeps tells Bullet to take a single step of exactly dt, without collecting leftover
  // time or interpolating.
  dynamics_->stepSimulation(dt, 0, dt);
  WriteBack();
}

void PhysicsWorld::WriteBack() {
  for (PhysicsBody* b : bodies_) {
    SceneObject& o = b->Owner();
    const bool moved = b->hasMovePos_ || b->hasMoveRot_;
    if (b->isKinematic_) {
      if (moved) {
        o.SetPositionAndRotation(b->hasMovePos_ ? b->movePos_ : o.Position(),
                                 b->hasMoveRot_ ? b->moveRot_ : o.Rotation());
      }
      // Bullet worked this velocity out from the pose change during the step; Deliver uses it for
      // kinematic bodies as it does the other for dynamic ones.
      b->preStepVelocity_ = FromBt(b->body_->getLinearVelocity());
      b->hasMovePos_ = b->hasMoveRot_ = false;
      continue;
    }
    b->hasMovePos_ = b->hasMoveRot_ = false;
    // A sleeping body has not moved, so its object is left untouched.
    if (!b->body_->isActive() && !moved) continue;
    const btTransform& t = b->body_->getWorldTransform();
    const Quat q = glm::normalize(FromBt(t.getRotation()) * glm::inverse(b->offsetRot_));
    const Vec3 p = FromBt(t.getOrigin()) - q * b->offsetPos_;
    o.SetPositionAndRotation(p, q);
    // Read back from the object instead of computed here, so that the exact comparison in the next
    // PushTransforms is not upset by rounding.
    b->writtenLocalPos_ = o.LocalPosition();
    b->writtenLocalRot_ = o.LocalRotation();
  }
}

// ---------------------------------------------------------------------------------------------
// Events

// Most pairs touched in the last step as well, and touches come in the same order step after
// step: the pair this touch found last time is the one, and only needs its mark.
inline bool PhysicsWorld::NoteTouchInOrder(Collider* a, Collider* b, const btManifoldPoint* point,
                                           bool flip) {
  const std::size_t note = notes_++;
  // The hint says where in pairs_ the touch with this number was found last time. It may be out of
  // date, which is why the serials are checked as well.
  if (note < noteHints_.size() && noteHints_[note] < pairs_.size()) {
    PairRecord& p = pairs_[noteHints_[note]];
    if (p.sa == a->serial_ && p.sb == b->serial_) {
      p.seen = true;
      // Kept current so that the later exit is reported as the kind the pair has become.
      p.trigger = a->isTrigger_ || b->isTrigger_;
      return true;
    }
  }
  return NoteTouchElsewhere(a, b, point, flip, note);
}

inline bool PhysicsWorld::NoteTouch(Collider* a, Collider* b, const btManifoldPoint* point) {
  // Touches that cannot make a pair count as known, so the caller does nothing more with them.
  if (a == nullptr || b == nullptr || a == b || a->serial_ == 0 || b->serial_ == 0) return true;
  // The smaller serial always comes first, giving a pair one key whichever way Bullet reports it.
  // The flag tells that the normal has to be turned round.
  if (a->serial_ > b->serial_) return NoteTouchInOrder(b, a, point, true);
  return NoteTouchInOrder(a, b, point, false);
}

bool PhysicsWorld::NoteTouchElsewhere(Collider* a, Collider* b, const btManifoldPoint* point,
                                      bool flip, std::size_t note) {
  const std::uint64_t sa = a->serial_;
  const std::uint64_t sb = b->serial_;
  // Touches are numbered one by one and each new number gets its hint here, so the list is never
  // more than one short.
  if (note == noteHints_.size()) noteHints_.push_back(0);
  std::size_t& hint = noteHints_[note];
  // Relies on pairs_ being sorted by both serials. For a new pair the result is the place where it
  // will be inserted, a good first guess for the next step.
  hint = static_cast<std::size_t>(std::lower_bound(pairs_.begin(), pairs_.end(), std::pair(sa, sb),
                                                   [](const PairRecord& p, const auto& key) {
                                                     return p.sa != key.first ? p.sa < key.first
                                                                              : p.sb < key.second;
                                                   }) -
                                  pairs_.begin());
  if (hint < pairs_.size() && pairs_[hint].sa == sa && pairs_[hint].sb == sb) {
    pairs_[hint].seen = true;
    pairs_[hint].trigger = a->isTrigger_ || b->isTrigger_;
    return true;
  }
  ContactPoint contact;
  if (point != nullptr) {
    contact.point = FromBt((point->getPositionWorldOnA() + point->getPositionWorldOnB()) * 0.5f);
    contact.normal = FromBt(point->m_normalWorldOnB);  // from b towards a
    contact.separation = point->getDistance();
  }
  if (flip) contact.normal = -contact.normal;
  // The running number keeps the points of one pair in the order found, since std::sort alone does
  // not.
  points_.push_back(PointRecord{sa, sb, points_.size(), a, b, contact});
  return false;
}

void PhysicsWorld::DispatchEvents() {
  points_.clear();
  notes_ = 0;
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    // Between two single parts every point is of one pair: a known one needs no more.
    const bool onePair = SinglePart(m->getBody0()) && SinglePart(m->getBody1());
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      // Bullet keeps points for shapes that are near but not yet touching, so the distance
      // decides.
      if (pt.getDistance() >= kContactOffset) continue;
      const bool known =
          NoteTouch(Resolve(m->getBody0(), pt.m_index0), Resolve(m->getBody1(), pt.m_index1), &pt);
      if (known && onePair) break;
    }
  }
  for (const TriggerTouch& t : triggerTouches_)
    NoteTouch(Resolve(t.a, t.childA), Resolve(t.b, t.childB), nullptr);
  triggerTouches_.clear();

  // Pairs of the last step that no longer touch end, in pair order.
  std::vector<Event>& exits = exits_;
  exits.clear();
  bool changed = !points_.empty();
  for (const PairRecord& p : pairs_) {
    if (p.seen) continue;
    changed = true;
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
    // A collider that was destroyed, switched off or given a new serial ends its pairs silently.
    if (a == nullptr || b == nullptr || a->serial_ != p.sa || b->serial_ != p.sb) continue;
    exits.push_back(Event{false, p.trigger, p.a, p.b, p.sa, p.sb, {}});
  }
  // The usual case of a steady scene: no pair began or ended, so only the marks are reset and the
  // sorted list stays as it is.
  if (!changed) {
    for (PairRecord& p : pairs_)
      p.seen = false;
    return;
  }

  // Pairs that came together begin, in pair order, with their points in the order found.
  std::sort(points_.begin(), points_.end(), [](const PointRecord& x, const PointRecord& y) {
    return x.sa != y.sa ? x.sa < y.sa : x.sb != y.sb ? x.sb < y.sb : x.order < y.order;
  });
  std::vector<PairRecord>& current = currentPairs_;
  std::vector<Event>& enters = enters_;
  current.clear();
  // Enter events keep their point buffers from step to step: a steady step allocates nothing.
  std::size_t entered = 0;
  std::size_t prev = 0;
  // Moves the still touching pairs that sort before the given key into the new list. Old pairs
  // (1,2) and (3,4) with a new (2,5) give (1,2), (2,5), (3,4), so the list stays sorted for the
  // search without being sorted again.
  auto keepSeen = [&](std::uint64_t sa, std::uint64_t sb) {
    for (; prev < pairs_.size() &&
           (pairs_[prev].sa != sa ? pairs_[prev].sa < sa : pairs_[prev].sb < sb);
         ++prev) {
      if (!pairs_[prev].seen) continue;
      current.push_back(std::move(pairs_[prev]));
      current.back().seen = false;
    }
  };
  for (std::size_t i = 0; i < points_.size();) {
    std::size_t j = i;
    while (j < points_.size() && points_[j].sa == points_[i].sa && points_[j].sb == points_[i].sb)
      ++j;
    const PointRecord& r = points_[i];
    keepSeen(r.sa, r.sb);
    // The records hold plain pointers, good only until handlers run. Refs are taken now, so that a
    // collider destroyed by an earlier handler is noticed.
    PairRecord rec{r.sa, r.sb, Ref<Collider>(r.a), Ref<Collider>(r.b),
                   r.a->isTrigger_ || r.b->isTrigger_};
    // Only the first `entered` events belong to this step; later ones are leftovers kept for their
    // buffers.
    if (entered == enters.size()) enters.emplace_back();
    Event& e = enters[entered++];
    e.enter = true;
    e.trigger = rec.trigger;
    e.a = rec.a;
    e.b = rec.b;
    e.sa = r.sa;
    e.sb = r.sb;
    e.points.clear();
    if (!rec.trigger) {
      for (std::size_t k = i; k < j; ++k)
        e.points.push_back(points_[k].point);
    }
    current.push_back(std::move(rec));
    i = j;
  }
  // No serial gets this high, so this moves over all that is left.
  keepSeen(std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max());
  // Done before any handler is called, so the pair list is already complete and consistent if one
  // of them destroys or changes colliders.
  pairs_.swap(current);
  for (const Event& e : exits)
    Deliver(e);
  for (std::size_t k = 0; k < entered; ++k)
    Deliver(enters[k]);
}

void PhysicsWorld::Deliver(const Event& e) {
  auto valid = [&] {
    const Collider* a = e.a.Get();
    const Collider* b = e.b.Get();
    return a != nullptr && b != nullptr && a->serial_ == e.sa && b->serial_ == e.sb;
  };
  // Serials are checked once, at the start: a collider switched off by an earlier event no longer
  // matches, and this one is dropped.
  if (!valid()) return;
  // Both sides hear a pair of this step even when the first switches a collider off in its
  // handler (two units that touch both fall); only a destroyed collider ends the delivery.
  auto alive = [&] { return e.a.Get() != nullptr && e.b.Get() != nullptr; };
  for (int side = 0; side < 2; ++side) {
    if (!alive()) return;
    Collider& self = side == 0 ? *e.a.Get() : *e.b.Get();
    Collider& other = side == 0 ? *e.b.Get() : *e.a.Get();
    // One contact record for every delivery, so that its points keep their buffer.
    Contact& contact = contact_;
    if (!e.trigger) {
      PhysicsBody* otherBody = other.body_.Get();
      PhysicsBody* selfBody = self.body_.Get();
      contact.collider = &other;
      contact.gameObject = &other.Owner();
      contact.body = otherBody;
      contact.bodyObject = otherBody != nullptr ? &otherBody->Owner() : nullptr;
      // The other's velocity as seen from the receiver: other at 3 and self at -2 along an axis
      // gives 5. A collider without a body counts as standing still.
      contact.relativeVelocity = (otherBody != nullptr ? otherBody->preStepVelocity_ : Vec3(0.0f)) -
                                 (selfBody != nullptr ? selfBody->preStepVelocity_ : Vec3(0.0f));
      contact.points.assign(e.points.begin(), e.points.end());
      // Stored normals point from b towards a, that is, towards the receiver on the first side;
      // turning them keeps this true for the second.
      if (side == 1) {
        for (ContactPoint& p : contact.points)
          p.normal = -p.normal;
      }
    }
    std::vector<Ref<Component>>& targets = targets_;
    // The receivers are listed up front as Refs, because a handler may add, remove or destroy
    // components while the event is being handed out.
    targets.clear();
    for (const auto& c : self.Owner().Components())
      targets.emplace_back(c.get());
    // A body on a parent object hears the events of its child colliders too. The test for the same
    // object keeps its components from being called twice.
    if (PhysicsBody* body = self.body_.Get(); body != nullptr && &body->Owner() != &self.Owner()) {
      for (const auto& c : body->Owner().Components())
        targets.emplace_back(c.get());
    }
    const Ref<Collider> otherRef(&other);
    for (const auto& ref : targets) {
      Component* c = ref.Get();
      // Checked again before each call, since the previous handler may have switched this
      // component off or destroyed one of the colliders.
      if (c == nullptr || !c->IsLive() || !alive()) continue;
      // Caught per component, so that one failing handler does not keep the others from hearing
      // the event.
      try {
        if (e.trigger) {
          if (e.enter) {
            c->OnTriggerEnter(other);
          } else {
            c->OnTriggerExit(other);
          }
        } else if (e.enter) {
          c->OnContactEnter(contact);
        } else {
          c->OnContactExit(contact);
        }
      } catch (const std::exception& ex) {
        Log::Error(c->TypeName() + " physics event on " + c->Owner().Name() +
                   " failed: " + ex.what());
      } catch (...) {
        Log::Error(c->TypeName() + " physics event on " + c->Owner().Name() + " failed");
      }
    }
  }
}

}  // namespace engine
