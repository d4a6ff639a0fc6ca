/*
 * Checks the generator behind one shared, seedable state: integer and float ranges and points in
 * or on a sphere or circle. The fixture reseeds before each test, so a test's draws depend only on
 * its own earlier calls, and adding or reordering calls shifts the ones after them. Limits are
 * asserted draw by draw, while evenness is judged by counts and averages over many draws.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "support/log_capture.h"

namespace {

using engine::Random;

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { Random::Seed(12345); }
};

// Interleaves the three kinds of draw, so a change in how much state one of them uses up shows in
// the values after it.
std::vector<float> Draws(std::uint64_t seed) {
  Random::Seed(seed);
  std::vector<float> out;
  for (int i = 0; i < 16; ++i) {
    out.push_back(static_cast<float>(Random::Range(0, 1000)));
    out.push_back(Random::Value());
    out.push_back(Random::InsideUnitSphere().x);
  }
  return out;
}

TEST_F(RandomTest, SeedFixesTheSequence) {
  EXPECT_EQ(Draws(7), Draws(7));
  EXPECT_NE(Draws(7), Draws(8));
}

TEST_F(RandomTest, SequenceIsPinned) {
  // Saved games and replays depend on these exact draws for a seed.
  Random::Seed(1);
  std::array<int, 6> draws{};
  for (int& d : draws)
    d = Random::Range(0, 1000);
  EXPECT_EQ(draws, (std::array<int, 6>{394, 331, 147, 248, 166, 974}));
}

TEST_F(RandomTest, IntRangeExcludesUpperBound) {
  std::array<int, 5> seen{};
  for (int i = 0; i < 2000; ++i) {
    const int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    // Results run from -2 to 2, so adding 2 gives slots 0 to 4; 2000 draws over five values should
    // put about 400 in each.
    ++seen[static_cast<std::size_t>(v + 2)];
  }
  // A fixed seed, so this is exact, not a chance; it catches a biased or stuck generator.
  for (int count : seen)
    EXPECT_NEAR(count, 400, 80);
}

TEST_F(RandomTest, IntRangeEdges) {
  EXPECT_EQ(Random::Range(5, 5), 5);
  // An empty or reversed integer range gives back its first argument.
  EXPECT_EQ(Random::Range(5, 2), 5);
  EXPECT_EQ(Random::Range(7, 8), 7);
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  for (int i = 0; i < 100; ++i) {
    // The width of this range, 2^32 - 1, does not fit in an int.
    const int v = Random::Range(kMin, kMax);
    EXPECT_LT(v, kMax);
  }
  EXPECT_EQ(Random::Range(kMax - 1, kMax), kMax - 1);
}

TEST_F(RandomTest, FloatRangeIncludesBothBounds) {
  for (int i = 0; i < 1000; ++i) {
    const float v = Random::Range(-1.5f, 2.5f);
    ASSERT_GE(v, -1.5f);
    ASSERT_LE(v, 2.5f);
    // Reversed float bounds still span the interval, unlike reversed integer ones.
    const float swapped = Random::Range(10.0f, 4.0f);
    ASSERT_GE(swapped, 4.0f);
    ASSERT_LE(swapped, 10.0f);
    const float value = Random::Value();
    ASSERT_GE(value, 0.0f);
    ASSERT_LE(value, 1.0f);
  }
  EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
  // The distance between these bounds overflows a float to infinity, yet each result must stay
  // finite.
  constexpr float kHuge = std::numeric_limits<float>::max();
  for (int i = 0; i < 100; ++i)
    EXPECT_TRUE(std::isfinite(Random::Range(-kHuge, kHuge)));
}

TEST_F(RandomTest, FloatRangeRejectsNonFiniteBounds) {
  LogCapture log;
  // A NaN lower bound gives 0, an infinite upper one gives the finite lower bound, and each logs
  // one error.
  EXPECT_EQ(Random::Range(std::nanf(""), 1.0f), 0.0f);
  EXPECT_EQ(Random::Range(2.0f, INFINITY), 2.0f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}

TEST_F(RandomTest, SphereAndCirclePoints) {
  glm::vec3 insideSum(0.0f);
  for (int i = 0; i < 1000; ++i) {
    const glm::vec3 inside = Random::InsideUnitSphere();
    ASSERT_LE(glm::length(inside), 1.0f + 1e-6f);
    insideSum += inside;
    ASSERT_NEAR(glm::length(Random::OnUnitSphere()), 1.0f, 1e-5f);
    ASSERT_LE(glm::length(Random::InsideUnitCircle()), 1.0f + 1e-6f);
  }
  // Centred: a generator stuck on one side of the ball fails this.
  EXPECT_LT(glm::length(insideSum / 1000.0f), 0.1f);
}

}  // namespace
