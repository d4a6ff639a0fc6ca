#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/physics/physics_world.h"

namespace {

// The same Bullet scene in a plain world or in the stepped one: bodies dropped onto a still
// kinematic box, a kinematic box going round (out of the world for a while), one that stops, rests,
// swaps its shape while at rest and moves again, and volumes following bodies.
class Scene {
 public:
  explicit Scene(bool stepped) {
    if (stepped) {
      world_ =
          std::make_unique<engine::SteppedWorld>(&dispatcher_, &broadphase_, &solver_, &config_);
    } else {
      world_ =
          std::make_unique<btDiscreteDynamicsWorld>(&dispatcher_, &broadphase_, &solver_, &config_);
    }
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(btVector3(0, -9.81f, 0));
    Body(&ground_, 0.0f, btVector3(0, -0.5f, 0), false);
    still_ = Body(&box_, 0.0f, btVector3(0, 1, 0), true);
    round_ = Body(&box_, 0.0f, btVector3(4, 1, 0), true);
    stops_ = Body(&wide_, 0.0f, btVector3(-4, 0.5f, 0), true);
    for (int i = 0; i < 6; ++i) {
      btCollisionShape* shape = i % 2 == 0 ? static_cast<btCollisionShape*>(&box_) : &ball_;
      const float x = i < 3 ? 0.1f * static_cast<float>(i) : -4.0f + 0.3f * static_cast<float>(i);
      Body(shape, 1.0f, btVector3(x, 3.0f + 1.2f * static_cast<float>(i), 0.05f), false);
    }
    follower_ = Volume(btCollisionObject::CF_KINEMATIC_OBJECT, DISABLE_DEACTIVATION);
    Volume(btCollisionObject::CF_STATIC_OBJECT, ISLAND_SLEEPING);
  }
  ~Scene() {
    for (auto& v : volumes_)
      world_->removeCollisionObject(v.get());
    for (auto& b : bodies_)
      world_->removeRigidBody(b.get());
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void Step(int n) {
    const float t = 0.02f * static_cast<float>(n);
    // Moved by its pose alone: Bullet gives it the velocity of the move.
    round_->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), t),
                                          btVector3(4 * std::cos(t), 1, 4 * std::sin(t))));
    if (n < 60 || n >= 200) {
      // Put where it goes: at rest there.
      const btTransform pose(btQuaternion(btVector3(0, 1, 0), 0.01f * static_cast<float>(n % 120)),
                             btVector3(-4, 0.5f, 0.002f * static_cast<float>(n % 120)));
      stops_->setWorldTransform(pose);
      stops_->setInterpolationWorldTransform(pose);
    }
    if (n == 120) {
      world_->removeRigidBody(stops_);
      stops_->setCollisionShape(&box_);
      world_->addRigidBody(stops_);
    }
    // Out of the world for a while, moving on all the same: back in, its velocities come from
    // where it was when it left.
    if (n == 160) world_->removeRigidBody(round_);
    if (n == 180) world_->addRigidBody(round_);
    follower_->setWorldTransform(n < 150 ? round_->getWorldTransform()
                                         : still_->getWorldTransform());
    if (auto* stepped = dynamic_cast<engine::SteppedWorld*>(world_.get())) {
      stepped->UpdateBounds(follower_);
    } else {
      world_->updateSingleAabb(follower_);
    }
    // A sleeping body put elsewhere in its sleep, then given a speed that keeps it from
    // resting, and shorter steps at the end: each changes what a still dynamic body's predicted
    // pose comes from.
    if (n == 250 || n == 270) {
      for (auto& b : bodies_) {
        if (b->isStaticOrKinematicObject() || b->getActivationState() != ISLAND_SLEEPING) continue;
        if (n == 250) {
          btTransform moved = b->getWorldTransform();
          moved.getOrigin() += btVector3(0.3f, 0, 0);
          b->setWorldTransform(moved);
        } else {
          b->setLinearVelocity(btVector3(2, 0, 0));
        }
        ++changedAsleep_;
        break;
      }
    }
    const float dt = n < 280 ? 0.02f : 0.0125f;
    world_->stepSimulation(dt, 0, dt);
  }
  int ChangedAsleep() const { return changedAsleep_; }

  // Everything a step leaves behind that the next one reads, as bytes.
  std::vector<unsigned char> State() {
    std::vector<unsigned char> out;
    auto add = [&out](const auto& v) {
      const auto* p = reinterpret_cast<const unsigned char*>(&v);
      out.insert(out.end(), p, p + sizeof(v));
    };
    for (int i = 0; i < world_->getNumCollisionObjects(); ++i) {
      const btCollisionObject* co = world_->getCollisionObjectArray()[i];
      add(co->getWorldTransform());
      add(co->getInterpolationWorldTransform());
      add(co->getActivationState());
      add(co->getBroadphaseHandle()->m_aabbMin);
      add(co->getBroadphaseHandle()->m_aabbMax);
      if (const btRigidBody* b = btRigidBody::upcast(co)) {
        add(b->getLinearVelocity());
        add(b->getAngularVelocity());
        add(b->getInterpolationLinearVelocity());
        add(b->getInterpolationAngularVelocity());
      }
    }
    const btBroadphasePairArray& pairs =
        broadphase_.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
      add(pairs[i].m_pProxy0->m_uniqueId);
      add(pairs[i].m_pProxy1->m_uniqueId);
    }
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i)
      add(dispatcher_.getManifoldByIndexInternal(i)->getNumContacts());
    for (const btDbvtProxy* root : broadphase_.m_stageRoots) {
      for (const btDbvtProxy* p = root; p != nullptr; p = p->links[1])
        add(p->m_uniqueId);
      add(-1);
    }
    return out;
  }

 private:
  btRigidBody* Body(btCollisionShape* shape, float mass, const btVector3& at, bool kinematic) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    auto body = std::make_unique<btRigidBody>(info);
    if (kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->forceActivationState(DISABLE_DEACTIVATION);
    }
    world_->addRigidBody(body.get());
    bodies_.push_back(std::move(body));
    return bodies_.back().get();
  }
  btCollisionObject* Volume(int flags, int state) {
    auto volume = std::make_unique<btCollisionObject>();
    volume->setCollisionShape(&ball_);
    volume->setCollisionFlags(flags | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    volume->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 2, 0)));
    volume->forceActivationState(state);
    world_->addCollisionObject(volume.get(), -1, -1);
    volumes_.push_back(std::move(volume));
    return volumes_.back().get();
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btBoxShape ground_{btVector3(20, 0.5f, 20)};
  btBoxShape box_{btVector3(0.5f, 0.5f, 0.5f)};
  btBoxShape wide_{btVector3(2.0f, 0.5f, 1.0f)};
  btSphereShape ball_{0.4f};
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<std::unique_ptr<btCollisionObject>> volumes_;
  btRigidBody* still_ = nullptr;
  btRigidBody* round_ = nullptr;
  btRigidBody* stops_ = nullptr;
  btCollisionObject* follower_ = nullptr;
  int changedAsleep_ = 0;
};

