/*
 * Checks the small relays that turn contacts, game events, activation changes and ray hits into
 * bound event lists, feedbacks and new game events. Tests build a relay switched off, fill in its
 * fields, activate its owner and then usually call its contact handlers directly, so physics plays
 * a part only where a ray or a real trigger volume is tested. Listeners count calls to the lists,
 * while a shared log records the game events as name and value. Many relays latch after firing,
 * and raising SectionStart is what clears them.
 */
#include "props/reactions/event_reactions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/input/kit_characters.h"
#include "platform/physics/physics.h"
#include "platform/world.h"
#include "support/game_event_log.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// Shared ground for the relay tests. The physics settings are reset because they outlive a single
// world, and the log is created first so that it hears every event a test raises.
class ReactionTest : public ::testing::Test {
 protected:
  ReactionTest() {
    engine::Physics::ResetSettings();
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
  }

  // A collider object as the other side of a contact.
  engine::Collider& Other(const char* name, const char* tag, int layer = 0) {
    SceneObject* o = tw->CreateObject(name);
    o->SetTag(tag);
    o->SetLayer(layer);
    return *o->AddComponent<engine::SphereCollider>();
  }
  // A feedback bundle that raises "FB" when it plays.
  engine::FeedbackPlayer* Feedback() {
    auto* f = tw->CreateObject("Feedback")->AddComponent<engine::FeedbackPlayer>();
    f->AddStep<GameEventFeedback>("FB");
    return f;
  }
  // Returns the component on an inactive object, so a test can set fields and listeners before the
  // relay is enabled. The test must activate the owner itself, or the relay does not hear game
  // events.
  template <class T>
  T* Make(const char* name = "Relay") {
    SceneObject* o = tw->CreateObject(name);
    o->SetActive(false);
    T* t = o->AddComponent<T>();
    return t;
  }
  static void Count(engine::BoundEventList& list, int& counter) {
    // The counter is captured by reference, so it has to outlive the last call of the list,
    // including calls made while the world is torn down.
    list.AddListener([&counter] { ++counter; });
  }

  TestWorld tw;
  GameEventLog* log = nullptr;
};

TEST_F(ReactionTest, TriggerEnterPlaysEveryEntryAndRaisesOncePerNameUntilSectionStart) {
  auto* relay = Make<ZINTOnTrigerEnterMM>();
  relay->CheckTags = {"Player"};
  relay->TriggerEventName = "GOODFLY";
  relay->TriggerVal = 7;
  relay->EnterFeedback = Feedback();
  int invoked = 0;
  Count(relay->newEventEnter, invoked);
  relay->Owner().SetActive(true);

  engine::Collider& a = Other("Runner", "Player");
  // A different object with the same name, there to show that the latch goes by name and not by
  // object.
  engine::Collider& sameName = Other("Runner", "Player");
  relay->OnTriggerEnter(a);
  relay->OnTriggerEnter(a);
  relay->OnTriggerEnter(sameName);
  relay->OnTriggerEnter(Other("Crate", "Obstacle"));
  // All three player entries call the list and the feedback; only the game event is held to one
  // per name. The crate fails the tag check and adds nothing.
  EXPECT_EQ(invoked, 3);
  EXPECT_EQ(log->CountName("FB"), 3);
  EXPECT_EQ(log->CountName("GOODFLY"), 0);  // raised 0.1 s later
  tw.StepSeconds(0.12f);
  EXPECT_EQ(log->Count("GOODFLY:7"), 1);

  // Clears the latch, so the same runner raises the event a second time.
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  relay->OnTriggerEnter(a);
  tw.StepSeconds(0.12f);
  EXPECT_EQ(log->Count("GOODFLY:7"), 2);

  // With the latch off both entries raise, taking the total from 2 to 4.
  relay->TriggerOnlyOnce = false;
  relay->OnTriggerEnter(a);
  relay->OnTriggerEnter(a);
  tw.StepSeconds(0.12f);
  EXPECT_EQ(log->Count("GOODFLY:7"), 4);
}

