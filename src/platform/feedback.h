#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bound_event.h"
#include "platform/component.h"
#include "platform/math.h"

namespace engine {

class FeedbackPlayer;

// One effect of a feedback bundle. Each step has its own active flag; kinds of steps may add
// a per-kind switch of their own.
class FeedbackStep {
 public:
  virtual ~FeedbackStep() = default;
  virtual const char* Kind() const = 0;
  virtual void Play(FeedbackPlayer& player, const Vec3& position) = 0;
  virtual void Stop(FeedbackPlayer& /*player*/) {}
  // Seconds of game time the step keeps the bundle playing.
  virtual float Duration() const { return 0.0f; }
  // Whether the step's kind is switched on (steps with a per-kind switch override this).
  virtual bool KindEnabled() const { return true; }

  bool Active = true;
  std::string Label;
};

// What a bundle did when it played, for tests and the headless log.
struct FeedbackPlayRecord {
  std::string player;  // the bundle's object name
  int ownerId = 0;
  bool atPosition = false;
  Vec3 position{0.0f};
  std::vector<std::string> steps;  // kinds of the steps that played
  int frame = 0;
};

// A bundle of effects. Prepared once with an owner (itself by default), then played, played at
// a position, or stopped.
class FeedbackPlayer : public ScriptComponent {
 public:
  template <class S, class... A>
  S* AddStep(A&&... args) {
    auto step = std::make_unique<S>(std::forward<A>(args)...);
    S* raw = step.get();
    Steps.push_back(std::move(step));
    return raw;
  }

  void Prepare(const Object* owner = nullptr);
  bool IsPrepared() const { return prepared_; }
  int OwnerId() const { return ownerId_; }
  void Play();
  void PlayAt(const Vec3& position);
  void Stop();
  bool IsPlaying() const;

  std::vector<std::unique_ptr<FeedbackStep>> Steps;

  // The recording is off by default so that a long game does not grow it.
  static void SetRecording(bool on);
  static const std::vector<FeedbackPlayRecord>& Recording();
  static void ClearRecording();

 private:
  void PlayInternal(bool atPosition, const Vec3& position);

  bool prepared_ = false;
  int ownerId_ = 0;
  double playingUntil_ = -1.0;
};

// A bundle that may be missing: these do nothing without one.
inline void PrepareIfSet(const Ref<FeedbackPlayer>& f, const Object* owner = nullptr) {
  if (FeedbackPlayer* p = f.Get()) p->Prepare(owner);
}
inline void PlayIfSet(const Ref<FeedbackPlayer>& f) {
  if (FeedbackPlayer* p = f.Get()) p->Play();
}

// Calls an authored list of operations when its bundle plays.
class BoundEventsFeedback : public FeedbackStep {
 public:
  const char* Kind() const override { return "Events"; }
  void Play(FeedbackPlayer& /*player*/, const Vec3& /*position*/) override { Calls.Invoke(); }

  BoundEventList Calls;
};

}  // namespace engine
