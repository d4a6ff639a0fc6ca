#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "content/throw_level.h"
#include "flow/game_event_names.h"
#include "flow/level_section_spawner.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/bound_event.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "support/test_world.h"
#include "weapons/throw/throw_controller.h"
#include "weapons/throw/weapon.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using Anim = engine::AnimationController;

// A weapon: kinematic until thrown, a model, and a trigger volume with its reactions.
engine::TemplatePtr Weapon(const char* name) {
  return engine::MakeTemplate(name, [](SceneObject& root) {
    root.AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    root.AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    auto* script = root.AddComponent<WeaponScript>();
    script->destroyMe = true;
    script->model = engine::World::Get().CreateObject("Model", &root);
    SceneObject* trigger = engine::World::Get().CreateObject("Trigger", &root);
    auto* volume = trigger->AddComponent<engine::SphereCollider>();
    volume->SetRadius(0.3f);
    volume->SetTrigger(true);
    trigger->AddComponent<WeaponTrigger>();
  });
}

// The throw cycle as the level authors it: the aim's release throws early in its clip, a
// recall ends with the catch.
void AuthorAnimation(Anim& a) {
  using C = Anim::ConditionMode;
  a.AddParameter("TakeGun", Anim::ParameterType::Bool);
  a.AddParameter("pulling", Anim::ParameterType::Bool);
  a.AddState({"Idle", 1.0f, true, {}, {}});
  a.AddState({"Aim", 1.0f, true, {}, {}});
  a.AddState({"Throw", 0.3f, false, {}, {{0.1f, "WeaponThrow", {}}}});
  a.AddState({"Pull", 0.3f, true, {}, {{0.25f, "WeaponCatch", {}}}});
  a.AddState({"Victory", 1.0f, true, {}, {}});
  a.AddTransition({"", "Victory", {{"victory", C::If}}});
  a.AddTransition({"Idle", "Pull", {{"pulling", C::If}}});
  a.AddTransition({"Idle", "Aim", {{"TakeGun", C::If}}});
  a.AddTransition({"Aim", "Throw", {{"TakeGun", C::IfNot}}});
  a.AddTransition({"Throw", "Idle", {}, 1.0f});
  a.AddTransition({"Pull", "Idle", {{"pulling", C::IfNot}}});
}

// Every game event, as "name:value".
class EventRecorder : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  explicit EventRecorder(std::vector<std::string>* sink) : sink_(sink) {
    ListenTo<MMGameEvent>(this);
  }
  void OnMMEvent(MMGameEvent e) override {
    sink_->push_back(e.EventName.str() + ":" + e.EventValue.str());
  }

 private:
  std::vector<std::string>* sink_;
};

// Both pools, the weapon manager with two templates, and one thrower facing +Z whose section
// has started.
class Thrower : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    engine::Input::Reset();
    const engine::TemplatePtr player = Weapon("PlayerAxe");
    const engine::TemplatePtr enemy = Weapon("EnemyAxe");
    SceneObject* general = tw->CreateObject("General");
    general->SetActive(false);
    auto* generalPool = general->AddComponent<ObjectPooler>();
    generalPool->parentPooledObj = tw->CreateObject("Pooled", general);
    generalPool->itemsToPool = {{player, 0, true, true}, {enemy, 0, true, true}};
    general->SetActive(true);
    SceneObject* sections = tw->CreateObject("SectionPool");
    sections->SetActive(false);
    sections->AddComponent<ZINTMultiObjectPooler>()->Pool = {{player, 2, true, true},
                                                             {enemy, 2, true, true}};
    sections->SetActive(true);
    tw->CreateObject("WeaponMgr")->AddComponent<WeaponMgr>()->weaponPrefabs = {player, enemy};
    tw->CreateObject("Events")->AddComponent<EventRecorder>(&events);
  }
  void TearDown() override { engine::Input::Reset(); }

  ThrowController* MakeThrower(bool ai, const Vec3& at = Vec3(0.0f)) {
    SceneObject* root = tw->CreateObject(ai ? "EnemyThrower" : "PlayerThrower");
    root->SetTag(ai ? "Enemy" : "Player");
    root->SetPosition(at);
    auto* anim = root->AddComponent<Anim>();
    AuthorAnimation(*anim);
    auto* ctrl = root->AddComponent<ThrowController>();
    ctrl->animator = anim;
    ctrl->isAIController = ai;
    ctrl->hand = tw->CreateObject("Hand", root);
    ctrl->hand->SetLocalPosition(Vec3(0.4f, 1.5f, 0.3f));
    ctrl->dotStartPoit = tw->CreateObject("DotStart", root);
    ctrl->dotStartPoit->SetLocalPosition(Vec3(0.0f, 1.8f, 0.6f));
    ctrl->targetPoint = tw->CreateObject("TargetPoint", root);
    ctrl->targetPoint->SetLocalPosition(Vec3(0.0f, 1.0f, 10.0f));
    return ctrl;
  }
  // Before the first frame the thrower arms; half a second after the start it is ready.
  void Start() {
    tw.Step();
    MMGameEvent::Trigger(GameEventNames::SectionStart);
    tw.StepSeconds(0.6f);
  }

 public:
  bool Raised(const std::string& e) const {
    return std::find(events.begin(), events.end(), e) != events.end();
  }
  // By name only: a record raised without a value carries the value of the one before.
  bool RaisedName(const std::string& name) const {
    return std::any_of(events.begin(), events.end(),
                       [&](const std::string& e) { return e.starts_with(name + ":"); });
  }

 protected:
  std::vector<std::string> events;
  TestWorld tw{1.0f / 60.0f};
};