TEST_F(ReactionTest, TriggerEnterLatchClearsOnReactivationAndDelayedRaiseDiesWithObject) {
  auto* relay = Make<ZINTOnTrigerEnterMM>();
  relay->CheckTags = {"Player"};
  relay->TriggerEventName = "X";
  relay->Owner().SetActive(true);
  engine::Collider& a = Other("Runner", "Player");
  relay->OnTriggerEnter(a);
  relay->Owner().SetActive(false);  // ends the pending raise
  relay->Owner().SetActive(true);
  relay->OnTriggerEnter(a);
  tw.StepSeconds(0.2f);
  // Two entries but one event: the first died with the deactivation, and the second got through
  // because the latch was cleared by it too. The value 1 is the default, as none was set.
  EXPECT_EQ(log->Count("X:1"), 1);
}

TEST_F(ReactionTest, LayerRuleComparesTheMaskValueWithTheLayerIndex) {
  struct Case {
    int mask;
    int layer;
    bool fires;
  };
  // The mask is compared as a plain number: 8 matches layer 8. Read as a bit mask, 8 would mean
  // layer 3, and that is the case that must stay silent.
  for (const Case c : {Case{0, 0, true}, Case{8, 8, true}, Case{8, 3, false}, Case{0, 3, false}}) {
    // Packs both numbers into the failure message: mask 8 with layer 3 shows as 803.
    SCOPED_TRACE(c.mask * 100 + c.layer);
    auto* relay = Make<ActionOnTriggerMM>();
    relay->useOnTriggerEnter = true;
    relay->TriggerLayerMask = c.mask;
    relay->Owner().SetActive(true);
    // All cases share one log, so it is emptied to count each case alone.
    log->events.clear();
    relay->OnTriggerEnter(Other("Plane", "Untagged", c.layer));
    // Even without a delay the event is checked only after a step, since the relay raises it later
    // than the handler call.
    tw.Step();
    EXPECT_EQ(relay->IsTriggeredEnter(), c.fires);
    EXPECT_EQ(log->CountName("GOODFLY"), c.fires ? 1 : 0);
  }
}

TEST_F(ReactionTest, ActionOnTriggerTagsEmptyPassEveryEntryAndExitsOnlyRaise) {
  auto* relay = Make<ActionOnTriggerMM>();
  relay->useOnTriggerEnter = true;
  relay->useOnTriggerExit = true;
  relay->DelayExit = 0.5f;
  int entered = 0;
  int exited = 0;
  Count(relay->EventTriggerEnter, entered);
  Count(relay->EventTriggerExit, exited);
  relay->Owner().SetActive(true);
  engine::Collider& plane = Other("Plane", "Anything");
  relay->OnTriggerEnter(plane);
  relay->OnTriggerExit(plane);
  relay->OnTriggerExit(plane);
  EXPECT_EQ(entered, 1);
  // After one step only the entry's event is out; the two exits still wait for their 0.5 s.
  tw.Step();
  EXPECT_EQ(log->CountName("GOODFLY"), 1);  // the entry's, no delay
  tw.StepSeconds(0.5f);
  // One entry plus two exits make 3. Both exits raise because without tags an exit does not latch,
  // and its list is not called either.
  EXPECT_EQ(log->CountName("GOODFLY"), 3);
  EXPECT_EQ(exited, 0);
  EXPECT_FALSE(relay->IsTriggeredExit());

  // With tags, the exit latches and calls its list; "SectionStart" clears both latches.
  relay->TagsToCheck = {"Plane"};
  relay->OnTriggerExit(plane);
  EXPECT_EQ(exited, 0);
  relay->OnTriggerExit(Other("P2", "Plane"));
  EXPECT_EQ(exited, 1);
  EXPECT_TRUE(relay->IsTriggeredExit());
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_FALSE(relay->IsTriggeredExit());
  EXPECT_FALSE(relay->IsTriggeredEnter());
}

