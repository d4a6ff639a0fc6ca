/*
 * Wraps the current world's delayed calls in a small handle, where id 0 stands for no call.
 */
#include "platform/tween/delayed_callback.h"

#include "platform/log.h"
#include "platform/world.h"

namespace engine {

DelayedCallback DelayedCallback::Start(const Object* owner, float realSeconds,
                                       std::function<void()> f) {
  World* world = World::Current();
  if (world == nullptr || !f) {
    Log::Error("DelayedCallback: needs a world and a callback");
    return {};
  }
  return DelayedCallback(world->CallDelayed(owner, realSeconds, std::move(f)));
}

void DelayedCallback::Cancel() {
  if (World* world = World::Current(); world != nullptr && id_ != 0) world->CancelDelayed(id_);
  // Cleared even when there is no world, so a second Cancel does nothing.
  id_ = 0;
}

}  // namespace engine
