/*
 * Tests rocket placement, the bomb plane and homing bodies, each in a small world built by hand.
 * Most steps are driven by named game events or simulated touches, followed by world steps that
 * let components react. Placement spends a rocket budget shown on the HUD, and the reticle sticks
 * a mount to a surface and then pushes the body it hit. The plane hands bombs from a pool to its
 * holder and releases them while ready. The homing tests measure turn rates and flight with no
 * event needed to start them.
 */
#include "weapons/bombs/rockets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "hud/gui_manager.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/pool_lifecycle.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "support/game_event_log.h"
#include "support/general_pool.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using Korvani::Tools::GUIManager;
namespace names = GameEventNames;

// The HUD's rocket buttons and bomb icons, as the content lays them out.
struct Hud {
  explicit Hud(TestWorld& tw, int icons = 0) {
    SceneObject* root = tw->CreateObject("UI");
    // The root stays inactive until the buttons, label and icons are assigned, so the manager is
    // complete when it becomes active. The other setups here build their pool, manager and plane
    // the same way.
    root->SetActive(false);
    gui = root->AddComponent<GUIManager>();
    SceneObject* panel = tw->CreateObject("RocketPanel", root);
    auto button = [&](const char* name) {
      return tw->CreateObject(name, panel)->AddComponent<engine::Button>();
    };
    gui->ROCKETADDBTN = button("ROCKETADDBTN");
    gui->ROCKETREMOVEBTN = button("ROCKETREMOVEBTN");
    gui->ROCKETCONFIRMBTN = button("ROCKETCONFIRMBTN");
    gui->ROCKETBOOSTBTN = button("ROCKETBOOSTBTN");
    gui->ROCKETRETRYBTN = button("ROCKETRETRYBTN");
    gui->ROCKETAVAILABLETEXT =
        tw->CreateObject("Available", root)->AddComponent<engine::TextLabel>();
    gui->BombUIReady = tw->CreateObject("Ready", root)->AddComponent<engine::Image>();
    // The icon count matters to the plane: with four icons it reports four bomb slots.
    for (int i = 0; i < icons; ++i)
      gui->HudBulletsYellow.emplace_back(
          tw->CreateObject("Icon", root)->AddComponent<engine::Image>());
    root->SetActive(true);
  }
  static bool Shown(const engine::Ref<engine::Button>& b) { return b->Owner().ActiveSelf(); }
  GUIManager* gui = nullptr;
};

class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
    SceneObject* pool = tw->CreateObject("SectionPool");
    pool->SetActive(false);
    sectionPool = pool->AddComponent<ZINTMultiObjectPooler>();
    // Three pooled rockets exceed the budget of two, so the budget is what limits the adds unless
    // a test uses up the pool.
    sectionPool->Pool = {{rocket, 3, false, true}};
    pool->SetActive(true);
    SceneObject* m = tw->CreateObject("Rockets");
    m->SetActive(false);
    manager = m->AddComponent<RocketManager>();
    manager->PrefabRocket = rocket;
    m->SetActive(true);
    tw.Step();
    MMGameEvent::Trigger(names::SectionStart);
  }
  void TearDown() override { engine::Input::Reset(); }
  static void Raise(const char* name) { MMGameEvent::Trigger(name); }
  std::string Available() const { return hud.gui->ROCKETAVAILABLETEXT->GetText(); }

  TestWorld tw;
  // Must stay below tw, because members are constructed in declaration order and the HUD creates
  // its objects in that world.
  Hud hud{tw};
  engine::TemplatePtr rocket = engine::MakeTemplate("PlacedRocket", nullptr);
  GameEventLog* log = nullptr;
  ZINTMultiObjectPooler* sectionPool = nullptr;
  RocketManager* manager = nullptr;
};

