/*
 * Implements the colliders, bodies and joints that the game sees on top of Bullet, and the ray and
 * overlap queries. Setters mostly store a value and mark the component dirty with its
 * PhysicsWorld; calls that need up-to-date Bullet state run Sync first when something is pending.
 * BuildShape and Build turn the stored values into Bullet shapes and constraints. Queries sync,
 * run a Bullet test with a callback and resolve the Bullet object hit back to its Collider. Layer
 * filters and gravity are settings of the process, not of one world.
 */
#include "platform/physics/physics.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/world.h"

namespace engine {

// Bit b of row a tells whether layers a and b collide. The initial value has all bits set, so all
// pairs collide until IgnoreLayerCollision clears both matching bits.
std::array<std::uint32_t, 32>& LayerMatrix() {
  static std::array<std::uint32_t, 32> matrix = [] {
    std::array<std::uint32_t, 32> m{};
    m.fill(~0u);
    return m;
  }();
  return matrix;
}

// Returned by reference so that SetGravity can write it; worlds are told of a change separately,
// through ApplyGravity.
Vec3& GravitySetting() {
  static Vec3 gravity{0.0f, -9.81f, 0.0f};
  return gravity;
}

namespace {

// Floor for shape sizes, so that a zero size or scale still gives Bullet a shape with some extent.
constexpr float kMinSize = 1e-4f;
// Keeps the end point of a ray finite when the caller passes an infinite distance.
constexpr float kMaxRay = 1e5f;

bool ValidLayer(int layer) {
  if (layer >= 0 && layer < 32) return true;
  Log::Error("physics layer out of range: " + std::to_string(layer));
  return false;
}

float MaxComponent(const Vec3& v) {
  return std::max(v.x, std::max(v.y, v.z));
}

void SetSmallMargin(btConvexInternalShape& shape, float smallestHalf) {
  // Bullet counts a box's margin inside its half extents, so it has to stay below the smallest of
  // them. A half extent of 0.5 gets the full 0.04, one of 0.01 gets 0.005.
  shape.setMargin(std::min(0.04f, 0.5f * smallestHalf));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Colliders

Collider::Collider() = default;

Collider::~Collider() {
  // The world refers to the collider by address, so it has to drop it before the memory goes.
  if (world_ != nullptr) world_->Forget(*this);
}

PhysicsBody* Collider::AttachedBody() const {
  return body_.Get();
}

void Collider::MarkDirty() {
  if (world_ != nullptr) world_->MarkDirty(*this);
}

void Collider::OnActivate() {
  // Goes through PhysicsWorld::Get because a collider that has not been registered has no world_
  // yet, and MarkDirty would do nothing.
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->MarkDirty(*this);
}

void Collider::OnDeactivate() {
  serial_ = 0;  // pairs end silently
  MarkDirty();
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  serial_ = 0;
  MarkDirty();
}

void Collider::SetCenter(const Vec3& center) {
  center_ = center;
  MarkDirty();
}

Bounds Collider::WorldBounds() const {
  // A changed object scale marks nothing dirty, so it is found by comparing it with the scale the
  // shape was built for. Absolute values are compared, so mirroring alone needs no rebuild.
  if (world_ != nullptr && (dirty_ || !shape_ || glm::abs(Owner().LossyScale()) != builtScale_))
    world_->Sync();
  const Vec3 centre = Owner().TransformPoint(center_);
  // Without a shape the bounds shrink to the collider's centre, not to the world origin.
  if (!shape_) return Bounds{centre, centre};
  btVector3 mn, mx;
  // Takes the pose from the object's transform, so a move made since the last physics step already
  // shows.
  shape_->getAabb(btTransform(ToBt(Owner().Rotation()), ToBt(centre)), mn, mx);
  return Bounds{FromBt(mn), FromBt(mx)};
}

void BoxCollider::SetSize(const Vec3& size) {
  size_ = size;
  MarkDirty();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vec3& scale) const {
  // A size of (2, 1, 0) at scale 1 gives half extents (1, 0.5, 0.0001). A negative size counts as
  // its absolute value.
  const Vec3 half = glm::max(glm::abs(size_) * scale * 0.5f, Vec3(kMinSize));
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  SetSmallMargin(*shape, std::min(half.x, std::min(half.y, half.z)));
  return shape;
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  MarkDirty();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vec3& scale) const {
  return std::make_unique<btSphereShape>(
      std::max(kMinSize, std::abs(radius_) * MaxComponent(scale)));
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  MarkDirty();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  MarkDirty();
}

void CapsuleCollider::SetDirection(int axis) {
  // 0, 1 and 2 stand for x, y and z. The value later indexes the scale, so anything else is
  // refused and the old axis stays.
  if (axis < 0 || axis > 2) {
    Log::Error("capsule direction must be 0, 1 or 2");
    return;
  }
  direction_ = axis;
  MarkDirty();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vec3& scale) const {
  const int a = direction_;
  // The two axes across the capsule, wrapping round: for axis 2 they are 0 and 1. The larger scale
  // decides the radius.
  const float radial = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
  const float r = std::max(kMinSize, std::abs(radius_) * radial);
  // Bullet wants the length of the cylinder without its caps. Height 2 with radius 0.5 leaves 1; a
  // height below twice the radius leaves 0, which is a sphere.
  const float cylinder = std::max(0.0f, std::abs(height_) * scale[a] - 2.0f * r);
  if (a == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
  if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
  // Bullet's plain capsule stands along y, the remaining direction.
  return std::make_unique<btCapsuleShape>(r, cylinder);
}

void MeshCollider::SetVertices(std::vector<Vec3> vertices) {
  vertices_ = std::move(vertices);
  MarkDirty();
}

// Finds the hull corners of the points, thins them out when there are too many, and stores them
// around their mean. The mean goes into the collider's centre, so the hull keeps its place on the
// object.
void MeshCollider::SetHull(const std::vector<Vec3>& points, int maxVertices) {
  std::vector<Vec3> corners;
  if (!points.empty()) {
    btConvexHullComputer hull;
    // Reads the points as raw floats with a stride, which relies on x, y and z lying next to each
    // other in Vec3.
    hull.compute(&points[0].x, sizeof(Vec3), static_cast<int>(points.size()), 0.0f, 0.0f);
    for (int i = 0; i < hull.vertices.size(); ++i)
      corners.push_back(FromBt(hull.vertices[i]));
    if (corners.empty()) corners = points;  // flat or degenerate: keep what was given
  }
  // A solid needs at least four corners, so a smaller maxVertices switches the reduction off.
  if (static_cast<int>(corners.size()) > maxVertices && maxVertices >= 4) {
    btConvexHullShape full;
    for (const Vec3& v : corners)
      full.addPoint(ToBt(v), false);
    // The points were added without updating the bounds each time, so they are computed once here,
    // before the shape is used.
    full.recalcLocalAabb();
    btShapeHull reduced(&full);
    reduced.buildHull(0.0f);
    // buildHull is not told about maxVertices, so its result may still be longer; the list is then
    // cut at the limit.
    const int count = std::min(reduced.numVertices(), maxVertices);
    corners.clear();
    for (int i = 0; i < count; ++i)
      corners.push_back(FromBt(reduced.getVertexPointer()[i]));
  }
  Vec3 centre(0.0f);
  for (const Vec3& v : corners)
    centre += v;
  // Corners at x = 2 and x = 4 have their mean at 3 and are stored as -1 and +1. Without points
  // the centre stays at zero and nothing is divided.
  if (!corners.empty()) centre /= static_cast<float>(corners.size());
  for (Vec3& v : corners)
    v -= centre;
  SetCenter(centre);
  SetVertices(std::move(corners));
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vec3& scale) const {
  if (vertices_.empty()) {
    Log::Warning("mesh collider on " + Owner().Name() + " has no vertices");
    // A tiny sphere stands in, so that the caller gets a valid shape in this case too.
    return std::make_unique<btSphereShape>(kMinSize);
  }
  auto hull = std::make_unique<btConvexHullShape>();
  // The scale goes into the points themselves, so a new scale needs a new shape.
  for (const Vec3& v : vertices_)
    hull->addPoint(ToBt(v * scale), false);
  hull->recalcLocalAabb();
  // For a convex hull Bullet adds the margin outside the points, so a small one keeps the surface
  // close to the given corners.
  hull->setMargin(0.01f);
  return hull;
}

// ---------------------------------------------------------------------------------------------
// Bodies

PhysicsBody::PhysicsBody() = default;

PhysicsBody::~PhysicsBody() {
  if (world_ != nullptr) world_->Forget(*this);
}

void PhysicsBody::MarkDirty() {
  if (world_ != nullptr) world_->MarkDirty(*this);
}

void PhysicsBody::OnActivate() {
  PhysicsWorld* w = PhysicsWorld::Get();
  if (w == nullptr) return;
  w->MarkDirty(*this);
  // Colliders below may have been standing alone until now; marking them lets the next Sync attach
  // them.
  Owner().ForEachComponentInChildren<Collider>([w](Collider& c) { w->MarkDirty(c); });
}

void PhysicsBody::OnDeactivate() {
  if (world_ == nullptr) return;
  world_->MarkDirty(*this);
  Owner().ForEachComponentInChildren<Collider>([this](Collider& c) {
    // Colliders that belong to another body further down are left alone.
    if (c.body_.Get() == this) world_->MarkDirty(c);
  });
}

void PhysicsBody::SetMass(float mass) {
  // Written as a negation so that NaN is caught as well as zero and negative masses; these get a
  // tiny positive mass instead.
  if (!(mass > 0.0f)) {
    Log::Error("body mass must be above zero");
    mass = 1e-7f;
  }
  mass_ = mass;
  MarkDirty();
}

void PhysicsBody::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  // Acceleration saved up for the next step must not act after the switch, and neither must the
  // velocity and forces that Bullet holds.
  accel_ = angularAccel_ = Vec3(0.0f);
  if (body_) {
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->clearForces();
  }
  MarkDirty();
}

void PhysicsBody::SetUseGravity(bool on) {
  useGravity_ = on;
  if (body_ && inSimulation_) {
    // Applied to the live body without a rebuild. A sleeping body would not notice the change,
    // hence the activation.
    body_->setGravity(on && !isKinematic_ ? ToBt(GravitySetting()) : btVector3(0, 0, 0));
    body_->activate(true);
  }
}

void PhysicsBody::SetDrag(float drag) {
  drag_ = std::max(0.0f, drag);
}

void PhysicsBody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(0.0f, drag);
}

void PhysicsBody::SetConstraints(unsigned constraints) {
  // Bits outside kFreezeAll are dropped.
  constraints_ = constraints & kFreezeAll;
  MarkDirty();
}

void PhysicsBody::SetDetectionMode(CollisionDetectionMode mode) {
  detectionMode_ = mode;
  MarkDirty();
}

void PhysicsBody::SetDetectCollisions(bool on) {
  if (on == detectCollisions_) return;
  detectCollisions_ = on;
  if (world_ == nullptr) return;
  Owner().ForEachComponentInChildren<Collider>([this](Collider& c) {
    if (c.body_.Get() == this || c.body_.Get() == nullptr) {
      // As in SetTrigger, a zero serial makes the pairs the collider is part of end silently.
      c.serial_ = 0;
      world_->MarkDirty(c);
    }
  });
  world_->MarkDirty(*this);
}

Vec3 PhysicsBody::Velocity() const {
  return body_ ? FromBt(body_->getLinearVelocity()) : Vec3(0.0f);
}

void PhysicsBody::SetVelocity(const Vec3& v) {
  // A pending rebuild is done first, so that the velocity is set on the current Bullet body and a
  // body not yet built gets built.
  if (world_ != nullptr && dirty_) world_->Sync();
  if (!body_ || isKinematic_) return;
  body_->setLinearVelocity(ToBt(v));
  // Setting zero does not wake a sleeping body, so stopping it again and again leaves it asleep.
  if (v != Vec3(0.0f)) body_->activate(true);
}

Vec3 PhysicsBody::AngularVelocity() const {
  return body_ ? FromBt(body_->getAngularVelocity()) : Vec3(0.0f);
}

void PhysicsBody::SetAngularVelocity(const Vec3& w) {
  if (world_ != nullptr && dirty_) world_->Sync();
  if (!body_ || isKinematic_) return;
  body_->setAngularVelocity(ToBt(w));
  if (w != Vec3(0.0f)) body_->activate(true);
}

void PhysicsBody::Sleep() {
  if (world_ != nullptr && dirty_) world_->Sync();
  if (!body_ || isKinematic_) return;
  // Stopped before it is put to sleep, so that no old velocity is left for the moment it wakes.
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

void PhysicsBody::WakeUp() {
  if (body_ && !isKinematic_) body_->activate(true);
}

bool PhysicsBody::IsSleeping() const {
  return body_ && !isKinematic_ && body_->getActivationState() == ISLAND_SLEEPING;
}

Vec3 PhysicsBody::Position() const {
  // A move that is still pending counts as the position already, so code that reads it back sees
  // its own target.
  if (hasMovePos_) return movePos_;
  if (!body_ || !inSimulation_) return Owner().Position();
  const btTransform& t = body_->getWorldTransform();
  // Bullet's origin lies offsetPos_ away from the object's, measured in the object's frame. With
  // Bullet at (0, 3, 0), an offset of (0, 1, 0) and no rotation, the object is at (0, 2, 0).
  return FromBt(t.getOrigin()) - Rotation() * offsetPos_;
}

Quat PhysicsBody::Rotation() const {
  if (hasMoveRot_) return moveRot_;
  if (!body_ || !inSimulation_) return Owner().Rotation();
  // Bullet's rotation is the object's times offsetRot_, so the inverse on the right takes the
  // offset out again.
  return glm::normalize(FromBt(body_->getWorldTransform().getRotation()) *
                        glm::inverse(offsetRot_));
}

void PhysicsBody::MovePosition(const Vec3& position) {
  // Only notes the target; neither the object nor the Bullet body moves here.
  movePos_ = position;
  hasMovePos_ = true;
}

void PhysicsBody::MoveRotation(const Quat& rotation) {
  moveRot_ = glm::normalize(rotation);
  hasMoveRot_ = true;
}

// Common path for forces, with or without a point of attack. It does nothing for a kinematic body
// or one that is outside the simulation even after a Sync.
void PhysicsBody::ApplyMode(const Vec3& force, const Vec3* point, ForceMode mode) {
  if (world_ != nullptr && (dirty_ || !inSimulation_)) world_->Sync();
  if (!body_ || !inSimulation_ || isKinematic_) return;
  btRigidBody& rb = *body_;
  // Bullet takes the arm from the centre of mass. A null point gives a zero arm and so no turning.
  const btVector3 rel =
      point != nullptr ? ToBt(*point) - rb.getCenterOfMassPosition() : btVector3(0, 0, 0);
  switch (mode) {
    case ForceMode::Force:
      rb.applyForce(ToBt(force), rel);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by the mass, so the mass is multiplied in first: an acceleration of 2 on a
      // mass of 5 is a force of 10. VelocityChange does the same with an impulse.
      rb.applyForce(ToBt(force * mass_), rel);
      break;
    case ForceMode::Impulse:
      // An impulse changes the velocity at once, whereas a force is gathered until the step.
      rb.applyImpulse(ToBt(force), rel);
      break;
    case ForceMode::VelocityChange:
      rb.applyImpulse(ToBt(force * mass_), rel);
      break;
  }
  rb.activate(true);
}

void PhysicsBody::AddForce(const Vec3& force, ForceMode mode) {
  if (mode == ForceMode::Acceleration) {
    if (world_ != nullptr && dirty_) world_->Sync();
    // Kept in the body's own sum and not given to Bullet here; an acceleration with a point of
    // attack goes through ApplyMode instead.
    if (!isKinematic_) accel_ += force;
    return;
  }
  ApplyMode(force, nullptr, mode);
}

void PhysicsBody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
  // Turned into world space with the rotation of this moment, which is the pending one after a
  // MoveRotation.
  AddForce(Rotation() * localForce, mode);
}

void PhysicsBody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  ApplyMode(force, &worldPoint, mode);
}

void PhysicsBody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (world_ != nullptr && (dirty_ || !inSimulation_)) world_->Sync();
  if (!body_ || !inSimulation_ || isKinematic_) return;
  btRigidBody& rb = *body_;
  switch (mode) {
    case ForceMode::Force:
      rb.applyTorque(ToBt(torque));
      break;
    case ForceMode::Acceleration:
      // Gathered like accel_, not passed to Bullet at this point.
      angularAccel_ += torque;
      break;
    case ForceMode::Impulse:
      rb.applyTorqueImpulse(ToBt(torque));
      break;
    case ForceMode::VelocityChange:
      // A change of angular velocity leaves inertia out. The angular factor removes the part about
      // axes the body may not turn on.
      rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(torque) * rb.getAngularFactor());
      break;
  }
  rb.activate(true);
}

