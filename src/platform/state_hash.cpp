#include "platform/state_hash.h"

#include <cstdio>
#include <cstring>

#include "platform/physics/physics.h"
#include "platform/world.h"

namespace engine {
namespace {

// FNV-1a, 64 bits.
class Fold {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      hash_ ^= p[i];
      hash_ *= 0x100000001b3ull;
    }
  }
  void Float(float f) {
    if (f == 0.0f) f = 0.0f;  // -0 and +0 play alike
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Bytes(&bits, sizeof bits);
  }
  void Vector(const Vec3& v) {
    Float(v.x);
    Float(v.y);
    Float(v.z);
  }
  void Rotation(const Quat& q) {
    Float(q.x);
    Float(q.y);
    Float(q.z);
    Float(q.w);
  }
  void Text(const std::string& s) {
    const std::uint64_t size = s.size();
    Bytes(&size, sizeof size);
    Bytes(s.data(), s.size());
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Only live objects are folded: switched on, and holding components or live children. Switched-
// off objects (pooled copies, the sections of levels not played) and empty switched-on groups
// above nothing live (a level's root while the level is not played) hold no play state, so
// content that a play never reaches leaves its hash alone. Each live object folds the hash of
// its live children, so the order and count of what is live are part of the hash.
bool FoldObject(Fold& f, const SceneObject& o) {
  if (!o.ActiveSelf()) return false;
  Fold children;
  std::uint64_t live = 0;
  for (const SceneObject* child : o.Children())
    if (FoldObject(children, *child)) ++live;
  if (live == 0 && o.Components().empty()) return false;
  f.Text(o.Name());
  f.Vector(o.Position());
  f.Rotation(o.Rotation());
  for (const auto& c : o.Components()) {
    if (const auto* body = dynamic_cast<const PhysicsBody*>(c.get())) {
      f.Vector(body->Velocity());
      f.Vector(body->AngularVelocity());
    }
  }
  f.Bytes(&live, sizeof live);
  const std::uint64_t below = children.Value();
  f.Bytes(&below, sizeof below);
  return true;
}

}  // namespace

std::uint64_t StateHash(const World& world) {
  Fold f;
  for (const auto& scene : world.Scenes()) {
    f.Text(scene->Name());
    Fold roots;
    std::uint64_t live = 0;
    for (const SceneObject* root : scene->Roots())
      if (FoldObject(roots, *root)) ++live;
    f.Bytes(&live, sizeof live);
    const std::uint64_t below = roots.Value();
    f.Bytes(&below, sizeof below);
  }
  return f.Value();
}

std::string StateHashText(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace engine