// Adds a hanging prop with a body, a collider and a joint to the shared setup. Its feedback and
// listener are attached before activation, and a step is run so that the prop is ready when a test
// begins.
class JointedProp : public ReactionTest {
 protected:
  void SetUp() override {
    SceneObject* o = tw->CreateObject("Hanging");
    o->SetActive(false);
    o->AddComponent<engine::PhysicsBody>();
    o->AddComponent<engine::BoxCollider>();
    o->AddComponent<engine::ConfigurableJoint>();
    prop = o->AddComponent<ZINTActionOnCollision>();
    prop->RemoveJoint = true;
    prop->CheckTags = {"Weapon"};
    prop->EnterFeedback = Feedback();
    Count(prop->newEventEnter, invoked);
    o->SetActive(true);
    tw.Step();
  }
  engine::Contact ContactWith(engine::Collider& c) {
    // Only the collider and its object are filled in; the body fields stay at their defaults, so
    // these contacts suit handlers that filter by tag and name.
    engine::Contact contact;
    contact.collider = &c;
    contact.gameObject = c.OwnerPtr();
    return contact;
  }

  ZINTActionOnCollision* prop = nullptr;
  int invoked = 0;
};

TEST_F(JointedProp, BlastTearsTheJointOnceAndWinsTheLevel) {
  ASSERT_TRUE(prop->HasJoint());
  // The string of the last event stays attached when a later one is raised without its own, so the
  // win caused by the tear is logged with "kept".
  MMGameEvent::Trigger("Something", "kept");
  prop->RemoveJointNow();
  EXPECT_EQ(log->Count("SectionCompleted:kept"), 1);
  EXPECT_TRUE(prop->RagDollDestroyed());
  // Removal of the joint component takes effect with the step, so looking it up any earlier could
  // still find it.
  tw.Step();
  EXPECT_EQ(prop->Owner().GetComponent<engine::ConfigurableJoint>(), nullptr);
  // With the joint gone a second blast must not win the level again.
  prop->RemoveJointNow();
  EXPECT_EQ(log->CountName("SectionCompleted"), 1);
}

TEST_F(JointedProp, NoTearAfterTheLevelIsWonOrWhenNotAsked) {
  // The win comes first here, so the blast may neither tear the joint nor raise a second win.
  MMGameEvent::Trigger(GameEventNames::SectionCompleted);
  prop->RemoveJointNow();
  EXPECT_EQ(log->CountName("SectionCompleted"), 1);
  EXPECT_TRUE(prop->HasJoint());

  auto* other = Make<ZINTActionOnCollision>("Other");
  other->Owner().AddComponent<engine::ConfigurableJoint>();
  other->Owner().SetActive(true);
  other->RemoveJointNow();  // RemoveJoint off
  EXPECT_TRUE(other->HasJoint());
}

TEST_F(JointedProp, ContactFiltersByTagLatchesByNameAndGoesQuietAfterTheWin) {
  engine::Collider& axe = Other("Axe", "Weapon");
  prop->OnContactEnter(ContactWith(axe));
  // The repeat is stopped by the latch on the name "Axe" and the rock by its tag, which leaves one
  // call.
  prop->OnContactEnter(ContactWith(axe));
  prop->OnContactEnter(ContactWith(Other("Rock", "Obstacle")));
  EXPECT_EQ(invoked, 1);
  EXPECT_EQ(log->CountName("FB"), 1);
  // The start clears the latch and the win then mutes the feedback, so the next axe contact still
  // calls the list but plays nothing.
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  MMGameEvent::Trigger(GameEventNames::SectionCompleted);
  prop->OnContactEnter(ContactWith(axe));
  EXPECT_EQ(invoked, 2);
  EXPECT_EQ(log->CountName("FB"), 1);  // no feedback once the level is won
}

TEST_F(ReactionTest, OnTriggerActionLatchesPerNameAndPlainRelaysFireEveryTime) {
  auto* latched = Make<ZINTOnTriggerAction>();
  latched->CheckTags = {"Player"};
  int a = 0;
  Count(latched->newEventEnter, a);
  latched->Owner().SetActive(true);
  auto* plain = Make<DoActionOnEnter>("Plain");
  int b = 0;
  Count(plain->newEvent, b);
  plain->Owner().SetActive(true);
  auto* plainMM = Make<DoActionOnEnterMM>("PlainMM");
  int c = 0;
  Count(plainMM->newEventEnter, c);
  plainMM->Owner().SetActive(true);

  engine::Collider& runner = Other("Runner", "Player");
  // Two rounds with the same runner: the latched relay counts 1, and the two plain ones count 2
  // each.
  for (int i = 0; i < 2; ++i) {
    for (engine::ScriptComponent* relay :
         std::vector<engine::ScriptComponent*>{latched, plain, plainMM})
      relay->OnTriggerEnter(runner);
  }
  latched->OnTriggerEnter(Other("Enemy", "Enemy"));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 2);
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  // Fires again because the section start cleared the name.
  latched->OnTriggerEnter(runner);
  EXPECT_EQ(a, 2);
}