void PhysicsBody::AddRelativeTorque(const Vec3& localTorque, ForceMode mode) {
  AddTorque(Rotation() * localTorque, mode);
}

Bounds PhysicsBody::WorldBounds() const {
  // The member list may be out of date until pending changes are worked in.
  if (world_ != nullptr && (dirty_ || !inSimulation_)) world_->Sync();
  bool any = false;
  Bounds out;
  for (const Collider* c : members_) {
    const Bounds b = c->WorldBounds();
    // The first box is taken as it is; merging it with a default Bounds could pull in a point no
    // collider covers.
    out = any ? Bounds{glm::min(out.min, b.min), glm::max(out.max, b.max)} : b;
    any = true;
  }
  if (!any) {
    const Vec3 p = Position();
    return Bounds{p, p};
  }
  return out;
}

Vec3 PhysicsBody::ClosestPointOnBounds(const Vec3& point) const {
  return WorldBounds().ClosestPoint(point);
}

// Pushes at the point of the body's bounds nearest to the centre, weaker with distance, so an
// off-centre hit also turns the body.
void PhysicsBody::AddExplosionForce(float force, const Vec3& centre, float radius,
                                    float upwardsModifier, ForceMode mode) {
  const Vec3 p = ClosestPointOnBounds(centre);
  const float d = Distance(p, centre);
  float scale = 1.0f;
  if (radius > 0.0f) {
    if (d > radius) return;
    // Falls off in a straight line: with radius 10 and distance 4 the force is scaled by 0.6. A
    // radius of zero or less gives full force at any distance.
    scale = 1.0f - d / radius;
  }
  // The direction is measured from a point lowered by upwardsModifier, which tilts the push
  // upwards without changing the falloff.
  Vec3 dir = p - (centre - kUp * upwardsModifier);
  // A centre inside the bounds is its own nearest point and gives no direction. The line to the
  // body's position is tried next, then straight up.
  if (Magnitude(dir) < kEpsilon) dir = Position() - centre;
  if (Magnitude(dir) < kEpsilon) dir = kUp;
  AddForceAtPosition(Normalized(dir) * force * scale, p, mode);
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

bool LayerInMask(int layer, int mask) {
  // The mask on the layer keeps the shift below 32. Layer 5 matches a mask with 32 in it.
  return (static_cast<std::uint32_t>(mask) & (1u << (layer & 31))) != 0;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
  // Bullet's default ray cast against convex shapes (the sub-simplex cast) misses short rays
  // that start near a face; the GJK cast finds them.
  RayCallback(int mask, QueryTriggers triggers) : mask_(mask), triggers_(triggers) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Objects with user index 0 are left out before any exact test is made.
    return co->getUserIndex() != 0 && LayerInMask(PhysicsWorld::LayerOf(co), mask_);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // For a compound shape Bullet puts the child's index into m_triangleIndex; -1 stands for a
    // shape without parts.
    const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = PhysicsWorld::Resolve(r.m_collisionObject, child);
    // Returning the unchanged fraction leaves the ray as long as it was, so a rejected collider
    // does not hide one behind it.
    if (c == nullptr || !c->InSimulation()) return m_closestHitFraction;
    if (triggers_ == QueryTriggers::Ignore && c->IsTrigger()) return m_closestHitFraction;
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    // Bullet may deliver the normal in the object's own frame; it is turned into world space then.
    normal = normalInWorld
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Shortens the ray to this hit, so that what is left to test can only be nearer.
    return r.m_hitFraction;
  }

  int mask_;
  QueryTriggers triggers_;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};
};

