#pragma once

#include <functional>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace engine {
class PhysicsBody;
class SceneObject;
}  // namespace engine

// The steps of the chasing enemy that the island raid's units run as well.
namespace chase_steps {

// Whether a ray from any of the origins, along the origin's own down direction, hits the mask's
// layers within `distance`. No origins: not grounded.
bool RaysHitGround(const std::vector<engine::Ref<engine::SceneObject>>& origins, float distance,
                   int mask);

// Sets `grounded` to `test()` one frame after it starts, then every `frames` frames, for ever.
engine::TimedRoutine GroundCheckRoutine(std::function<bool()> test, bool& grounded, int frames);

// Turns the body about the up axis by the share dt × `speed` of its yaw towards `target`; it
// never tilts.
void TurnBodyTowards(engine::PhysicsBody& body, const engine::Vec3& target, float speed, float dt);

// One frame of running at `target`: with a body, a turn step towards it and a move along the
// body's forward; without, the transform looks at `lookPoint` and moves along its forward.
// Returns the position after the move.
engine::Vec3 RunStep(engine::SceneObject& self, engine::PhysicsBody* body,
                     const engine::SceneObject& target, const engine::Vec3& lookPoint, float speed,
                     float turnSpeed);

}  // namespace chase_steps
