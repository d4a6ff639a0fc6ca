/*
 * Builds small scenes of patrolling bots, crowd leaders, a racer, a guard and a view cone, then
 * checks how they move, change sides and react. The crowd tests step the world once so the
 * components start up, then call a bot's trigger handler directly, which makes contact independent
 * of where the objects stand. The racer, guard and view tests let simulated time or the physics
 * decide instead. Feedback plays land in one static recording that outlives a test, so the fixture
 * clears it on both sides and plays are counted by player name.
 */
#include "characters/bots/bots.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/visuals.h"
#include "flow/game_events.h"
#include "hud/rankings/rankings.h"
#include "platform/input/input.h"
#include "platform/layers.h"
#include "platform/physics/physics.h"
#include "props/colour/set_color.h"
#include "support/test_world.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

// Recorded feedback, physics settings and pointer input are static and would leak from one test
// into the next. The constructor gives each test a fresh recording, and the destructor also lifts
// any finger a test left down.
class BotsTest : public ::testing::Test {
 protected:
  BotsTest() {
    engine::Physics::ResetSettings();
    engine::FeedbackPlayer::ClearRecording();
    engine::FeedbackPlayer::SetRecording(true);
  }
  ~BotsTest() override {
    engine::FeedbackPlayer::SetRecording(false);
    engine::FeedbackPlayer::ClearRecording();
    engine::Input::Reset();
  }

  std::vector<engine::Ref<SceneObject>> Points(std::initializer_list<Vec3> at) {
    std::vector<engine::Ref<SceneObject>> out;
    for (const Vec3& p : at) {
      SceneObject* o = tw_->CreateObject("Point");
      o->SetPosition(p);
      out.emplace_back(o);
    }
    return out;
  }
  // Puts the player on a child object of its own, because the recording is searched by that
  // object's name. A bot called "Bot0" therefore shows up as "Bot0Active".
  engine::FeedbackPlayer* Feedback(SceneObject& parent, const std::string& name) {
    return tw_->CreateObject(name, &parent)->AddComponent<engine::FeedbackPlayer>();
  }
  // Makes a free bot with three patrol points on the corners of a 5 by 5 square that has the bot
  // on its fourth corner. Random walk is off, so the order of the points is predictable unless a
  // test turns it on.
  AgentMove* Bot(const std::string& name, const Vec3& at) {
    SceneObject* o = tw_->CreateObject(name);
    o->SetTag("Bot");
    o->SetPosition(at);
    o->AddComponent<engine::NavigationAgent>()->speed = 4.0f;
    auto* bot = o->AddComponent<AgentMove>();
    bot->PatrollPoints = Points({at + Vec3(0, 0, 5), at + Vec3(5, 0, 5), at + Vec3(5, 0, 0)});
    bot->RandomWalk = false;
    content::AddMeshRenderer(*o, engine::Primitive::Capsule, engine::Color(0, 0, 1, 1));
    bot->BotModelColor = o->AddComponent<SetColor>();
    bot->feedBackAgentActive = Feedback(*o, name + "Active");
    return bot;
  }
  // A leader with a counter and a formation of `slots` slots (its first child's first child).
  BotCounter* Leader(const std::string& name, const char* tag, int slots) {
    SceneObject* o = tw_->CreateObject(name);
    o->SetTag(tag);
    // The formation must be the first child made. Slots are looked up as Child(0)->Child(0), so
    // creating the label or a feedback player before it would shift the lookup to the wrong
    // object.
    SceneObject* formation = tw_->CreateObject("Formation", o);
    SceneObject* holder = tw_->CreateObject("Slots", formation);
    for (int i = 0; i < slots; ++i)
      tw_->CreateObject("Slot" + std::to_string(i), holder)
          ->SetLocalPosition(Vec3(static_cast<float>(i), 0.0f, -2.0f));
    auto* counter = o->AddComponent<BotCounter>();
    counter->uiBots = tw_->CreateObject("Count", o)->AddComponent<engine::WorldTextLabel>();
    counter->FeedBackCollect = Feedback(*o, name + "Collect");
    counter->FeedBackCamZoom = Feedback(*o, name + "Zoom");
    counter->FeedBackCamZomReset = Feedback(*o, name + "ZoomReset");
    return counter;
  }
  // Hands out the collider that a trigger call needs. An existing one is reused, so repeated calls
  // for the same object do not pile up boxes.
  engine::Collider& Volume(SceneObject& o) {
    if (auto* c = o.GetComponent<engine::Collider>()) return *c;
    auto* box = o.AddComponent<engine::BoxCollider>();
    box->SetTrigger(true);
    return *box;
  }
  static int Played(const std::string& player) {
    int n = 0;
    for (const auto& r : engine::FeedbackPlayer::Recording())
      n += r.player == player ? 1 : 0;
    return n;
  }
  static const std::string& LastPlayed() {
    // A reference is returned, so the empty result needs storage that outlives the call.
    static const std::string none;
    const auto& rec = engine::FeedbackPlayer::Recording();
    return rec.empty() ? none : rec.back().player;
  }