// Follows the budget through adds and removes. An add takes effect only if the previous rocket has
// been placed, which CANADDNEWROCKET reports, and only while the budget lasts. Each successful add
// lowers the shown number by one and each remove raises it.
TEST_F(Placement, BudgetAgainstTheButtons) {
  EXPECT_EQ(Available(), "2");
  EXPECT_FALSE(Hud::Shown(hud.gui->ROCKETCONFIRMBTN));
  EXPECT_TRUE(Hud::Shown(hud.gui->ROCKETADDBTN));
  // Two adds without placing the first add one rocket.
  Raise(names::ROCKETADD);
  Raise(names::ROCKETADD);
  EXPECT_EQ(manager->AllRocketsAdded.size(), 1u);
  EXPECT_EQ(Available(), "1");
  EXPECT_TRUE(Hud::Shown(hud.gui->ROCKETCONFIRMBTN));
  EXPECT_TRUE(Hud::Shown(hud.gui->ROCKETREMOVEBTN));
  Raise(names::CANADDNEWROCKET);
  Raise(names::ROCKETADD);
  EXPECT_EQ(manager->AllRocketsAdded.size(), 2u);
  EXPECT_EQ(Available(), "0");
  // A third add disables the add button; a remove gives one back and enables it.
  Raise(names::CANADDNEWROCKET);
  Raise(names::ROCKETADD);
  EXPECT_FALSE(hud.gui->ROCKETADDBTN->Interactable());
  EXPECT_EQ(manager->AllRocketsAdded.size(), 2u);
  Raise(names::ROCKETREMOVE);
  EXPECT_TRUE(hud.gui->ROCKETADDBTN->Interactable());
  EXPECT_EQ(Available(), "1");
  EXPECT_EQ(manager->AllRocketsAdded.size(), 1u);
  Raise(names::ROCKETREMOVE);
  // No rocket is left by now, so this remove only logs its message and the budget is not raised
  // further.
  Raise(names::ROCKETREMOVE);
  EXPECT_FALSE(Hud::Shown(hud.gui->ROCKETCONFIRMBTN));
  EXPECT_TRUE(tw.log().Contains("ALL REMOVED ALREADY"));
}

// The second rocket is never placed before the restart, yet a later add still goes through, so
// restarting also lifts the wait for placement.
TEST_F(Placement, RetryRestoresTheBudgetAndAnEmptyPoolStillSpendsIt) {
  Raise(names::ROCKETADD);
  Raise(names::CANADDNEWROCKET);
  Raise(names::ROCKETADD);
  EXPECT_EQ(manager->MaxRocketLevel, 0);
  Raise(names::SectionPrepare);
  Raise(names::SectionStart);
  EXPECT_EQ(manager->MaxRocketLevel, 2);
  EXPECT_EQ(Available(), "2");
  // Active objects count as taken, so this leaves the pool with nothing to hand out. The next add
  // then lowers the budget from 2 to 1 without adding a rocket.
  for (const auto& o : sectionPool->_pooledSceneObjects)
    o->SetActive(true);
  Raise(names::ROCKETADD);
  EXPECT_TRUE(manager->AllRocketsAdded.empty());
  EXPECT_EQ(manager->MaxRocketLevel, 1);
}