TEST_F(Thrower, ArmsFromTheSectionPoolAndWaitsForTheStart) {
  ThrowController* player = MakeThrower(false);
  ThrowController* ai = MakeThrower(true, Vec3(0.0f, 0.0f, 14.0f));
  tw.Step();
  ASSERT_NE(player->weapon.Get(), nullptr);
  EXPECT_EQ(player->weapon->Name(), "PlayerAxe");
  EXPECT_EQ(player->weapon->Parent(), player->hand.Get());
  EXPECT_EQ(player->weaponScript->throwCtrl.Get(), player);
  EXPECT_EQ(player->weaponScript->startPoint.Get(), player->dotStartPoit.Get());
  // With two templates the computer draws the second one.
  EXPECT_EQ(ai->weaponIdx, 1);
  EXPECT_EQ(ai->weapon->Name(), "EnemyAxe");
  EXPECT_TRUE(player->notReady);
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  tw.StepSeconds(0.4f);
  EXPECT_TRUE(player->notReady);
  tw.StepSeconds(0.2f);
  EXPECT_FALSE(player->notReady);
}

// The animation events, called by name as the clips call them.
struct EventCase {
  const char* label;
  const char* operation;
  engine::BoundArgument argument;
  float seconds;  // stepped after the call
  std::function<void(Thrower&, ThrowController&, SceneObject& held)> check;
};

void PrintTo(const EventCase& c, std::ostream* os) {
  *os << c.label;
}

class ThrowerEvent : public Thrower, public ::testing::WithParamInterface<EventCase> {};

TEST_P(ThrowerEvent, HasItsEffect) {
  ThrowController* ctrl = MakeThrower(false);
  Start();
  SceneObject* held = ctrl->weapon.Get();
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(engine::OperationRegistry::Invoke(*ctrl, GetParam().operation, GetParam().argument));
  tw.StepSeconds(GetParam().seconds);
  GetParam().check(*this, *ctrl, *held);
}

INSTANTIATE_TEST_SUITE_P(
    AnimationEvents, ThrowerEvent,
    ::testing::Values(
        // The weapon leaves the hand from the launch point; a fresh one is in hand 0.2 s later.
        EventCase{"WeaponThrow",
                  "WeaponThrow",
                  {},
                  0.25f,
                  [](Thrower&, ThrowController& c, SceneObject& held) {
                    EXPECT_EQ(held.Parent(), nullptr);
                    EXPECT_TRUE(held.GetComponent<WeaponScript>()->activated);
                    EXPECT_FALSE(held.GetComponent<engine::PhysicsBody>()->IsKinematic());
                    ASSERT_NE(c.weapon.Get(), &held);
                    EXPECT_EQ(c.weapon->Parent(), c.hand.Get());
                    EXPECT_TRUE(c.hasWeapon);
                  }},
        EventCase{"WeaponStuck",
                  "WeaponStuck",
                  {},
                  0.0f,
                  [](Thrower&, ThrowController& c, SceneObject& held) {
                    EXPECT_FLOAT_EQ(c.returnTime, 1.0f);
                    EXPECT_FALSE(held.GetComponent<WeaponScript>()->activated);
                  }},
        // The weapon drops out of the hand with a small push up; throws stop.
        EventCase{"WeaponNoHold",
                  "WeaponNoHold",
                  {},
                  0.05f,
                  [](Thrower&, ThrowController& c, SceneObject& held) {
                    EXPECT_TRUE(c.notReady);
                    EXPECT_EQ(held.Parent(), nullptr);
                    const auto* body = held.GetComponent<engine::PhysicsBody>();
                    EXPECT_FALSE(body->IsKinematic());
                    EXPECT_GT(body->Velocity().y, 0.0f);
                  }},
        EventCase{"WaitForReadyEarly", "WaitForReady", 0.5f, 0.4f,
                  [](Thrower& t, ThrowController&, SceneObject&) {
                    EXPECT_FALSE(t.Raised("LASTHOLE:Player"));
                  }},
        EventCase{"WaitForReady", "WaitForReady", 0.5f, 0.6f,
                  [](Thrower& t, ThrowController& c, SceneObject&) {
                    EXPECT_TRUE(t.Raised("LASTHOLE:Player"));
                    EXPECT_EQ(c.animator->CurrentStateName(), "Victory");
                  }}),
    [](const auto& info) { return std::string(info.param.label); });

