/*
 * Checks which colour a renderer shows for a material slot: the slot's own property block comes
 * first, then the shared material. A caller fills a block with GetPropertyBlock, edits it and
 * hands it to SetPropertyBlock for one slot, leaving the material and its other users unchanged.
 * The remaining tests cover property ids, slots that disappear or never existed, and render
 * settings that end with their world.
 */
#include <gtest/gtest.h>

#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "support/test_world.h"

namespace {

using engine::Color;
using engine::PropertyBlock;
using engine::ShaderProperty;

TEST(ShaderPropertyTest, SameNameSameIdDifferentNamesDiffer) {
  const int a = ShaderProperty::PropertyToID("_BaseColor");
  EXPECT_EQ(ShaderProperty::PropertyToID("_BaseColor"), a);
  EXPECT_NE(ShaderProperty::PropertyToID("_TopColor"), a);
  EXPECT_NE(a, 0);
}

TEST(RendererTest, SlotOverridesLeaveSharedMaterialsAlone) {
  TestWorld world;
  const int id = ShaderProperty::PropertyToID("_BaseColor");
  auto shared = engine::MakeMaterial("Ground");
  shared->SetColor(id, Color::White());
  // One material fills both slots of A and the only slot of B, so a write that reached the
  // material itself would show in all three.
  auto* a = world->CreateObject("A")->AddComponent<engine::Renderer>(
      std::vector<engine::MaterialPtr>{shared, shared});
  auto* b = world->CreateObject("B")->AddComponent<engine::Renderer>(
      std::vector<engine::MaterialPtr>{shared});

  PropertyBlock block;
  a->GetPropertyBlock(block, 1);
  EXPECT_TRUE(block.Empty());
  // A colour missing from a block reads as Clear, not as the material's white.
  EXPECT_EQ(block.GetColor(id), Color::Clear());
  block.SetColor(id, Color::Red());
  a->SetPropertyBlock(block, 1);

  EXPECT_EQ(a->ShownColor(1, id), Color::Red());
  EXPECT_EQ(a->ShownColor(0, id), Color::White());
  EXPECT_EQ(b->ShownColor(0, id), Color::White());
  EXPECT_EQ(shared->GetColor(id), Color::White());
  a->GetPropertyBlock(block, 1);
  EXPECT_EQ(block.GetColor(id), Color::Red());
}

TEST(RendererTest, PropertiesKeepOneValuePerId) {
  PropertyBlock block;
  const int base = ShaderProperty::PropertyToID("_BaseColor");
  const int top = ShaderProperty::PropertyToID("_TopColor");
  block.SetColor(base, Color::Red());
  block.SetColor(top, Color::White());
  // The second colour for an id replaces the first, so black wins over red. The float under the
  // same id is kept apart from the colour, and both stay readable.
  block.SetColor(base, Color::Black());
  block.SetFloat(base, 0.5f);
  EXPECT_EQ(block.GetColor(base), Color::Black());
  EXPECT_EQ(block.GetColor(top), Color::White());
  EXPECT_FLOAT_EQ(block.GetFloat(base), 0.5f);
  EXPECT_FALSE(block.HasFloat(top));
  block.Clear();
  EXPECT_TRUE(block.Empty());
  EXPECT_FALSE(block.HasColor(base));
}

TEST(RendererTest, OverridesOfSlotsThatGoAreDropped) {
  TestWorld world;
  const int id = ShaderProperty::PropertyToID("_BaseColor");
  auto m = engine::MakeMaterial("M");
  m->SetColor(id, Color::White());
  auto* r = world->CreateObject("R")->AddComponent<engine::Renderer>(
      std::vector<engine::MaterialPtr>{m, m, m});
  EXPECT_FALSE(r->HasPropertyBlock(0));
  PropertyBlock block;
  block.SetColor(id, Color::Red());
  r->SetPropertyBlock(block, 2);
  EXPECT_TRUE(r->HasPropertyBlock(2));
  EXPECT_FALSE(r->HasPropertyBlock(1));
  EXPECT_EQ(r->ShownColor(1, id), Color::White());

  // Going from three slots to two discards the override on slot 2. Growing back to three does not
  // revive it, so the slot shows the material's white instead of red.
  r->SetSharedMaterials({m, m});
  EXPECT_FALSE(r->HasPropertyBlock(2));
  r->SetSharedMaterials({m, m, m});
  EXPECT_FALSE(r->HasPropertyBlock(2));
  EXPECT_EQ(r->ShownColor(2, id), Color::White());
  // The block still holds red from above, so it comes back empty only because the call clears what
  // was in it.
  r->GetPropertyBlock(block, 2);
  EXPECT_TRUE(block.Empty());
  // Asking HasPropertyBlock about slot 2 while only two slots existed logged no error.
  EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0);
}

TEST(RendererTest, SlotOutsideMaterialsLogsAndIsSafe) {
  TestWorld world;
  // Without materials there are no slots, so even slot 0 is out of range.
  auto* r = world->CreateObject("R")->AddComponent<engine::Renderer>();
  PropertyBlock block;
  block.SetColor(1, Color::Red());
  r->GetPropertyBlock(block, 0);
  EXPECT_TRUE(block.Empty());
  r->SetPropertyBlock(block, 3);
  EXPECT_FALSE(r->HasPropertyBlock(3));
  // One error comes from the get and one from the set; the HasPropertyBlock query adds none.
  EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 2);
}

TEST(RenderSettingsTest, BelongToTheirWorld) {
  // Held by pointer so that this world can be destroyed before the next one is created.
  auto* world = new TestWorld();
  engine::RenderSettings::SetFog(true);
  engine::RenderSettings::SetFogColor(Color::Red());
  engine::RenderSettings::SetFogEndDistance(40.0f);
  engine::RenderSettings::SetSkybox(engine::MakeMaterial("Sky"));
  EXPECT_TRUE(engine::RenderSettings::Fog());
  EXPECT_EQ(engine::RenderSettings::FogColor(), Color::Red());
  EXPECT_EQ(engine::RenderSettings::Skybox()->Name(), "Sky");
  delete world;
  TestWorld fresh;
  // The new world starts from defaults: fog off, an end distance of 300 rather than the 40 set
  // earlier, and no skybox.
  EXPECT_FALSE(engine::RenderSettings::Fog());
  EXPECT_FLOAT_EQ(engine::RenderSettings::FogEndDistance(), 300.0f);
  EXPECT_EQ(engine::RenderSettings::Skybox(), nullptr);
}

}  // namespace