// Gathers the colliders that touch the probe, each once, until the caller's span is full.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const btCollisionObject* probe, int mask, QueryTriggers triggers,
                  std::span<Collider*> out)
      : probe_(probe), mask_(mask), triggers_(triggers), out_(out) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return co->getUserIndex() != 0 && LayerInMask(PhysicsWorld::LayerOf(co), mask_);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet also reports points that are close but still apart; only touching or penetrating ones
    // count.
    if (cp.getDistance() > 0.0f) return 0;
    // The probe may come as either of the two objects, so the other one is looked up.
    const btCollisionObjectWrapper* w = w0->getCollisionObject() == probe_ ? w1 : w0;
    Collider* c = PhysicsWorld::Resolve(w->getCollisionObject(), w->m_index);
    if (c == nullptr || !c->InSimulation()) return 0;
    if (triggers_ == QueryTriggers::Ignore && c->IsTrigger()) return 0;
    // One pair can yield several contact points, so a collider already in the results is skipped.
    if (std::find(out_.begin(), out_.begin() + count, c) != out_.begin() + count) return 0;
    // Further colliders are dropped once the span is full, so the count never exceeds its size.
    if (count < out_.size()) out_[count++] = c;
    return 0;
  }

  const btCollisionObject* probe_;
  int mask_;
  QueryTriggers triggers_;
  std::span<Collider*> out_;
  std::size_t count = 0;
};

