#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "content/throw_level.h"
#include "flow/game_event_names.h"
#include "flow/level_reactions.h"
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

// Touch down, move and up: the aim's release plays the throw clip, whose event launches; the
// thrown weapon's trigger passing a shield then recalls the weapon held by then (the fresh
// one) with its model hidden, the thrown one flies on, and the pull clip catches the recall.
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
  first->GetComponentInChildren<WeaponTrigger>()->OnTriggerEnter(*shieldVolume);
  EXPECT_TRUE(ctrl->pulling);
  EXPECT_TRUE(fresh->GetComponent<WeaponScript>()->pullBack);
  EXPECT_FALSE(first->GetComponent<WeaponScript>()->pullBack);
  EXPECT_TRUE(first->GetComponent<WeaponScript>()->model->ActiveSelf());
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

// A recall that the clips end without a catch, and pooled copies that come back hidden: a
// weapon handed out or thrown is always seen.
TEST_F(Thrower, ArmedAndThrownWeaponsShowTheirModels) {
  ThrowController* ctrl = MakeThrower(false);
  Start();
  SceneObject* held = ctrl->weapon.Get();
  ctrl->WeaponStartPull(true);
  ASSERT_FALSE(held->GetComponent<WeaponScript>()->model->ActiveSelf());
  for (WeaponScript* w : tw->FindObjectsOfType<WeaponScript>(true)) {
    if (!w->Owner().ActiveSelf()) w->model->SetActive(false);
  }
  ctrl->WeaponThrow();
  EXPECT_EQ(held->Parent(), nullptr);
  EXPECT_TRUE(held->GetComponent<WeaponScript>()->model->ActiveSelf()) << "thrown";
  tw.StepSeconds(0.3f);
  SceneObject* fresh = ctrl->weapon.Get();
  ASSERT_NE(fresh, held);
  EXPECT_TRUE(fresh->GetComponent<WeaponScript>()->model->ActiveSelf()) << "armed";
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
  auto* reached = tw->CreateObject("Reached")->AddComponent<GameEventRelay>();
  reached->EventName = GameEventNames::ENDRUNTO;
  reached->RaiseName = GameEventNames::SECTIONREACHED;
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

// What the weapon's trigger does by the tag it passes through, for the player's and the
// computer's weapon, with and without the fever weapon ready.
struct TagCase {
  const char* label;
  const char* tag;
  bool ai;
  bool feverReady;
  const char* raised;  // a name raised, or empty
  int aiScore;
  bool recall;
  bool modelHidden;
};

void PrintTo(const TagCase& c, std::ostream* os) {
  *os << c.label;
}

class TriggerTag : public Thrower, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TriggerTag, Reacts) {
  const TagCase& c = GetParam();
  ThrowController* ctrl = MakeThrower(c.ai);
  Start();
  ctrl->feverWeaponIsready = c.feverReady;
  SceneObject* held = ctrl->weapon.Get();
  SceneObject* other = tw->CreateObject("Other");
  other->SetTag(c.tag);
  auto* volume = other->AddComponent<engine::BoxCollider>();
  events.clear();
  held->GetComponentInChildren<WeaponTrigger>()->OnTriggerEnter(*volume);
  if (*c.raised != 0) {
    EXPECT_TRUE(RaisedName(c.raised));
  } else {
    EXPECT_TRUE(events.empty());
  }
  EXPECT_EQ(ctrl->hitScoreAI, c.aiScore);
  EXPECT_EQ(ctrl->pulling, c.recall);
  EXPECT_EQ(held->GetComponent<WeaponScript>()->pullBack, c.recall);
  EXPECT_EQ(!held->GetComponent<WeaponScript>()->model->ActiveSelf(), c.modelHidden);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, TriggerTag,
    ::testing::Values(TagCase{"playerEnemy", "Enemy", false, false, "PointUser", 0, false, false},
                      TagCase{"aiEnemy", "Enemy", true, false, "", 1, false, false},
                      TagCase{"playerBomb", "Bomb", false, false, "PointUser", 0, false, false},
                      TagCase{"aiBomb", "Bomb", true, false, "", 3, false, false},
                      TagCase{"shield", "Shield", false, false, "", 0, true, true},
                      TagCase{"shieldFever", "Shield", false, true, "", 0, false, false},
                      TagCase{"obstacle", "Obstacle", false, false, "", 0, true, false},
                      TagCase{"obstacleFever", "Obstacle", false, true, "", 0, true, false},
                      TagCase{"inCastleFever", "INCASTLE", false, true, "", 0, true, true},
                      TagCase{"ground", "Ground", false, false, "", 0, false, false},
                      TagCase{"levelBounds", "LevelBounds", false, false, "CASTLECAM", 0, false,
                              false},
                      TagCase{"untagged", "Untagged", false, false, "", 0, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Every sixth enemy hit of the player's weapon raises the fever update, never the computer's,
// and none while the fever weapon is ready.
struct FeverCountCase {
  const char* label;
  bool ai;
  bool feverReady;
  int hits;
  int updates;
};

void PrintTo(const FeverCountCase& c, std::ostream* os) {
  *os << c.label;
}

class FeverCount : public Thrower, public ::testing::WithParamInterface<FeverCountCase> {};

TEST_P(FeverCount, RaisesTheUpdate) {
  const FeverCountCase& c = GetParam();
  ThrowController* ctrl = MakeThrower(c.ai);
  Start();
  ctrl->feverWeaponIsready = c.feverReady;
  SceneObject* enemy = tw->CreateObject("Enemy");
  enemy->SetTag("Enemy");
  auto* volume = enemy->AddComponent<engine::BoxCollider>();
  auto* trigger = ctrl->weapon->GetComponentInChildren<WeaponTrigger>();
  for (int i = 0; i < c.hits; ++i)
    trigger->OnTriggerEnter(*volume);
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& e) { return e.starts_with("FEVERUPDATE:"); }),
            c.updates);
}

