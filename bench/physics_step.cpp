// A section-sized scene stepped at 50 Hz, through the platform layer and in raw Bullet; the
// time per iteration is the time per step. The two scenes are built once and stepped in turns
// of 100 steps, raw first then the platform, so that neither runs alone in a cold process;
// after each turn the platform's bodies are compared with raw Bullet's (centre_diff_m,
// max_pose_diff_m). The
// platform's dynamic bodies sit under nested, turned parents, as in the content.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/world.h"

namespace {

using engine::Vec3;

constexpr float kStep = 0.02f;
constexpr int kStepsPerTurn = 100;
constexpr int kTurns = 5;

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

struct PlatformScene {
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
  std::vector<engine::PhysicsBody*> bodies;  // dynamics, then limbs, in layout order
};

std::unique_ptr<PlatformScene> MakePlatformScene(const Layout& l) {
  engine::Log::SetEnabled(false);
  auto scene = std::make_unique<PlatformScene>();
  engine::World* world = scene->world.get();
  world->SetFixedDeltaTime(kStep);
  for (const Vec3& p : l.statics) {
    engine::SceneObject* o = world->CreateObject("Static");
    o->SetPosition(p);
    o->AddComponent<engine::BoxCollider>()->SetSize(Vec3(2.0f, 1.0f, 2.0f));
  }
  // A section turned and moved, and a group inside it that turns and moves back.
  engine::SceneObject* section = world->CreateObject("Section");
  section->SetLocalPosition(Vec3(3.0f, 0.0f, 10.0f));
  section->SetLocalEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
  engine::SceneObject* group = world->CreateObject("Props", section);
  group->SetPosition(Vec3(0.0f));
  group->SetRotation(engine::Identity());
  for (std::size_t i = 0; i < l.dynamics.size(); ++i) {
    engine::SceneObject* o = world->CreateObject("Dynamic", group);
    o->SetPosition(l.dynamics[i]);
    if (i % 2 == 0) {
      o->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.8f));
    } else {
      o->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
    }
    scene->bodies.push_back(o->AddComponent<engine::PhysicsBody>());
  }
  for (const Vec3& root : l.ragdolls) {
    engine::PhysicsBody* previous = nullptr;
    for (int i = 0; i < 11; ++i) {
      engine::SceneObject* o = world->CreateObject("Limb", group);
      o->SetPosition(root + LimbOffset(i));
      auto* c = o->AddComponent<engine::CapsuleCollider>();
      c->SetRadius(0.12f);
      c->SetHeight(0.36f);
      auto* b = o->AddComponent<engine::PhysicsBody>();
      if (previous != nullptr)
        o->AddComponent<engine::ConfigurableJoint>()->SetConnectedBody(previous);
      previous = b;
      scene->bodies.push_back(b);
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
  engine::Log::SetEnabled(true);
  return scene;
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

  std::vector<btRigidBody*> bodies;  // dynamics, then limbs, in layout order

  // A collider without a body, as the platform makes for static colliders and triggers.
  void Static(btCollisionShape* shape, const Vec3& p, int flags) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | flags);
    world.addCollisionObject(o.get());
    objects.push_back(std::move(o));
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

std::unique_ptr<RawScene> MakeRawScene(const Layout& l) {
  auto scene = std::make_unique<RawScene>();
  RawScene& s = *scene;
  s.world.setForceUpdateAllAabbs(false);
  s.world.setGravity(btVector3(0, -9.81f, 0));
  auto shape = [&](btCollisionShape* sh) {
    s.shapes.emplace_back(sh);
    return sh;
  };
  btCollisionShape* tile = shape(new btBoxShape(btVector3(1.0f, 0.5f, 1.0f)));
  for (const Vec3& p : l.statics)
    s.Static(tile, p, 0);
  btCollisionShape* box = shape(new btBoxShape(btVector3(0.4f, 0.4f, 0.4f)));
  btCollisionShape* ball = shape(new btSphereShape(0.4f));
  for (std::size_t i = 0; i < l.dynamics.size(); ++i) {
    s.bodies.push_back(s.Body(i % 2 == 0 ? box : ball, l.dynamics[i], 1.0f));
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
      s.bodies.push_back(b);
    }
  }
  btCollisionShape* volume = shape(new btBoxShape(btVector3(3.0f, 1.0f, 0.5f)));
  for (const Vec3& p : l.triggers)
    s.Static(volume, p, btCollisionObject::CF_NO_CONTACT_RESPONSE);
  return scene;
}

const Layout& TheLayout() {
  static const Layout layout = MakeLayout();
  return layout;
}
RawScene& Raw() {
  static const std::unique_ptr<RawScene> scene = MakeRawScene(TheLayout());
  return *scene;
}
PlatformScene& Platform() {
  static const std::unique_ptr<PlatformScene> scene = MakePlatformScene(TheLayout());
  return *scene;
}

// How far the platform scene's bodies are from their raw Bullet twins: the largest distance
// of one body (the falling chains diverge: tiny differences grow in a pile of limbs) and the
// distance between the two scenes' centres of mass (the scenes as a whole).
struct Difference {
  double most = 0.0;
  double centres = 0.0;
};

Difference Compare() {
  Difference d;
  const auto& raw = Raw().bodies;
  const auto& platform = Platform().bodies;
  Vec3 rawSum(0.0f), platformSum(0.0f);
  for (std::size_t i = 0; i < raw.size() && i < platform.size(); ++i) {
    const btVector3& p = raw[i]->getWorldTransform().getOrigin();
    const Vec3 r(p.x(), p.y(), p.z());
    const Vec3 q = platform[i]->Owner().Position();
    d.most = std::max(d.most, static_cast<double>(glm::length(r - q)));
    rawSum += r;
    platformSum += q;
  }
  d.centres =
      glm::length(rawSum - platformSum) / static_cast<float>(std::max<std::size_t>(raw.size(), 1));
  return d;
}

void BM_RawBullet(benchmark::State& state) {
  RawScene& s = Raw();
  for (auto _ : state)
    s.world.stepSimulation(kStep, 0, kStep);
}

void BM_PlatformLayer(benchmark::State& state) {
  engine::World& world = *Platform().world;
  for (auto _ : state)
    world.Frame(kStep);
  const Difference d = Compare();
  state.counters["max_pose_diff_m"] = d.most;
  state.counters["centre_diff_m"] = d.centres;
  if (Raw().bodies.size() != Platform().bodies.size() || d.centres > 0.1) {
    state.SkipWithError("the platform scene no longer plays like raw Bullet");
  }
}

// Turns of raw Bullet and the platform, each scene built before the first turn.
const bool kRegistered = [] {
  for (int turn = 0; turn < kTurns; ++turn) {
    const std::string n = std::to_string(turn);
    benchmark::RegisterBenchmark(("BM_RawBullet/turn:" + n).c_str(), [](benchmark::State& st) {
      (void)Platform();
      BM_RawBullet(st);
    })->Iterations(kStepsPerTurn);
    benchmark::RegisterBenchmark(("BM_PlatformLayer/turn:" + n).c_str(), BM_PlatformLayer)
        ->Iterations(kStepsPerTurn);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