int Overlap(btCollisionShape& shape, const btTransform& pose, std::span<Collider*> results,
            int mask, QueryTriggers triggers) {
  PhysicsWorld* pw = PhysicsWorld::Find();
  if (pw == nullptr || results.empty()) return 0;
  pw->Sync();
  // The probe is never added to the world; it exists only for this one test.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  OverlapCallback cb(&probe, mask, triggers, results);
  pw->Bullet().contactTest(&probe, cb);
  return static_cast<int>(cb.count);
}

}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggers triggers) {
  // Cleared first, so a miss does not leave an earlier hit in the caller's struct.
  hit = RaycastHit{};
  PhysicsWorld* pw = PhysicsWorld::Find();
  const float len = Magnitude(direction);
  // The negated comparison turns away NaN along with zero and negative distances.
  if (pw == nullptr || len < kEpsilon || !(maxDistance > 0.0f)) return false;
  pw->Sync();
  const float distance = std::min(maxDistance, kMaxRay);
  // Normalized so that distances are in world units whatever the length of the given direction.
  const Vec3 dir = direction / len;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * distance);
  RayCallback cb(layerMask, triggers);
  pw->Bullet().rayTest(from, to, cb);
  if (cb.collider == nullptr) return false;
  // Bullet gives the hit as a share of the ray: 0.25 on a ray of 40 units is a distance of 10.
  hit.distance = cb.m_closestHitFraction * distance;
  hit.point = origin + dir * hit.distance;
  hit.normal = Normalized(FromBt(cb.normal));
  hit.collider = cb.collider;
  hit.body = cb.collider->AttachedBody();
  return true;
}

