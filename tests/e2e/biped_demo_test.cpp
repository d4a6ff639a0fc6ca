#include <string>

#include "characters/biped/biped.h"
#include "content/biped_level.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/settings_store.h"
#include "props/cosmetic/cosmetic.h"
#include "support/demo_run.h"
#include "support/event_tape.h"

namespace {

class BipedDemo : public DemoRun {};

TEST_F(BipedDemo, WinWalksTheBipedThroughTheFinishPastTheCosmeticSection) {
  GameEventTape events;
  Play("biped_win.txt", 9.0f, content::kBipedLevelName);
  const int won = Find(Of("won"));
  ASSERT_GE(won, 0);
  EXPECT_GT(won, Find("SectionStart"));
  EXPECT_GT(Find("screen won shown", won), won);
  EXPECT_EQ(Count(Of("lost")), 0);
  EXPECT_EQ(events.CountName("ROCKETCONFIRM"), 1);
  EXPECT_EQ(events.CountName("SectionCompleted"), 1);
  EXPECT_EQ(events.Count("GameOver:Player"), 0);
  EXPECT_EQ(engine::SettingsStore::GetInt("MaxPassedLevel"), level + 1);

  // It walked there on its own feet and fell apart at the finish.
  const Example* biped = engine::FindObjectOfType<Example>();
  ASSERT_NE(biped, nullptr);
  const engine::SceneObject* finish = tw->FindObjectByName("Finish");
  ASSERT_NE(finish, nullptr);
  EXPECT_GT(biped->PlayerParts[6]->Position().z, finish->Position().z - 1.5f);
  for (const auto& joint : biped->JointParts)
    EXPECT_FALSE(joint);
  EXPECT_LT(biped->PlayerParts[0]->Position().y, 0.6f);

  // The cosmetic section ran beside it.
  for (const BallBouncer* ball : engine::FindObjectsOfType<BallBouncer>()) {
    const float speed = glm::length(ball->rb->Velocity());
    EXPECT_GE(speed, 3.0f - 1e-3f) << ball->Owner().Name();
    EXPECT_LE(speed, 6.0f + 1e-3f) << ball->Owner().Name();
  }
  EXPECT_EQ(engine::FindObjectsOfType<BallBouncer>().size(), 3u);
  EXPECT_EQ(engine::FindObjectsOfType<GooglyEye>().size(), 2u);
  const SlowDownRgb* crate = engine::FindObjectOfType<SlowDownRgb>();
  ASSERT_NE(crate, nullptr);
  EXPECT_FLOAT_EQ(crate->GetComponent<engine::PhysicsBody>()->Drag(), crate->FallingDrag);
  const engine::SceneObject* block = tw->FindObjectByName("DissolvingBlock");
  ASSERT_NE(block, nullptr);
  const auto* skin = block->GetComponentInChildren<engine::MeshRenderer>();
  ASSERT_NE(skin, nullptr);
  EXPECT_FLOAT_EQ(
      skin->SharedMaterial()->GetFloat(engine::ShaderProperty::PropertyToID("_Dissolve")), 1.0f);
  const engine::SceneObject* pillar = tw->FindObjectByName("Pillar");
  ASSERT_NE(pillar, nullptr);
  const auto* mesh = pillar->GetComponentInChildren<engine::MeshFilter>();
  ASSERT_NE(mesh, nullptr);
  EXPECT_NE(mesh->SharedMesh(), engine::GetPrimitive(engine::Primitive::Cylinder));
}

TEST_F(BipedDemo, AHardPushBackFellsTheBipedAndRetryStandsANewOne) {
  GameEventTape events;
  Play("biped_lose.txt", 11.0f, content::kBipedLevelName);
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(events.CountName("SectionCompleted"), 0);
  EXPECT_EQ(events.Count("GameOver:Player"), 1);
  EXPECT_LE(engine::SettingsStore::GetInt("MaxPassedLevel"), level);
  const int death = Find("screen death shown", lost);
  ASSERT_GT(death, lost);
  const int rebuilt = Find("level " + std::to_string(level) +
                               " built: BipedSection@-15 "
                               "CosmeticSection@-1 GOAL_Biped@13 "
                               "points 0",
                           death);
  ASSERT_GT(rebuilt, death);
  EXPECT_GT(Find("SectionStart", rebuilt), rebuilt);
  // The new biped stands.
  const Example* biped = engine::FindObjectOfType<Example>();
  ASSERT_NE(biped, nullptr);
  EXPECT_TRUE(biped->CanMove);
  EXPECT_GT(biped->PlayerParts[0]->Position().y, 0.9f);
}

}  // namespace
