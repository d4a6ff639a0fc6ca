/*
 * Checks how colours reach the material slots of a renderer, at once or over time, and when the
 * change notice is raised. Make builds an object with a chosen number of slots, Slot reads the
 * colour a slot shows, and the changed counter records the static OnColorChanged event. Frames
 * last 0.1 s, so a number of steps stands for a fixed time.
 */
#include <gtest/gtest.h>

#include "platform/render/render_settings.h"
#include "props/colour/set_color.h"
#include "support/test_world.h"

namespace {

using engine::Color;

const Color kA{0.2f, 0.4f, 0.6f, 1.0f};
const Color kB{0.9f, 0.1f, 0.1f, 1.0f};

class SetColorTest : public ::testing::Test {
 protected:
  // The event is static and its listener captures this, so the token is kept and the destructor
  // removes the listener before the fixture goes away.
  SetColorTest() : world(0.1f) {
    id = engine::ShaderProperty::PropertyToID("_BaseColor");
    token = SetColor::OnColorChanged.Add([this] { ++changed; });
    world.Step();  // a frame time for routines started between frames
  }
  ~SetColorTest() override { SetColor::OnColorChanged.Remove(token); }

  // An object with `materials` shared slots and a SetColor holding kA, kB, kA, kB.
  SetColor* Make(int materials) {
    auto* o = world->CreateObject("Ground");
    // The object stays inactive until its colours are set, so that the colouring done on creation
    // finds them in place.
    o->SetActive(false);
    std::vector<engine::MaterialPtr> mats;
    for (int i = 0; i < materials; ++i)
      mats.push_back(shared);
    // A negative count means no renderer at all, while 0 gives a renderer without slots. The
    // member is replaced on each call, so Slot and Overridden refer to the object made last and
    // must not be used after Make(-1).
    renderer = materials >= 0 ? o->AddComponent<engine::Renderer>(mats) : nullptr;
    auto* s = o->AddComponent<SetColor>();
    s->Color1 = kA;
    s->Color2 = kB;
    s->Color3 = kA;
    s->Color4 = kB;
    o->SetActive(true);
    return s;
  }
  Color Slot(std::size_t i) const { return renderer->ShownColor(i, id); }
  // Counts the slots with a property block of their own. The slots share one material, so
  // differing colours have to live in these blocks.
  int Overridden() const {
    int n = 0;
    for (std::size_t i = 0; i < renderer->MaterialCount(); ++i)
      n += renderer->HasPropertyBlock(i);
    return n;
  }

