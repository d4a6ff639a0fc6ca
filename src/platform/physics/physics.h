#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

class btCollisionObject;
class btCollisionShape;
class btRigidBody;
class btTypedConstraint;
class btTransform;

namespace engine {

class PhysicsBody;
class PhysicsWorld;

enum class ForceMode {
  Force,           // continuous: velocity changes by F / m × step
  Acceleration,    // continuous, mass ignored: velocity changes by a × step
  Impulse,         // at once: velocity changes by J / m
  VelocityChange,  // at once, mass ignored: velocity changes by v
};

// Continuous modes use swept-sphere CCD (Bullet), which approximates all three.
enum class CollisionDetectionMode {
  Discrete,
  Continuous,
  ContinuousDynamic,
  ContinuousSpeculative
};

// Freezes in world axes.
enum BodyConstraints : unsigned {
  kConstraintsNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// Whether queries report trigger colliders. The default of every query is Collide.
enum class QueryTriggers { Ignore, Collide };

struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return max - min; }
  Vec3 ClosestPoint(const Vec3& p) const { return glm::clamp(p, min, max); }
  bool Contains(const Vec3& p) const { return ClosestPoint(p) == p; }
  // Touching faces count as intersecting.
  bool Intersects(const Bounds& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
           min.z <= o.max.z && o.min.z <= max.z;
  }
};

struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // points towards the receiving collider, away from the other one
  float separation = 0.0f;
};

// What a contact event tells the receiver about the other side.
struct Contact {
  Ref<Collider> collider;       // the other collider
  Ref<SceneObject> gameObject;  // its object
  Ref<PhysicsBody> body;        // the other body, empty for a static collider
  Ref<SceneObject> bodyObject;  // the other body's object
  std::vector<ContactPoint> points;
  // Other body's velocity minus the receiver's, both taken before the step that made contact.
  Vec3 relativeVelocity{0.0f};
};

// Base of the collider kinds. A collider below a body (on its object or a descendant without a
// body of its own) is part of that body; one without a body is static. Sizes are scaled by the
// object's scale when the collider is built (changing the scale later needs a size change).
// A collider destroyed or deactivated while it touches or overlaps another ends those pairs
// without an exit on either side: a trigger that acts on exit never hears of an object that
// went away inside it.
class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  const Vec3& Center() const { return center_; }
  void SetCenter(const Vec3& center);
  // The body this collider is part of (null for a static collider).
  PhysicsBody* AttachedBody() const;
  // Whether it currently takes part in the simulation.
  bool InSimulation() const { return serial_ != 0; }
  Bounds WorldBounds() const;
  Vec3 ClosestPointOnBounds(const Vec3& point) const { return WorldBounds().ClosestPoint(point); }

  void OnActivate() override;
  void OnDeactivate() override;

 protected:
  void MarkDirty();
  // Shape at the object's scale, centred on the collider's centre.
  virtual std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) const = 0;

 private:
  friend class PhysicsWorld;
  friend class PhysicsBody;
  bool isTrigger_ = false;
  Vec3 center_{0.0f};
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  // Own collision object for a static collider or a trigger.
  std::unique_ptr<btCollisionObject> object_;
  Ref<PhysicsBody> body_;
  std::uint64_t serial_ = 0;  // new on every entry into the simulation; 0 outside it
  bool dirty_ = false;
  bool inBullet_ = false;
  int layer_ = 0;
  Vec3 pushedPos_{0.0f};
  Quat pushedRot_ = Identity();
  std::uint64_t pushedRevision_ = 0;  // the object's world revision at the last push
  Vec3 builtScale_{1.0f};             // the object's scale when the shape was built
};

class BoxCollider : public Collider {
 public:
  const Vec3& Size() const { return size_; }
  void SetSize(const Vec3& size);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) const override;

 private:
  Vec3 size_{1.0f};
};

class SphereCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
};

// Height is the full height, caps included; direction 0 = X, 1 = Y, 2 = Z.
class CapsuleCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  float Height() const { return height_; }
  int Direction() const { return direction_; }
  void SetRadius(float radius);
  void SetHeight(float height);
  void SetDirection(int axis);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// A convex hull of the given points (in the object's local space).
