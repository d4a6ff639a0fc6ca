#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/test_world.h"

using namespace engine;

namespace {

// Records the physics events its object hears.
class EventLog : public ScriptComponent {
 public:
  explicit EventLog(std::vector<std::string>* sink) : sink_(sink) {}
  void OnTriggerEnter(Collider& other) override { Add("TriggerEnter", other); }
  void OnTriggerExit(Collider& other) override { Add("TriggerExit", other); }
  void OnContactEnter(const Contact& c) override {
    last = c;
    Add("ContactEnter", *c.collider);
  }
  void OnContactExit(const Contact& c) override { Add("ContactExit", *c.collider); }
  Contact last;

 private:
  void Add(const char* what, Collider& other) {
    sink_->push_back(Owner().Name() + ":" + what + ":" + other.Owner().Name());
  }
  std::vector<std::string>* sink_;
};

enum class Kind { Static, Kinematic, Dynamic };

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : tw_(0.02f) {
    Physics::ResetSettings();
    tw_->SetFixedDeltaTime(0.02f);
  }
  ~PhysicsTest() override { Physics::ResetSettings(); }

  SceneObject* Box(const std::string& name, Kind kind, const Vec3& pos, bool trigger = false,
                   const Vec3& size = Vec3(1.0f)) {
    SceneObject* o = tw_->CreateObject(name);
    o->SetPosition(pos);
    auto* c = o->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetTrigger(trigger);
    if (kind != Kind::Static) {
      auto* b = o->AddComponent<PhysicsBody>();
      b->SetKinematic(kind == Kind::Kinematic);
      b->SetUseGravity(false);
    }
    o->AddComponent<EventLog>(&events_);
    return o;
  }

  int Count(const std::string& line) const {
    return static_cast<int>(std::count(events_.begin(), events_.end(), line));
  }

  TestWorld tw_;
  std::vector<std::string> events_;
};

struct PairCase {
  const char* label;
  Kind a;
  bool aTrigger;
  Kind b;
  bool bTrigger;
  const char* expected;  // event kind heard by a, or "" for none
};

TEST_F(PhysicsTest, PairTableEnterAndExit) {
  const PairCase cases[] = {
      {"static trigger / static", Kind::Static, true, Kind::Static, false, ""},
      {"static trigger / kinematic", Kind::Static, true, Kind::Kinematic, false, "Trigger"},
      {"static trigger / dynamic", Kind::Static, true, Kind::Dynamic, false, "Trigger"},
      {"kinematic trigger / kinematic", Kind::Kinematic, true, Kind::Kinematic, false, "Trigger"},
      {"kinematic trigger / static", Kind::Kinematic, true, Kind::Static, false, "Trigger"},
      {"kinematic trigger / kinematic trigger", Kind::Kinematic, true, Kind::Kinematic, true,
       "Trigger"},
      {"dynamic trigger / static", Kind::Dynamic, true, Kind::Static, false, "Trigger"},
      {"kinematic / kinematic", Kind::Kinematic, false, Kind::Kinematic, false, ""},
      {"kinematic / static", Kind::Kinematic, false, Kind::Static, false, ""},
      {"dynamic / static", Kind::Dynamic, false, Kind::Static, false, "Contact"},
      {"dynamic / kinematic", Kind::Dynamic, false, Kind::Kinematic, false, "Contact"},
      {"dynamic / dynamic", Kind::Dynamic, false, Kind::Dynamic, false, "Contact"},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.label);
    events_.clear();
    SceneObject* a = Box("A", c.a, Vec3(0, 0, 0), c.aTrigger);
    SceneObject* b = Box("B", c.b, Vec3(0.9f, 0, 0), c.bTrigger);
    tw_.Step(2);
    const std::string kind = c.expected;
    if (kind.empty()) {
      EXPECT_TRUE(events_.empty()) << (events_.empty() ? "" : events_[0]);
    } else {
      EXPECT_EQ(Count("A:" + kind + "Enter:B"), 1);
      EXPECT_EQ(Count("B:" + kind + "Enter:A"), 1);
      // Move the static or kinematic side away; a dynamic one is teleported.
      SceneObject* mover = c.b == Kind::Static && c.a != Kind::Static ? a : b;
      mover->SetPosition(mover->Position() + Vec3(10, 0, 0));
      tw_.Step(2);
      EXPECT_EQ(Count("A:" + kind + "Exit:B"), 1);
      EXPECT_EQ(Count("B:" + kind + "Exit:A"), 1);
    }
    tw_->Destroy(a);
    tw_->Destroy(b);
    tw_.Step();
  }
}

