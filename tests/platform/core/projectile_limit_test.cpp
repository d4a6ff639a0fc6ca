/*
 * Runs a projectile's height and lifetime limits frame by frame, from a table of cases, and
 * records when its object goes inactive. With no expiry callback the object is switched off; with
 * one set, the callback runs once and the object stays active, and switching it off and on again
 * lets it expire anew.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <limits>
#include <string>

#include "platform/projectile_limit.h"
#include "support/test_world.h"

namespace {

using engine::ProjectileLimit;
using engine::SceneObject;
using engine::Vec3;

struct LimitCase {
  const char* name;
  float killHeight;
  float lifeTime;
  std::function<void(ProjectileLimit&, SceneObject&)> play;  // run each frame
  float expiresAfter;  // seconds; negative: never within the run
};

class ProjectileLimitTable : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ProjectileLimitTable, ExpiresOnceByHeightOrTimeInFlight) {
  const LimitCase& c = GetParam();
  TestWorld tw(0.1f);
  SceneObject* o = tw->CreateObject("Axe");
  auto* limit = o->AddComponent<ProjectileLimit>();
  limit->KillHeight = c.killHeight;
  limit->LifeTime = c.lifeTime;
  float expiredAt = -1.0f;
  // Forty frames are 4 s, well past the longest expected expiry of 1.7 s.
  for (int frame = 1; frame <= 40 && o->ActiveSelf(); ++frame) {
    c.play(*limit, *o);
    tw.Step();
    if (!o->ActiveSelf()) expiredAt = 0.1f * float(frame);
  }
  if (c.expiresAfter < 0.0f) {
    EXPECT_TRUE(o->ActiveSelf());
  } else {
    EXPECT_NEAR(expiredAt, c.expiresAfter, 1e-3f);
  }
}

const auto falling = [](ProjectileLimit& l, SceneObject& o) {
  if (!l.InFlight()) l.Launch();
  // One unit down before each step: at frame 5 the height is -5, still above -5.5, and at frame 6
  // it is -6, hence 0.6 s.
  o.SetPosition(o.Position() - Vec3(0.0f, 1.0f, 0.0f));
};
const auto flying = [](ProjectileLimit& l, SceneObject&) {
  if (!l.InFlight()) l.Launch();
};

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectileLimitTable,
    ::testing::Values(
        LimitCase{"below the kill height", -5.5f, 0.0f, falling, 0.6f},
        LimitCase{"in flight past its life", -100.0f, 1.0f, flying, 1.0f},
        // Held or stuck: the clock does not run.
        LimitCase{"not in flight", -100.0f, 1.0f, [](ProjectileLimit&, SceneObject&) {}, -1.0f},
        // A landing and a new launch start the clock again.
        LimitCase{"landed and launched again", -100.0f, 1.0f,
                  [n = 0](ProjectileLimit& l, SceneObject&) mutable {
                    // Seven steps have been flown when frame 8 lands and launches again at once,
                    // so the 1.0 s life ends at 0.7 + 1.0 s.
                    if (++n == 8) l.Land();
                    if (!l.InFlight()) l.Launch();
                  },
                  1.7f},
        LimitCase{"no limits", -std::numeric_limits<float>::infinity(), 0.0f, falling, -1.0f}),
    [](const auto& info) {
      std::string name = info.param.name;
      // GoogleTest takes only letters, digits and underscores in parameter names, so the spaces
      // are replaced.
      for (char& ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(ProjectileLimit, CallsItsExpiryOnceAndStartsOverWhenHandedOutAgain) {
  TestWorld tw(0.1f);
  SceneObject* o = tw->CreateObject("Axe");
  auto* limit = o->AddComponent<ProjectileLimit>();
  limit->KillHeight = -1.0f;
  int expiries = 0;
  limit->OnExpired = [&expiries](SceneObject&) { ++expiries; };
  // Never launched, yet already below the limit of -1: the height counts without a flight.
  o->SetPosition(Vec3(0.0f, -2.0f, 0.0f));
  tw.Step(5);
  EXPECT_EQ(expiries, 1);
  EXPECT_TRUE(o->ActiveSelf()) << "the expiry decides what happens to it";
  // Its pool switches it off and hands it out again.
  o->SetActive(false);
  o->SetActive(true);
  tw.Step();
  EXPECT_EQ(expiries, 2);
}

}  // namespace
