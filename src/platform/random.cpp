#include "platform/random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/format.h"
#include "platform/log.h"

namespace engine {
namespace {

constexpr std::uint64_t kDefaultSeed = 0x4b6f7276616e6921ULL;
// Points this close to the centre have no usable direction.
constexpr float kMinDirectionLengthSq = 1e-8f;

constexpr std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr std::array<std::uint32_t, 4> StateFor(std::uint64_t seed) {
  const std::uint64_t a = SplitMix64(seed);
  const std::uint64_t b = SplitMix64(seed);
  // Two splitmix64 outputs are never both zero, so xoshiro never gets its stuck all-zero state.
  return {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
          static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
}

std::array<std::uint32_t, 4> g_state = StateFor(kDefaultSeed);

std::uint32_t Rotl(std::uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

std::uint32_t Next() {
  const std::uint32_t result = Rotl(g_state[1] * 5, 7) * 9;
  const std::uint32_t t = g_state[1] << 9;
  g_state[2] ^= g_state[0];
  g_state[3] ^= g_state[1];
  g_state[1] ^= g_state[2];
  g_state[0] ^= g_state[3];
  g_state[2] ^= t;
  g_state[3] = Rotl(g_state[3], 11);
  return result;
}

// Uniform in [0, span) without modulo bias (Lemire's multiply-and-reject).
std::uint32_t Below(std::uint32_t span) {
  std::uint64_t m = static_cast<std::uint64_t>(Next()) * span;
  auto low = static_cast<std::uint32_t>(m);
  if (low < span) {
    const std::uint32_t threshold = (0U - span) % span;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(Next()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<std::uint32_t>(m >> 32);
}

float Signed() {
  return Random::Range(-1.0f, 1.0f);
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
  g_state = StateFor(seed);
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
  return static_cast<int>(static_cast<std::int64_t>(min) + Below(span));
}

float Random::Range(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max)) {
    Log::Error("Random::Range: bounds must be finite, got " + ToText(min) + " and " + ToText(max));
    return std::isfinite(min) ? min : 0.0f;
  }
  const float lo = std::min(min, max);
  const float hi = std::max(min, max);
  const float t = Value();
  // Weighted form: exact at both ends and no overflow for bounds of opposite sign.
  return std::clamp(lo * (1.0f - t) + hi * t, lo, hi);
}

float Random::Value() {
  // 24 bits fill a float's mantissa; dividing by 2^24 - 1 reaches 1 exactly.
  constexpr float kMax = 16777215.0f;
  return static_cast<float>(Next() >> 8) / kMax;
}

glm::vec3 Random::InsideUnitSphere() {
  // Rejection from the cube: uniform in volume, and only +-*/ so it is the same everywhere.
  for (;;) {
    const glm::vec3 p(Signed(), Signed(), Signed());
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

glm::vec3 Random::OnUnitSphere() {
  for (;;) {
    const glm::vec3 p(Signed(), Signed(), Signed());
    const float lengthSq = glm::dot(p, p);
    if (lengthSq <= 1.0f && lengthSq > kMinDirectionLengthSq) return p / std::sqrt(lengthSq);
  }
}

glm::vec2 Random::InsideUnitCircle() {
  for (;;) {
    const glm::vec2 p(Signed(), Signed());
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace engine
