#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>

#include "platform/block_pool.h"

namespace engine {

// Waits a routine can co_await.
struct WaitSeconds {  // game (scaled) time; 0 means the next frame
  float seconds = 0.0f;
};
struct WaitRealSeconds {  // unscaled time
  float seconds = 0.0f;
};
struct WaitFrames {  // 1 means the next frame
  int frames = 1;
};
struct NextFrame {};
struct WaitEndOfFrame {};
struct WaitUntil {  // checked once per frame, from the next frame on
  std::function<bool()> condition;
};
struct WaitWhile {
  std::function<bool()> condition;
};

struct RoutineHandle {
  int id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

// Waits until another routine has finished (or was never started).
struct WaitRoutine {
  RoutineHandle handle;
};

namespace routine_detail {
enum class WaitKind { None, Seconds, RealSeconds, Frames, EndOfFrame, Until };
struct Wait {
  WaitKind kind = WaitKind::None;
  double until = 0.0;  // time to reach, for the two time waits
  int frame = 0;       // frame to reach, for frame waits; frame of the await otherwise
  std::function<bool()> condition;
};
}  // namespace routine_detail

// A C++20 coroutine run by the World's scheduler on behalf of a component.
class TimedRoutine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    routine_detail::Wait wait;
    std::exception_ptr error;

    // Routines start and end all through play (a throw, a hit, a fade): their frames come from
    // recycled blocks instead of malloc.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* p) { BlockPool::Free(p); }

    TimedRoutine get_return_object() { return TimedRoutine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    struct Awaiter {
      promise_type* promise;
      routine_detail::Wait wait;
      bool await_ready() const noexcept { return false; }
      void await_suspend(Handle) noexcept { promise->wait = std::move(wait); }
      void await_resume() const noexcept {}
    };

    Awaiter await_transform(WaitSeconds w);
    Awaiter await_transform(WaitRealSeconds w);
    Awaiter await_transform(WaitFrames w);
    Awaiter await_transform(NextFrame);
    Awaiter await_transform(WaitEndOfFrame);
    Awaiter await_transform(WaitUntil w);
    Awaiter await_transform(WaitWhile w);
    Awaiter await_transform(WaitRoutine w);
  };

  TimedRoutine(TimedRoutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  TimedRoutine& operator=(TimedRoutine&& other) noexcept;
  TimedRoutine(const TimedRoutine&) = delete;
  TimedRoutine& operator=(const TimedRoutine&) = delete;
  ~TimedRoutine();

  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit TimedRoutine(Handle h) : handle_(h) {}
  Handle handle_;
};

// True while the routine runs (started, not finished, not stopped).
bool IsRoutineRunning(RoutineHandle handle);

}  // namespace engine