// A trigger counts as touched from a gap under the contact offset (0.01) on, and stays
// touched however deep the other side goes into it (a sphere or a box zone; near the centre
// the other side's centre lies inside the zone).
TEST_F(PhysicsTest, TriggerTouchesFromTheContactOffsetAndHoldsWhenDeepInside) {
  const struct {
    bool boxZone;
    float x;  // the box's centre; the surfaces meet at 1
    bool touches;
  } cases[] = {{false, 1.05f, false}, {false, 1.02f, false}, {false, 1.005f, true},
               {false, 0.7f, true},   {false, 0.3f, true},   {false, 0.0f, true},
               {true, 1.05f, false},  {true, 1.02f, false},  {true, 1.005f, true},
               {true, 0.7f, true},    {true, 0.2f, true},    {true, 0.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.boxZone ? "box " : "sphere ") << c.x);
    events_.clear();
    SceneObject* zone = c.boxZone ? Box("Zone", Kind::Static, Vec3(0), true) : nullptr;
    if (zone == nullptr) {
      zone = tw_->CreateObject("Zone");
      zone->AddComponent<SphereCollider>()->SetRadius(0.5f);
      zone->GetComponent<SphereCollider>()->SetTrigger(true);
    }
    SceneObject* box = Box("Box", Kind::Kinematic, Vec3(c.x, 0, 0));
    tw_.Step(10);
    EXPECT_EQ(Count("Box:TriggerEnter:Zone"), c.touches ? 1 : 0);
    EXPECT_EQ(Count("Box:TriggerExit:Zone"), 0);
    tw_->Destroy(zone);
    tw_->Destroy(box);
    tw_.Step();
  }
}

// A trigger pair whose objects stay put is answered as in the last step until a shape changes:
// a zone shrunk away from a still body, or a still body grown into it or shrunk out of it, is
// heard at once.
TEST_F(PhysicsTest, StillTriggerPairsFollowTheirShapes) {
  SceneObject* zone = Box("Zone", Kind::Static, Vec3(0), true, Vec3(4.0f));  // to x = 2
  SceneObject* body = Box("Body", Kind::Kinematic, Vec3(2.4f, 0, 0));        // from x = 1.9
  tw_.Step(3);
  ASSERT_EQ(Count("Zone:TriggerEnter:Body"), 1);
  zone->GetComponent<BoxCollider>()->SetSize(Vec3(3.0f));
  tw_.Step(3);
  EXPECT_EQ(Count("Zone:TriggerExit:Body"), 1);
  body->GetComponent<BoxCollider>()->SetSize(Vec3(2.0f));
  tw_.Step(3);
  EXPECT_EQ(Count("Zone:TriggerEnter:Body"), 2);
  body->GetComponent<BoxCollider>()->SetSize(Vec3(0.5f));
  tw_.Step(3);
  EXPECT_EQ(Count("Zone:TriggerExit:Body"), 2);
  EXPECT_EQ(Count("Zone:TriggerEnter:Body"), 2);
}

// A static collider goes where its object's world transform goes, whoever moved it: a zone
// carried by its parent, or grandparent, reaches a still body and leaves it again.
TEST_F(PhysicsTest, StaticCollidersFollowTheirAncestors) {
  SceneObject* carrier = tw_->CreateObject("Carrier");
  SceneObject* arm = tw_->CreateObject("Arm", carrier);
  SceneObject* zone = Box("Zone", Kind::Static, Vec3(0), true);
  zone->SetParent(arm, false);
  Box("Body", Kind::Kinematic, Vec3(5, 0, 0));
  tw_.Step(3);
  ASSERT_EQ(Count("Zone:TriggerEnter:Body"), 0);
  arm->SetLocalPosition(Vec3(4.5f, 0, 0));
  tw_.Step(3);
  EXPECT_EQ(Count("Zone:TriggerEnter:Body"), 1);
  carrier->SetLocalPosition(Vec3(0, 3, 0));
  tw_.Step(3);
  EXPECT_EQ(Count("Zone:TriggerExit:Body"), 1);
  carrier->SetLocalRotation(Euler(Vec3(0, 0, -90)));  // the arm swings from +y to +x
  arm->SetLocalPosition(Vec3(0, 1.5f, 0));
  carrier->SetLocalPosition(Vec3(3.5f, 0, 0));
  tw_.Step(3);
  EXPECT_EQ(Count("Zone:TriggerEnter:Body"), 2);
}