int Physics::OverlapSphere(const Vec3& centre, float radius, std::span<Collider*> results,
                           int layerMask, QueryTriggers triggers) {
  btSphereShape shape(std::max(kMinSize, radius));
  return Overlap(shape, btTransform(btQuaternion::getIdentity(), ToBt(centre)), results, layerMask,
                 triggers);
}

int Physics::OverlapBox(const Vec3& centre, const Vec3& halfExtents, const Quat& orientation,
                        std::span<Collider*> results, int layerMask, QueryTriggers triggers) {
  const Vec3 half = glm::max(glm::abs(halfExtents), Vec3(kMinSize));
  btBoxShape shape(ToBt(half));
  SetSmallMargin(shape, std::min(half.x, std::min(half.y, half.z)));
  return Overlap(shape, btTransform(ToBt(orientation), ToBt(centre)), results, layerMask, triggers);
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  PhysicsWorld* pw = PhysicsWorld::Get();
  if (pw == nullptr) return;
  pw->SetIgnore(a, b, ignore);
  for (Collider* c : {&a, &b}) {
    // A solid collider on a body is refreshed through that body; a trigger or a collider without a
    // body is marked itself, if it is live.
    if (PhysicsBody* body = c->AttachedBody(); body != nullptr && !c->IsTrigger()) {
      pw->MarkDirty(*body);
    } else if (c->IsLive()) {
      pw->MarkDirty(*c);
    }
  }
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
  PhysicsWorld* pw = PhysicsWorld::Find();
  return pw != nullptr && pw->IsIgnored(a, b);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
  auto& m = LayerMatrix();
  if (ignore) {
    // Both halves are changed to keep the matrix symmetric. Ignoring 3 and 5 clears bit 5 in row 3
    // and bit 3 in row 5.
    m[layerA] &= ~(1u << layerB);
    m[layerB] &= ~(1u << layerA);
  } else {
    m[layerA] |= 1u << layerB;
    m[layerB] |= 1u << layerA;
  }
  if (PhysicsWorld* pw = PhysicsWorld::Find()) pw->RefreshAllFilters();
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  // A layer out of range is logged and reads as not ignored.
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
  return (LayerMatrix()[layerA] & (1u << layerB)) == 0;
}