// The stepped world skips bounds, velocities and predicted poses of still objects: every step
// must leave poses, velocities, bounds, pairs, manifolds and the broadphase's stages exactly as
// Bullet's own.
TEST(SteppedWorld, EveryStepEndsAsBulletsOwn) {
  Scene plain(false);
  Scene stepped(true);
  ASSERT_EQ(plain.State(), stepped.State());
  for (int n = 0; n < 300; ++n) {
    plain.Step(n);
    stepped.Step(n);
    ASSERT_EQ(plain.State(), stepped.State()) << "step " << n;
  }
  EXPECT_EQ(stepped.ChangedAsleep(), 2);
}

// Trigger parts: spheres and boxes answered without the distance test agree with it everywhere,
// near the contact offset and far from it, boxes turned any way, thin ones included.
TEST(TriggerParts, ClosedFormAnswersAgreeWithTheDistanceTest) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> size(0.02f, 1.5f);
  std::uniform_real_distribution<float> noise(-0.04f, 0.04f);
  auto direction = [&] {
    btVector3 d(unit(rng), unit(rng), unit(rng));
    return d.length2() > 1e-4f ? d.normalized() : btVector3(1, 0, 0);
  };
  auto turn = [&] { return btQuaternion(direction(), 3.2f * unit(rng)); };
  int apart = 0;
  int touching = 0;
  for (int n = 0; n < 6000; ++n) {
    const int kind = n % 3;  // sphere/sphere, sphere/box, box/sphere
    const float radius = 0.5f * size(rng);
    btSphereShape sphere(radius);
    btBoxShape box(btVector3(size(rng), size(rng), size(rng)) * 0.5f);
    btSphereShape other(0.5f * size(rng));
    const btTransform ta(turn(), btVector3(unit(rng), unit(rng), unit(rng)));
    const btVector3 u = direction();
    btTransform tb(turn(), btVector3(0, 0, 0));
    const btConvexShape* sa = &sphere;
    const btConvexShape* sb = &other;
    if (kind == 0) {
      tb.setOrigin(ta.getOrigin() + u * (radius + other.getRadius() + 0.01f + noise(rng)));
    } else {
      // The sphere off a point of the box's surface, along the way out from the centre.
      const btVector3 half = box.getHalfExtentsWithMargin();
      const btVector3 local = tb.getBasis().transpose() * u;
      float reach = 1e9f;
      for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(local[axis]) > 1e-6f)
          reach = std::min(reach, half[axis] / std::abs(local[axis]));
      }
      tb.setOrigin(ta.getOrigin() - u * (reach + radius + 0.01f + noise(rng)));
      sb = &box;
      if (kind == 2) std::swap(sa, sb);
    }
    const btTransform& poseA = kind == 2 ? tb : ta;
    const btTransform& poseB = kind == 2 ? ta : tb;
    const bool expected = engine::PartsApartByDistanceTest(sa, poseA, sb, poseB);
    ASSERT_EQ(engine::PartsApart(sa, poseA, sb, poseB), expected) << "case " << n;
    (expected ? apart : touching) += 1;
  }
  EXPECT_GT(apart, 1000);
  EXPECT_GT(touching, 1000);
}

}  // namespace
