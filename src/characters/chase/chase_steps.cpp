/*
 * Holds the movement and ground tests of a chasing unit as free functions that keep no state of
 * their own. RunStep takes one frame's step, using TurnBodyTowards when there is a physics body,
 * while GroundCheckRoutine repeats a caller's test and writes the result into the caller's flag.
 */
#include "characters/chase/chase_steps.h"

#include <cmath>

#include "platform/physics/physics.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace chase_steps {

using engine::SceneObject;
using engine::Vec3;

namespace {
constexpr float kRadToDeg = 57.2957795f;
}  // namespace

bool RaysHitGround(const std::vector<engine::Ref<SceneObject>>& origins, float distance, int mask) {
  for (const auto& origin : origins) {
    const SceneObject* o = origin.Get();
    if (o == nullptr) continue;
    // Down is taken in the origin's own space, so a tilted origin casts a tilted ray.
    if (engine::Physics::Raycast(o->Position(), o->Rotation() * -engine::kUp, distance, mask)) {
      return true;
    }
  }
  return false;
}

engine::TimedRoutine GroundCheckRoutine(std::function<bool()> test, bool& grounded, int frames) {
  co_await engine::NextFrame{};
  grounded = test();
  while (true) {
    co_await engine::WaitFrames{frames};
    grounded = test();
  }
}

void TurnBodyTowards(engine::PhysicsBody& body, const Vec3& target, float speed, float dt) {
  // The offset is brought into the body's space, where forward is z. An offset of (1, 0, 1) gives
  // a yaw of 45 degrees; with speed 5 and dt 0.02 the body turns 4.5 of them.
  const Vec3 p = glm::inverse(body.Rotation()) * (target - body.Position());
  const float yaw = std::atan2(p.x, p.z) * kRadToDeg;
  body.MoveRotation(body.Rotation() * engine::AngleAxis(yaw * dt * speed, engine::kUp));
}

Vec3 RunStep(SceneObject& self, engine::PhysicsBody* body, const SceneObject& target,
             const Vec3& lookPoint, float speed, float turnSpeed) {
  const float dt = engine::World::Get().DeltaTime();
  if (body != nullptr) {
    TurnBodyTowards(*body, target.Position(), turnSpeed, dt);
    // A pending move reads back as the body's pose: the moves of the frames between two
    // steps add up.
    body->MovePosition(body->Position() + body->Rotation() * engine::kForward * speed * dt);
    return body->Position();
  }
  self.SetRotation(engine::LookRotation(lookPoint - self.Position()));
  self.SetPosition(self.Position() + self.Forward() * speed * dt);
  return self.Position();
}

}  // namespace chase_steps
