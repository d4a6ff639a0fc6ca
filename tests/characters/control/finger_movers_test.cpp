/*
 * Tests the components that turn swipes and touches into movement: a runner, a ball thrown by a
 * swipe, sideways and cursor movers, a body dragged over the ground, a swipe logger and an
 * on-screen joystick. Input reaches them in two ways. Swipe gestures and game events are published
 * straight to their listeners, so their effect can be checked on the next line, whereas touches
 * and pointer moves are stored in the static Input and take effect only when the world is stepped.
 * The fixtures reset Input before and after each test so that no touch carries over.
 */
#include "characters/control/finger_movers.h"

#include <gtest/gtest.h>

#include <string>

#include "characters/crowd/formation.h"
#include "characters/runners/swipe_runner.h"
#include "flow/game_event_names.h"
#include "flow/level_section_spawner.h"
#include "platform/event_bus.h"
#include "platform/input/input.h"
#include "support/test_world.h"

using namespace engine;
namespace names = GameEventNames;

namespace {

// Only the direction is filled in. Listeners run inside Publish, so flags such as isSliding have
// changed by the time this returns.
void Swipe(SwipeDirection d) {
  SwipeGesture g;
  g.Direction = d;
  EventBus<SwipeGesture>::Publish(g);
}

class SwipeRunner : public ::testing::Test {
 protected:
  SwipeRunner() {
    Physics::ResetSettings();
    Input::Reset();
  }
  ~SwipeRunner() override { Input::Reset(); }

  // The capsule is 2 high about a centre at 1, so its foot is at the object's origin. The capsule
  // and the animator are both assigned before the first frame; without an animator the runner logs
  // a message.
  SwipeAndRunAction* Runner(float y = 0.0f) {
    SceneObject* o = tw->CreateObject("Runner");
    o->SetPosition(Vec3(0.0f, y, 0.0f));
    capsule = o->AddComponent<CapsuleCollider>();
    capsule->SetHeight(2.0f);
    capsule->SetCenter(Vec3(0.0f, 1.0f, 0.0f));
    auto* r = o->AddComponent<SwipeAndRunAction>();
    r->CapsulColl = capsule;
    anim = o->AddComponent<AnimationController>();
    for (const char* s : {"Idle", "Run", "Jump", "Slide", "Left", "Right"})
      anim->AddState({s, 10.0f, true, {}, {}});
    for (const char* t : {"run", "jumpUp", "slide", "left", "right"})
      anim->AddParameter(t, AnimationController::ParameterType::Trigger);
    // Each trigger leads to a state of its own, so the state reached tells which trigger the
    // runner set.
    anim->AddTransition({"", "Run", {{"run"}}});
    anim->AddTransition({"", "Jump", {{"jumpUp"}}});
    anim->AddTransition({"", "Slide", {{"slide"}}});
    anim->AddTransition({"", "Left", {{"left"}}});
    anim->AddTransition({"", "Right", {{"right"}}});
    r->AnimChar = anim;
    tw.Step();
    return r;
  }