// Touches come step after step in the same order and are matched to their pairs by it: when
// one of two bodies in a zone leaves, the other one's touch takes the first place and must
// still be heard as its own pair.
TEST_F(PhysicsTest, OneOfTwoBodiesInAZoneLeavingEndsOnlyItsPair) {
  Box("Zone", Kind::Static, Vec3(0), true, Vec3(4.0f));
  SceneObject* a = Box("A", Kind::Kinematic, Vec3(-1, 0, 0));
  SceneObject* b = Box("B", Kind::Kinematic, Vec3(1, 0, 0));
  tw_.Step(3);
  ASSERT_EQ(Count("Zone:TriggerEnter:A"), 1);
  ASSERT_EQ(Count("Zone:TriggerEnter:B"), 1);
  a->SetPosition(Vec3(-10, 0, 0));
  tw_.Step(3);
  EXPECT_EQ(Count("Zone:TriggerExit:A"), 1);
  EXPECT_EQ(Count("Zone:TriggerExit:B"), 0);
  a->SetPosition(Vec3(-1, 0, 0));
  b->SetPosition(Vec3(10, 0, 0));
  tw_.Step(3);
  EXPECT_EQ(Count("Zone:TriggerEnter:A"), 2);
  EXPECT_EQ(Count("Zone:TriggerExit:A"), 1);
  EXPECT_EQ(Count("Zone:TriggerExit:B"), 1);
}

TEST_F(PhysicsTest, DeactivationEndsPairSilentlyAndReentersWhenActive) {
  SceneObject* zone = Box("Zone", Kind::Static, Vec3(0), true, Vec3(4.0f));
  SceneObject* body = Box("Body", Kind::Kinematic, Vec3(0));
  tw_.Step(2);
  ASSERT_EQ(Count("Zone:TriggerEnter:Body"), 1);
  body->SetActive(false);
  tw_.Step(2);
  EXPECT_EQ(Count("Zone:TriggerExit:Body"), 0);
  body->SetActive(true);
  tw_.Step(2);
  EXPECT_EQ(Count("Zone:TriggerEnter:Body"), 2);
  // A disabled component hears nothing; the others still do.
  zone->GetComponent<EventLog>()->SetEnabled(false);
  body->GetComponent<PhysicsBody>()->SetDetectCollisions(false);
  tw_.Step(2);
  EXPECT_EQ(Count("Body:TriggerExit:Zone"), 0);
  body->GetComponent<PhysicsBody>()->SetDetectCollisions(true);
  tw_.Step(2);
  EXPECT_EQ(Count("Body:TriggerEnter:Zone"), 3);
  EXPECT_EQ(Count("Zone:TriggerEnter:Body"), 2);
}

TEST_F(PhysicsTest, ContactRecordCarriesOtherSideAndRelativeVelocity) {
  SceneObject* ground = Box("Ground", Kind::Static, Vec3(0, -0.5f, 0), false, Vec3(10, 1, 10));
  SceneObject* ball = tw_->CreateObject("Ball");
  ball->SetPosition(Vec3(0, 0.6f, 0));
  ball->AddComponent<SphereCollider>();
  auto* body = ball->AddComponent<PhysicsBody>();
  auto* log = ball->AddComponent<EventLog>(&events_);
  body->SetUseGravity(false);
  body->SetVelocity(Vec3(0, -5, 0));
  tw_.Step(5);
  ASSERT_EQ(Count("Ball:ContactEnter:Ground"), 1);
  EXPECT_EQ(Count("Ground:ContactEnter:Ball"), 1);
  EXPECT_EQ(log->last.gameObject.Get(), ground);
  EXPECT_EQ(log->last.body.Get(), nullptr);
  ASSERT_FALSE(log->last.points.empty());
  EXPECT_GT(log->last.points[0].normal.y, 0.9f);
  EXPECT_NEAR(log->last.relativeVelocity.y, 5.0f, 0.01f);
  const Contact groundSide = ground->GetComponent<EventLog>()->last;
  EXPECT_EQ(groundSide.body.Get(), body);
  EXPECT_LT(groundSide.points[0].normal.y, -0.9f);
}

