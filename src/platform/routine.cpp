/*
 * Turns each kind of co_await in a routine into a Wait that holds a time, a frame or a condition
 * to reach. The Awaiter moves that Wait into the promise as the coroutine suspends, which is where
 * the scheduler finds what to wait for. TimedRoutine owns the coroutine frame and destroys it
 * unless Release has handed it over.
 */
#include "platform/routine.h"

#include "platform/world.h"

namespace engine {

using routine_detail::Wait;
using routine_detail::WaitKind;
using Awaiter = TimedRoutine::promise_type::Awaiter;

namespace {

Wait MakeWait(WaitKind kind) {
  Wait w;
  w.kind = kind;
  if (World* world = World::Current()) w.frame = world->FrameCount();
  return w;
}

}  // namespace

Awaiter TimedRoutine::promise_type::await_transform(WaitSeconds s) {
  Wait w = MakeWait(WaitKind::Seconds);
  // The deadline is fixed at the await: 2.5 seconds awaited at time 10 gives 12.5, and a negative
  // wait counts as 0.
  w.until = (World::Current() ? World::Current()->Time() : 0.0) + std::max(0.0f, s.seconds);
  return Awaiter{this, std::move(w)};
}

Awaiter TimedRoutine::promise_type::await_transform(WaitRealSeconds s) {
  Wait w = MakeWait(WaitKind::RealSeconds);
  w.until = (World::Current() ? World::Current()->UnscaledTime() : 0.0) + std::max(0.0f, s.seconds);
  return Awaiter{this, std::move(w)};
}

Awaiter TimedRoutine::promise_type::await_transform(WaitFrames f) {
  Wait w = MakeWait(WaitKind::Frames);
  // Awaited in frame 100, a count of 3 gives frame 103; 0 and 1 both give 101.
  w.frame += std::max(1, f.frames);
  return Awaiter{this, std::move(w)};
}

Awaiter TimedRoutine::promise_type::await_transform(NextFrame) {
  return await_transform(WaitFrames{1});
}

Awaiter TimedRoutine::promise_type::await_transform(WaitEndOfFrame) {
  Wait w = MakeWait(WaitKind::EndOfFrame);
  // Awaited inside the end-of-frame pass itself: the next frame's pass.
  World* world = World::Current();
  if (world != nullptr && world->InEndOfFramePhase()) ++w.frame;
  return Awaiter{this, std::move(w)};
}

Awaiter TimedRoutine::promise_type::await_transform(WaitUntil u) {
  Wait w = MakeWait(WaitKind::Until);
  w.condition = std::move(u.condition);
  return Awaiter{this, std::move(w)};
}

Awaiter TimedRoutine::promise_type::await_transform(WaitWhile u) {
  Wait w = MakeWait(WaitKind::Until);
  auto condition = std::move(u.condition);
  // The negated form of WaitUntil. An empty function ends the wait, since calling it would throw.
  w.condition = [condition] { return !condition || !condition(); };
  return Awaiter{this, std::move(w)};
}

Awaiter TimedRoutine::promise_type::await_transform(WaitRoutine r) {
  Wait w = MakeWait(WaitKind::Until);
  const RoutineHandle handle = r.handle;
  w.condition = [handle] { return !IsRoutineRunning(handle); };
  return Awaiter{this, std::move(w)};
}

TimedRoutine& TimedRoutine::operator=(TimedRoutine&& other) noexcept {
  if (this != &other) {
    // Frees the frame held so far, which would otherwise leak once handle_ is overwritten.
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

TimedRoutine::~TimedRoutine() {
  if (handle_) handle_.destroy();
}

}  // namespace engine