  TestWorld tw{1.0f / 60.0f};
  CapsuleCollider* capsule = nullptr;
  AnimationController* anim = nullptr;
};

TEST_F(SwipeRunner, RunsFromHalfToFullSpeedOverOneAndAHalfSecondsFromTheSectionStart) {
  auto* r = Runner();
  tw.Step(5);
  EXPECT_EQ(r->Owner().Position().z, 0.0f) << "idle until the section starts";
  MMGameEvent::Trigger(names::SectionStart);
  // Half of the full 10, set while the event is handled. The rise is linear: after 0.75 s it
  // stands at 5 + 5 x 0.75 / 1.5 = 7.5, and a second later the 1.5 s are over and it stays at 10.
  EXPECT_FLOAT_EQ(r->RunSpeed, 5.0f);
  tw.Step();
  EXPECT_TRUE(anim->IsInState("Run"));
  tw.StepSeconds(0.75f);
  EXPECT_NEAR(r->RunSpeed, 7.5f, 0.2f);
  tw.StepSeconds(1.0f);
  EXPECT_FLOAT_EQ(r->RunSpeed, 10.0f);
  const float z = r->Owner().Position().z;
  tw.StepSeconds(1.0f);
  EXPECT_NEAR(r->Owner().Position().z - z, 10.0f, 0.2f);
  MMGameEvent::Trigger(names::SectionCompleted);
  const float stopped = r->Owner().Position().z;
  tw.Step(10);
  EXPECT_EQ(r->Owner().Position().z, stopped);
  // A new start runs again; the player's death stops it.
  MMGameEvent::Trigger(names::SectionStart);
  tw.Step(10);
  EXPECT_GT(r->Owner().Position().z, stopped);
  MMGameEvent::Trigger(names::GameOver, "Player");
  EXPECT_TRUE(r->isDead);
  const float dead = r->Owner().Position().z;
  tw.Step(10);
  EXPECT_EQ(r->Owner().Position().z, dead);
}

TEST_F(SwipeRunner, SideStepsAddUpWithNoLaneLimit) {
  auto* r = Runner();
  r->xMin = -3.0f;
  // The swipes come one frame apart, and each adds its own step of 2, giving -6 in all. That is
  // well past the xMin of -3, which does not hold the runner back.
  for (int i = 0; i < 3; ++i) {
    Swipe(SwipeDirection::Left);
    tw.Step();
  }
  EXPECT_TRUE(anim->IsInState("Left"));
  tw.StepSeconds(1.0f);
  EXPECT_NEAR(r->Owner().Position().x, -6.0f, 1e-3f);
  Swipe(SwipeDirection::Right);
  tw.StepSeconds(1.0f);
  EXPECT_NEAR(r->Owner().Position().x, -4.0f, 1e-3f);
  EXPECT_EQ(r->curSwipeDirection, SwipeDirection::Right);
  EXPECT_TRUE(tw.log().Contains("SwipeDirection: Right"));
}

TEST_F(SwipeRunner, AJumpIgnoresASecondUpTakesASlideAndLandsAtExactlyZero) {
  auto* r = Runner(0.37f);
  Swipe(SwipeDirection::Up);
  tw.StepSeconds(0.5f);
  EXPECT_TRUE(r->isJumping);
  const float high = r->Owner().Position().y;
  EXPECT_GT(high, 1.5f);
  Swipe(SwipeDirection::Up);  // ignored: no second climb
  Swipe(SwipeDirection::Down);
  EXPECT_TRUE(r->isSliding);
  tw.StepSeconds(0.4f);
  // A jump climbs 2 from where it began, so 2.37 is the ceiling; a second climb started in the air
  // would break through it.
  EXPECT_LT(r->Owner().Position().y, 0.37f + 2.0f + 1e-3f);
  tw.StepSeconds(1.0f);
  EXPECT_FALSE(r->isJumping);
  // Landing sets the height to zero and not back to the 0.37 the runner started from.
  EXPECT_EQ(r->Owner().Position().y, 0.0f);
}

TEST_F(SwipeRunner, ASlideHalvesTheCapsuleAndRestoresItAfterTwoRealSecondsEvenWhilePaused) {
  auto* r = Runner();
  Swipe(SwipeDirection::Down);
  EXPECT_FLOAT_EQ(capsule->Height(), 1.0f);
  // With a height of 1 about 0.3 the capsule reaches from -0.2 to 0.8, where it reached from 0 to
  // 2 before.
  EXPECT_FLOAT_EQ(capsule->Center().y, 0.3f);
  // If this counted, the height would be halved again to 0.5, and the halved size could be taken
  // for the one to restore.
  Swipe(SwipeDirection::Down);  // ignored while sliding
  EXPECT_FLOAT_EQ(capsule->Height(), 1.0f);
  // Game time stands still from here, so only a timer on real time can end the slide between the
  // checks at 1.9 and 2.1 seconds.
  tw->SetTimeScale(0.0f);
  tw.StepSeconds(1.9f);
  EXPECT_TRUE(r->isSliding);
  tw.StepSeconds(0.2f);
  EXPECT_FALSE(r->isSliding);
  EXPECT_FLOAT_EQ(capsule->Height(), 2.0f);
  EXPECT_FLOAT_EQ(capsule->Center().y, 1.0f);
}

TEST_F(SwipeRunner, BodyModeMovesTheBodyEveryStepAndAMissingAnimatorIsReported) {
  SceneObject* o = tw->CreateObject("Runner");
  o->AddComponent<PhysicsBody>()->SetKinematic(true);
  auto* r = o->AddComponent<SwipeAndRunAction>();
  r->BMoveType = SwipeAndRunAction::BodyMoveType::MoveRigibody;
  r->RunSpeed = 4.0f;
  tw.Step();
  EXPECT_TRUE(tw.log().Contains("No Animator was set.."));
  MMGameEvent::Trigger(names::SectionStart);
  // The rise from 2 to 4 covers 3 x 1.5 = 4.5, and the remaining 1.5 s at full speed cover 6,
  // which makes 10.5.
  tw.StepSeconds(3.0f);
  // Half speed for a frame, rising to full in 1.5 s: 3 s minus 0.75 s of lost distance's half.
  EXPECT_NEAR(o->Position().z, 4.0f * 3.0f - 0.5f * 2.0f * 1.5f, 0.3f);
}

// A body throwable by a swipe of the first touch.
class SwipeThrow : public ::testing::Test {
 protected:
  SwipeThrow() { Input::Reset(); }
  ~SwipeThrow() override { Input::Reset(); }