// A rocket with its mount over a camera that looks down +Z at a wall and a refused floor.
class Reticle : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
    SceneObject* cam = tw->CreateObject("Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
    SceneObject* cart = tw->CreateObject("Cart");
    // The box is 1 deep and centred at z 10, so the face towards the camera lies at 9.5. Centre
    // projects a point on that face, and a placed mount is expected there because yOffset is 0.
    cart->SetPosition(Vec3(0.0f, 0.0f, 10.0f));
    cart->SetTag("Cart");
    cartBody = cart->AddComponent<engine::PhysicsBody>();
    // Without gravity the cart stays in front of the camera, and forward speed can be put down to
    // the rocket's pushes.
    cartBody->SetUseGravity(false);
    cart->AddComponent<engine::BoxCollider>()->SetSize(Vec3(40.0f, 40.0f, 1.0f));
    SceneObject* rocketObj = tw->CreateObject("Rocket");
    reticle = rocketObj->AddComponent<MoveTargetReticle>();
    reticle->m_TransToMove = tw->CreateObject("Mount", rocketObj);
    reticle->yOffset = 0.0f;
    reticle->CooldownDuration = 0.0f;
    reticle->PushForce = 2.0f;
    renderer = tw->CreateObject("Shell", rocketObj)->AddComponent<engine::Renderer>();
    reticle->RocketRendere = {renderer};
    reticle->MaterialMove = engine::MakeMaterial("Move");
    reticle->MaterialNormal = engine::MakeMaterial("Normal");
    reticle->MaterialNotAllowed = engine::MakeMaterial("NotAllowed");
    tw.Step();
  }
  void TearDown() override { engine::Input::Reset(); }
  engine::Vec2 Centre() const {
    const Vec3 p = camera->WorldToScreenPoint(Vec3(0.0f, 0.0f, 9.5f));
    return engine::Vec2(p.x, p.y);
  }
  // The touch begins one pixel away on both axes, so the move to the target is a real change of
  // position. Each phase gets its own frame, since begin, move and end in a single frame could
  // hide one another.
  void Drag(const engine::Vec2& to) {
    engine::Input::TouchBegin(0, to + engine::Vec2(1.0f));
    tw.Step();
    engine::Input::TouchMove(0, to);
    tw.Step();
    engine::Input::TouchEnd(0);
    tw.Step();
  }
  // Counts pushes by their log line, matching the whole text, so other messages do not add to the
  // number.
  int Boosts() {
    int n = 0;
    for (const auto& line : tw.log().lines())
      n += line.text == "BOOOOST" ? 1 : 0;
    return n;
  }
  const std::string& Shown() const { return renderer->SharedMaterials().at(0)->Name(); }

  TestWorld tw;
  GameEventLog* log = nullptr;
  engine::Camera* camera = nullptr;
  engine::PhysicsBody* cartBody = nullptr;
  MoveTargetReticle* reticle = nullptr;
  engine::Renderer* renderer = nullptr;
};

// A successful placement makes the mount a child of the hit body, turns it to face along +Z into
// the wall and ends dragging. The event it raises is the one that lets the rocket manager add
// another.
TEST_F(Reticle, DragSticksTheMountFacingIntoTheSurfaceAndPlacesIt) {
  Drag(Centre());
  SceneObject* mount = reticle->m_TransToMove.Get();
  EXPECT_EQ(mount->Parent(), cartBody->OwnerPtr());
  EXPECT_NEAR(mount->Position().z, 9.5f, 1e-3f);
  EXPECT_GT(glm::dot(mount->Forward(), Vec3(0.0f, 0.0f, 1.0f)), 0.999f);
  EXPECT_FALSE(reticle->CanMove);
  EXPECT_EQ(log->CountName("CANADDNEWROCKET"), 1);
  EXPECT_EQ(Shown(), "Normal");
  // Shown reads only the first material slot; this checks that the renderer ends up with three.
  EXPECT_EQ(renderer->MaterialCount(), 3u);
}

TEST_F(Reticle, RefusedSurfaceLeavesTheRocketUnplacedAndDraggableAgain) {
  reticle->TagsCantAttach = {"Cart"};
  Drag(Centre());
  EXPECT_EQ(Shown(), "NotAllowed");
  EXPECT_TRUE(reticle->CanMove);
  EXPECT_EQ(log->CountName("CANADDNEWROCKET"), 0);
  reticle->TagsCantAttach.clear();
  // The same drag now succeeds, so a refusal leaves nothing behind that blocks a later placement.
  Drag(Centre());
  EXPECT_FALSE(reticle->CanMove);
}

// FIREROCKET is a toggle: the first starts the pushes and the second stops them. Eight frames at
// one push every other frame give about 4, and the range 3 to 5 allows for which frame comes
// first.
TEST_F(Reticle, FiringPushesEveryOtherFrameUntilFiredAgain) {
  Drag(Centre());
  MMGameEvent::Trigger(names::FIREROCKET);
  EXPECT_TRUE(reticle->isBoosting);
  tw.Step(8);
  const int pushes = Boosts();
  EXPECT_GE(pushes, 3);
  EXPECT_LE(pushes, 5);
  EXPECT_GT(cartBody->Velocity().z, 0.0f);
  EXPECT_FLOAT_EQ(reticle->CooldownDuration, 0.0f);
  MMGameEvent::Trigger(names::FIREROCKET);
  tw.Step(4);
  EXPECT_EQ(Boosts(), pushes);
  EXPECT_TRUE(tw.log().Contains("BOOST STOPPED"));
}