TEST_F(ReactionTest, EventEnableAndDisableRelays) {
  auto* onEvent = Make<DoActionOnFeedBack>();
  int fired = 0;
  Count(onEvent->DoEvent, fired);
  onEvent->Owner().SetActive(true);
  // Only the start is answered by default. One call after both events shows that the preparation
  // passed unnoticed.
  MMGameEvent::Trigger(GameEventNames::SectionPrepare);
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_EQ(fired, 1);

  auto* onEnable = Make<DoActionOnEnable>("OnEnable");
  int enabled = 0;
  Count(onEnable->eventOnEnable, enabled);
  onEnable->Owner().SetActive(true);
  EXPECT_EQ(enabled, 0);
  // The flag is off by default, so the first activation called nothing. It is read on enabling,
  // which is why the object has to go off and on again.
  onEnable->isActive = true;
  onEnable->Owner().SetActive(false);
  onEnable->Owner().SetActive(true);
  EXPECT_EQ(enabled, 1);
}

TEST_F(ReactionTest, DisableRelayWaitsForASectionStartThenFiresOnEveryDeactivation) {
  auto* relay = Make<ActionOnDisable>();
  int fired = 0;
  Count(relay->onDisableEvent, fired);
  relay->Owner().SetActive(true);
  // No section has started yet, so this deactivation must pass in silence.
  relay->Owner().SetActive(false);
  EXPECT_EQ(fired, 0);
  relay->Owner().SetActive(true);
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  // One section start arms the relay for good: both deactivations fire without another start
  // between them.
  for (int i = 0; i < 2; ++i) {
    relay->Owner().SetActive(false);
    relay->Owner().SetActive(true);
  }
  EXPECT_EQ(fired, 2);
  EXPECT_TRUE(tw.log().Contains("Turns out I'm not FUBAR"));
  // By then the local counter is gone, and a listener still bound would write to it.
  relay->onDisableEvent.Clear();  // the world's teardown deactivates it once more
}

TEST_F(ReactionTest, GroundRayRaisesOnEachChangeAndCallsWhileInTheAir) {
  SceneObject* ground = tw->CreateObject("Ground");
  // Layer 8 is matched below by the bit 1 << 8: the ray takes a true bit mask, unlike the trigger
  // relay's plain number.
  ground->SetLayer(8);
  ground->AddComponent<engine::BoxCollider>()->SetSize(Vec3(10.0f, 1.0f, 10.0f));
  auto* ray = Make<ActionOnRayHit>("Runner");
  ray->rayPoint = &ray->Owner();
  ray->hitLayerMask = 1 << 8;
  ray->rayLength = 5.0f;
  int air = 0;
  Count(ray->OnRayHitEvent, air);
  // The ground reaches only to x = 5, so at x = 50 the ray finds nothing.
  ray->Owner().SetPosition(Vec3(50.0f, 1.0f, 0.0f));  // starts in the air
  ray->Owner().SetActive(true);
  tw.Step(3);
  // The ray starts out as not grounded and only changes are raised, so beginning in the air raises
  // nothing.
  EXPECT_EQ(log->CountName("RayGrounded"), 0);
  EXPECT_EQ(air, 3);  // delay 0: every frame that misses
  // The ground's top is at y = 0.5, half a unit below the ray's start and well within its length
  // of 5.
  ray->Owner().SetPosition(Vec3(0.0f, 1.0f, 0.0f));
  tw.Step(2);
  EXPECT_EQ(log->events.back(), "RayGrounded:1");
  EXPECT_EQ(log->CountName("RayGrounded"), 1);
  EXPECT_EQ(air, 3);
  ray->Owner().SetPosition(Vec3(50.0f, 1.0f, 0.0f));
  // Two more missed frames bring the count from 3 to 5, while leaving the ground raises a single
  // event.
  tw.Step(2);
  EXPECT_EQ(log->Count("RayGrounded:0"), 1);
  EXPECT_EQ(air, 5);
  // Half a second in the air is short of the 1 s delay, so the count has to stay at 5.
  ray->delayBeforeExecute = 1.0f;
  tw.StepSeconds(0.5f);
  EXPECT_EQ(air, 5);
}