// Touch down, move and up: the aim's release plays the throw clip, whose event launches; a
// shield then recalls the weapon in flight with its model hidden and the pull clip catches it.
TEST_F(Thrower, TouchThrowThenRecallAndCatchThroughTheClips) {
  ThrowController* ctrl = MakeThrower(false);
  SceneObject* cursor = tw->CreateObject("Cursor");
  cursor->SetPosition(Vec3(0.0f, 0.0f, 6.0f));
  ctrl->targetCursor = cursor;
  Start();
  SceneObject* first = ctrl->weapon.Get();
  engine::Input::PointerDown(engine::Vec2(500.0f, 500.0f));
  tw.Step();
  EXPECT_TRUE(ctrl->animator->GetBool("TakeGun"));
  engine::Input::PointerMove(engine::Vec2(500.0f, 520.0f));
  tw.Step();
  EXPECT_GT(ctrl->weaponScript->currentSpeed, 0.0f);
  engine::Input::PointerUp(engine::Vec2(500.0f, 520.0f));
  tw.Step(3);
  EXPECT_EQ(ctrl->animator->CurrentStateName(), "Throw");
  EXPECT_EQ(first->Parent(), ctrl->hand.Get());
  tw.StepSeconds(0.15f);
  EXPECT_EQ(first->Parent(), nullptr);
  EXPECT_TRUE(first->GetComponent<WeaponScript>()->activated);
  tw.StepSeconds(0.3f);
  SceneObject* fresh = ctrl->weapon.Get();
  ASSERT_NE(fresh, first);

  SceneObject* shield = tw->CreateObject("Shield");
  shield->SetTag("Shield");
  auto* shieldVolume = shield->AddComponent<engine::BoxCollider>();
  fresh->GetComponentInChildren<WeaponTrigger>()->OnTriggerEnter(*shieldVolume);
  EXPECT_TRUE(ctrl->pulling);
  EXPECT_FALSE(fresh->GetComponent<WeaponScript>()->model->ActiveSelf());
  EXPECT_TRUE(fresh->GetComponent<engine::PhysicsBody>()->IsKinematic());
  tw.StepSeconds(0.2f);
  EXPECT_EQ(ctrl->animator->CurrentStateName(), "Pull");
  tw.StepSeconds(0.2f);
  EXPECT_FALSE(ctrl->pulling);
  EXPECT_EQ(fresh->Parent(), ctrl->hand.Get());
  EXPECT_TRUE(fresh->GetComponent<WeaponScript>()->model->ActiveSelf());
  EXPECT_FALSE(fresh->GetComponent<WeaponScript>()->activated);
  EXPECT_EQ(ctrl->animator->CurrentStateName(), "Idle");
}

// A weapon thrown into an enemy's limb sticks into it and knocks it down; the limb switched
// off takes the stuck weapon with it, and nothing touches it any more.
TEST_F(Thrower, StuckInALimbThatIsSwitchedOff) {
  ThrowController* ctrl = MakeThrower(false);
  SceneObject* enemy = tw->CreateObject("Enemy");
  enemy->SetTag("Enemy");
  enemy->SetPosition(Vec3(0.0f, 0.0f, 6.0f));
  SceneObject* rig = tw->CreateObject("Rig", enemy);
  SceneObject* limb = tw->CreateObject("Body", rig);
  limb->SetLocalPosition(Vec3(0.0f, 1.0f, 0.0f));
  limb->AddComponent<engine::BoxCollider>()->SetSize(Vec3(1.0f, 2.0f, 0.5f));
  limb->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
  limb->AddComponent<RootRef>()->ROOTGameObj = enemy;
  auto* ragdoll = enemy->AddComponent<RagdollScript>();
  ragdoll->mRagDollType = RagDollType::Enemy;
  ragdoll->parentRagdoll = rig;
  Start();
  SceneObject* held = ctrl->weapon.Get();
  auto* script = ctrl->weaponScript.Get();
  script->SetTargetWithAngle(Vec3(0.0f, 1.0f, 4.5f), 45.0f);
  ASSERT_TRUE(engine::OperationRegistry::Invoke(*ctrl, "WeaponThrow"));
  for (int i = 0; i < 180 && !script->stopIt; ++i)
    tw.Step();
  ASSERT_TRUE(script->stopIt);
  EXPECT_EQ(held->Parent(), limb);
  EXPECT_TRUE(held->GetComponent<engine::PhysicsBody>()->IsKinematic());
  EXPECT_TRUE(Raised("RAGDOLLDOWN:Enemy"));
  const Vec3 stuckAt = held->Position();

  limb->SetActive(false);
  tw.StepSeconds(3.0f);
  EXPECT_FALSE(held->ActiveInHierarchy());
  EXPECT_EQ(held->Parent(), limb);
  EXPECT_TRUE(engine::IsFinite(held->Position()));
  EXPECT_NEAR(engine::Distance(held->Position(), stuckAt), 0.0f, 1e-4f);
  // The thrower plays on with its fresh weapon.
  EXPECT_EQ(ctrl->weapon->Parent(), ctrl->hand.Get());
}

