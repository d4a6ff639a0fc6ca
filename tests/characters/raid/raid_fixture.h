#pragma once

#include <gtest/gtest.h>

#include <string>

#include "characters/raid/raid_manager.h"
#include "characters/raid/raid_units.h"
#include "flow/level_section_spawner.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "platform/world.h"
#include "support/game_event_log.h"
#include "support/test_world.h"

// A raid in one placed section: the level builder with that section as the level's root, the
// raid manager inside it, and helpers that stand raiders, guards and houses in it. Units move
// by their transforms and check no ground.
class RaidTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
    builder = tw->CreateObject("Builder")->AddComponent<LevelSectionSpawner>();
    root = tw->CreateObject("Sections");
    section = tw->CreateObject("RaidSection", root);
    builder->CurrentLevelData.rootSection = root;
    raid = tw->CreateObject("Raid", section)->AddComponent<SpanwerAttackersMgr>();
    tw.Step();
  }

  template <class T>
  T* Unit(const char* name, const engine::Vec3& at) {
    engine::SceneObject* o = tw->CreateObject(name, section);
    o->SetActive(false);
    o->SetPosition(at);
    auto* anim = o->AddComponent<engine::AnimationController>();
    T* unit = o->AddComponent<T>();
    unit->CharAnim = anim;
    unit->MovePhysicsBody = false;
    return unit;
  }

  // A raider listed with the manager, as the manager lists the ones it lands.
  FindTargetAndMoveTo* Raider(const char* name, const engine::Vec3& at, bool listed = true) {
    auto* r = Unit<FindTargetAndMoveTo>(name, at);
    r->m_DisableGroundCheck = true;
    r->Owner().SetActive(true);
    if (listed) raid->spawnedAttackers.emplace_back(&r->Owner());
    return r;
  }

  FindAndAttackTarget* Guard(const char* name, const engine::Vec3& at) {
    auto* g = Unit<FindAndAttackTarget>(name, at);
    g->Owner().SetActive(true);
    return g;
  }

  HausHelper* House(const char* name, const engine::Vec3& at, int lives) {
    engine::SceneObject* o = tw->CreateObject(name, section);
    o->SetActive(false);
    o->SetPosition(at);
    auto* h = o->AddComponent<HausHelper>();
    h->Lives = lives;
    o->SetActive(true);
    return h;
  }

  static bool Running(const RaidUnit& u) { return u.CharAnim->GetBool("Run"); }

  TestWorld tw;
  GameEventLog* log = nullptr;
  LevelSectionSpawner* builder = nullptr;
  engine::SceneObject* root = nullptr;
  engine::SceneObject* section = nullptr;
  SpanwerAttackersMgr* raid = nullptr;
};
