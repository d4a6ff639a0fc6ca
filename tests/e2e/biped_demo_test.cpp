/*
 * Plays the biped level from demo scripts, one that wins and one that loses, then checks what the
 * run left behind: log lines, game events, saved progress and the objects still in the scene. Find
 * gives a line's position in the log, or -1, so comparing two results checks their order. The
 * event tape is created before Play so that it is already listening while the script runs.
 */
#include <algorithm>
#include <string>

#include "camera/camera_helpers.h"
#include "characters/biped/biped.h"
#include "content/biped_level.h"
#include "platform/camera/camera.h"
#include "platform/camera/rig.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/settings_store.h"
#include "platform/ui/controls.h"
#include "props/colour/set_color.h"
#include "props/cosmetic/cosmetic.h"
#include "support/demo_run.h"
#include "support/event_tape.h"

namespace {

class BipedDemo : public DemoRun {};

TEST_F(BipedDemo, WinWalksTheBipedThroughTheFinishPastTheCosmeticSection) {
  GameEventTape events;
  Play("biped_win.txt", 9.0f, content::kBipedLevelName);
  const int won = Find(Of("won"));
  // A missing line gives -1, so the test stops here before that value is used as the start of the
  // next search.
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
  // Part 6 may stop up to 1.5 short of the finish's centre: with the finish at z 10, anything
  // beyond 8.5 passes.
  EXPECT_GT(biped->PlayerParts[6]->Position().z, finish->Position().z - 1.5f);
  for (const auto& joint : biped->JointParts)
    EXPECT_FALSE(joint);
  EXPECT_LT(biped->PlayerParts[0]->Position().y, 0.6f);
  // Its camera kept its line behind the start and followed it only across and up.
  engine::CameraShot* shot =
      engine::FindObjectOfType<LockCameraZ>()->GetComponent<engine::CameraShot>();
  engine::Vec3 at(0.0f);
  engine::Quat turn = engine::Identity();
  // Asks the shot itself for its pose; the call fills in both values, but only the position is
  // checked.
  shot->ComputePose(at, turn);
  const engine::SceneObject& section = *shot->Owner().Parent();
  // If the section stands at z -15, the camera must still be at -22 while part 0 has passed -10.
  EXPECT_FLOAT_EQ(at.z, section.Position().z - 7.0f);
  EXPECT_GT(biped->PlayerParts[0]->Position().z, section.Position().z + 5.0f);

  // The cosmetic section ran beside it.
  for (const BallBouncer* ball : engine::FindObjectsOfType<BallBouncer>()) {
    const float speed = glm::length(ball->rb->Velocity());
    EXPECT_GE(speed, 3.0f - 1e-3f) << ball->Owner().Name();
    EXPECT_LE(speed, 6.0f + 1e-3f) << ball->Owner().Name();
  }
  // The loop above passes when there are no balls at all, so this count is what gives it meaning.
  EXPECT_EQ(engine::FindObjectsOfType<BallBouncer>().size(), 3u);
  EXPECT_EQ(engine::FindObjectsOfType<GooglyEye>().size(), 2u);
  const SlowDownRgb* crate = engine::FindObjectOfType<SlowDownRgb>();
  ASSERT_NE(crate, nullptr);
  EXPECT_FLOAT_EQ(crate->GetComponent<engine::PhysicsBody>()->Drag(), crate->FallingDrag);
  const engine::SceneObject* block = tw->FindObjectByName("DissolvingBlock");
  ASSERT_NE(block, nullptr);
  const auto* skin = block->GetComponentInChildren<engine::MeshRenderer>();
  ASSERT_NE(skin, nullptr);
  // The dissolve must have arrived, not just come close: this comparison allows only rounding
  // error, so 0.999 fails.
  EXPECT_FLOAT_EQ(
      skin->SharedMaterial()->GetFloat(engine::ShaderProperty::PropertyToID("_Dissolve")), 1.0f);
  const engine::SceneObject* pillar = tw->FindObjectByName("Pillar");
  ASSERT_NE(pillar, nullptr);
  const auto* mesh = pillar->GetComponentInChildren<engine::MeshFilter>();
  ASSERT_NE(mesh, nullptr);
  // Compares which mesh object is used, not its shape: the pillar must no longer draw the shared
  // cylinder.
  EXPECT_NE(mesh->SharedMesh(), engine::GetPrimitive(engine::Primitive::Cylinder));

  // The sky turned to dusk once the cosmetic section was placed.
  const ChangeColor* sky = ChangeColor::TryInstance();
  ASSERT_NE(sky, nullptr);
  engine::PropertyBlock skyBlock;
  // The colours are read from the renderer's property block for slot 0, not from its material.
  sky->_renderer->GetPropertyBlock(skyBlock, 0);
  const engine::Color top = skyBlock.GetColor(sky->IDColorTop);
  EXPECT_NEAR(top.r, sky->Color1.r, 1e-4f);
  EXPECT_NEAR(top.b, sky->Color1.b, 1e-4f);
  EXPECT_NEAR(skyBlock.GetColor(sky->IDColorBottom).b, sky->Color2.b, 1e-4f);
}

// The level is drawn flat while it is played, and no longer once the next level is built.
TEST_F(BipedDemo, TheLevelIsDrawnFlatWhileItIsPlayed) {
  Play("biped_win.txt", 9.0f, content::kBipedLevelName);
  ASSERT_GE(Find(Of("won")), 0);
  const engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->replacementShader, "Unlit");
  EXPECT_EQ(camera->replacementTag, "RenderType");
  ASSERT_TRUE(engine::Button::PressByName("NextLevelButton"));
  tw.StepSeconds(1.0f);
  const std::string next = "level " + std::to_string(level + 1) + " built:";
  // Counts lines that start with the text, since the next level's sections are not spelled out
  // here. From level 3 exactly one line must begin "level 4 built:".
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.rfind(next, 0) == 0; }),
            1);
  // Reads through the pointer taken before the button press, so this relies on the same camera
  // outliving the change of level.
  EXPECT_TRUE(camera->replacementShader.empty());
  EXPECT_TRUE(camera->replacementTag.empty());
}

TEST_F(BipedDemo, AHardPushBackFellsTheBipedAndRetryStandsANewOne) {
  GameEventTape events;
  Play("biped_lose.txt", 11.0f, content::kBipedLevelName);
  const int lost = Find(Of("lost"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(Count(Of("won")), 0);
  EXPECT_EQ(events.CountName("SectionCompleted"), 0);
  EXPECT_EQ(events.Count("GameOver:Player"), 1);
  // A win would store level + 1, so any value up to level means it was not passed.
  EXPECT_LE(engine::SettingsStore::GetInt("MaxPassedLevel"), level);
  const int death = Find("screen death shown", lost);
  ASSERT_GT(death, lost);
  // Searching from the death screen onwards keeps the first attempt's identical build line from
  // being taken for the retry's.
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
  // Part 0 is above 0.9 when standing and below 0.6 after the collapse in the win test, so the two
  // states cannot be confused.
  EXPECT_GT(biped->PlayerParts[0]->Position().y, 0.9f);
}

}  // namespace