TEST_F(PhysicsTest, LayersMasksAndQueries) {
  SceneObject* wall = Box("Wall", Kind::Static, Vec3(0, 0, 5));
  wall->SetLayer(8);
  SceneObject* zone = Box("Zone", Kind::Static, Vec3(0, 0, 2), true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), kForward, hit));
  EXPECT_EQ(hit.Object(), zone);  // triggers are hit by default
  ASSERT_TRUE(
      Physics::Raycast(Vec3(0), kForward, hit, 100.0f, Physics::kAllLayers, QueryTriggers::Ignore));
  EXPECT_EQ(hit.Object(), wall);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hit.body, nullptr);
  EXPECT_FALSE(Physics::Raycast(Vec3(0), kForward, 100.0f, 1 << 0, QueryTriggers::Ignore));
  EXPECT_FALSE(Physics::Raycast(Vec3(0), kForward, 3.0f, 1 << 8));

  std::array<Collider*, 4> buffer{};
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 3.5f), 1.2f, buffer), 2);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 3.5f), 1.2f, buffer, Physics::kAllLayers,
                                   QueryTriggers::Ignore),
            1);
  EXPECT_EQ(buffer[0]->OwnerPtr(), wall);
  EXPECT_EQ(Physics::OverlapBox(Vec3(0, 0, 2), Vec3(0.2f), Identity(), buffer, 1 << 8), 0);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 3.5f), 1.2f, std::span<Collider*>(buffer).first(1)),
            1);

  // The collision matrix: a dynamic box on layer 9 passes through the wall when 8/9 ignore.
  Physics::IgnoreLayerCollision(8, 9);
  SceneObject* box = Box("Mover", Kind::Dynamic, Vec3(0, 0, 4.2f));
  box->SetLayer(9);
  tw_.Step(2);
  EXPECT_EQ(Count("Mover:ContactEnter:Wall"), 0);
  Physics::IgnoreLayerCollision(8, 9, false);
  tw_.Step(2);
  EXPECT_EQ(Count("Mover:ContactEnter:Wall"), 1);
  Physics::IgnoreCollision(*box->GetComponent<Collider>(), *wall->GetComponent<Collider>());
  tw_.Step(2);
  EXPECT_TRUE(
      Physics::GetIgnoreCollision(*box->GetComponent<Collider>(), *wall->GetComponent<Collider>()));
  EXPECT_EQ(Count("Mover:ContactExit:Wall"), 1);  // both sides live: the pair ends with an exit
}

// Ground checks cast short rays straight down from just above a face: every start over the
// face hits it at the right distance, and a ray that ends short of it misses.
TEST_F(PhysicsTest, ShortRaysDownOntoAFaceHitWhereverTheyStart) {
  Box("Ground", Kind::Static, Vec3(0.0f, -0.5f, 0.0f), false, Vec3(20.0f, 1.0f, 60.0f));
  tw_.Step();
  for (float z : {-29.0f, -1.0f, 0.0f, 0.01f, 0.14f, 1.0f, 5.0f, 17.3f, 29.5f}) {
    for (float y : {0.05f, 0.3f, 0.69f}) {
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast(Vec3(0.3f, y, z), -kUp, hit, 0.7f)) << z << " " << y;
      EXPECT_NEAR(hit.distance, y, 1e-3f);
      EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    }
    EXPECT_FALSE(Physics::Raycast(Vec3(0.0f, 1.0f, z), -kUp, 0.7f)) << z;
  }
}

struct ForceCase {
  const char* label;
  ForceMode mode;
  float expected;  // velocity along x after one step, force 10, mass 2, step 0.02
};

TEST_F(PhysicsTest, ForceModesAsVelocityChangeAfterOneStep) {
  const ForceCase cases[] = {
      {"force", ForceMode::Force, 10.0f / 2.0f * 0.02f},
      {"acceleration", ForceMode::Acceleration, 10.0f * 0.02f},
      {"impulse", ForceMode::Impulse, 10.0f / 2.0f},
      {"velocity change", ForceMode::VelocityChange, 10.0f},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(c.label);
    SceneObject* o = Box("B", Kind::Dynamic, Vec3(0, 50, 0));
    auto* b = o->GetComponent<PhysicsBody>();
    b->SetMass(2.0f);
    b->SetAngularDrag(0.0f);
    b->AddForce(Vec3(10, 0, 0), c.mode);
    tw_.Step();
    EXPECT_NEAR(b->Velocity().x, c.expected, 1e-4f);
    tw_.Step();
    // Continuous forces are cleared after each step.
    EXPECT_NEAR(b->Velocity().x, c.expected, 1e-4f);
    tw_->Destroy(o);
    tw_.Step();
  }
}

