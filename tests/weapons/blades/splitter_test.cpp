/*
 * Cuts unit blocks at the splitter's plane and checks the two halves that appear in the pooler's
 * pooledEnemies list. The fixture places splitter and blocks in a section at z = 40, Block builds
 * an object to cut and Pieces gathers the halves that are still alive. The first tests call
 * CutGameObjet directly and then step the world, because the cut object is destroyed later than
 * the call. The others reach the cut through the splitter's own search or a blade that leaves a
 * block, and the last one only checks that launched blades fly.
 */
#include "weapons/blades/splitter.h"

#include <gtest/gtest.h>

#include <string>

#include "flow/object_pooler.h"
#include "platform/layers.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "platform/world.h"
#include "props/colour/set_color.h"
#include "support/test_world.h"
#include "weapons/blades/cutter.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

class SplitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Physics::ResetSettings();
    // The halves are expected on layer 9, so this name has to exist before a cut is made. Layer
    // names are shared by all tests, which is why TearDown resets them.
    engine::Layers::SetName(9, "Obstacles");
    SceneObject* pool = tw->CreateObject("Pool");
    pooler = pool->AddComponent<ObjectPooler>();
    ObjectPooler::SharedInstance = pooler;
    section = tw->CreateObject("Section");
    section->SetPosition(Vec3(0, 0, 40));
    SceneObject* s = tw->CreateObject("Splitter");
    // A block is centred at height 0 and spans -0.5 to 0.5, so a plane at 0.1 passes through it
    // off centre: the lower half is 0.6 high and the upper one 0.4.
    s->SetPosition(Vec3(0, 0.1f, 40));
    splitter = s->AddComponent<SplitterTrevok>();
    splitter->cross = engine::MakeMaterial("Cross");
    tw.Step();
  }
  void TearDown() override { engine::Layers::ResetNames(); }

  // A unit block placed inside the section, coloured, with a box collider.
  SceneObject* Block(const std::string& tag, const engine::Color& colour = engine::Color::Red()) {
    SceneObject* o = tw->CreateObject("Block", section);
    // Local (2, 0, 0) inside a section at z = 40 is world (2, 0, 40). The two differ, so a half
    // placed with the wrong one of them would be noticed.
    o->SetLocalPosition(Vec3(2, 0, 0));
    o->SetTag(tag);
    o->AddComponent<engine::MeshFilter>(engine::GetPrimitive(engine::Primitive::Box));
    o->AddComponent<engine::MeshRenderer>(
        std::vector<engine::MaterialPtr>{engine::MakeMaterial("Block")});
    o->AddComponent<SetColor>()->Color1 = colour;
    o->AddComponent<engine::BoxCollider>();
    return o;
  }

  std::vector<SceneObject*> Pieces() const {
    std::vector<SceneObject*> out;
    // Refs whose object is gone yield null and are skipped. Halves of an earlier cut stay in the
    // list, so a test that cuts again clears it first.
    for (const auto& ref : pooler->pooledEnemies)
      if (SceneObject* o = ref.Get()) out.push_back(o);
    return out;
  }

  TestWorld tw{0.02f};
  ObjectPooler* pooler = nullptr;
  SceneObject* section = nullptr;
  SplitterTrevok* splitter = nullptr;
};

TEST_F(SplitterTest, PlainObjectFallsApartInTwoPushedColouredHalvesAtItsWorldPose) {
  engine::Ref<SceneObject> block = Block("Untagged");
  splitter->CutGameObjet(block.Get(), nullptr);
  tw.Step();
  EXPECT_FALSE(block);
  const auto pieces = Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0]->Name(), "Lower_Hull");
  EXPECT_EQ(pieces[1]->Name(), "Upper_Hull");
  for (SceneObject* piece : pieces) {
    SCOPED_TRACE(piece->Name());
    EXPECT_EQ(piece->Tag(), "Spike");
    EXPECT_EQ(piece->Layer(), 9);
    EXPECT_EQ(piece->Parent(), section);
    // At the block's place inside the section (pushed a little since).
    EXPECT_LT(engine::Distance(piece->Position(), Vec3(2, 0, 40)), 1.0f);
    ASSERT_NE(piece->GetComponent<engine::PhysicsBody>(), nullptr);
    EXPECT_GT(engine::Magnitude(piece->GetComponent<engine::PhysicsBody>()->Velocity()), 0.0f);
    EXPECT_NE(piece->GetComponent<engine::MeshCollider>(), nullptr);
    const auto* renderer = piece->GetComponent<engine::MeshRenderer>();
    // One slot is the block's own material and the second is the cut face, which takes the
    // splitter's cross material when no other is passed.
    ASSERT_EQ(renderer->MaterialCount(), 2u);
    EXPECT_EQ(renderer->SharedMaterials()[1], splitter->cross);
    ASSERT_NE(piece->GetComponent<SetColor>(), nullptr);
    EXPECT_EQ(piece->GetComponent<SetColor>()->Color1, engine::Color::Red());
  }
}