void Physics::SetGravity(const Vec3& gravity) {
  GravitySetting() = gravity;
  if (PhysicsWorld* pw = PhysicsWorld::Find()) pw->ApplyGravity();
}

Vec3 Physics::Gravity() {
  return GravitySetting();
}

void Physics::ResetSettings() {
  LayerMatrix().fill(~0u);
  SetGravity(Vec3(0.0f, -9.81f, 0.0f));
  // The fill above changes only the table, so an existing world has to work out its filters again.
  if (PhysicsWorld* pw = PhysicsWorld::Find()) pw->RefreshAllFilters();
}

// ---------------------------------------------------------------------------------------------
// Joints

Joint::Joint() = default;

Joint::~Joint() {
  if (world_ != nullptr) world_->Forget(*this);
}

void Joint::MarkDirty() {
  if (world_ != nullptr) world_->MarkDirty(*this);
}

void Joint::SetConnectedBody(PhysicsBody* body) {
  connectedBody_ = body;
  // A new partner needs a new anchor, measured from where both objects are when Frames next runs.
  framesTaken_ = false;
  MarkDirty();
}

// Gives the joint's anchor, the own object's pose, as seen from each of the two Bullet bodies. The
// pose relative to the connected object is measured once and then reused.
void Joint::Frames(const btRigidBody& a, const btRigidBody* b, btTransform& inA, btTransform& inB) {
  const SceneObject& own = Owner();
  const PhysicsBody* connected = connectedBody_.Get();
  const SceneObject* other = b != nullptr && connected != nullptr ? &connected->Owner() : nullptr;
  // Later rebuilds keep the first measurement; otherwise any drift between the two objects would
  // become the new rest pose.
  if (!framesTaken_) {
    const Quat inv = other != nullptr ? glm::inverse(other->Rotation()) : Identity();
    const Vec3 origin = other != nullptr ? other->Position() : Vec3(0.0f);
    // With the own object at (3, 0, 0) and an unrotated partner at (1, 0, 0) the anchor is (2, 0,
    // 0). Without a partner it is simply the world pose.
    connectedAnchorPos_ = inv * (own.Position() - origin);
    connectedAnchorRot_ = glm::normalize(inv * own.Rotation());
    framesTaken_ = true;
  }
  const btTransform anchorA(ToBt(own.Rotation()), ToBt(own.Position()));
  btTransform anchorB(ToBt(connectedAnchorRot_), ToBt(connectedAnchorPos_));
  if (other != nullptr) {
    anchorB = btTransform(ToBt(other->Rotation()), ToBt(other->Position())) * anchorB;
  }
  // Constraint frames are relative to the Bullet bodies, whose origins can differ from those of
  // their objects.
  inA = a.getWorldTransform().inverse() * anchorA;
  inB = b != nullptr ? b->getWorldTransform().inverse() * anchorB : anchorB;
}