TEST_F(ReactionTest, HelperRaisesItsNameOrTheGivenOne) {
  auto* helper = Make<HelpTriggerGameEvent>();
  helper->Owner().SetActive(true);
  helper->TriggerGameEvent();
  // The given name serves for this call only; the third event below carries the helper's own name
  // again.
  helper->TriggerCustomGEN("GOODFLY");
  // Bound by name, as an editor list calls them.
  engine::BoundEventList list;
  list.Add(helper, "TriggerGameEvent");
  list.Add(helper, "TriggerCustomGEN", std::string("READYTOBOMB"));
  list.Invoke();
  ASSERT_EQ(log->events.size(), 4u);
  // Searching from the end but only up to position 0 makes rfind a prefix test, so the value after
  // the colon is left open.
  EXPECT_EQ(log->events[0].rfind("SomeGameEentName:", 0), 0u);
  EXPECT_EQ(log->events[1].rfind("GOODFLY:", 0), 0u);
  EXPECT_EQ(log->events[2].rfind("SomeGameEentName:", 0), 0u);
  EXPECT_EQ(log->events[3].rfind("READYTOBOMB:", 0), 0u);
}

TEST_F(ReactionTest, LeaveRelayNeedsTheTagAndSpeed) {
  auto* relay = Make<DoActionOnLeave>();
  int entered = 0;
  int left = 0;
  Count(relay->eventEnterTrigger, entered);
  Count(relay->eventLeaveTrigger, left);
  relay->Owner().SetActive(true);
  // At speed 6 the square is 36 and passes both limits; 5 gives 25, enough for the exit only; 1
  // passes neither. The ball is fast enough at 81 but fails on its tag.
  struct Case {
    const char* tag;
    float speed;
    int enter;
    int leave;
  };
  // Squared speed above 30 on entry, above 2 on exit.
  for (const Case c : {Case{"Brick", 6.0f, 1, 1}, Case{"Brick", 5.0f, 0, 1},
                       Case{"Brick", 1.0f, 0, 0}, Case{"Ball", 9.0f, 0, 0}}) {
    SCOPED_TRACE(c.speed);
    entered = left = 0;
    SceneObject* brick = tw->CreateObject("Brick");
    brick->SetTag(c.tag);
    auto* body = brick->AddComponent<engine::PhysicsBody>();
    body->SetUseGravity(false);
    auto* collider = brick->AddComponent<engine::BoxCollider>();
    // No step runs inside the loop, so the relay reads exactly this velocity.
    body->SetVelocity(Vec3(c.speed, 0.0f, 0.0f));
    engine::Contact contact;
    contact.collider = collider;
    contact.gameObject = brick;
    contact.body = body;
    contact.bodyObject = brick;
    relay->OnContactEnter(contact);
    // The exit is judged alone: at speed 5 it fires although the entry did not.
    relay->OnContactExit(contact);
    EXPECT_EQ(entered, c.enter);
    EXPECT_EQ(left, c.leave);
  }
}