// The computer throws on a random rhythm (0.8 to 4 s between throws) only once the section
// has started and while the player is believed within about 26.5 units.
struct RhythmCase {
  const char* label;
  float z;
  bool started;
  int fewest;
  int most;
};

void PrintTo(const RhythmCase& c, std::ostream* os) {
  *os << c.label;
}

class ComputerRhythm : public Thrower, public ::testing::WithParamInterface<RhythmCase> {};

TEST_P(ComputerRhythm, ThrowsWithinItsBounds) {
  const RhythmCase& c = GetParam();
  ThrowController* ai = MakeThrower(true, Vec3(0.0f, 0.0f, c.z));
  tw.Step();
  if (c.started) MMGameEvent::Trigger(GameEventNames::SectionStart);
  int throws = 0;
  for (int i = 0; i < 60 * 20; ++i) {
    SceneObject* before = ai->weapon.Get();
    const bool flying = before != nullptr && before->Parent() == nullptr;
    tw.Step();
    SceneObject* now = ai->weapon.Get();
    if (!flying && now != nullptr && now->Parent() == nullptr) ++throws;
  }
  EXPECT_GE(throws, c.fewest);
  EXPECT_LE(throws, c.most);
}

INSTANTIATE_TEST_SUITE_P(
    Rhythm, ComputerRhythm,
    ::testing::Values(RhythmCase{"near", 20.0f, true, 5, 25},
                      RhythmCase{"notStarted", 20.0f, false, 0, 0},
                      // (0, 0, 5) is where it believes the player is: 27 away is too far.
                      RhythmCase{"tooFar", 32.0f, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// A cleared section carries the player to the next one's start, keeping its lane; the end of
// the run is the section reached.
struct RunCase {
  const char* label;
  ThrowController::MovingTypePl moving;
  const char* value;
  float seconds;
  float endZ;
};

void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.label;
}

class SectionRun : public Thrower, public ::testing::WithParamInterface<RunCase> {};

TEST_P(SectionRun, EndsAtTheNextStart) {
  const RunCase& c = GetParam();
  auto* builder = tw->CreateObject("Builder")->AddComponent<LevelSectionSpawner>();
  for (float z : {0.0f, 24.0f}) {
    SceneObject* section = tw->CreateObject("Section");
    section->SetPosition(Vec3(0.0f, 0.0f, z));
    tw->CreateObject("Start", section);
    builder->listSections.emplace_back(section);
  }
  tw->CreateObject("Reached")->AddComponent<content::ThrowLevelReaction>(
      GameEventNames::ENDRUNTO, "",
      [](const MMGameEvent&) { MMGameEvent::Trigger(GameEventNames::SECTIONREACHED); });
  ThrowController* ctrl = MakeThrower(false, Vec3(1.5f, 0.0f, 0.0f));
  ctrl->movingType = c.moving;
  Start();
  builder->CurSectionNum = 1;
  MMGameEvent::Trigger(GameEventNames::SECTIONDONE, c.value);
  tw.StepSeconds(c.seconds - 0.1f);
  const bool reachedEarly = RaisedName("SECTIONREACHED");
  tw.StepSeconds(0.2f);
  EXPECT_NEAR(ctrl->Owner().Position().z, c.endZ, 1e-3f);
  EXPECT_NEAR(ctrl->Owner().Position().x, 1.5f, 1e-3f);
  if (c.moving == ThrowController::MovingTypePl::Run && c.endZ > 0.0f) {
    EXPECT_FALSE(reachedEarly);
    EXPECT_TRUE(RaisedName("SECTIONREACHED"));
    EXPECT_TRUE(RaisedName("STARTRUNTO"));
  } else {
    EXPECT_FALSE(RaisedName("SECTIONREACHED"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SectionRun,
    ::testing::Values(RunCase{"run", ThrowController::MovingTypePl::Run, "Player", 2.0f, 24.0f},
                      RunCase{"teleport", ThrowController::MovingTypePl::Teleport, "Player", 0.1f,
                              24.0f},
                      // Another tag's section is not this thrower's.
                      RunCase{"otherTag", ThrowController::MovingTypePl::Run, "Enemy", 2.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