void Joint::SetEnableCollision(bool on) {
  enableCollision_ = on;
  MarkDirty();
}

void Joint::OnActivate() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->MarkDirty(*this);
}

void Joint::OnDeactivate() {
  MarkDirty();
}

namespace {

// Frames of a joint anchored at the own object's origin, in each body's Bullet frame.
std::unique_ptr<btGeneric6DofSpring2Constraint> MakeSixDof(btRigidBody& a, btRigidBody* b,
                                                           const btTransform& inA,
                                                           const btTransform& inB) {
  if (b != nullptr) return std::make_unique<btGeneric6DofSpring2Constraint>(a, *b, inA, inB);
  return std::make_unique<btGeneric6DofSpring2Constraint>(a, inA);
}

// Euler angles in the constraint's X-Y-Z order.
btVector3 EulerXYZ(const Quat& q) {
  const btMatrix3x3 m(ToBt(q));
  // This element is the sine of the y angle, which is why asin gives that angle below.
  const float fi = m[2][0];
  if (fi < 1.0f && fi > -1.0f) {
    return {std::atan2(-m[2][1], m[2][2]), std::asin(fi), std::atan2(-m[1][0], m[0][0])};
  }
  // With y at plus or minus 90 degrees, x and z turn about the same line and cannot be told apart.
  // z is set to 0 and x takes the whole turn.
  const float sign = fi >= 1.0f ? 1.0f : -1.0f;
  return {sign * std::atan2(m[0][1], m[1][1]), sign * SIMD_HALF_PI, 0.0f};
}

}  // namespace

std::unique_ptr<btTypedConstraint> FixedJoint::Build(btRigidBody& a, btRigidBody* b) {
  btTransform inA, inB;
  Frames(a, b, inA, inB);
  auto c = MakeSixDof(a, b, inA, inB);
  // Equal lower and upper limits lock an axis; zero on all six holds the pose taken by Frames.
  c->setLinearLowerLimit(btVector3(0, 0, 0));
  c->setLinearUpperLimit(btVector3(0, 0, 0));
  c->setAngularLowerLimit(btVector3(0, 0, 0));
  c->setAngularUpperLimit(btVector3(0, 0, 0));
  return c;
}

void ConfigurableJoint::SetTargetRotation(const Quat& q) {
  targetRotation_ = q;
  // Target and drives are changed on the live constraint, without the rebuild that a new linear
  // motion needs.
  Refresh();
}

void ConfigurableJoint::SetLinearMotion(JointMotion motion) {
  linearMotion_ = motion;
  MarkDirty();
}

void ConfigurableJoint::SetAngularXDrive(const JointDrive& d) {
  xDrive_ = d;
  Refresh();
}

void ConfigurableJoint::SetAngularYZDrive(const JointDrive& d) {
  yzDrive_ = d;
  Refresh();
}