  TestWorld world;
  engine::MaterialPtr shared = engine::MakeMaterial("Shared");
  engine::Renderer* renderer = nullptr;
  int id = 0;
  int token = 0;
  int changed = 0;
};

TEST_F(SetColorTest, CreationColoursSlotsByMaterialCount) {
  // One to four materials are coloured in full; with five, none is touched.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}};
  for (auto [materials, coloured] : cases) {
    SCOPED_TRACE(materials);
    Make(materials);
    EXPECT_EQ(Overridden(), coloured);
    if (coloured > 1) {
      EXPECT_EQ(Slot(1), kB);
    }
  }
}

TEST_F(SetColorTest, ChangeWithoutTimeShowsNewColourAtOnce) {
  for (float time : {0.0f, -1.0f}) {
    SetColor* s = Make(1);
    s->Color1 = kB;
    // The first pass leaves the counter at 1, so it is cleared before the second.
    changed = 0;
    s->DoChangeColor(time);
    EXPECT_EQ(Slot(0), kB);
    EXPECT_EQ(changed, 1);
  }
}

TEST_F(SetColorTest, OneMaterialFadesAndLandsOnTimeOthersAtOnce) {
  SetColor* s = Make(1);
  s->Color1 = kB;
  // The fade needs five frames of 0.1 s. The call itself uses one frame's time, so the colour
  // lands on the fourth step, and the notice follows one frame later.
  s->DoChangeColor(0.5f);
  EXPECT_NE(Slot(0), kB);
  world.Step(3);
  EXPECT_NE(Slot(0), kB);
  EXPECT_EQ(changed, 0);
  world.Step();
  EXPECT_EQ(Slot(0), kB);
  world.Step();
  EXPECT_EQ(changed, 1);

  SetColor* two = Make(2);
  two->Color1 = kB;
  two->Color2 = kA;
  // With two materials the 5 seconds are ignored and both slots change within the call.
  two->DoChangeColor(5.0f);
  EXPECT_EQ(Slot(0), kB);
  EXPECT_EQ(Slot(1), kA);
}

TEST_F(SetColorTest, ChangeColorsForms) {
  SetColor* s = Make(2);
  // The number counts slots from 1: 0 and 5 match nothing and are ignored, while 2 means the slot
  // at index 1.
  s->ChangeColors(kB, 0);
  s->ChangeColors(kB, 5);
  EXPECT_EQ(Slot(0), kA);
  s->ChangeColors(kB, 2);
  EXPECT_EQ(Slot(1), kB);
  s->ChangeColors(kB, kA);
  EXPECT_EQ(Slot(0), kB);
  EXPECT_EQ(Slot(1), kA);
  s->ChangeColors(kA, kA, kA);
  EXPECT_EQ(Slot(0), kA);
  s->DeathColor = Color::Red();
  s->SetDeathColor();
  EXPECT_EQ(Slot(0), Color::Red());
  EXPECT_EQ(Slot(1), kA);
}

TEST_F(SetColorTest, WithoutRendererStoresNothingAndFallsBackToMaterial) {
  SetColor* s = Make(-1);
  // Without a renderer the call leaves Color1 alone, so the material later receives kA, not kB.
  s->ChangeColors(kB);
  EXPECT_EQ(s->Color1, kA);
  s->MatNameChange = shared;
  s->DoSetColor();
  EXPECT_EQ(shared->GetColor(id), kA);

  SetColor* other = Make(1);
  // An inactive owner also sends the colour to the material itself. The slot keeps showing kA from
  // its creation.
  other->Owner().SetActive(false);
  other->MatNameChange = shared;
  other->Color1 = kB;
  other->DoSetColor();
  EXPECT_EQ(shared->GetColor(id), kB);
  EXPECT_EQ(Slot(0), kA);
}

TEST_F(SetColorTest, FlashTakesSixPhasesAndEndsOnColour1) {
  SetColor* s = Make(1);
  s->flashColor = Color::White();
  // Six phases of 0.2 s make 1.2 s, or twelve frames; the notice is still missing after eleven.
  s->DoFlash(0.2f);
  world.Step(11);
  EXPECT_EQ(changed, 0);
  world.Step();
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Slot(0), kA);
}

TEST_F(SetColorTest, RandomColourOnCreationIsSaturated) {
  auto* o = world->CreateObject("Random");
  o->SetActive(false);
  o->AddComponent<engine::Renderer>(std::vector<engine::MaterialPtr>{shared});
  auto* s = o->AddComponent<SetColor>();
  s->SetRandomOnStart = true;
  o->SetActive(true);
  const Color c = s->Color1;
  // At least one channel is 0 and the strongest is 0.5 or more, which rules out greys and very
  // dark colours.
  const float hi = std::max({c.r, c.g, c.b});
  EXPECT_GE(hi, 0.5f);
  EXPECT_FLOAT_EQ(std::min({c.r, c.g, c.b}), 0.0f);
  EXPECT_EQ(s->Color1_start, c);
}

TEST_F(SetColorTest, GlobalFaderFadesGradientAndFog) {
  auto* o = world->CreateObject("Sky");
  auto* r = o->AddComponent<engine::Renderer>(std::vector<engine::MaterialPtr>{shared});
  auto* fader = o->AddComponent<ChangeColor>();
  fader->Color1 = kA;
  fader->Color2 = kB;
  fader->DoChangeColor(0.3f);
  // The fog starts black so that its end colour can only come from the fade. A target of Clear
  // ends up as white.
  engine::RenderSettings::SetFogColor(Color::Black());
  fader->DoChangeFog(0.4f, Color::Clear());
  world.Step(4);
  EXPECT_EQ(r->ShownColor(0, fader->IDColorTop), kA);
  EXPECT_EQ(r->ShownColor(0, fader->IDColorBottom), kB);
  EXPECT_EQ(engine::RenderSettings::FogColor(), Color::White());
}

}  // namespace