TEST_F(Reticle, CooldownPacesThePushesAndKeepsItsTunedValue) {
  Drag(Centre());
  reticle->CooldownDuration = 0.5f;
  MMGameEvent::Trigger(names::FIREROCKET);
  tw.StepSeconds(1.2f);
  // Pushes fall at about 0, 0.5 and 1.0 s; the next would come at 1.5 s, after the 1.2 s stepped.
  EXPECT_EQ(Boosts(), 3);
  EXPECT_FLOAT_EQ(reticle->CooldownDuration, 0.5f);
}

engine::TemplatePtr DropBomb() {
  return engine::MakeTemplate(
      "PlaneBomb",
      [](SceneObject& o) {
        auto* body = o.AddComponent<engine::PhysicsBody>();
        // Kinematic and without gravity, so a bomb stays put in the holder. The release test
        // checks that letting go turns the kinematic state off.
        body->SetKinematic(true);
        body->SetUseGravity(false);
        o.AddComponent<engine::PoolLifecycle>();
      },
      "Bomb");
}

class Plane : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
    // Six bombs are enough for the longest test here, five releases plus the one then held, even
    // if no thrown bomb returns to the pool.
    pooler = MakeGeneralPool({{bombTemplate, 6, false, true}});
    SceneObject* p = tw->CreateObject("Plane");
    p->SetActive(false);
    p->SetPosition(Vec3(0.0f, 20.0f, 0.0f));
    plane = p->AddComponent<BombReleaseAutFly>();
    plane->prefabBomb = bombTemplate;
    plane->bombHolder = tw->CreateObject("Holder", p);
    p->SetActive(true);
    tw.StepSeconds(0.3f);
    MMGameEvent::Trigger(names::SectionStart);
  }
  void TearDown() override { engine::Input::Reset(); }
  void Throw() {
    engine::Input::PointerDown(engine::Vec2(10.0f));
    tw.Step();
    engine::Input::PointerUp(engine::Vec2(10.0f));
    tw.Step();
  }

  TestWorld tw;
  // Four icons give the plane its four slots. Like the template below, the HUD must exist before
  // SetUp builds the plane.
  Hud hud{tw, 4};
  engine::TemplatePtr bombTemplate = DropBomb();
  GameEventLog* log = nullptr;
  ObjectPooler* pooler = nullptr;
  BombReleaseAutFly* plane = nullptr;
};

TEST_F(Plane, ReleaseCarriesTheHolderForwardAndDropsTheHeldBomb) {
  EXPECT_EQ(plane->bombSlots, 4);
  SceneObject* first = plane->bomb.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Parent(), plane->bombHolder.Get());
  Throw();
  EXPECT_EQ(log->CountName("RELEASEBOMB"), 0);  // not ready yet
  MMGameEvent::Trigger(names::READYTOBOMB);
  EXPECT_TRUE(hud.gui->BombUIReady->Owner().ActiveSelf());
  Throw();
  EXPECT_EQ(log->CountName("PREPAREBOMB"), 1);
  ASSERT_EQ(log->CountName("RELEASEBOMB"), 1);
  // The event carries the holder's forward direction in EventPos. The plane's own bombDirection
  // adds 10 on world z, so a holder facing +Z gives (0, 0, 11).
  EXPECT_EQ(MMGameEvent::Current().EventPos, plane->bombHolder->Forward());
  EXPECT_EQ(first->Parent(), nullptr);
  EXPECT_FALSE(first->GetComponent<engine::PhysicsBody>()->IsKinematic());
  EXPECT_EQ(plane->bombDirection, plane->bombHolder->Forward() + Vec3(0.0f, 0.0f, 10.0f));
  ASSERT_NE(plane->bomb.Get(), nullptr);
  // A release takes the next bomb from the pool at once, so the holder is filled again with a
  // different object.
  EXPECT_NE(plane->bomb.Get(), first);
}

