#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/object_pooler.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/pool_lifecycle.h"
#include "platform/projectile_limit.h"
#include "platform/world.h"
#include "support/game_event_log.h"
#include "support/general_pool.h"
#include "support/test_world.h"
#include "weapons/bombs/carried_bomb.h"
#include "weapons/bombs/explode_me.h"

// A bomb as the general pool hands it out: model first, a body, the explosion and a disabled
// mover; back in its pool `lifeTime` seconds after a drop that meets nothing.
inline engine::TemplatePtr PooledBombTemplate(const std::string& name, float lifeTime,
                                              bool affectOthers) {
  return engine::MakeTemplate(
      name,
      [lifeTime, affectOthers](engine::SceneObject& o) {
        engine::World::Get().CreateObject("Model", &o);
        auto* body = o.AddComponent<engine::PhysicsBody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        o.AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        o.AddComponent<ExplodeMe>()->affectOthers = affectOthers;
        o.AddComponent<engine::PoolLifecycle>();
        o.AddComponent<engine::ProjectileLimit>()->LifeTime = lifeTime;
        auto* mover = o.AddComponent<MoveRocket>();
        mover->m_RgbToMove = body;
        mover->SetEnabled(false);
      },
      "Bomb");
}

// A plane carrying pooled bombs (`Carrier`, with its drop-area controller `Thrower`) over a drop
// area tagged "Goal_Player"; each test fixture adds what its drop needs.
template <class Carrier, class Thrower>
class BombCarrierTest : public ::testing::Test {
 protected:
  BombCarrierTest(const std::string& bombName, float lifeTime, bool affectOthers)
      : bombTemplate(PooledBombTemplate(bombName, lifeTime, affectOthers)) {}

  void SetUp() override {
    engine::Physics::ResetSettings();
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
    pooler = MakeGeneralPool(PoolRows());

    engine::SceneObject* plane = tw->CreateObject("Plane");
    plane->SetActive(false);
    plane->SetPosition(engine::Vec3(0.0f, 10.0f, 0.0f));
    carrier = plane->AddComponent<Carrier>();
    carrier->BombPrefab = bombTemplate;
    carrier->BombHolderCenter = tw->CreateObject("Center", plane);
    carrier->BombHolderRight = tw->CreateObject("Right", plane);
    carrier->BombHolderLeft = tw->CreateObject("Left", plane);
    carrier->CrossHair = tw->CreateObject("Cross", plane);
    carrier->CrossHair->SetActive(false);
    AddToCarrier();
    thrower = plane->AddComponent<Thrower>();
    thrower->m_CollectBombsScr = carrier;
    plane->SetActive(true);

    // The drop area, and beside it under one parent what the drop looks for.
    engine::SceneObject* zone = tw->CreateObject("DropZone");
    area = tw->CreateObject("Area", zone);
    area->SetTag("Goal_Player");
    area->AddComponent<engine::BoxCollider>()->SetTrigger(true);
    AddToZone(*zone);
    tw.StepSeconds(0.3f);  // the pool fills
  }
  void TearDown() override { engine::Input::Reset(); }

  virtual std::vector<ObjectPoolItem> PoolRows() { return {{bombTemplate, 30, true, true}}; }
  // Called before the carrier is switched on.
  virtual void AddToCarrier() {}
  virtual void AddToZone(engine::SceneObject& /*zone*/) {}

  void Tap() {
    engine::Input::PointerDown(engine::Vec2(10.0f));
    tw.Step();
    engine::Input::PointerUp(engine::Vec2(10.0f));
    tw.Step();
  }
  engine::Collider& AreaCollider() { return *area->GetComponent<engine::Collider>(); }

  TestWorld tw;
  engine::TemplatePtr bombTemplate;
  GameEventLog* log = nullptr;
  ObjectPooler* pooler = nullptr;
  Carrier* carrier = nullptr;
  Thrower* thrower = nullptr;
  engine::SceneObject* area = nullptr;
};
