#pragma once

// Internal to the tween library.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/block_pool.h"
#include "platform/tween/tween.h"

namespace engine::tween_detail {

// What a tween changes. Begin reads the start values; Apply writes the value for the eased
// progress (and the raw progress, for shapes that keep their own timing) of the loop `loop`.
class Action {
 public:
  virtual ~Action() = default;
  // Every tween makes one: their blocks are recycled, so starting a tween allocates nothing
  // once play has run for a while.
  static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
  static void operator delete(void* p) { BlockPool::Free(p); }
  virtual void Begin() {}
  virtual void Apply(float eased, float linear, int loop) = 0;
  // Sequences ease their members themselves and run them by time.
  virtual bool IsSequence() const { return false; }
};

struct TweenState {
  std::uint64_t serial = 0;
  bool inUse = false;
  bool finished = false;  // completed or killed; released after the update
  bool nested = false;    // run by a sequence
  bool begun = false;
  bool paused = false;
  bool realTime = false;
  bool completeCalled = false;
  int targetId = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  TweenEase ease = TweenEase::OutQuad;
  float duration = 0.0f;
  float delay = 0.0f;
  float delayElapsed = 0.0f;
  double elapsed = 0.0;
  std::function<void()> onComplete;
  std::unique_ptr<Action> action;
};

// The tweens of one World.
class Runner {
 public:
  Runner() = default;
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // The current world's runner, created (and hooked into the frame) on first use.
  static Runner* Current();
  // The current world's runner if it exists.
  static Runner* Existing();

  ValueTween Add(std::unique_ptr<Action> action, float duration, const Object* target);
  TweenState* Resolve(int slot, std::uint64_t serial);
  TweenState& At(int slot) const {
    const auto i = static_cast<std::size_t>(slot);
    return chunks_[i / kChunk][i % kChunk];
  }

  void Update();
  // Moves `s` to `elapsed` seconds past its delay and applies it; true once past its end.
  static bool Goto(TweenState& s, double elapsed);
  // Starts `s` if needed and applies its end; false when it could not run.
  static void Finish(TweenState& s, bool complete);
  static void RunCompletion(TweenState& s);
  // Kills a tween and, for a sequence, its members.
  void KillState(TweenState& s);

  int KillOf(int targetId, bool complete);
  std::size_t ActiveCount() const;

 private:
  void Advance(TweenState& s, float dt);
  void Release();
  void Grow();

  static constexpr std::size_t kChunk = 32;
  // Records stay where they are while more are added: callers hold references across Add.
  std::vector<std::unique_ptr<TweenState[]>> chunks_;
  std::vector<int> free_;
  std::vector<int> active_;
  int hookId_ = 0;
};

// Advances the members of a sequence.
void KillSequenceMembers(Runner& runner, Action& sequence);

}  // namespace engine::tween_detail
