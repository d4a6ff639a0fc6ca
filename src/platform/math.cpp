/*
 * Vector, quaternion, scalar and colour helpers over GLM that take and return angles in degrees.
 * Much degenerate input gets a defined answer instead of a division by zero: Normalized turns very
 * short vectors into exact zero, and the rotation builders test for that zero and return the
 * identity. The scalar helpers build on each other, with Clamp under the clamped interpolations
 * and Repeat under PingPong and DeltaAngle.
 */
#include "platform/math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtx/quaternion.hpp>

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// Brings an angle into [0, 360). fmod keeps the sign, so -90 becomes 270. Results within 1e-4 of a
// full turn snap to 0, so rounding noise such as -0.00001 doesn't read as almost 360.
float Wrap360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r >= 360.0f - 1e-4f) r = 0.0f;
  return r;
}

}  // namespace

Quat Euler(const Vec3& degrees) {
  const Quat qx = glm::angleAxis(degrees.x * kDegToRad, kRight);
  const Quat qy = glm::angleAxis(degrees.y * kDegToRad, kUp);
  const Quat qz = glm::angleAxis(degrees.z * kDegToRad, kForward);
  // The rightmost factor acts first, and ToEuler depends on this exact order.
  return qy * qx * qz;
}

Vec3 ToEuler(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  // Rotation matrix of q = Ry * Rx * Rz; read the angles back from its entries.
  const glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]
  const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y;
  float z;
  // Both angles come from ratios that share the factor cos(x), which nearly vanishes when x is
  // within about 0.8 degrees of 90 or -90. There only the combined turn can be recovered:
  // Euler(90, 30, 10) reads back as about (90, 20, 0).
  if (std::fabs(sinX) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold all of the roll into Y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  const Vec3 n = Normalized(axis);
  if (n == Vec3(0.0f)) return Identity();
  return glm::angleAxis(degrees * kDegToRad, n);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const Vec3 f = Normalized(forward);
  if (f == Vec3(0.0f)) return Identity();
  Vec3 u = Normalized(up);
  // A dot product beyond 0.9999 means within about 0.8 degrees of parallel, where the cross
  // product below loses its direction. Looking straight up then takes -Z as up, and straight down
  // takes +Z.
  if (u == Vec3(0.0f) || std::fabs(glm::dot(f, u)) > 0.9999f) {
    // Up parallel to forward: any perpendicular up keeps the result defined.
    u = std::fabs(f.y) < 0.9f ? kUp : Vec3(0.0f, 0.0f, -f.y > 0 ? 1.0f : -1.0f);
    if (std::fabs(glm::dot(f, u)) > 0.9999f) u = kForward;
  }
  const Vec3 r = Normalized(glm::cross(u, f));
  const Vec3 realUp = glm::cross(f, r);
  glm::mat3 m(r, realUp, f);
  return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  const Vec3 a = Normalized(from);
  const Vec3 b = Normalized(to);
  if (a == Vec3(0.0f) || b == Vec3(0.0f)) return Identity();
  const float d = glm::dot(a, b);
  if (d > 0.99999f) return Identity();
  // Opposite vectors have a zero cross product and no unique axis, so a half turn about any
  // perpendicular serves. kUp steps in when `from` lies along X.
  if (d < -0.99999f) {
    Vec3 axis = glm::cross(kRight, a);
    if (glm::length(axis) < 1e-4f) axis = glm::cross(kUp, a);
    return glm::angleAxis(3.14159265358979323846f, Normalized(axis));
  }
  return glm::normalize(glm::rotation(a, b));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  return glm::slerp(a, b, Clamp01(t));
}

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the absolute value. Angles under about 0.16 degrees
  // report as 0, which RotateTowards takes as having arrived.
  const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRadToDeg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle <= 0.0f) return to;
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Angle(const Vec3& a, const Vec3& b) {
  const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denom < 1e-15f) return 0.0f;
  return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRadToDeg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  const float unsignedAngle = Angle(from, to);
  const float sign = glm::dot(axis, glm::cross(from, to)) < 0.0f ? -1.0f : 1.0f;
  return unsignedAngle * sign;
}

Vec3 Normalized(const Vec3& v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec3(0.0f);
}
float Magnitude(const Vec3& v) {
  return glm::length(v);
}
float Distance(const Vec3& a, const Vec3& b) {
  return glm::length(a - b);
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * Clamp01(t);
}
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * t;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 d = target - current;
  const float len = glm::length(d);
  if (len <= maxDelta || len < 1e-9f) return target;
  return current + d / len * maxDelta;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
  const float sq = glm::dot(normal, normal);
  if (sq < 1e-15f) return v;
  // Dividing by the squared length lets the normal have any length: (1, 2, 0) against (0, 2, 0)
  // leaves (1, 0, 0).
  return v - normal * (glm::dot(v, normal) / sq);
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
  const float len = glm::length(v);
  return len > maxLength && len > 0.0f ? v / len * maxLength : v;
}

float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}
float LerpF(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
float InverseLerp(float a, float b, float v) {
  return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

float MoveTowardsF(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Repeat(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  // floor makes negatives wrap upwards: Repeat(-1, 5) is -1 + 5 = 4. The clamp catches rounding at
  // the ends.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  const float r = Repeat(t, length * 2.0f);
  return length - std::fabs(r - length);
}

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  // Takes the shorter way round: 350 to 10 gives 20, 10 to 350 gives -20, and exactly half a turn
  // stays +180.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

bool IsFinite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Color LerpColor(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Color HsvToColor(float h, float s, float v) {
  const float hh = (h - std::floor(h)) * 6.0f;
  // A tiny negative hue can round up to hh = 6; the remainder sends it back to sector 0.
  const int sector = static_cast<int>(hh) % 6;
  const float f = hh - std::floor(hh);
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  switch (sector) {
    case 0:
      return {v, t, p, 1.0f};
    case 1:
      return {q, v, p, 1.0f};
    case 2:
      return {p, v, t, 1.0f};
    case 3:
      return {p, q, v, 1.0f};
    case 4:
      return {t, p, v, 1.0f};
    default:
      return {v, p, q, 1.0f};
  }
}

namespace {

// Callers must widen to 64 bits before the arithmetic, or the overflow has happened before this
// clamp sees it.
int Saturate(long long v) {
  return static_cast<int>(
      std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

int SaturatingAdd(int a, int b) {
  return Saturate(static_cast<long long>(a) + b);
}

int SaturatingMul(int a, int b) {
  return Saturate(static_cast<long long>(a) * b);
}

}  // namespace engine
