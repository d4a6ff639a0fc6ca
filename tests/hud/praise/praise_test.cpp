/*
 * Checks the praise text chosen by a score and the floating texts taken from an object pool. Both
 * fixtures keep a component's object switched off until its fields are filled, then switch it on.
 * A praise call picks a level, sets colour and word, and shows the label for a set time; a
 * floating text call finds a pooled object by template name, fills its label and later destroys
 * it. Worlds here run at 0.1 seconds a step, so step counts read directly as tenths of a second.
 */
#include <gtest/gtest.h>

#include "flow/multi_object_pooler.h"
#include "hud/praise/praise.h"
#include "support/test_world.h"

namespace {

using engine::Vec3;

// Three levels start at 0, 0.5 and 0.8, in rising order. The first holds two words so that a test
// can tell whether the first is always taken.
class EncouragingTextTest : public ::testing::Test {
 protected:
  EncouragingTextTest() : world(0.1f) {
    auto* o = world->CreateObject("Praise");
    // The object stays off while the label, controller and states are assigned, so the component
    // does not become active with empty fields.
    o->SetActive(false);
    praise = o->AddComponent<EncouragingText>();
    auto* labelObject = world->CreateObject("Label", o);
    label = labelObject->AddComponent<engine::TextLabel>();
    animator = labelObject->AddComponent<engine::AnimationController>();
    praise->label = label;
    praise->anim = animator;
    praise->duration = 0.5f;
    praise->states = {{{"Ok", "Never"}, engine::Color::Red(), 0.0f},
                      {{"Good"}, engine::Color::Green(), 0.5f},
                      {{"Great"}, engine::Color::Blue(), 0.8f}};
    o->SetActive(true);
  }