std::unique_ptr<btTypedConstraint> ConfigurableJoint::Build(btRigidBody& a, btRigidBody* b) {
  btTransform inA, inB;
  Frames(a, b, inA, inB);
  auto c = MakeSixDof(a, b, inA, inB);
  // Lower above upper: free.
  const float free = linearMotion_ == JointMotion::Free ? 1.0f : 0.0f;
  c->setLinearLowerLimit(btVector3(free, free, free));
  c->setLinearUpperLimit(btVector3(-free, -free, -free));
  // All three angular axes start free here; the drives set their limits through Refresh.
  c->setAngularLowerLimit(btVector3(1, 1, 1));
  c->setAngularUpperLimit(btVector3(-1, -1, -1));
  return c;
}

namespace {

Quat DriveTarget(const Quat& q) {
  const float length = glm::length(q);
  // A zero quaternion has no direction to normalize, so it counts as no rotation.
  return length > 1e-6f ? q / length : Identity();
}

// An angular drive as Bullet's limit row held at the target and softened to an implicit
// spring and damper (error reduction h·k / (h·k + c), mixing 1 / (h·k + c)): stiff drives on
// light limbs stay stable, which an explicit spring at the physics step does not.
void ApplyDrive(btGeneric6DofSpring2Constraint& c, int index, float target, float spring,
                float damper) {
  if (spring <= 0.0f && damper <= 0.0f) {
    c.setLimit(index, 1.0f, -1.0f);  // lower above upper: free
    return;
  }
  const World* w = World::Current();
  // The softening depends on the length of the step, so it is taken from the world, with 0.02 s
  // when there is none.
  const float h = w != nullptr ? w->FixedDeltaTime() : 0.02f;
  // Step 0.02, spring 100 and damper 3 give 2 + 3 = 5, so the error reduction is 2 / 5 = 0.4 and
  // the mixing 1 / 5 = 0.2. The test above leaves at least one of the gains positive.
  const float stiffness = h * std::max(0.0f, spring) + std::max(0.0f, damper);
  c.setLimit(index, target, target);
  c.setParam(BT_CONSTRAINT_STOP_ERP, h * std::max(0.0f, spring) / stiffness, index);
  c.setParam(BT_CONSTRAINT_STOP_CFM, 1.0f / stiffness, index);
}

}  // namespace

void ConfigurableJoint::Refresh() {
  auto* c = static_cast<btGeneric6DofSpring2Constraint*>(Constraint());
  // Before the constraint is built the new values are only stored.
  if (c == nullptr) return;
  const btVector3 target = EulerXYZ(DriveTarget(targetRotation_));
  for (int axis = 0; axis < 3; ++axis) {
    const JointDrive& d = axis == 0 ? xDrive_ : yzDrive_;
    // Bullet numbers the linear axes 0 to 2 and the angular ones 3 to 5.
    ApplyDrive(*c, 3 + axis, target[axis], d.positionSpring, d.positionDamper);
  }
  // Sleeping bodies would not move towards a new target.
  c->getRigidBodyA().activate(true);
  c->getRigidBodyB().activate(true);
}

void ConfigurableJoint::BeforeStep() {
  // Without a force cap the gains from Refresh hold, and the work for each step is skipped.
  if (std::isinf(xDrive_.maximumForce) && std::isinf(yzDrive_.maximumForce)) return;
  auto* c = static_cast<btGeneric6DofSpring2Constraint*>(Constraint());
  // Brings the angles and axes read below up to the bodies' current poses.
  c->calculateTransforms();
  const btVector3 target = EulerXYZ(DriveTarget(targetRotation_));
  const btVector3 relative =
      c->getRigidBodyB().getAngularVelocity() - c->getRigidBodyA().getAngularVelocity();
  for (int axis = 0; axis < 3; ++axis) {
    const JointDrive& d = axis == 0 ? xDrive_ : yzDrive_;
    // The torque the drive would give this step, its gains scaled down to the cap.
    const float torque = std::abs(d.positionSpring * (c->getAngle(axis) - target[axis])) +
                         std::abs(d.positionDamper * relative.dot(c->getAxis(axis)));
    const float cap = std::max(0.0f, d.maximumForce);
    // A torque of 50 under a cap of 20 gives 0.4, so spring 100 and damper 3 act as 40 and 1.2. A
    // cap of 0 brings both gains to zero, which frees the axis.
    const float k = torque > cap ? cap / torque : 1.0f;
    ApplyDrive(*c, 3 + axis, target[axis], d.positionSpring * k, d.positionDamper * k);
  }
}

void ConstantForce::OnPhysicsStep() {
  PhysicsBody* body = GetComponent<PhysicsBody>();
  // On an object without a body the component has no effect.
  if (body == nullptr) return;
  body->AddForce(force);
  body->AddRelativeForce(relativeForce);
  body->AddTorque(torque);
  body->AddRelativeTorque(relativeTorque);
}

}  // namespace engine