INSTANTIATE_TEST_SUITE_P(Counts, FeverCount,
                         ::testing::Values(FeverCountCase{"fiveHits", false, false, 5, 0},
                                           FeverCountCase{"sixHits", false, false, 6, 1},
                                           // The update readies the fever weapon: no more.
                                           FeverCountCase{"twelveHits", false, false, 12, 1},
                                           FeverCountCase{"computer", true, false, 12, 0},
                                           FeverCountCase{"feverReady", false, true, 12, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

// With the fever weapon ready the first catch arms template 0 with the "fever" trigger, the
// catch after that the thrower's own template again and clears both flags.
TEST_F(Thrower, FeverWeaponForOneCatch) {
  ThrowController* ctrl = MakeThrower(true);
  Start();
  ASSERT_EQ(ctrl->weaponIdx, 1);
  SceneObject* own = ctrl->weapon.Get();
  ctrl->feverWeaponIsready = true;
  ASSERT_TRUE(engine::OperationRegistry::Invoke(*ctrl, "WeaponCatch"));
  EXPECT_TRUE(ctrl->feverWeaponUsed);
  EXPECT_EQ(ctrl->weapon->Name(), "PlayerAxe");
  EXPECT_EQ(own->Parent(), ctrl->hand.Get());
  ASSERT_TRUE(engine::OperationRegistry::Invoke(*ctrl, "WeaponCatch"));
  EXPECT_FALSE(ctrl->feverWeaponUsed);
  EXPECT_FALSE(ctrl->feverWeaponIsready);
  EXPECT_EQ(ctrl->weapon->Name(), "EnemyAxe");
}

// A weapon that sticks is back in the general pool after 1.5 s without a character, after 2 s
// in one.
struct ReturnCase {
  const char* label;
  bool character;
  float seconds;
};

void PrintTo(const ReturnCase& c, std::ostream* os) {
  *os << c.label;
}

class StuckReturn : public Thrower, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(StuckReturn, BackInThePoolOnTime) {
  const ReturnCase& c = GetParam();
  ThrowController* ctrl = MakeThrower(false);
  SceneObject* wall = tw->CreateObject("Wall");
  wall->SetPosition(Vec3(0.0f, 1.0f, 5.0f));
  wall->AddComponent<engine::BoxCollider>()->SetSize(Vec3(6.0f, 6.0f, 0.5f));
  if (c.character) {
    SceneObject* root = tw->CreateObject("Enemy");
    root->SetTag("Enemy");
    wall->AddComponent<RootRef>()->ROOTGameObj = root;
  }
  Start();
  SceneObject* held = ctrl->weapon.Get();
  auto* script = ctrl->weaponScript.Get();
  script->SetTargetWithAngle(Vec3(0.0f, 1.0f, 6.0f), 45.0f);
  ASSERT_TRUE(engine::OperationRegistry::Invoke(*ctrl, "WeaponThrow"));
  for (int i = 0; i < 180 && !script->stopIt; ++i)
    tw.Step();
  ASSERT_TRUE(script->stopIt);
  EXPECT_EQ(held->Parent(), c.character ? wall : nullptr);
  tw.StepSeconds(c.seconds - 0.1f);
  EXPECT_TRUE(held->ActiveInHierarchy());
  tw.StepSeconds(0.2f);
  EXPECT_FALSE(held->ActiveInHierarchy());
  EXPECT_FALSE(script->stopIt);
  EXPECT_EQ(held->Parent(), ObjectPooler::SharedInstance->parentPooledObj.Get());
}

INSTANTIATE_TEST_SUITE_P(Returns, StuckReturn,
                         ::testing::Values(ReturnCase{"wall", false, 1.5f},
                                           ReturnCase{"character", true, 2.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

// A computer thrower draws its template from 1 to count - 2: never the first, and from three
// templates on never the last.
struct DrawCase {
  const char* label;
  int count;
  int lowest;
  int highest;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
  *os << c.label;
}

class TemplateDraw : public Thrower, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(TemplateDraw, StaysInItsBounds) {
  const DrawCase& c = GetParam();
  std::vector<engine::TemplatePtr> templates;
  for (int i = 0; i < c.count; ++i)
    templates.push_back(Weapon(("Axe" + std::to_string(i)).c_str()));
  WeaponMgr::TryInstance()->weaponPrefabs = templates;
  int lowest = c.count;
  int highest = -1;
  for (int i = 0; i < 40; ++i) {
    ThrowController* ai = MakeThrower(true);
    tw.Step();
    lowest = std::min(lowest, ai->weaponIdx);
    highest = std::max(highest, ai->weaponIdx);
  }
  EXPECT_EQ(lowest, c.lowest);
  EXPECT_EQ(highest, c.highest);
}

INSTANTIATE_TEST_SUITE_P(Draws, TemplateDraw,
                         ::testing::Values(DrawCase{"two", 2, 1, 1}, DrawCase{"three", 3, 1, 1},
                                           DrawCase{"five", 5, 1, 3},
                                           // Too few templates: the first, with an error.
                                           DrawCase{"one", 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

// A "Jump" volume crossed during a run restarts the curve from the thrower's x, height 0 and
// the volume's z through a point 7 high, and the run ends 0.5 s later at the start height.
TEST_F(Thrower, JumpVolumeRestartsTheRun) {
  auto* builder = tw->CreateObject("Builder")->AddComponent<LevelSectionSpawner>();
  SceneObject* section = tw->CreateObject("Section");
  section->SetPosition(Vec3(0.0f, 0.0f, 24.0f));
  tw->CreateObject("Start", section);
  builder->listSections.emplace_back(section);
  ThrowController* ctrl = MakeThrower(false, Vec3(1.5f, 0.5f, 0.0f));
  ctrl->movingType = ThrowController::MovingTypePl::Run;
  Start();
  MMGameEvent::Trigger(GameEventNames::SECTIONDONE, "Player");
  tw.StepSeconds(0.5f);
  ASSERT_TRUE(ctrl->runNow);
  SceneObject* jump = tw->CreateObject("Jump");
  jump->SetTag("Jump");
  jump->SetPosition(Vec3(0.0f, 0.0f, 6.0f));
  ctrl->OnTriggerEnter(*jump->AddComponent<engine::BoxCollider>());
  EXPECT_FLOAT_EQ(ctrl->speedMove, 2.0f);
  EXPECT_EQ(ctrl->newStartPos, Vec3(1.5f, 0.0f, 6.0f));
  EXPECT_FLOAT_EQ(ctrl->newCurvePoint.y, 7.0f);
  tw.StepSeconds(0.25f);
  EXPECT_GT(ctrl->Owner().Position().y, 2.0f);
  tw.StepSeconds(0.35f);
  EXPECT_FALSE(ctrl->runNow);
  EXPECT_NEAR(ctrl->Owner().Position().y, 0.5f, 1e-4f);
  EXPECT_NEAR(ctrl->Owner().Position().z, 24.0f, 1e-4f);
  EXPECT_NEAR(ctrl->Owner().Position().x, 1.5f, 1e-4f);
}

// After the last section the player runs 28 on towards the boss; a thrower that is not ready
// only announces the boss stage.
struct BossCase {
  const char* label;
  bool notReady;
  float endZ;
};

void PrintTo(const BossCase& c, std::ostream* os) {
  *os << c.label;
}

class BossRun : public Thrower, public ::testing::WithParamInterface<BossCase> {};

TEST_P(BossRun, RunsOnAfterTheLastSection) {
  const BossCase& c = GetParam();
  tw->CreateObject("Builder")->AddComponent<LevelSectionSpawner>();
  ThrowController* ctrl = MakeThrower(false, Vec3(1.0f, 0.0f, 3.0f));
  ctrl->movingType = ThrowController::MovingTypePl::Run;
  Start();
  ctrl->notReady = c.notReady;
  events.clear();
  MMGameEvent::Trigger(GameEventNames::SECTIONDONE, "Player");
  EXPECT_TRUE(RaisedName("GIANTSTAGE"));
  EXPECT_EQ(RaisedName("STARTRUNTO"), !c.notReady);
  ctrl->notReady = false;
  tw.StepSeconds(2.2f);
  EXPECT_NEAR(ctrl->Owner().Position().z, c.endZ, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Boss, BossRun,
                         ::testing::Values(BossCase{"ready", false, 31.0f},
                                           BossCase{"notReady", true, 3.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

// A computer thrower waits 0.5 to 3 s, aims for 0.3 to 1 s, then lets go: throws come 0.8 to
// 4 s apart, plus the throw clip's moment of release.
TEST_F(Thrower, ComputerThrowsAreSpacedWithinTheDrawBounds) {
  ThrowController* ai = MakeThrower(true, Vec3(0.0f, 0.0f, 20.0f));
  tw.Step();
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  std::vector<float> throws;
  for (int i = 0; i < 60 * 60; ++i) {
    SceneObject* before = ai->weapon.Get();
    const bool flying = before != nullptr && before->Parent() == nullptr;
    tw.Step();
    SceneObject* now = ai->weapon.Get();
    if (!flying && now != nullptr && now->Parent() == nullptr) {
      throws.push_back(static_cast<float>(tw->UnscaledTime()));
    }
  }
  ASSERT_GE(throws.size(), 10u);
  float shortest = 100.0f;
  float longest = 0.0f;
  for (std::size_t i = 1; i < throws.size(); ++i) {
    shortest = std::min(shortest, throws[i] - throws[i - 1]);
    longest = std::max(longest, throws[i] - throws[i - 1]);
  }
  EXPECT_GE(shortest, 0.8f);
  EXPECT_LE(longest, 4.0f + 0.2f);
  // The draws spread over their ranges.
  EXPECT_LT(shortest, 1.6f);
  EXPECT_GT(longest, 3.0f);
}

// A thrower that fell dropped its weapon; the next attempt hands it one held still in the
// hand, whichever copy the pool gives.
TEST_F(Thrower, NextAttemptArmsAHeldWeaponAfterAFall) {
  ThrowController* ctrl = MakeThrower(false);
  Start();
  SceneObject* dropped = ctrl->weapon.Get();
  ASSERT_TRUE(engine::OperationRegistry::Invoke(*ctrl, "WeaponNoHold"));
  tw.StepSeconds(0.5f);
  ASSERT_EQ(dropped->Parent(), nullptr);
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  tw.StepSeconds(1.0f);
  SceneObject* held = ctrl->weapon.Get();
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(ctrl->notReady);
  EXPECT_EQ(held->Parent(), ctrl->hand.Get());
  EXPECT_NEAR(engine::Magnitude(held->LocalPosition()), 0.0f, 1e-4f);
  EXPECT_FALSE(ctrl->weaponScript->activated);
  EXPECT_TRUE(ctrl->weaponRb->IsKinematic());
  EXPECT_FALSE(ctrl->weaponRb->DetectCollisions());
}

// A fallen computer thrower's weapon drops with its collisions off: below the kill height it is
// back in the general pool, held still, instead of falling for ever.
TEST_F(Thrower, ADroppedWeaponBelowTheKillHeightGoesBackToThePool) {
  ThrowController* ctrl = MakeThrower(true);
  Start();
  SceneObject* dropped = ctrl->weapon.Get();
  auto* script = dropped->GetComponent<WeaponScript>();
  auto* limit = dropped->AddComponent<engine::ProjectileLimit>();
  limit->KillHeight = -5.0f;
  script->limit = limit;
  script->OnFirstFrame();  // wires the limit as the template's first frame would
  ASSERT_TRUE(engine::OperationRegistry::Invoke(*ctrl, "WeaponNoHold"));
  tw.StepSeconds(0.2f);
  EXPECT_TRUE(limit->InFlight());
  tw.StepSeconds(2.0f);
  EXPECT_FALSE(dropped->ActiveSelf());
  EXPECT_EQ(dropped->Parent(), ObjectPooler::SharedInstance->parentPooledObj.Get());
  EXPECT_TRUE(dropped->GetComponent<engine::PhysicsBody>()->IsKinematic());
  EXPECT_FALSE(script->activated);
}

// A section number below zero names no section: the thrower stays, with a log.
TEST_F(Thrower, NegativeSectionNumberLeavesTheThrowerInPlace) {
  auto* builder = tw->CreateObject("Builder")->AddComponent<LevelSectionSpawner>();
  SceneObject* section = tw->CreateObject("Section");
  section->SetPosition(Vec3(0.0f, 0.0f, 24.0f));
  tw->CreateObject("Start", section);
  builder->listSections.emplace_back(section);
  ThrowController* ctrl = MakeThrower(false);
  Start();
  builder->CurSectionNum = -1;
  MMGameEvent::Trigger(GameEventNames::SECTIONDONE, "Player");
  tw.Step();
  EXPECT_EQ(ctrl->Owner().Position(), Vec3(0.0f));
  EXPECT_FALSE(RaisedName("STARTRUNTO"));
}

}  // namespace
