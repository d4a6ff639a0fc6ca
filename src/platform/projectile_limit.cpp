/*
 * Ages a launched object by frame time and expires it once, by age or by height; the height test
 * also applies to one that was not launched.
 */
#include "platform/projectile_limit.h"

#include "platform/world.h"

namespace engine {

void ProjectileLimit::Launch() {
  inFlight_ = true;
  expired_ = false;
  flightTime_ = 0.0f;
}

void ProjectileLimit::Land() {
  inFlight_ = false;
  flightTime_ = 0.0f;
}

// A copy handed out again by its pool starts over.
void ProjectileLimit::OnActivate() {
  inFlight_ = false;
  expired_ = false;
  flightTime_ = 0.0f;
}

void ProjectileLimit::OnUpdate() {
  if (expired_) return;
  if (inFlight_) flightTime_ += World::Get().DeltaTime();
  const bool tooLow = Owner().Position().y < KillHeight;
  const bool tooLong = inFlight_ && LifeTime > 0.0f && flightTime_ >= LifeTime;
  if (tooLow || tooLong) Expire();
}

void ProjectileLimit::Expire() {
  // Both flags change before the callback, so a Launch made inside OnExpired is not overwritten
  // afterwards.
  expired_ = true;
  inFlight_ = false;
  if (OnExpired) {
    World::Guarded("projectile expiry", [this] { OnExpired(Owner()); });
  } else {
    Owner().SetActive(false);
  }
}

}  // namespace engine