// The fourth throw uses the last slot and starts the cooldown, during which a fifth is ignored.
// After 2.1 s the thrown count is back at 0, and throwing works without another READYTOBOMB.
TEST_F(Plane, FourthReleaseCoolsDownAndTheSlotsComeBack) {
  MMGameEvent::Trigger(names::READYTOBOMB);
  for (int i = 0; i < 4; ++i)
    Throw();
  EXPECT_TRUE(plane->coolDownActive);
  EXPECT_EQ(plane->bombThrown, 4);
  Throw();
  EXPECT_EQ(log->CountName("RELEASEBOMB"), 4);
  tw.StepSeconds(2.1f);
  EXPECT_FALSE(plane->coolDownActive);
  EXPECT_EQ(plane->bombThrown, 0);
  EXPECT_TRUE(tw.log().Contains("COOLDOWN STOPPED"));
  Throw();
  EXPECT_EQ(log->CountName("RELEASEBOMB"), 5);
}

TEST_F(Plane, HitEndsReadinessAndAStartReusesTheHeldBomb) {
  SceneObject* held = plane->bomb.Get();
  // A repeated start keeps a bomb that is already held, so it does not use up a second one from
  // the pool.
  MMGameEvent::Trigger(names::SectionStart);
  EXPECT_EQ(plane->bomb.Get(), held);
  MMGameEvent::Trigger(names::READYTOBOMB);
  MMGameEvent::Trigger(names::PLANEHITTED);
  EXPECT_FALSE(plane->isReadyToThrow);
  EXPECT_FALSE(hud.gui->BombUIReady->Owner().ActiveSelf());
}

TEST_F(Plane, NoPooledBombAndNoIconsAreSkipped) {
  for (const auto& o : pooler->pooledObjects)
    o->SetActive(true);
  hud.gui->HudBulletsYellow.clear();
  // Drops the bomb fetched in SetUp; otherwise the start below would keep it and never ask the
  // exhausted pool.
  plane->bomb.Reset();
  MMGameEvent::Trigger(names::SectionStart);
  EXPECT_EQ(plane->bomb.Get(), nullptr);
  MMGameEvent::Trigger(names::READYTOBOMB);
  Throw();
  // The release event is still raised though there was no bomb to let go.
  EXPECT_EQ(log->CountName("RELEASEBOMB"), 1);
}

// Homing: a body flying +Z with its target off to the side.
TEST(Homing, MissileTurnsAtMostItsRatePerStepAndHitsOnce) {
  TestWorld tw;
  engine::Physics::ResetSettings();
  auto* log = tw->CreateObject("Log")->AddComponent<GameEventLog>();
  SceneObject* target = tw->CreateObject("PlayerPlane");
  target->SetPosition(Vec3(20.0f, 0.0f, 0.0f));
  target->SetTag("Player");
  target->AddComponent<engine::PhysicsBody>()->SetKinematic(true);
  target->AddComponent<engine::SphereCollider>()->SetRadius(1.0f);
  SceneObject* m = tw->CreateObject("Missile");
  auto* body = m->AddComponent<engine::PhysicsBody>();
  body->SetUseGravity(false);
  m->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  auto* missile = m->AddComponent<Missle>();
  missile->rocketRgb = body;
  missile->turn = 3.0f;
  missile->rocketSpeed = 10.0f;
  tw.Step();
  // The test never assigns rocketTarget; the missile has found the tagged plane by itself after
  // one step.
  EXPECT_EQ(missile->rocketTarget.Get(), target);
  const engine::Quat before = body->Rotation();
  tw.Step();
  const float turned = engine::Angle(before, body->Rotation());
  EXPECT_GT(turned, 0.5f);
  // The turn limit of 3 degrees applies to each physics step, and a frame may hold two of them,
  // hence 6.
  EXPECT_LE(turned, 3.0f * 2 + 1e-3f);  // one or two physics steps
  // At speed 10 this allows a path of 60 units, ample for a target 20 away even with the curve
  // flown at the start.
  tw.StepSeconds(6.0f);
  EXPECT_EQ(log->Count("PLANEHITTED:"), 1);
  EXPECT_FALSE(missile->canFly);
}