TEST_F(PhysicsTest, DragLawConstraintsAndKinematicSwitch) {
  SceneObject* o = Box("B", Kind::Dynamic, Vec3(0, 50, 0));
  auto* b = o->GetComponent<PhysicsBody>();
  b->SetDrag(5.0f);
  b->SetVelocity(Vec3(1, 0, 0));
  tw_.Step();
  EXPECT_NEAR(b->Velocity().x, 1.0f / (1.0f + 5.0f * 0.02f), 1e-5f);
  b->SetDrag(0.0f);
  b->SetConstraints(kFreezePositionX);
  b->AddForce(Vec3(3, 2, 0), ForceMode::VelocityChange);
  tw_.Step();
  EXPECT_NEAR(b->Velocity().x, 0.0f, 1e-5f);
  EXPECT_NEAR(b->Velocity().y, 2.0f, 1e-4f);
  b->SetKinematic(true);
  EXPECT_EQ(b->Velocity(), Vec3(0.0f));
  const Vec3 before = o->Position();
  tw_.Step(3);
  EXPECT_EQ(o->Position(), before);
}

TEST_F(PhysicsTest, ExplosionFormula) {
  struct Case {
    const char* label;
    Vec3 bodyPos;
    float radius;
    float upward;
    Vec3 expected;  // velocity change (impulse 10 on mass 1)
  };
  // The body is a unit box: its closest point to the centre is 0.5 nearer than its middle.
  const Case cases[] = {
      {"linear fall-off", Vec3(3.5f, 0, 0), 6.0f, 0.0f, Vec3(10.0f * (1.0f - 3.0f / 6.0f), 0, 0)},
      {"beyond the radius", Vec3(7.0f, 0, 0), 6.0f, 0.0f, Vec3(0.0f)},
      {"radius 0: no fall-off", Vec3(50.5f, 0, 0), 0.0f, 0.0f, Vec3(10.0f, 0, 0)},
      {"upward modifier", Vec3(3.5f, 0, 0), 0.0f, 3.0f,
       Vec3(10.0f * 0.70710678f, 10.0f * 0.70710678f, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SceneObject* o = Box("B", Kind::Dynamic, c.bodyPos);
    auto* b = o->GetComponent<PhysicsBody>();
    b->AddExplosionForce(10.0f, Vec3(0), c.radius, c.upward, ForceMode::Impulse);
    EXPECT_NEAR(b->Velocity().x, c.expected.x, 1e-3f);
    EXPECT_NEAR(b->Velocity().y, c.expected.y, 1e-3f);
    tw_->Destroy(o);
    tw_.Step();
  }
}

TEST_F(PhysicsTest, KinematicFollowsTransformAndDynamicWritesBackInWorldSpace) {
  SceneObject* parent = tw_->CreateObject("Parent");
  SceneObject* kin = Box("Kin", Kind::Kinematic, Vec3(0));
  kin->SetParent(parent);
  parent->SetPosition(Vec3(0, 0, 10));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 5), kForward, hit, 20.0f));
  EXPECT_EQ(hit.Object(), kin);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

  SceneObject* child = Box("Child", Kind::Dynamic, Vec3(0, 0, 10));
  child->SetParent(parent);
  tw_.Step();
  parent->SetPosition(Vec3(0, 0, 20));  // the parent moves; the dynamic child keeps its world pose
  tw_.Step();
  EXPECT_NEAR(child->Position().z, 10.0f, 1e-4f);

  auto* body = kin->GetComponent<PhysicsBody>();
  body->MovePosition(Vec3(1, 2, 3));
  body->MovePosition(Vec3(4, 5, 6));  // the last call before the step wins
  tw_.Step();
  EXPECT_NEAR(Distance(kin->Position(), Vec3(4, 5, 6)), 0.0f, 1e-4f);
}

// A kinematic body that stood still is pushed again as soon as its object's world transform
// changes, whatever changed it: its parent, itself, a move, or its parent right after a move.
TEST_F(PhysicsTest, AStillKinematicBodyFollowsEveryChangeOfItsObject) {
  SceneObject* parent = tw_->CreateObject("Parent");
  SceneObject* kin = Box("Kin", Kind::Kinematic, Vec3(0));
  kin->SetParent(parent);
  auto* body = kin->GetComponent<PhysicsBody>();
  // Whether Bullet has the box where it is asked about (a ray along +z from 5 short of it).
  auto boxAt = [&](const Vec3& at) {
    RaycastHit hit;
    return Physics::Raycast(at - Vec3(0, 0, 5), kForward, hit, 20.0f) && hit.Object() == kin &&
           std::abs(hit.distance - 4.5f) < 1e-3f;
  };
  const struct {
    const char* label;
    std::function<void()> change;
    Vec3 expected;
  } steps[] = {
      {"still", [] {}, Vec3(0)},
      {"parent moved", [&] { parent->SetPosition(Vec3(3, 0, 0)); }, Vec3(3, 0, 0)},
      {"still again", [] {}, Vec3(3, 0, 0)},
      {"moved itself", [&] { kin->SetLocalPosition(Vec3(0, 2, 0)); }, Vec3(3, 2, 0)},
      {"a move", [&] { body->MovePosition(Vec3(-4, 0, 0)); }, Vec3(-4, 0, 0)},
      {"still after the move", [] {}, Vec3(-4, 0, 0)},
      {"parent moved after the move", [&] { parent->SetPosition(Vec3(5, 0, 0)); },
       Vec3(-4 + 2, 0, 0)},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.label);
    step.change();
    tw_.Step(2);
    EXPECT_TRUE(boxAt(step.expected));
    EXPECT_NEAR(Distance(kin->Position(), step.expected), 0.0f, 1e-4f);
  }
}