  TestWorld world;
  EncouragingText* praise = nullptr;
  engine::TextLabel* label = nullptr;
  engine::AnimationController* animator = nullptr;
};

TEST_F(EncouragingTextTest, LevelChoiceInclusiveAndStrict) {
  struct Case {
    float v;
    int inclusive;
    int strict;
  };
  // The inclusive choice takes the highest level whose threshold is not above the value. The
  // strict one also needs the value to lie off the thresholds: 0.5 gives level 1 inclusively but
  // -1 strictly. Below the first threshold both give -1.
  const Case cases[] = {{0.5f, 1, -1},   {0.95f, 2, 2}, {0.2f, 0, 0},
                        {-0.1f, -1, -1}, {0.0f, 0, -1}, {0.8f, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(praise->ChooseLevel(c.v), c.inclusive);
    EXPECT_EQ(praise->ChooseLevelStrict(c.v), c.strict);
  }
}

TEST_F(EncouragingTextTest, ShowSetsColourFirstWordAndShowsForDuration) {
  // Repeated because a random pick between the two words could give "Ok" by chance; five times in
  // a row would happen once in 32 runs.
  for (int i = 0; i < 5; ++i) {
    praise->ShowText(0.2f);
    EXPECT_EQ(label->GetText(), "Ok");
    EXPECT_EQ(label->GetColor(), engine::Color::Red());
    EXPECT_TRUE(animator->GetBool("Show"));
    // Six steps are 0.6 seconds, just past the 0.5-second duration.
    world.Step(6);
    EXPECT_FALSE(animator->GetBool("Show"));
  }
  // No level covers a negative value, so nothing is shown.
  praise->ShowText(-0.1f);
  EXPECT_FALSE(animator->GetBool("Show"));
}

TEST_F(EncouragingTextTest, NoAnimatorActivatesLabelAndFailsAfterText) {
  label->Owner().SetActive(false);
  praise->anim.Reset();
  praise->ShowTextNoAnimator(0.95f);
  EXPECT_TRUE(label->Owner().ActiveSelf());
  EXPECT_EQ(label->GetText(), "Great");
  EXPECT_TRUE(world.log().Contains("no animation controller"));

  // 0.1 picks level 0, which now has no words. The colour is set before the word is looked up, so
  // the label turns red but keeps "Great" from the call before.
  praise->states[0].texts.clear();
  praise->ShowText(0.1f);
  EXPECT_EQ(label->GetColor(), engine::Color::Red());
  EXPECT_EQ(label->GetText(), "Great");
  EXPECT_TRUE(world.log().Contains("has no text"));
}

TEST_F(EncouragingTextTest, FoundInScenesNotPersistent) {
  EXPECT_EQ(EncouragingText::TryInstance(), praise);
  EXPECT_FALSE(praise->Owner().GetScene()->IsPersistent());
}

TEST_F(EncouragingTextTest, SadEmoticonPunchesThenHides) {
  auto* emo = world->CreateObject("Emoticon");
  emo->SetActive(false);
  praise->emoticonLabel = emo->AddComponent<engine::TextLabel>();
  praise->ShowEmotiConSad();
  EXPECT_TRUE(emo->ActiveSelf());
  const std::string text = praise->emoticonLabel->GetText();
  // Either of two sprites may be drawn and no seed is fixed here, so both are accepted.
  EXPECT_TRUE(text == "<sprite=10>" || text == "<sprite=15>") << text;
  world.Step(10);
  EXPECT_FALSE(emo->ActiveSelf());
}

// Sets up a pool with one copy each of a world text, a plain interface text and an animated one,
// and a manager that is given the first two as templates.
class FloatingTextTest : public ::testing::Test {
 protected:
  FloatingTextTest() : world(0.1f) {
    auto worldText = engine::MakeTemplate("WorldText", [](engine::SceneObject& root) {
      root.AddComponent<engine::WorldTextLabel>();
      root.AddComponent<DamagePopup>();
    });
    auto uiText = engine::MakeTemplate(
        "UiText", [](engine::SceneObject& root) { root.AddComponent<engine::TextLabel>(); });
    auto animatedUiText = engine::MakeTemplate("AnimatedUiText", [](engine::SceneObject& root) {
      root.AddComponent<engine::TextLabel>();
      root.AddComponent<engine::AnimationController>();
    });
    auto* poolObject = world->CreateObject("Pool");
    // Off until the Pool list is set, so that the pool finds its entries when it is switched on.
    poolObject->SetActive(false);
    auto* pool = poolObject->AddComponent<ZINTMultiObjectPooler>();
    pool->Pool = {{worldText, 1}, {uiText, 1}, {animatedUiText, 1}};
    poolObject->SetActive(true);
    manager = world->CreateObject("Texts")->AddComponent<FloatingTextManager>();
    manager->templateFloating = worldText;
    manager->templateUIFloating = uiText;
    manager->parentPlayer = world->CreateObject("PlayerSide");
    manager->parentEnemy = world->CreateObject("EnemySide");
  }

  TestWorld world;
  FloatingTextManager* manager = nullptr;
};

TEST_F(FloatingTextTest, WorldTextRisesAfterPauseAndIsDestroyedWhenRiseEnds) {
  manager->DoFloatingText(Vec3(1, 0, 0), "+5", engine::Color::Yellow(), 12.0f, 3, 5.0f, 0.0f, 1.0f);
  engine::SceneObject* text = world->FindObjectByName("WorldText");
  ASSERT_NE(text, nullptr);
  // A Ref turns false once its object is destroyed, which a raw pointer cannot show. It must be
  // taken while the text still exists.
  engine::Ref<engine::SceneObject> ref(text);
  auto* label = text->GetComponent<engine::WorldTextLabel>();
  EXPECT_EQ(label->GetText(), "+5");
  EXPECT_FLOAT_EQ(label->FontSize(), 12.0f);
  EXPECT_EQ(label->GetColor(), engine::Color::Yellow());
  world.Step(2);
  EXPECT_FLOAT_EQ(text->Position().y, 0.0f);
  world.Step(9);
  ASSERT_TRUE(ref);
  // Nine tenths into a rise towards 3, an ease-out gives 3 * (1 - 0.1 * 0.1) = 2.97. A steady rise
  // would be near 2.7, outside the tolerance.
  EXPECT_NEAR(text->Position().y, 2.97f, 0.03f);
  world.Step();
  EXPECT_FALSE(ref);
}

TEST_F(FloatingTextTest, InterfaceTextGoesToItsSideAndIsRemovedWithoutAnimator) {
  manager->DoFloatingUI("-10", engine::Color::Red(), false);
  engine::SceneObject* text = world->FindObjectByName("UiText");
  ASSERT_NE(text, nullptr);
  engine::Ref<engine::SceneObject> ref(text);
  EXPECT_EQ(text->Parent(), manager->parentEnemy.Get());
  auto* label = text->GetComponent<engine::TextLabel>();
  EXPECT_EQ(label->Alignment(), engine::TextAlignment::MiddleRight);
  EXPECT_EQ(label->GetText(), "-10");
  // Brackets the lifetime: still there after 0.4 seconds, gone by 0.6.
  world.Step(4);
  EXPECT_TRUE(ref);
  world.Step(2);
  EXPECT_FALSE(ref);

  // This template has an empty builder and matches the pool's entry by name alone; the object that
  // comes out is the pool's own, with a label and an animation controller. Having a controller, it
  // is not removed on the timer and is still there two seconds later.
  manager->templateUIFloating = engine::MakeTemplate("AnimatedUiText", {});
  manager->DoFloatingUI("-1", engine::Color::Red(), true);
  engine::Ref<engine::SceneObject> animated(world->FindObjectByName("AnimatedUiText"));
  ASSERT_TRUE(animated);
  EXPECT_EQ(animated->Parent(), manager->parentPlayer.Get());
  world.Step(20);
  EXPECT_TRUE(animated);
}

TEST_F(FloatingTextTest, MissingPoolEntryLogsAndShowsNothing) {
  // A name the pool does not hold must end in a log line, without building an object from the
  // template.
  manager->templateFloating = engine::MakeTemplate("Unknown", {});
  manager->DoFloatingText(Vec3(0.0f), "x", engine::Color::White(), 10.0f, 1, 1.0f, 1.0f, 1.0f);
  EXPECT_TRUE(world.log().Contains("the pool has no world text \"Unknown\""));
  EXPECT_EQ(world->FindObjectByName("Unknown"), nullptr);
}

}  // namespace