TEST_F(ReactionTest, NearBySpheresNoticeTheFirstListedCharacterOnly) {
  auto* look = Make<CheckNearBy>("LookAt");
  look->TagsToCheck = {"Player"};
  auto* relay = Make<ChecKNearByEvent>("Near");
  relay->TagsToCheck = {"Player"};
  relay->TriggerRadius = 3.0f;
  int in = 0;
  int out = 0;
  Count(relay->NewEventOnTrigger, in);
  Count(relay->NewEventOnTriggerExit, out);
  look->Owner().SetActive(true);
  relay->Owner().SetActive(true);
  tw.Step();
  // Left at its defaults, the first one has made no sphere after its first step, while the relay
  // has built a trigger sphere with the radius set above.
  EXPECT_EQ(look->GetComponent<engine::SphereCollider>(), nullptr);
  auto* sphere = relay->GetComponent<engine::SphereCollider>();
  ASSERT_NE(sphere, nullptr);
  EXPECT_FLOAT_EQ(sphere->Radius(), 3.0f);
  EXPECT_TRUE(sphere->IsTrigger());

  engine::Collider& enemy = Other("Enemy", "Enemy");
  engine::Collider& runner = Other("Runner", "Player");
  // Handlers are called directly, so the runner can be noticed while inactive, and its movement
  // scripts do not start running.
  runner.Owner().SetActive(false);
  auto* character = runner.Owner().AddComponent<PhysicsBodyCharacter>();
  auto* mover = runner.Owner().AddComponent<AutoMovePlayer>();
  // The order matters: the first in this list meets the runner first and becomes the one it looks
  // at, and the relay must not replace it.
  for (CheckNearBy* c : {look, static_cast<CheckNearBy*>(relay)}) {
    c->OnTriggerEnter(enemy);
    c->OnTriggerEnter(runner);
    // A second entry while already detected is ignored, which keeps the relay's count at 1.
    c->OnTriggerEnter(runner);
    EXPECT_TRUE(c->Detected());
  }
  // The met character turns to look at the one that noticed it first.
  EXPECT_EQ(character->LookAtTrans.Get(), &look->Owner());
  EXPECT_EQ(mover->LookAtTrans.Get(), &look->Owner());
  relay->OnTriggerExit(runner);
  // The first exit ended the detection, so this one has nothing left to report.
  relay->OnTriggerExit(runner);
  EXPECT_EQ(in, 1);
  EXPECT_EQ(out, 1);
  EXPECT_TRUE(tw.log().Contains("LookAt Me Detected: Runner"));
  EXPECT_TRUE(tw.log().Contains("LookAt Me Detected Exit: Runner"));
}

TEST_F(ReactionTest, BoostPadNamesTheRunnersRoot) {
  auto* pad = Make<Boost>();
  pad->Owner().SetActive(true);
  SceneObject* runner = tw->CreateObject("RunnerRoot");
  engine::Collider& limb = Other("Leg", "Player");
  // The pad is touched by the leg but has to name the top of its hierarchy. The bot below has no
  // parent and so is named itself.
  limb.Owner().SetParent(runner);
  pad->OnTriggerEnter(limb);
  pad->OnTriggerEnter(Other("Coin", "Coin"));
  pad->OnTriggerEnter(Other("Bot", "Enemy"));
  // Player and Enemy tags count, Coin does not, and the events are out without a step.
  EXPECT_EQ(log->events, (std::vector<std::string>{"BOOST:RunnerRoot", "BOOST:Bot"}));
}

// Here the handler is not called by the test: the physics step has to find the overlap and deliver
// the entry itself.
TEST_F(ReactionTest, RelaysFireThroughRealTriggerVolumes) {
  auto* relay = Make<ZINTOnTriggerAction>("Gate");
  relay->CheckTags = {"Player"};
  auto* volume = relay->Owner().AddComponent<engine::BoxCollider>();
  volume->SetTrigger(true);
  int fired = 0;
  Count(relay->newEventEnter, fired);
  relay->Owner().SetActive(true);
  SceneObject* runner = tw->CreateObject("Runner");
  runner->SetTag("Player");
  runner->SetPosition(Vec3(0.0f, 0.0f, -3.0f));
  auto* body = runner->AddComponent<engine::PhysicsBody>();
  // Kinematic, so only SetPosition moves the runner and it stays 3 units short of the gate until
  // the test puts it inside.
  body->SetKinematic(true);
  runner->AddComponent<engine::SphereCollider>();
  tw.Step(3);
  EXPECT_EQ(fired, 0);
  runner->SetPosition(Vec3(0.0f));
  // Three steps inside the volume still make one entry.
  tw.Step(3);
  EXPECT_EQ(fired, 1);
}

}  // namespace