  // Kinematic until thrown, so a body that is no longer kinematic shows that a throw took place.
  // With a mass of 1 and no gravity its velocity comes from the push alone.
  SwipeScript* Throwable() {
    SceneObject* o = tw->CreateObject("Ball");
    o->AddComponent<SphereCollider>();
    auto* body = o->AddComponent<PhysicsBody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    body->SetMass(1.0f);
    auto* s = o->AddComponent<SwipeScript>();
    tw.Step();
    return s;
  }

  TestWorld tw{1.0f / 50.0f};
};

TEST_F(SwipeThrow, AQuickerSwipePushesHarderForwardAndAlongTheSwipe) {
  tw->SetFixedDeltaTime(1.0f / 50.0f);
  for (const float seconds : {0.1f, 0.5f}) {
    SwipeScript* s = Throwable();
    Input::TouchBegin(0, Vec2(500.0f, 300.0f));
    tw.Step();
    Input::TouchMove(0, Vec2(540.0f, 400.0f));
    // The frame that reads the end of the touch counts towards the interval, so one frame is taken
    // off here. For 0.1 s that is four frames of 0.02 s held and a fifth for the end.
    tw.StepSeconds(seconds - tw.dt());
    Input::TouchEnd(0);
    tw.Step(2);  // read in the frame's update, felt at the next step
    EXPECT_NEAR(s->timeInterval, seconds, 1e-3f);
    // The direction runs from the end of the swipe back to its start: 500 - 540 = -40 and 300 -
    // 400 = -100. The push goes the opposite way.
    EXPECT_FLOAT_EQ(s->direction.x, -40.0f);
    EXPECT_FLOAT_EQ(s->direction.y, -100.0f);
    auto* body = s->Owner().GetComponent<PhysicsBody>();
    EXPECT_FALSE(body->IsKinematic());
    // One step of (40, 100, 50 / interval) on a mass of 1.
    const Vec3 v = body->Velocity() / tw->FixedDeltaTime();
    // The forward push is 50 / 0.1 = 500 for the quick swipe and 50 / 0.5 = 100 for the slow one;
    // the sideways and upward parts depend on the swipe's length alone.
    EXPECT_NEAR(v.z, 50.0f / seconds, 0.05f * 50.0f / seconds);
    EXPECT_NEAR(v.x, 40.0f, 1.0f);
    EXPECT_NEAR(v.y, 100.0f, 2.5f);
    SceneObject* o = &s->Owner();
    tw.StepSeconds(2.9f);
    EXPECT_TRUE(o->ActiveSelf());
    // The ball is destroyed during the next wait, so it is watched through a Ref, which then turns
    // empty, and not through the plain pointer.
    Ref<SceneObject> gone(o);
    tw.StepSeconds(0.2f);
    EXPECT_FALSE(gone) << "gone 3 s after the throw";
  }
}

TEST_F(SwipeThrow, NoThrowWithoutAPressOrWhileTheClockStandsStill) {
  SwipeScript* s = Throwable();
  auto* body = s->Owner().GetComponent<PhysicsBody>();
  // An end whose press this component never saw.
  Input::TouchBegin(0, Vec2(100.0f, 100.0f));
  // Disabled for the one frame that carries the press, so that it sees the end without the
  // beginning.
  s->SetEnabled(false);
  tw.Step();
  s->SetEnabled(true);
  Input::TouchEnd(0);
  tw.Step();
  EXPECT_TRUE(body->IsKinematic());
  // Pressed and released with game time stopped: no time went by.
  tw->SetTimeScale(0.0f);
  // The interval is zero here, and 50 / interval would have no finite value, so no throw may come
  // of it.
  Input::TouchBegin(0, Vec2(100.0f, 100.0f));
  tw.Step();
  Input::TouchEnd(0);
  tw.Step();
  EXPECT_TRUE(body->IsKinematic());
  tw->SetTimeScale(1.0f);
  tw.Step(5);
  EXPECT_EQ(body->Velocity(), Vec3(0.0f));
  EXPECT_TRUE(s->Owner().ActiveSelf());
}

class FingerMove : public ::testing::Test {
 protected:
  FingerMove() {
    Physics::ResetSettings();
    Input::Reset();
  }
  ~FingerMove() override { Input::Reset(); }
  // The first touch moved by `dx`, `dy` pixels in each of `frames` frames.
  void Drag(float dx, float dy, int frames) {
    Vec2 at(500.0f, 500.0f);
    Input::TouchBegin(0, at);
    tw.Step();
    for (int i = 0; i < frames; ++i) {
      at += Vec2(dx, dy);
      Input::TouchMove(0, at);
      tw.Step();
    }
    Input::TouchEnd(0);
    tw.Step();
  }
  TestWorld tw{0.1f};
};

TEST_F(FingerMove, MoveByFingerSlidesSidewaysByTheTouchMovementWithinItsBand) {
  SceneObject* parent = tw->CreateObject("Parent");
  // Far from the origin, so that a band applied in world space would give a different local
  // position.
  parent->SetPosition(Vec3(100.0f, 0.0f, 0.0f));
  SceneObject* o = tw->CreateObject("Moved", parent);
  o->SetLocalPosition(Vec3(0.0f, 1.0f, 2.0f));
  auto* m = o->AddComponent<MoveByFinger>();
  m->m_TransToMove = o;
  m->LocalMovement = true;
  m->mXMin = -3.0f;
  m->mXMax = 3.0f;
  m->m_speedModifier = 0.1f;
  Drag(50.0f, 80.0f, 4);  // 50 px x 0.1 x 0.1 s = 0.5 a frame
  EXPECT_NEAR(o->LocalPosition().x, 2.0f, 1e-4f);
  EXPECT_EQ(o->LocalPosition().y, 1.0f);
  EXPECT_EQ(o->LocalPosition().z, 2.0f);
  Drag(50.0f, 0.0f, 4);
  EXPECT_NEAR(o->LocalPosition().x, 3.0f, 1e-4f);
  // In world space the object is at x = 103. The drag would bring it to 102.5, and the band of -3
  // to 3 then pulls it in to 3.
  m->LocalMovement = false;
  Drag(-50.0f, 0.0f, 1);
  EXPECT_NEAR(o->Position().x, 3.0f, 1e-4f) << "clamped in world space";
}

// With a crowd in the scene the band starts where the crowd starts.
TEST_F(FingerMove, CursorBandStartsAtTheCrowdsStart) {
  auto* crowd = tw->CreateObject("Crowd")->AddComponent<PlayerFormatCtrl>();
  crowd->StartingPos = Vec3(0.0f, 0.0f, 5.0f);
  SceneObject* o = tw->CreateObject("CursorCtrl");
  SceneObject* cursor = tw->CreateObject("Cursor");
  auto* c = o->AddComponent<MyCursor>();
  c->m_TransToMove = cursor;
  tw.Step();
  MMGameEvent::Trigger(names::SectionStart);
  // The cursor starts at the far end of its band: the crowd's z of 5 plus a depth of 10.
  EXPECT_EQ(cursor->Position(), Vec3(0.0f, 0.0f, 15.0f));
}

TEST_F(FingerMove, CursorMovesInItsBandFromTheStartUntilTheAttemptEnds) {
  SceneObject* o = tw->CreateObject("CursorCtrl");
  // Section ends are matched against this tag further down.
  o->SetTag("Player1");
  SceneObject* cursor = tw->CreateObject("Cursor");
  SceneObject* marker = tw->CreateObject("Marker", cursor);
  marker->SetActive(false);
  auto* c = o->AddComponent<MyCursor>();
  c->m_TransToMove = cursor;
  c->m_speedModifier = 0.1f;
  tw.Step();
  Drag(50.0f, 50.0f, 2);
  EXPECT_EQ(cursor->Position(), Vec3(0.0f)) << "not before the section starts";
  MMGameEvent::Trigger(names::SectionStart);
  EXPECT_TRUE(tw.log().Contains("MyCursor SectionStart"));
  EXPECT_TRUE(marker->ActiveSelf());
  EXPECT_EQ(cursor->Position(), Vec3(0.0f, 0.0f, 10.0f));
  Drag(50.0f, -50.0f, 2);  // the band starts at the crowd's start
  // Each frame moves it 50 x 0.1 x 0.1 = 0.5, so two frames give 1. Vertical finger movement goes
  // into z, here from 10 down to 9.
  EXPECT_NEAR(cursor->Position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(cursor->Position().z, 9.0f, 1e-4f);
  Drag(0.0f, -50.0f, 40);
  EXPECT_NEAR(cursor->Position().z, 0.0f, 1e-4f);
  Drag(0.0f, 50.0f, 40);
  EXPECT_NEAR(cursor->Position().z, 10.0f, 1e-4f) << "the band is mYMax deep";

  // A throw landing further on moves the band there.
  MMGameEvent::Trigger(names::CHECKPOS, Vec3(3.0f, 0.5f, 20.0f));
  // The x of the landing point is dropped, and the cursor goes to the far end of the moved band,
  // 20 + 10 = 30.
  EXPECT_EQ(c->lastPlayerPos, Vec3(0.0f, 0.5f, 20.0f));
  EXPECT_EQ(cursor->Position(), Vec3(0.0f, 0.5f, 30.0f));
  // A point behind the current start leaves the band where it is.
  MMGameEvent::Trigger(names::CHECKPOS, Vec3(0.0f));
  EXPECT_TRUE(c->canMove);
  EXPECT_EQ(cursor->Position(), Vec3(0.0f, 0.5f, 30.0f));

  // Another's section end does not stop it; its own before the last section does.
  LevelSectionSpawner* builder = tw->CreateObject("Builder")->AddComponent<LevelSectionSpawner>();
  builder->listSections = {tw->CreateObject("S1"), tw->CreateObject("S2")};
  // The first of two sections, so the player's own section end has to stop the cursor; with 2 it
  // is the last one and does not.
  builder->CurSectionNum = 1;
  MMGameEvent::Trigger(names::SECTIONDONE, "Enemy");
  EXPECT_TRUE(c->canMove);
  MMGameEvent::Trigger(names::SECTIONDONE, "Player1");
  EXPECT_FALSE(c->canMove);
  MMGameEvent::Trigger(names::SectionStart);
  builder->CurSectionNum = 2;
  MMGameEvent::Trigger(names::SECTIONDONE, "Player1");
  EXPECT_TRUE(c->canMove) << "after the last section it stays movable";
  for (const char* end : {names::GameOver, names::SectionCompleted}) {
    MMGameEvent::Trigger(names::SectionStart);
    cursor->SetPosition(Vec3(2.0f, 0.0f, 15.0f));
    MMGameEvent::Trigger(end);
    EXPECT_FALSE(c->canMove) << end;
    // Back to where the first section began: the band no longer starts at the landing point of z =
    // 20.
    EXPECT_EQ(cursor->Position(), Vec3(0.0f, 0.0f, 10.0f)) << end;
  }
}

// A main camera 10 above the origin looking straight down, and a body to drag on the ground.
TEST_F(FingerMove, CharacterTouchMoveDragsTheBodyOnTheGroundInsideItsBoxWhileDragging) {
  SceneObject* cam = tw->CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->SetPosition(Vec3(0.0f, 10.0f, -5.0f));
  cam->SetRotation(Euler(90.0f, 0.0f, 0.0f));
  auto* camera = cam->AddComponent<Camera>();
  SceneObject* o = tw->CreateObject("Player");
  o->SetPosition(Vec3(0.0f, 0.0f, -5.0f));
  auto* body = o->AddComponent<PhysicsBody>();
  body->SetKinematic(true);
  auto* m = o->AddComponent<CharacterTouchMove>();
  m->rgb = body;
  tw.Step();
  // Turns a ground point into the pixel that shows it, so the finger's positions can be given in
  // world units.
  const auto px = [&](const Vec3& world) { return Vec2(camera->WorldToScreenPoint(world)); };
  Input::PointerDown(px(Vec3(0.0f, 0.0f, -5.0f)));
  tw.Step();
  Input::PointerMove(px(Vec3(2.0f, 0.0f, -3.0f)));
  tw.Step(2);
  EXPECT_NEAR(o->Position().x, 2.0f, 1e-2f);
  EXPECT_NEAR(o->Position().z, -3.0f, 1e-2f);
  Input::PointerMove(px(Vec3(7.0f, 0.0f, 0.0f)));
  tw.Step(2);
  // The finger's point (7, 0) lies outside the box, and each axis is clamped by itself. Together
  // with the opposite corner below, the box spans -4.59 to 4.59 in x and -9.69 to -1.2 in z.
  EXPECT_NEAR(o->Position().x, 4.59f, 1e-4f);
  EXPECT_NEAR(o->Position().z, -1.2f, 1e-4f);
  Input::PointerMove(px(Vec3(-7.0f, 0.0f, -11.0f)));
  tw.Step(2);
  EXPECT_NEAR(o->Position().x, -4.59f, 1e-4f);
  EXPECT_NEAR(o->Position().z, -9.69f, 1e-4f);
  Input::PointerUp(px(Vec3(-7.0f, 0.0f, -11.0f)));
  tw.Step();
  // Not dragging: the box is not enforced.
  o->SetPosition(Vec3(7.0f, 0.0f, 2.0f));
  tw.Step(2);
  EXPECT_EQ(o->Position(), Vec3(7.0f, 0.0f, 2.0f));
  // Smooth: at most SmoothSpeed a second.
  o->SetPosition(Vec3(0.0f, 0.0f, -5.0f));
  m->SmoothMove = true;
  m->SmoothSpeed = 5.0f;
  Input::PointerDown(px(Vec3(0.0f, 0.0f, -5.0f)));
  tw.Step();
  Input::PointerMove(px(Vec3(3.0f, 0.0f, -5.0f)));
  // Three frames of 0.1 s at 5 a second allow 1.5 units, half of the way to the finger.
  tw.Step(3);
  EXPECT_NEAR(body->Position().x, 1.5f, 0.05f);
}

TEST(SwipeAction, LogsEachSwipesDestinationAngleDirectionLengthAndOrigin) {
  TestWorld tw;
  tw->CreateObject("Debug")->AddComponent<SwipeAction>();
  SwipeGesture g;
  g.Direction = SwipeDirection::Up;
  g.StartPosition = Vec2(10.0f, 20.0f);
  g.EndPosition = Vec2(10.0f, 220.0f);
  g.Angle = 90.0f;
  g.Length = 200.0f;
  EventBus<SwipeGesture>::Publish(g);
  for (const char* line : {"SwipeDestination: (10, 220)", "SwipeAngle: 90", "SwipeDirection: Up",
                           "SwipeLength: 200", "SwipeOrigin: (10, 20)"}) {
    EXPECT_TRUE(tw.log().Contains(line)) << line;
  }
}

TEST(JoystickEventU, TheOnScreenJoystickRaisesItsValueEveryFrame) {
  TestWorld tw;
  auto* stick = tw->CreateObject("Stick")->AddComponent<OnScreenJoystick>();
  JoystickEventU& event = stick->OnValue;
  std::vector<Vec2> got;
  event.AddListener([&](const Vec2& v) { got.push_back(v); });
  tw.Step();
  stick->SetDirection(Vec2(0.5f, -2.0f));
  tw.Step(2);
  // One call for each of the three frames, including the first, when the stick was still at rest.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], Vec2(0.0f));
  // The y of -2 is cut to -1 while x keeps its 0.5: each axis is clamped by itself, and the vector
  // is not scaled to length 1.
  EXPECT_EQ(got[2], Vec2(0.5f, -1.0f));
}

}  // namespace
