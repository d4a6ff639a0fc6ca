// A section-sized scene stepped at 50 Hz, through the platform layer and in raw Bullet; the
// time per iteration is the time per step.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/world.h"

namespace {

using engine::Vec3;

constexpr float kStep = 0.02f;
constexpr int kSteps = 500;

struct Layout {
  std::vector<Vec3> statics;   // 200 boxes: floor tiles and walls
  std::vector<Vec3> dynamics;  // 60 bodies, boxes and spheres
  std::vector<Vec3> ragdolls;  // 4 ragdoll roots of 11 limbs
  std::vector<Vec3> triggers;  // 10 trigger volumes
};

Layout MakeLayout() {
  Layout l;
  for (int i = 0; i < 160; ++i)
    l.statics.push_back(Vec3((i % 8) * 2.0f - 7.0f, -0.5f, (i / 8) * 2.0f));
  for (int i = 0; i < 40; ++i)
    l.statics.push_back(Vec3(i % 2 == 0 ? -9.0f : 9.0f, 1.0f, i * 1.0f));
  for (int i = 0; i < 60; ++i) {
    l.dynamics.push_back(
        Vec3((i % 6) * 1.5f - 4.0f, 1.0f + (i / 30) * 1.2f, (i / 6) * 3.5f + 1.0f));
  }
  for (int i = 0; i < 4; ++i)
    l.ragdolls.push_back(Vec3(-3.0f + 2.0f * i, 3.0f, 20.0f + 4.0f * i));
  for (int i = 0; i < 10; ++i)
    l.triggers.push_back(Vec3(0.0f, 1.0f, i * 4.0f));
  return l;
}

Vec3 LimbOffset(int i) {
  return Vec3(0.0f, -0.4f * i, 0.0f);
}

void BM_PlatformLayer(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  const Layout l = MakeLayout();
  auto world = std::make_unique<engine::World>();
  world->SetFixedDeltaTime(kStep);
  for (const Vec3& p : l.statics) {
    engine::SceneObject* o = world->CreateObject("Static");
    o->SetPosition(p);
    o->AddComponent<engine::BoxCollider>()->SetSize(Vec3(2.0f, 1.0f, 2.0f));
  }
  for (std::size_t i = 0; i < l.dynamics.size(); ++i) {
    engine::SceneObject* o = world->CreateObject("Dynamic");
    o->SetPosition(l.dynamics[i]);
    if (i % 2 == 0) {
      o->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f));
    } else {
      o->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
    }
    o->AddComponent<engine::PhysicsBody>();
  }
  for (const Vec3& root : l.ragdolls) {
    engine::PhysicsBody* previous = nullptr;
    for (int i = 0; i < 11; ++i) {
      engine::SceneObject* o = world->CreateObject("Limb");
      o->SetPosition(root + LimbOffset(i));
      auto* c = o->AddComponent<engine::CapsuleCollider>();
      c->SetRadius(0.12f);
      c->SetHeight(0.36f);
      auto* b = o->AddComponent<engine::PhysicsBody>();
      if (previous != nullptr)
        o->AddComponent<engine::ConfigurableJoint>()->SetConnectedBody(previous);
      previous = b;
    }
  }
  for (const Vec3& p : l.triggers) {
    engine::SceneObject* o = world->CreateObject("Trigger");
    o->SetPosition(p);
    auto* c = o->AddComponent<engine::BoxCollider>();
    c->SetSize(Vec3(6.0f, 2.0f, 1.0f));
    c->SetTrigger(true);
  }
  world->Frame(0.0f);
  for (auto _ : state)
    world->Frame(kStep);
}

struct RawScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  ~RawScene() {
    for (auto& j : joints)
      world.removeConstraint(j.get());
    for (auto& o : objects)
      world.removeCollisionObject(o.get());
  }

  btRigidBody* Body(btCollisionShape* shape, const Vec3& p, float mass) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
    auto body = std::make_unique<btRigidBody>(info);
    body->setSleepingThresholds(0.1f, 0.1f);
    btRigidBody* raw = body.get();
    world.addRigidBody(raw);
    objects.push_back(std::move(body));
    return raw;
  }
};

void BM_RawBullet(benchmark::State& state) {
  const Layout l = MakeLayout();
  RawScene s;
  s.world.setForceUpdateAllAabbs(false);
  s.world.setGravity(btVector3(0, -9.81f, 0));
  auto shape = [&](btCollisionShape* sh) {
    s.shapes.emplace_back(sh);
    return sh;
  };
  btCollisionShape* tile = shape(new btBoxShape(btVector3(1.0f, 0.5f, 1.0f)));
  for (const Vec3& p : l.statics)
    s.Body(tile, p, 0.0f);
  btCollisionShape* box = shape(new btBoxShape(btVector3(0.4f, 0.4f, 0.4f)));
  btCollisionShape* ball = shape(new btSphereShape(0.4f));
  for (std::size_t i = 0; i < l.dynamics.size(); ++i) {
    s.Body(i % 2 == 0 ? box : ball, l.dynamics[i], 1.0f);
  }
  btCollisionShape* capsule = shape(new btCapsuleShape(0.12f, 0.12f));
  for (const Vec3& root : l.ragdolls) {
    btRigidBody* previous = nullptr;
    for (int i = 0; i < 11; ++i) {
      btRigidBody* b = s.Body(capsule, root + LimbOffset(i), 1.0f);
      if (previous != nullptr) {
        btTransform inA = btTransform::getIdentity();
        btTransform inB = previous->getWorldTransform().inverse() * b->getWorldTransform();
        auto j = std::make_unique<btGeneric6DofSpring2Constraint>(*b, *previous, inA, inB);
        j->setLinearLowerLimit(btVector3(0, 0, 0));
        j->setLinearUpperLimit(btVector3(0, 0, 0));
        j->setAngularLowerLimit(btVector3(1, 1, 1));
        j->setAngularUpperLimit(btVector3(-1, -1, -1));
        s.world.addConstraint(j.get(), true);
        s.joints.push_back(std::move(j));
      }
      previous = b;
    }
  }
  btCollisionShape* volume = shape(new btBoxShape(btVector3(3.0f, 1.0f, 0.5f)));
  for (const Vec3& p : l.triggers) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(volume);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
    s.world.addCollisionObject(o.get());
    s.objects.push_back(std::move(o));
  }
  for (auto _ : state)
    s.world.stepSimulation(kStep, 0, kStep);
}

BENCHMARK(BM_RawBullet)->Iterations(kSteps)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlatformLayer)->Iterations(kSteps)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