TEST_F(PhysicsTest, CompoundChildrenAndRuntimeColliders) {
  SceneObject* root = Box("Root", Kind::Dynamic, Vec3(0, 0, 0));
  SceneObject* arm = tw_->CreateObject("Arm", root);
  arm->SetLocalPosition(Vec3(0, 0, 3));
  arm->AddComponent<SphereCollider>();
  SceneObject* sensor = tw_->CreateObject("Sensor", root);
  sensor->SetLocalPosition(Vec3(0, 0, -3));
  sensor->AddComponent<SphereCollider>()->SetTrigger(true);
  sensor->AddComponent<EventLog>(&events_);
  SceneObject* zone = Box("Zone", Kind::Static, Vec3(0, 0, -3), true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 10), -kForward, hit, 20.0f, Physics::kAllLayers,
                               QueryTriggers::Ignore));
  EXPECT_EQ(hit.Object(), arm);
  EXPECT_EQ(hit.body, root->GetComponent<PhysicsBody>());
  tw_.Step(2);
  // The trigger child is its own collision object on the body: it meets the static trigger.
  EXPECT_EQ(Count("Sensor:TriggerEnter:Zone"), 1);
  EXPECT_EQ(Count("Zone:TriggerEnter:Sensor"), 1);
  // It follows the body.
  root->GetComponent<PhysicsBody>()->SetVelocity(Vec3(0, 0, 50));
  tw_.Step(5);
  EXPECT_GT(arm->Position().z, 5.0f);
  EXPECT_EQ(Count("Sensor:TriggerExit:Zone"), 1);
  // A collider added at run time joins the compound.
  SceneObject* tail = tw_->CreateObject("Tail", root);
  tail->SetLocalPosition(Vec3(0, 0, -6));
  tail->AddComponent<BoxCollider>();
  ASSERT_TRUE(Physics::Raycast(root->Position() + Vec3(0, 5, -6), -kUp, hit, 20.0f));
  EXPECT_EQ(hit.Object(), tail);
  EXPECT_EQ(hit.body, root->GetComponent<PhysicsBody>());
  (void)zone;
}

TEST_F(PhysicsTest, JointsHoldAndCanBeRemoved) {
  SceneObject* anchor = Box("Anchor", Kind::Kinematic, Vec3(0, 10, 0));
  SceneObject* hanging = Box("Hanging", Kind::Dynamic, Vec3(0, 8.5f, 0));
  hanging->GetComponent<PhysicsBody>()->SetUseGravity(true);
  auto* joint = hanging->AddComponent<FixedJoint>();
  joint->SetConnectedBody(anchor->GetComponent<PhysicsBody>());
  tw_.Step(50);
  EXPECT_TRUE(joint->IsBuilt());
  EXPECT_NEAR(hanging->Position().y, 8.5f, 0.05f);
  // A configurable joint with a drive to the world keeps its rest pose too.
  SceneObject* arm = Box("Arm", Kind::Dynamic, Vec3(5, 8, 0));
  arm->GetComponent<PhysicsBody>()->SetUseGravity(true);
  auto* drive = arm->AddComponent<ConfigurableJoint>();
  drive->SetAngularXDrive({500.0f, 10.0f});
  drive->SetAngularYZDrive({500.0f, 10.0f});
  tw_.Step(50);
  EXPECT_NEAR(arm->Position().y, 8.0f, 0.05f);
  tw_->Destroy(joint);
  tw_.Step(25);
  EXPECT_LT(hanging->Position().y, 8.0f);  // woken and falling
}