  TestWorld tw_{1.0f / 60.0f};
};

TEST_F(BotsTest, PatrolVisitsThePointsInOrderOrDrawsAllButTheLast) {
  AgentMove* bot = Bot("Bot", Vec3(0.0f));
  // The first step lets the patrol begin, so the list of destinations starts with point 0 before
  // any manual call.
  tw_.Step();
  auto& agent = *bot->agent;
  std::vector<Vec3> heads;
  heads.push_back(agent.Destination());
  // Four calls after the first heading cover one full round and one point more: 0, then 1, 2, 0,
  // 1. This shows the index wrapping after the third point.
  for (int i = 0; i < 4; ++i) {
    bot->GotoNextPoint();
    heads.push_back(agent.Destination());
  }
  const Vec3 p0 = bot->PatrollPoints[0]->Position(), p1 = bot->PatrollPoints[1]->Position(),
             p2 = bot->PatrollPoints[2]->Position();
  EXPECT_EQ(heads, (std::vector<Vec3>{p0, p1, p2, p0, p1}));

  bot->RandomWalk = true;
  for (int i = 0; i < 200; ++i) {
    bot->GotoNextPoint();
    EXPECT_NE(agent.Destination(), p2) << "the last point is never drawn";
  }
  // The draw avoids the point just headed for, and 0 stands in for it.
  EXPECT_EQ(agent.Destination(), p0);
}

TEST_F(BotsTest, ThePatrolMovesOnOnceWithinReachOfItsPoint) {
  AgentMove* bot = Bot("Bot", Vec3(0.0f));
  // Each wait is sized to span one change of destination. A much longer one could run past the
  // next point as well and leave another destination to compare.
  tw_.StepSeconds(1.2f);  // 4 units a second: the first point (5 ahead) comes within 2
  EXPECT_EQ(bot->agent->Destination(), bot->PatrollPoints[1]->Position());
  tw_.StepSeconds(1.5f);
  EXPECT_EQ(bot->agent->Destination(), bot->PatrollPoints[2]->Position());
  EXPECT_TRUE(bot->isPatrolling);
  EXPECT_FALSE(bot->agent->autoBraking);
}

