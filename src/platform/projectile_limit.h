#pragma once

#include <functional>
#include <limits>

#include "platform/component.h"

namespace engine {

// Keeps a pooled projectile from falling or flying for ever. Once its object is below
// `KillHeight` (world Y, checked every frame while it is live) or has been in flight for
// `LifeTime` seconds of game time, it expires: `OnExpired` runs once, and without one the
// object is switched off, which makes it a free copy of the pool it came from. The owner says
// when the flight starts and ends (`Launch`, `Land`); a new launch restarts the clock and
// re-arms the expiry.
class ProjectileLimit : public ScriptComponent {
 public:
  float KillHeight = -std::numeric_limits<float>::infinity();
  float LifeTime = 0.0f;  // seconds; 0 or less: no limit in time
  std::function<void(SceneObject&)> OnExpired;

  void Launch();
  void Land();
  bool InFlight() const { return inFlight_; }
  float FlightTime() const { return flightTime_; }

  void OnActivate() override;
  void OnUpdate() override;

 private:
  void Expire();

  bool inFlight_ = false;
  bool expired_ = false;
  float flightTime_ = 0.0f;
};

}  // namespace engine