// A driven arm knocked off its rest pose comes back to it, whatever rebuilds its body while it
// is off (every ragdoll hit toggles kinematic).
TEST_F(PhysicsTest, JointsKeepTheirRestPoseWhenTheirBodyIsRebuilt) {
  struct Case {
    const char* name;
    std::function<void(PhysicsBody&)> rebuild;
  };
  const Case cases[] = {
      {"kinematic toggle",
       [](PhysicsBody& b) {
         b.SetKinematic(true);
         b.SetKinematic(false);
       }},
      {"mass", [](PhysicsBody& b) { b.SetMass(2.0f); }},
      {"detection mode",
       [](PhysicsBody& b) { b.SetDetectionMode(CollisionDetectionMode::Continuous); }},
  };
  int i = 0;
  for (const Case& c : cases) {
    const float x = 10.0f * float(i++);
    SceneObject* base = Box(std::string("Base") + c.name, Kind::Kinematic, Vec3(x, 5, 0));
    SceneObject* arm = Box(std::string("Arm") + c.name, Kind::Dynamic, Vec3(x, 3.5f, 0));
    auto* drive = arm->AddComponent<ConfigurableJoint>();
    drive->SetConnectedBody(base->GetComponent<PhysicsBody>());
    drive->SetAngularXDrive({200.0f, 5.0f});
    drive->SetAngularYZDrive({200.0f, 5.0f});
    tw_.Step(5);
    PhysicsBody* body = arm->GetComponent<PhysicsBody>();
    // Knocked round while its drives are off.
    drive->SetAngularXDrive({});
    drive->SetAngularYZDrive({});
    body->SetAngularVelocity(Vec3(0.0f, 25.0f, 0.0f));
    tw_.Step(2);
    body->SetAngularVelocity(Vec3(0.0f));
    const float knocked = Angle(arm->Rotation(), base->Rotation());
    ASSERT_GT(knocked, 30.0f) << c.name;
    c.rebuild(*body);
    drive->SetAngularXDrive({200.0f, 5.0f});
    drive->SetAngularYZDrive({200.0f, 5.0f});
    tw_.Step(300);
    EXPECT_LT(Angle(arm->Rotation(), base->Rotation()), 3.0f)
        << c.name << ": knocked " << knocked << " degrees";
  }
}

// A box asleep on a support falls once the support goes, moves away or stops colliding.
TEST_F(PhysicsTest, ASleepingBodyWakesWhenWhatItRestsOnGoes) {
  struct Case {
    const char* name;
    Kind support;
    std::function<void(SceneObject&)> take;
  };
  const auto collider = [](SceneObject& o) { return o.GetComponent<BoxCollider>(); };
  const Case cases[] = {
      {"collider removed", Kind::Static, [&](SceneObject& o) { Destroy(collider(o)); }},
      {"collider disabled", Kind::Static, [&](SceneObject& o) { collider(o)->SetEnabled(false); }},
      {"object deactivated", Kind::Static, [](SceneObject& o) { o.SetActive(false); }},
      {"collider moved", Kind::Static,
       [](SceneObject& o) { o.SetPosition(o.Position() + Vec3(0, 0, 20)); }},
      {"turned into a trigger", Kind::Static,
       [&](SceneObject& o) { collider(o)->SetTrigger(true); }},
      // A dynamic support asleep on the ground; the box falls onto the ground.
      {"body's object destroyed", Kind::Dynamic, [](SceneObject& o) { Destroy(&o); }},
      {"body deactivated", Kind::Dynamic, [](SceneObject& o) { o.SetActive(false); }},
      {"body's collider a trigger", Kind::Dynamic,
       [&](SceneObject& o) { collider(o)->SetTrigger(true); }},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    x += 10.0f;
    SceneObject* support =
        Box(std::string("Support ") + c.name, c.support, Vec3(x, 0, 0), false, Vec3(4, 1, 4));
    SceneObject* box = Box(std::string("Box ") + c.name, Kind::Dynamic, Vec3(x, 1.0f, 0));
    auto* body = box->GetComponent<PhysicsBody>();
    body->SetUseGravity(true);
    PhysicsBody* under = support->GetComponent<PhysicsBody>();
    if (under != nullptr) {
      Box(std::string("Ground ") + c.name, Kind::Static, Vec3(x, -1.0f, 0), false, Vec3(4, 1, 4));
      under->SetUseGravity(true);
    }
    tw_.Step(50);
    if (under != nullptr) under->Sleep();
    body->Sleep();
    tw_.Step(5);
    ASSERT_TRUE(body->IsSleeping()) << c.name;
    const float y = box->Position().y;
    c.take(*support);
    tw_.Step(25);
    EXPECT_LT(box->Position().y, y - 0.5f) << c.name;
  }
}