TEST(Homing, WithoutATargetMissilesFlyStraightAndFollowersStand) {
  TestWorld tw;
  engine::Physics::ResetSettings();
  SceneObject* m = tw->CreateObject("Missile");
  auto* body = m->AddComponent<engine::PhysicsBody>();
  body->SetUseGravity(false);
  m->AddComponent<Missle>()->rocketRgb = body;
  SceneObject* f = tw->CreateObject("Follower");
  f->SetPosition(Vec3(5.0f, 0.0f, 0.0f));
  auto* follower = f->AddComponent<MissileFollow>();
  // No object carries this tag, so the follower is ready but has nothing to follow. The other
  // follower keeps its default tag and is the one expected to log the request for a tag.
  follower->targetTag = "Nobody";
  follower->IsReady = true;
  SceneObject* e = tw->CreateObject("Untagged");
  e->SetPosition(Vec3(-5.0f, 0.0f, 0.0f));
  auto* untagged = e->AddComponent<MissileFollow>();
  untagged->IsReady = true;
  tw.StepSeconds(1.0f);
  EXPECT_NEAR(body->Position().x, 0.0f, 1e-4f);
  EXPECT_GT(body->Position().z, 8.0f);
  EXPECT_EQ(f->Position(), Vec3(5.0f, 0.0f, 0.0f));
  EXPECT_EQ(e->Position(), Vec3(-5.0f, 0.0f, 0.0f));
  EXPECT_TRUE(tw.log().Contains("Please enter the tag"));
}

TEST(Homing, FollowerTurnsByItsRateAndFliesOnPastTheFocusDistance) {
  TestWorld tw;
  SceneObject* goal = tw->CreateObject("Goal");
  goal->SetPosition(Vec3(30.0f, 0.0f, 0.0f));
  goal->SetTag("Goal");
  SceneObject* f = tw->CreateObject("Follower");
  auto* follower = f->AddComponent<MissileFollow>();
  follower->targetTag = "Goal";
  follower->faceTarget = true;
  follower->rotationSpeed = 1.0f;
  follower->speed = 10.0f;
  follower->IsReady = true;
  tw.Step();
  const Vec3 before = f->Forward();
  tw.Step();
  const float dt = 1.0f / 60.0f;
  // The rate is in radians per second: 1 rad/s over 1/60 s is about 0.95 degrees a frame. The
  // lower bound below rules out a follower that does not turn.
  EXPECT_LE(engine::Angle(before, f->Forward()), glm::degrees(1.0f * dt) + 1e-2f);
  EXPECT_GT(engine::Angle(before, f->Forward()), 0.1f);
  tw.StepSeconds(8.0f);
  EXPECT_FALSE(follower->isFollowingTarget);
  const Vec3 p = f->Position();
  tw.StepSeconds(0.5f);
  // Following has ended, yet the body keeps its speed: 10 units per second for 0.5 s is 5 units.
  EXPECT_NEAR(glm::length(f->Position() - p), 5.0f, 0.3f);
}

TEST(Homing, ForwardMoverFliesAndTurnsToItsTarget) {
  TestWorld tw;
  engine::Physics::ResetSettings();
  SceneObject* goal = tw->CreateObject("Goal");
  // Straight behind the mover, so it has to make a full half turn. A dot product above 0.99 means
  // it ends within about 8 degrees of the goal.
  goal->SetPosition(Vec3(0.0f, 0.0f, -30.0f));
  SceneObject* m = tw->CreateObject("Mover");
  m->AddComponent<engine::PhysicsBody>()->SetUseGravity(false);
  auto* mover = m->AddComponent<AutMoveForward>();
  mover->rocketTarget = goal;
  tw.StepSeconds(1.0f);
  EXPECT_LT(glm::dot(m->Forward(), Vec3(0.0f, 0.0f, -1.0f)) - 1.0f, 1e-3f);
  EXPECT_GT(glm::dot(m->Forward(), Vec3(0.0f, 0.0f, -1.0f)), 0.99f);
  EXPECT_NEAR(glm::length(mover->rgbLocal->Velocity()), 10.0f, 1e-3f);
}

}  // namespace