class MeshCollider : public Collider {
 public:
  static constexpr int kMaxHullVertices = 255;
  const std::vector<Vec3>& Vertices() const { return vertices_; }
  void SetVertices(std::vector<Vec3> vertices);
  // The hull's corners (at most `maxVertices`, reduced to a coarser hull beyond that), kept
  // relative to their mean, which becomes the collider's centre: a body on this collider alone
  // has its centre of mass at the hull's own centre, not at the object's origin.
  void SetHull(const std::vector<Vec3>& points, int maxVertices = kMaxHullVertices);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) const override;

 private:
  std::vector<Vec3> vertices_;
};

// A rigid body. Its pose is its object's: kinematic bodies follow the object, dynamic bodies
// write their pose back to it after every step (in world space, whatever the parent does).
// Setting the object's transform teleports a dynamic body.
//
// Drag law: at the start of every step the velocity is multiplied by 1 / (1 + drag × step)
// (angular velocity likewise with the angular drag).
class PhysicsBody : public Component {
 public:
  PhysicsBody();
  ~PhysicsBody() override;

  float Mass() const { return mass_; }
  void SetMass(float mass);
  bool IsKinematic() const { return isKinematic_; }
  // Switching to kinematic zeroes the velocities.
  void SetKinematic(bool kinematic);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  unsigned Constraints() const { return constraints_; }
  void SetConstraints(unsigned constraints);
  CollisionDetectionMode DetectionMode() const { return detectionMode_; }
  void SetDetectionMode(CollisionDetectionMode mode);
  // Off: the body and its colliders, triggers included, take part in nothing.
  bool DetectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool on);

  Vec3 Velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 AngularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vec3& w);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // The body's pose as the simulation sees it.
  Vec3 Position() const;
  Quat Rotation() const;
  // Applied at the next step; the last call before a step wins. While a move is pending,
  // Position() and Rotation() give its target, so moves issued every frame from the body's own
  // pose add up across the frames between two steps.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  // Explosion: no force when the body's closest point p is farther than `radius` from the
  // centre (radius 0: no limit, no fall-off); otherwise the magnitude is
  // force × (1 − |p − centre| / radius), the direction is from (centre − up × upwardsModifier)
  // to p, and the force is applied at p.
  void AddExplosionForce(float force, const Vec3& centre, float radius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);
  // Union of the world bounds of its colliders; the body's position when it has none.
  Bounds WorldBounds() const;
  Vec3 ClosestPointOnBounds(const Vec3& point) const;
  bool InSimulation() const { return inSimulation_; }

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  friend class PhysicsWorld;
  friend class Collider;
  void MarkDirty();
  void ApplyMode(const Vec3& force, const Vec3* relPoint, ForceMode mode);

  float mass_ = 1.0f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  unsigned constraints_ = kConstraintsNone;
  CollisionDetectionMode detectionMode_ = CollisionDetectionMode::Discrete;
  bool detectCollisions_ = true;

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCollisionShape> compound_;
  std::unique_ptr<btCollisionShape> empty_;
  std::vector<Collider*> members_;  // compound child i is members_[i]
  // Pose of the Bullet body relative to the object (a single collider's offset).
  Vec3 offsetPos_{0.0f};
  Quat offsetRot_ = Identity();
  bool dirty_ = false;
  bool inSimulation_ = false;
  int revision_ = 0;
  int layer_ = 0;
  // Local pose written back after the last step; anything else means the transform was set.
  Vec3 writtenLocalPos_{0.0f};
  Quat writtenLocalRot_ = Identity();
  bool hasMovePos_ = false;
  bool hasMoveRot_ = false;
  Vec3 movePos_{0.0f};
  Quat moveRot_ = Identity();
  Vec3 accel_{0.0f};
  Vec3 angularAccel_{0.0f};
  Vec3 preStepVelocity_{0.0f};
  int depth_ = 0;
  // A kinematic body's pose as last pushed into Bullet (which leaves it where it was put).
  bool pushKept_ = false;
  Vec3 pushedPos_{0.0f};
  Quat pushedRot_ = Identity();
  // The object's world revision when its pose was last read for a push without a move.
  bool revisionKept_ = false;
  std::uint64_t readRevision_ = 0;
};

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  PhysicsBody* body = nullptr;
  SceneObject* Object() const { return collider != nullptr ? collider->OwnerPtr() : nullptr; }
};