double PoseHash(int seed) {
  Physics::ResetSettings();
  TestWorld tw(0.02f);
  tw->SetFixedDeltaTime(0.02f);
  SceneObject* ground = tw->CreateObject("Ground");
  ground->AddComponent<BoxCollider>()->SetSize(Vec3(20, 1, 20));
  std::vector<SceneObject*> bodies;
  for (int i = 0; i < 8; ++i) {
    SceneObject* o = tw->CreateObject("B" + std::to_string(i));
    o->SetPosition(Vec3(0.3f * i, 1.0f + 1.1f * i, 0.2f * (i % 3)));
    o->SetRotation(Euler(10.0f * i, 7.0f * i, 0));
    if (i % 2 == 0) {
      o->AddComponent<BoxCollider>();
    } else {
      o->AddComponent<SphereCollider>();
    }
    o->AddComponent<PhysicsBody>();
    bodies.push_back(o);
  }
  bodies[0]->GetComponent<PhysicsBody>()->AddForce(Vec3(seed, 0, 0), ForceMode::Impulse);
  tw.Step(120);
  double h = 0.0;
  for (SceneObject* o : bodies) {
    const Vec3 p = o->Position();
    const Quat q = o->Rotation();
    h = h * 31.0 + p.x + 3.0 * p.y + 7.0 * p.z + 11.0 * q.x + 13.0 * q.y + 17.0 * q.z;
  }
  return h;
}

TEST(PhysicsDeterminism, SameInputsSamePoses) {
  const double a = PoseHash(1);
  const double b = PoseHash(1);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_NE(PoseHash(2), a);
}

TEST(PhysicsMoveTest, MovesIssuedEveryFrameAddUpBetweenSteps) {
  // A body moved from its own position each frame reaches its speed at any frame rate.
  for (float fps : {30.0f, 60.0f, 144.0f}) {
    SCOPED_TRACE(fps);
    TestWorld w(1.0f / fps);
    w->SetFixedDeltaTime(0.02f);
    SceneObject* o = w->CreateObject("Runner");
    auto* body = o->AddComponent<PhysicsBody>();
    body->SetKinematic(true);
    o->AddComponent<BoxCollider>();
    w.Step();
    const float start = body->Position().z;
    const double t0 = w->Time();
    for (int i = 0; i < int(fps); ++i) {
      body->MovePosition(body->Position() + Vec3(0, 0, 5.0f * w->DeltaTime()));
      w.Step();
    }
    const float speed = (body->Position().z - start) / float(w->Time() - t0);
    EXPECT_NEAR(speed, 5.0f, 0.3f);
  }
}

TEST_F(PhysicsTest, HullColliderCentresTheBodyOnTheHullAndKeepsItsVertexLimit) {
  std::vector<Vec3> points;
  for (int i = 0; i < 400; ++i) {
    const float a = float(i) * 0.37f, b = float(i) * 0.11f;
    points.push_back(Vec3(3, 0, 0) +
                     Vec3(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b)));
  }
  SceneObject* o = tw_->CreateObject("Half");
  auto* hull = o->AddComponent<MeshCollider>();
  hull->SetHull(points, 24);
  EXPECT_LE(hull->Vertices().size(), 24u);
  EXPECT_GE(hull->Vertices().size(), 4u);
  EXPECT_NEAR(Distance(hull->Center(), Vec3(3, 0, 0)), 0.0f, 0.2f);
  auto* body = o->AddComponent<PhysicsBody>();
  body->SetUseGravity(false);
  tw_.Step();
  // A push through the hull's centre moves the half without turning it.
  body->AddForceAtPosition(Vec3(0, 0, 50), o->TransformPoint(hull->Center()), ForceMode::Impulse);
  tw_.Step(5);
  EXPECT_GT(body->Velocity().z, 1.0f);
  EXPECT_LT(Magnitude(body->AngularVelocity()), 0.05f);
}

TEST_F(PhysicsTest, DestroyedInsideATriggerEndsThePairWithoutAnExit) {
  Box("Zone", Kind::Static, Vec3(0), true, Vec3(4.0f));
  SceneObject* body = Box("Body", Kind::Kinematic, Vec3(0));
  tw_.Step(2);
  ASSERT_EQ(Count("Zone:TriggerEnter:Body"), 1);
  tw_->Destroy(body);
  tw_.Step(2);
  EXPECT_EQ(Count("Zone:TriggerExit:Body"), 0);
}

}  // namespace
