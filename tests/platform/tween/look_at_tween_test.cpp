#include <gtest/gtest.h>

#include "platform/tween/tween.h"
#include "support/test_world.h"

namespace {

using engine::Vec3;

// A look-at tween turns towards the point as seen from where the object stands when the tween
// starts (after its delay), and ends facing it; a point on the object leaves it as it was.
TEST(LookAtTween, TurnsToFaceThePointSeenFromWhereTheTweenStarts) {
  TestWorld tw(0.1f);
  engine::SceneObject* o = tw->CreateObject("Turner");
  auto t = engine::ValueTween::LookAt(*o, Vec3(10, 0, 0), 0.5f).SetDelay(0.2f);
  // Moved before the tween starts: the turn is to the point from the new place.
  o->SetPosition(Vec3(10, 0, -10));
  tw.Step(10);
  EXPECT_FALSE(t.IsActive());
  EXPECT_NEAR(glm::dot(o->Forward(), Vec3(0, 0, 1)), 1.0f, 1e-4f);
  // Behind it: it turns right round.
  engine::ValueTween::LookAt(*o, Vec3(20, 0, -10), 0.6f).SetEase(engine::TweenEase::Linear);
  tw.Step(3);
  // Halfway round: between the two facings.
  EXPECT_NEAR(glm::dot(o->Forward(), glm::normalize(Vec3(1, 0, 1))), 1.0f, 1e-3f);
  tw.Step(4);
  EXPECT_NEAR(glm::dot(o->Forward(), Vec3(1, 0, 0)), 1.0f, 1e-4f);
  engine::ValueTween::LookAt(*o, Vec3(10, 0, -20), 0.3f);
  tw.Step(5);
  EXPECT_NEAR(glm::dot(o->Forward(), Vec3(0, 0, -1)), 1.0f, 1e-4f);
  const engine::Quat before = o->Rotation();
  engine::ValueTween::LookAt(*o, o->Position(), 0.3f);
  tw.Step(5);
  EXPECT_NEAR(glm::dot(o->Rotation(), before), 1.0f, 1e-5f);
}

}  // namespace