// Queries and settings of the current world's physics. Layer masks select the layer of the
// collider's object (for a body's colliders, the body object's layer); -1 is every layer.
class Physics {
 public:
  static constexpr int kAllLayers = -1;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                      int layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int layerMask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::Collide);
  // Fill `results` with the colliders touching the volume, up to its size; returns the count.
  static int OverlapSphere(const Vec3& centre, float radius, std::span<Collider*> results,
                           int layerMask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::Collide);
  static int OverlapBox(const Vec3& centre, const Vec3& halfExtents, const Quat& orientation,
                        std::span<Collider*> results, int layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);

  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider& a, const Collider& b);

  // Process-wide settings (set by the game's start-up; tests reset them).
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static void SetGravity(const Vec3& gravity);
  static Vec3 Gravity();
  static void ResetSettings();
};

// Drive of a configurable joint towards its target rotation. The torque of spring and damper
// together is capped at `maximumForce` (infinity: uncapped; 0 or less: no drive).
struct JointDrive {
  float positionSpring = 0.0f;
  float positionDamper = 0.0f;
  float maximumForce = std::numeric_limits<float>::infinity();
};

// Base of the joints: links the body on its own object to `connectedBody` (or to the world
// when empty). The anchor is the own object's origin; the connected frame is taken from the
// bodies' poses when the joint is first built and kept in the connected object's space, so a
// body rebuilt later (kinematic, mass, detection changes) keeps its rest pose. A new connected
// body takes a new frame. Destroying or disabling the component removes it.
class Joint : public Component {
 public:
  Joint();
  ~Joint() override;
  PhysicsBody* ConnectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(PhysicsBody* body);
  bool EnableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);
  bool IsBuilt() const { return constraint_ != nullptr; }

  void OnActivate() override;
  void OnDeactivate() override;

 protected:
  void MarkDirty();
  virtual std::unique_ptr<btTypedConstraint> Build(btRigidBody& a, btRigidBody* b) = 0;
  virtual void Refresh() {}
  // The constraint frames of the two bodies (in their Bullet bodies' space).
  void Frames(const btRigidBody& a, const btRigidBody* b, btTransform& inA, btTransform& inB);
  btTypedConstraint* Constraint() const { return constraint_.get(); }
  // Before every step while the joint is built.
  virtual void BeforeStep() {}

 private:
  friend class PhysicsWorld;
  Ref<PhysicsBody> connectedBody_;
  bool enableCollision_ = false;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btTypedConstraint> constraint_;
  PhysicsBody* builtA_ = nullptr;
  PhysicsBody* builtB_ = nullptr;
  int revA_ = -1;
  int revB_ = -1;
  bool dirty_ = true;
  // The anchor in the connected object's space (in world space without one), from the first
  // build with this connected body.
  bool framesTaken_ = false;
  Vec3 connectedAnchorPos_{0.0f};
  Quat connectedAnchorRot_ = Identity();
};

class FixedJoint : public Joint {
 protected:
  std::unique_ptr<btTypedConstraint> Build(btRigidBody& a, btRigidBody* b) override;
};

enum class JointMotion { Locked, Free };

// Angular motion free, pulled towards `TargetRotation` (relative to the rest pose at build
// time) by the X drive (twist) and the YZ drive (swing); linear motion locked unless set free
// (a joint to the world with free linear motion only keeps its body's orientation).
class ConfigurableJoint : public Joint {
 public:
  // Read back as written: authors add to single components of an unnormalised quaternion from
  // frame to frame. The drive takes its normalised form (identity for a zero quaternion).
  const Quat& TargetRotation() const { return targetRotation_; }
  void SetTargetRotation(const Quat& q);
  JointMotion LinearMotion() const { return linearMotion_; }
  void SetLinearMotion(JointMotion motion);
  const JointDrive& AngularXDrive() const { return xDrive_; }
  const JointDrive& AngularYZDrive() const { return yzDrive_; }
  void SetAngularXDrive(const JointDrive& d);
  void SetAngularYZDrive(const JointDrive& d);

 protected:
  std::unique_ptr<btTypedConstraint> Build(btRigidBody& a, btRigidBody* b) override;
  void Refresh() override;
  void BeforeStep() override;

 private:
  Quat targetRotation_ = Identity();
  JointDrive xDrive_;
  JointDrive yzDrive_;
  JointMotion linearMotion_ = JointMotion::Locked;
};

// Pushes its object's body every physics step while enabled: world and own-frame forces and
// torques, as continuous forces.
class ConstantForce : public Component {
 public:
  Vec3 force{0.0f};
  Vec3 relativeForce{0.0f};
  Vec3 torque{0.0f};
  Vec3 relativeTorque{0.0f};

  void OnPhysicsStep() override;
};

}  // namespace engine
