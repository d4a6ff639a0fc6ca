/*
 * Passes a component's enable switch and routine calls on to the world, which runs the callbacks
 * and the routines.
 */
#include "platform/component.h"

#include "platform/world.h"

namespace engine {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // On an inactive object only the flag changes.
  if (owner_ == nullptr || !owner_->ActiveInHierarchy()) return;
  World& world = World::Get();
  // A component not yet created, or about to be destroyed, is not made live from here.
  if (enabled && created_ && !live_ && !destroyPending_) {
    world.OnComponentBecameLive(*this);
  } else if (!enabled && live_) {
    world.OnComponentStoppedLive(*this);
  }
}

RoutineHandle Component::StartRoutine(TimedRoutine routine) {
  return World::Get().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  if (World* w = World::Current()) w->StopRoutine(handle);
}

void Component::StopAllRoutines() {
  if (World* w = World::Current()) w->StopRoutinesOf(*this);
}

}  // namespace engine