// Five bots meet a leader with four slots, which covers both the normal assignment and the
// overflow.
TEST_F(BotsTest, ALeaderTakesAFreeBotIntoItsNextSlot) {
  BotCounter* leader = Leader("Leader", "Player", 4);
  std::vector<AgentMove*> bots;
  for (int i = 0; i < 5; ++i)
    bots.push_back(Bot("Bot" + std::to_string(i), Vec3(static_cast<float>(i) * 3.0f, 0, 10)));
  tw_.Step();
  SceneObject& slots = *leader->Owner().Child(0)->Child(0);
  for (int i = 0; i < 5; ++i) {
    // The bot's handler runs with the leader's collider as its argument, so here the object passed
    // in is the one that takes. Bot 0 gets slot 1, bot 2 gets slot 3, and bot 3 would want slot 4
    // but is held at 3. Slot 0 is never handed out.
    bots[static_cast<std::size_t>(i)]->OnTriggerEnter(Volume(leader->Owner()));
    // Followers 1 to 3 take slots 1 to 3, all later ones the last slot.
    EXPECT_EQ(bots[static_cast<std::size_t>(i)]->childTrans.Get(), slots.Child(std::min(i + 1, 3)))
        << i;
  }
  AgentMove& first = *bots[0];
  EXPECT_FALSE(first.isPatrolling);
  EXPECT_TRUE(first.agent->IsStopped());
  EXPECT_EQ(first.LeaderId, leader->Owner().InstanceId());
  EXPECT_EQ(leader->NumOfBots(), 5);
  EXPECT_EQ(leader->uiBots->GetText(), "5");
  EXPECT_EQ(Played("LeaderCollect"), 5);
  EXPECT_EQ(Played("Bot0Active"), 1);
  EXPECT_EQ(first.BotModelColor->Color1, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(first.BotModelColor->Color2, engine::Color(0, 0, 0, 1));
  // The same leader again changes nothing.
  first.OnTriggerEnter(Volume(leader->Owner()));
  // A repeated contact must not count the bot twice, or the count would read 6 for five followers.
  EXPECT_EQ(leader->NumOfBots(), 5);
}

// Checks the refusals. A bot must stay on patrol and free when its would-be leader cannot give it
// a place, whether it is asked through contact or by a direct takeover.
TEST_F(BotsTest, ALeaderWithoutSlotsOrCounterTakesNobody) {
  // With zero slots the formation and its holder still exist, so the lookup finds a holder without
  // children.
  BotCounter* empty = Leader("Empty", "Enemy", 0);
  AgentMove* bot = Bot("Bot", Vec3(0.0f));
  tw_.Step();
  bot->OnTriggerEnter(Volume(empty->Owner()));
  bot->TakeOverControl(empty->Owner());
  EXPECT_TRUE(bot->isPatrolling);
  EXPECT_FALSE(bot->FollowsALeader());
  EXPECT_EQ(empty->NumOfBots(), 0);
  // This one has a leader's tag but no counter and no formation, so the tag alone must not be
  // enough.
  SceneObject* plain = tw_->CreateObject("Plain");
  plain->SetTag("Player");
  bot->OnTriggerEnter(Volume(*plain));
  EXPECT_TRUE(bot->isPatrolling);
}

// Follows the counts of two crowds, 3 against 5 at first, through a series of contacts. Between
// two bots, the one whose handler runs is the possible taker and the argument is the one that may
// be taken. When the argument is a leader, the roles are reversed.
TEST_F(BotsTest, BiggerCrowdsTakeBotsFromSmallerOnes) {
  BotCounter* small = Leader("Small", "Player", 8);
  BotCounter* big = Leader("Big", "Enemy", 8);
  std::vector<AgentMove*> ours, theirs;
  for (int i = 0; i < 3; ++i)
    ours.push_back(Bot("Ours" + std::to_string(i), Vec3(0.0f)));
  for (int i = 0; i < 5; ++i)
    theirs.push_back(Bot("Theirs" + std::to_string(i), Vec3(0.0f)));
  tw_.Step();
  // Direct takeovers set up the crowds without any comparison of sizes getting in the way.
  for (AgentMove* b : ours)
    b->TakeOverControl(small->Owner());
  for (AgentMove* b : theirs)
    b->TakeOverControl(big->Owner());
  // The smaller crowd's bot touching the bigger one's takes nothing.
  ours[0]->OnTriggerEnter(Volume(theirs[0]->Owner()));
  EXPECT_EQ(theirs[0]->LeaderId, big->Owner().InstanceId());
  // The bigger crowd's bot takes it; the sixth follower zooms the camera out.
  theirs[0]->OnTriggerEnter(Volume(ours[0]->Owner()));
  EXPECT_EQ(ours[0]->LeaderId, big->Owner().InstanceId());
  EXPECT_EQ(small->NumOfBots(), 2);
  EXPECT_EQ(big->NumOfBots(), 6);
  // Five plays come from the setup and one from the bot just won.
  EXPECT_EQ(Played("BigCollect"), 6);
  EXPECT_EQ(Played("BigZoom"), 1);
  // Resets may already have been played while the crowd was growing, so the later check compares
  // against this number and not against zero.
  const int resets = Played("BigZoomReset");
  // A leader touching a bot of a bigger crowd does not take it; an equal one does.
  theirs[1]->OnTriggerEnter(Volume(small->Owner()));
  EXPECT_EQ(theirs[1]->LeaderId, big->Owner().InstanceId());
  // Overwrites the count alone; the bots keep their leader. At 2 against 2 the next contact is a
  // tie, which goes to the leader touching the bot, and the big crowd drops to 1.
  big->SetNumOfBots(2);
  EXPECT_EQ(Played("BigZoomReset"), resets + 1);
  theirs[1]->OnTriggerEnter(Volume(small->Owner()));
  EXPECT_EQ(theirs[1]->LeaderId, small->Owner().InstanceId());
  EXPECT_EQ(big->NumOfBots(), 1);
  // A free bot touched by a crowd's bot joins that crowd; free bots ignore each other.
  AgentMove* free1 = Bot("Free1", Vec3(0.0f));
  AgentMove* free2 = Bot("Free2", Vec3(0.0f));
  tw_.Step();
  free1->OnTriggerEnter(Volume(free2->Owner()));
  EXPECT_FALSE(free2->FollowsALeader());
  // The bot passed in is free, so it joins the crowd of the bot whose handler runs, with no size
  // to beat.
  ours[1]->OnTriggerEnter(Volume(free2->Owner()));
  EXPECT_EQ(free2->LeaderId, small->Owner().InstanceId());
}

// Covers the run to the slot, the stop on arrival and the renewed run while the pointer is held.
TEST_F(BotsTest, FollowersRunToTheirSlotAndStandThereUnlessAFingerIsDown) {
  BotCounter* leader = Leader("Leader", "Player", 3);
  AgentMove* bot = Bot("Bot", Vec3(0.0f, 0.0f, 10.0f));
  bot->Owner().AddComponent<engine::AnimationController>()->AddState({"Idle", 1.0f, true, {}, {}});
  bot->Anim = bot->Owner().GetComponent<engine::AnimationController>();
  tw_.Step();
  bot->TakeOverControl(leader->Owner());
  // The first follower gets slot 1, at (1, 0, -2) with the leader at the origin. From (0, 0, 10)
  // that is about 12 units away.
  const Vec3 slot = leader->Owner().Child(0)->Child(0)->Child(1)->Position();
  const Vec3 before = bot->Owner().Position();
  tw_.Step();
  const float moved = engine::Distance(before, bot->Owner().Position());
  EXPECT_GT(moved, 0.0f);
  // The bound is a speed of 7 over two fixed steps, since one frame may contain more than one of
  // them. The small extra absorbs rounding.
  EXPECT_LE(moved, 7.0f * tw_->FixedDeltaTime() * 2.0f + 1e-4f);
  // At 7 units a second the 12 units take under 2 seconds, so 3 leave time to arrive and settle.
  tw_.StepSeconds(3.0f);
  // Within reach (squared distance below 1) it stops and idles.
  EXPECT_LT(glm::dot(bot->distGap, bot->distGap), 1.0f);
  EXPECT_FALSE(bot->isRunning);
  EXPECT_TRUE(bot->Anim->GetBool("Idle"));
  EXPECT_FALSE(bot->Anim->GetBool("Running"));
  const Vec3 standing = bot->Owner().Position();
  engine::Input::PointerDown(engine::Vec2(10.0f, 10.0f));
  tw_.StepSeconds(0.5f);
  EXPECT_TRUE(bot->isRunning);
  // The bot was already within reach and standing, so getting measurably closer proves that the
  // held pointer lifts the stopping distance.
  EXPECT_LT(engine::Distance(bot->Owner().Position(), slot),
            engine::Distance(standing, slot) - 1e-3f);
}

TEST_F(BotsTest, ACounterNeverGoesBelowZeroAndClearsAtEachStart) {
  BotCounter* counter = Leader("Leader", "Player", 1);
  tw_.Step();
  counter->SetNumOfBots(-3);
  EXPECT_EQ(counter->NumOfBots(), 0);
  EXPECT_EQ(counter->uiBots->GetText(), "0");
  // Nine is past the six followers that zoom the camera out, so the start event below has a zoom
  // to undo.
  counter->SetNumOfBots(9);
  EXPECT_EQ(LastPlayed(), "LeaderZoom");
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_EQ(counter->NumOfBots(), 0);
  EXPECT_EQ(LastPlayed(), "LeaderZoomReset");
}

// The elimination event reaches every racer with a name as its text, and a racer reacts when that
// name equals the one on its crown component.
TEST_F(BotsTest, AnEliminatedRacerStopsAndGoesTwoSecondsLater) {
  SceneObject* o = tw_->CreateObject("Racer");
  o->SetPosition(Vec3(2.0f, 0.0f, 0.0f));
  o->AddComponent<engine::NavigationAgent>();
  o->AddComponent<CrownCntrl>()->PlName = "Racer2";
  auto* racer = o->AddComponent<EnemyMove>();
  racer->PatrollPoints = Points({Vec3(2, 0, 10), Vec3(2, 0, 20)});
  racer->RandomWalk = false;
  racer->feedBackDeath = Feedback(*o, "Death");
  tw_.Step();
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_TRUE(racer->isPatrolling);
  tw_.StepSeconds(1.0f);
  EXPECT_GT(o->Position().z, 1.0f);
  // Another racer's name comes first, to show that the event alone does not stop this one.
  MMGameEvent::Trigger(GameEventNames::ELEMINATE, engine::ValueText("Player1"));
  EXPECT_TRUE(racer->isPatrolling);
  MMGameEvent::Trigger(GameEventNames::ELEMINATE, engine::ValueText("Racer2"));
  EXPECT_FALSE(racer->isPatrolling);
  EXPECT_TRUE(tw_.log().Contains("Player Death:Racer2"));
  EXPECT_EQ(Played("Death"), 1);
  const Vec3 stopped = o->Position();
  // Checks at 1.9 and 2.1 seconds bracket the two second delay without depending on the exact
  // frame.
  tw_.StepSeconds(1.9f);
  EXPECT_TRUE(o->ActiveSelf());
  EXPECT_EQ(o->Position(), stopped);
  tw_.StepSeconds(0.2f);
  EXPECT_FALSE(o->ActiveSelf());
  // A new start brings it back to its start, patrolling.
  o->SetActive(true);
  // The test has switched the object back on by itself; what the event restores is the position
  // and the patrol.
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  EXPECT_EQ(o->Position(), Vec3(2.0f, 0.0f, 0.0f));
  EXPECT_TRUE(racer->isPatrolling);
  MMGameEvent::Trigger(GameEventNames::SectionCompleted);
  EXPECT_FALSE(racer->isPatrolling);
}

TEST_F(BotsTest, AGuardFacesThePlayerInsideItsRadius) {
  SceneObject* guard = tw_->CreateObject("Guard");
  auto* react = guard->AddComponent<EnemyReact>();
  react->m_RadiusTrigger = 4.0f;
  SceneObject* player = tw_->CreateObject("Player");
  player->SetTag("Player");
  player->SetPosition(Vec3(10.0f, 0.0f, 0.0f));
  player->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  player->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
  // Startup has to run before the trigger sphere can be read, and it must take its radius from
  // m_RadiusTrigger.
  tw_.Step(2);
  ASSERT_NE(react->sphereCol.Get(), nullptr);
  EXPECT_FLOAT_EQ(react->sphereCol->Radius(), 4.0f);
  EXPECT_FALSE(react->PlayerIsInTheArea);
  // The distance is the square root of 10, about 3.16, so the player is inside the radius of 4.
  // The height of 1 is deliberate: a guard looking straight at the player would have a forward y
  // of about 0.32, while the expected 0 means it turns level.
  player->SetPosition(Vec3(3.0f, 1.0f, 0.0f));
  tw_.Step(3);
  EXPECT_TRUE(react->PlayerIsInTheArea);
  EXPECT_NEAR(guard->Forward().x, 1.0f, 1e-4f);
  EXPECT_NEAR(guard->Forward().y, 0.0f, 1e-4f);
  player->SetPosition(Vec3(-20.0f, 0.0f, 0.0f));
  // Trigger contacts come out of physics steps, so a moved player is noticed after stepping and
  // not at once.
  tw_.Step(3);
  EXPECT_FALSE(react->PlayerIsInTheArea);
  EXPECT_EQ(react->playerTrans.Get(), nullptr);
}

TEST_F(BotsTest, TheFieldOfViewListsTargetsInItsConeEveryThirdOfASecond) {
  // Layer masks hold one bit per layer, so layer 9 is bit 9.
  constexpr int kTargets = 1 << 9;
  engine::Layers::SetName(9, "Targets");
  SceneObject* eye = tw_->CreateObject("Eye");
  auto* view = eye->AddComponent<FieldOfView>();
  view->viewRadius = 10.0f;
  view->viewAngle = 45.0f;
  view->targetMask = kTargets;
  view->obstacleMask = 1;
  struct Target {
    const char* name;
    Vec3 at;
    int layer;
    bool seen;
  };
  // Each entry fails at most one condition. "Edge" lies at about 44.4 degrees and is seen, so the
  // view angle of 45 counts to each side of forward. "Wide" lies at about 68 degrees, "Far" is
  // beyond the radius of 10, and "OtherLayer" is not in the target mask.
  const Target targets[] = {{"Ahead", {0, 0, 5}, 9, true},
                            {"Edge", {4.9f, 0, 5}, 9, true},
                            {"Wide", {5, 0, 2}, 9, false},
                            {"Far", {0, 0, 12}, 9, false},
                            {"OtherLayer", {0, 0, 3}, 0, false}};
  for (const Target& t : targets) {
    SceneObject* o = tw_->CreateObject(t.name);
    o->SetPosition(t.at);
    o->SetLayer(t.layer);
    o->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
  }
  tw_.Step();
  // One frame is too early for the first scan; 0.35 seconds is just past it.
  EXPECT_TRUE(view->visibleTargets.empty());
  tw_.StepSeconds(0.35f);
  std::set<std::string> seen;
  for (const auto& ref : view->visibleTargets)
    seen.insert(ref->Name());
  for (const Target& t : targets)
    EXPECT_EQ(seen.count(t.name) == 1, t.seen) << t.name;

  eye->SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));
  // With the eye turned by 90 degrees the two modes differ: a local angle of 0 points along x, a
  // global one still along z.
  EXPECT_NEAR(view->DirFromAngle(0.0f, false).x, 1.0f, 1e-5f);
  EXPECT_NEAR(view->DirFromAngle(0.0f, true).z, 1.0f, 1e-5f);
  SceneObject* wall = tw_->CreateObject("Wall");
  wall->SetPosition(Vec3(0.0f, 0.0f, -4.0f));
  wall->AddComponent<engine::BoxCollider>()->SetSize(Vec3(4.0f, 2.0f, 1.0f));
  // The cast takes a global angle, so 180 points down negative z despite the eye's turn. The wall
  // is centred at -4 and 1 deep, which puts its near face at 3.5.
  const ViewCastInfo hit = view->ViewCast(180.0f);
  EXPECT_TRUE(hit.hit);
  EXPECT_NEAR(hit.dst, 3.5f, 1e-3f);
  EXPECT_FLOAT_EQ(hit.angle, 180.0f);
  // A cast that meets nothing reports the full view radius and the point at its end.
  const ViewCastInfo miss = view->ViewCast(90.0f);
  EXPECT_FALSE(miss.hit);
  EXPECT_FLOAT_EQ(miss.dst, 10.0f);
  EXPECT_NEAR(miss.point.x, 10.0f, 1e-4f);
}

}  // namespace