TEST_F(SplitterTest, LeftAndRightKeepOneHalfInPlace) {
  struct Case {
    const char* tag;
    const char* falls;
  } cases[] = {{"Left", "Lower_Hull"}, {"Right", "Upper_Hull"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    pooler->pooledEnemies.clear();
    splitter->CutGameObjet(Block(c.tag), nullptr);
    tw.Step();
    for (SceneObject* piece : Pieces()) {
      // The falling half gets a body and the Spike tag. With a Left block that is Lower_Hull,
      // while Upper_Hull keeps the tag Left and stays without a body; a Right block swaps the two.
      const bool falls = piece->Name() == c.falls;
      EXPECT_EQ(piece->GetComponent<engine::PhysicsBody>() != nullptr, falls);
      EXPECT_EQ(piece->Tag(), falls ? "Spike" : c.tag);
    }
    EXPECT_EQ(Pieces().size(), 2u);
  }
}

TEST_F(SplitterTest, OneForMaterialColoursTheFaceAndAGrazeKeepsTheMaterials) {
  auto oneFor = engine::MakeMaterial("CutOneFor");
  oneFor->SetColor(engine::ShaderProperty::PropertyToID("_BaseColor"), engine::Color::Green());
  splitter->CutGameObjet(Block("Untagged"), oneFor);
  tw.Step();
  for (SceneObject* piece : Pieces()) {
    EXPECT_EQ(piece->GetComponent<SetColor>()->Color2, engine::Color::Green());
  }
  // An open quad crossed by the plane: no face added, the block's own materials.
  pooler->pooledEnemies.clear();
  SceneObject* quad = Block("Untagged");
  quad->GetComponent<engine::MeshFilter>()->SetSharedMesh(
      engine::GetPrimitive(engine::Primitive::Quad));
  quad->SetLocalRotation(engine::Euler(0, 0, 90));
  splitter->CutGameObjet(quad, nullptr);
  tw.Step();
  ASSERT_EQ(Pieces().size(), 2u);
  for (SceneObject* piece : Pieces()) {
    EXPECT_EQ(piece->GetComponent<engine::MeshRenderer>()->MaterialCount(), 1u);
  }
}

TEST_F(SplitterTest, MissAndSecondCutOfTheSameObjectDoNothing) {
  SceneObject* high = Block("Untagged");
  high->SetLocalPosition(Vec3(2, 5, 0));
  splitter->CutGameObjet(high, nullptr);
  EXPECT_TRUE(Pieces().empty());
  EXPECT_FALSE(high->IsDestroyPending());
  // Two requests before the deferred destroy: one pair of halves.
  SceneObject* block = Block("Untagged");
  splitter->CutGameObjet(block, nullptr);
  splitter->CutGameObjet(block, nullptr);
  tw.Step();
  EXPECT_EQ(Pieces().size(), 2u);
}

TEST_F(SplitterTest, AutoCutCutsAnObjectWithSeveralCollidersOnce) {
  splitter->Owner().SetLocalScale(Vec3(6, 0.2f, 6));
  splitter->Owner().SetPosition(Vec3(2, 0.1f, 40));
  // Bit 3 selects the block's layer (mask 8). The halves land on layer 9, bit value 512, so the
  // later steps find nothing more to cut.
  splitter->m_LayerMask = 1 << 3;
  splitter->m_AutoCutting = true;
  SceneObject* block = Block("Untagged");
  block->SetLayer(3);
  block->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
  tw.Step(3);
  // Halves go to the "Obstacles" layer, outside the splitter's mask: one pair in all.
  ASSERT_EQ(Pieces().size(), 2u);
  EXPECT_EQ(Pieces()[0]->Tag(), "Spike");
  // Without a parent the halves still stand where the block stood, not at the origin.
  EXPECT_LT(engine::Distance(Pieces()[0]->Position(), Vec3(2, 0, 40)), 1.5f);
}

// A blade moving through a block: half speed inside, a cut when it comes out, full speed
// again; a block whose tag sticks slows it for good and is not cut.
TEST_F(SplitterTest, FlyingBladeCutsWhatItLeaves) {
  for (bool stuck : {false, true}) {
    SCOPED_TRACE(stuck);
    pooler->pooledEnemies.clear();
    SceneObject* block = Block(stuck ? "Wood" : "Untagged");
    block->SetLocalPosition(Vec3(0, 0, 0));
    SceneObject* b = tw->CreateObject("Blade");
    b->SetPosition(Vec3(0, 0.1f, 37));
    auto* body = b->AddComponent<engine::PhysicsBody>();
    body->SetKinematic(true);
    auto* trigger = b->AddComponent<engine::SphereCollider>();
    trigger->SetRadius(0.1f);
    trigger->SetTrigger(true);
    auto* blade = b->AddComponent<CutterScript>();
    blade->slicerScript = splitter;
    blade->stopAtStart = false;
    blade->TagsGotStuck = {"Wood"};
    blade->CutterVelocity = Vec3(0, 0, 10);
    splitter->Owner().SetParent(b, false);
    splitter->Owner().SetLocalPosition(Vec3(0));
    // The lowest speed is recorded on the way because the slowdown inside a plain block is over by
    // the end of the loop.
    float slowest = 10.0f;
    for (int i = 0; i < 40; ++i) {
      tw.Step();
      slowest = std::min(slowest, engine::Magnitude(blade->CutterVelocity));
    }
    EXPECT_FLOAT_EQ(slowest, 5.0f);
    EXPECT_FLOAT_EQ(engine::Magnitude(blade->CutterVelocity), stuck ? 5.0f : 10.0f);
    EXPECT_EQ(Pieces().size(), stuck ? 0u : 2u);
    // Forty steps last 0.8 seconds. A stuck blade needs about 0.24 for the 2.4 units to the block
    // and does the other 0.56 at speed 5, ending near z = 42.2, so both cases pass 41.
    EXPECT_GT(b->Position().z, 41.0f);  // it flew
    // The splitter is taken off the blade first, since destroying the blade would take its
    // children along and the next pass still needs it.
    splitter->Owner().SetParent(nullptr, true);
    tw->Destroy(b);
    if (stuck) tw->Destroy(block);
    tw.Step();
  }
}

TEST_F(SplitterTest, LauncherFiresPooledBladesThatFlyAndNeverWithoutARate) {
  auto bladeTemplate = engine::MakeTemplate("Blade", [](SceneObject& o) {
    o.AddComponent<engine::PhysicsBody>()->SetKinematic(true);
    o.AddComponent<engine::SphereCollider>()->SetTrigger(true);
    o.AddComponent<CutterScript>()->stopAtStart = false;
  });
  SceneObject* pool = tw->CreateObject("BladePool");
  // The pool stays off until its rows are set, so that it fills from them when it is switched on;
  // the steps below give it time.
  pool->SetActive(false);
  auto* blades = pool->AddComponent<ObjectPooler>();
  blades->parentPooledObj = tw->CreateObject("Pooled", pool);
  blades->itemsToPool = {{bladeTemplate, 2, true, true}};
  pool->SetActive(true);
  ObjectPooler::SharedInstance = blades;
  tw.Step(10);
  // Rate zero has to come first: blades fired by the other rate could still be past z = 5 and
  // would be counted again.
  for (float rate : {0.0f, 0.5f}) {
    SCOPED_TRACE(rate);
    SceneObject* l = tw->CreateObject("Launcher");
    l->SetPosition(Vec3(0, 5, 0));
    auto* launcher = l->AddComponent<ShootCutter>();
    launcher->StartPos = l;
    launcher->CutterPrefab = bladeTemplate;
    launcher->RateOfFire = rate;
    tw.StepSeconds(1.2f);
    int flying = 0;
    for (CutterScript* c : engine::FindObjectsOfType<CutterScript>()) {
      if (c->Owner().Position().z > 5.0f) ++flying;
    }
    EXPECT_EQ(flying > 0, rate > 0.0f);
    tw->Destroy(l);
  }
}

}  // namespace
