/*
 * Keeps a world's tweens in numbered slots, steps them once a frame and gives out handles made of
 * slot and serial. Update passes each free-standing tween to Advance, which handles pause, target,
 * delay and Begin; Goto then turns elapsed time into loop and progress for the action, and
 * RunCompletion calls back at the end. A sequence is one such tween whose action moves its member
 * tweens itself. Ending a tween only marks it finished: its slot stays intact until Release at the
 * end of Update, so callbacks may kill or add tweens in the middle of a step.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/log.h"
#include "platform/render/per_world.h"
#include "platform/tween/tween_state.h"
#include "platform/world.h"

namespace engine {

namespace tween_detail {

namespace {

// Shared by all runners and raised before use, so live serials start at 1 and a default handle's 0
// matches none.
std::uint64_t g_nextSerial = 0;

void ReportFailure(const char* what, const std::exception& e) {
  Log::Error(std::string("tween ") + what + " failed: " + e.what());
}

// Members of a sequence and the callbacks between them, on one time line.
class SequenceAction : public Action {
 public:
  // Times are in seconds on the sequence's line. A slot of -1 marks a callback; for a member, span
  // covers its delay and all its loops, and serial tells whether the slot still holds the same
  // tween.
  struct Entry {
    double at = 0.0;
    double span = 0.0;
    int slot = -1;
    std::uint64_t serial = 0;
    std::function<void()> callback;
  };

  bool IsSequence() const override { return true; }

  void Apply(float eased, float /*linear*/, int loop) override {
    if (loop != lastLoop_) {
      // On a restart the line first runs to its end, so members reach their end values and late
      // callbacks still fire. With length 2 and a callback at 1.9, a frame going from 1.8 to 0.1
      // of the next loop would otherwise skip it. A yoyo loop just turns back, so it needs no such
      // jump.
      if (!yoyo_ && loop > lastLoop_) {
        RunTo(length);
        // Below 0 again, so that a callback placed at 0 passes the prev_ < at test in the new
        // loop.
        prev_ = -1.0;
        for (Entry& e : entries) {
          // Lets the members' completion callbacks run once in each loop. Their begun flag stays
          // set, so they replay from the start values read the first time.
          if (TweenState* m = Member(e)) m->completeCalled = false;
        }
      }
      lastLoop_ = loop;
    }
    RunTo(static_cast<double>(eased) * length);
  }

  TweenState* Member(const Entry& e) const {
    if (e.slot < 0) return nullptr;
    Runner* runner = Runner::Existing();
    return runner != nullptr ? runner->Resolve(e.slot, e.serial) : nullptr;
  }

  std::vector<Entry> entries;
  double length = 0.0;
  double lastStart = 0.0;
  bool yoyo_ = false;

 private:
  void RunTo(double now) {
    // Goes by index and reads the size each time, since callbacks may append entries and move the
    // vector; for the same reason e is not used after a callback has run.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Entry& e = entries[i];
      if (e.slot < 0) {
        // Fires only when time moves forward across the entry, so the backward pass of a yoyo runs
        // no callbacks.
        if (prev_ < e.at && e.at <= now && e.callback) {
          // A copy: the callback may add entries to this sequence.
          const std::function<void()> callback = e.callback;
          try {
            callback();
          } catch (const std::exception& ex) {
            ReportFailure("sequence callback", ex);
          }
        }
        continue;
      }
      TweenState* m = Member(e);
      if (m == nullptr || m->finished) continue;
      if (m->targetId != 0 && !Object::IsAlive(m->targetId)) {
        m->finished = true;
        continue;
      }
      // A member that has not begun waits for its time. One that has begun goes on even when time
      // is before it, which holds it at its start while the line is rewound.
      if (now < e.at && !m->begun) continue;
      // For a member at 1 with delay 0.5 and duration 1, span is 1.5; at now = 2, local is 1 and
      // the member is put at 0.5 of its own time.
      const double local = std::clamp(now - e.at, 0.0, e.span);
      if (local < m->delay && !m->begun) continue;
      if (!m->begun) {
        m->begun = true;
        m->action->Begin();
      }
      // The member is not marked finished here, because a later loop may rewind it. Until then
      // completeCalled keeps its callback from running on every update past its end.
      if (Runner::Goto(*m, std::max(0.0, local - m->delay))) Runner::RunCompletion(*m);
    }
    prev_ = now;
  }

  double prev_ = -1.0;
  int lastLoop_ = 0;
};

// The virtual flag takes the place of a type check before the static_cast.
SequenceAction* AsSequence(TweenState& s) {
  return s.action && s.action->IsSequence() ? static_cast<SequenceAction*>(s.action.get())
                                            : nullptr;
}

}  // namespace

void KillSequenceMembers(Runner& runner, Action& sequence) {
  if (!sequence.IsSequence()) return;
  for (const SequenceAction::Entry& e : static_cast<SequenceAction&>(sequence).entries) {
    if (e.slot < 0) continue;
    // KillState comes back here for a member that is itself a sequence, so nested sequences end
    // all the way down.
    if (TweenState* m = runner.Resolve(e.slot, e.serial)) runner.KillState(*m);
  }
}

Runner::~Runner() = default;

// Handle calls use this lookup and do nothing when it gives null; creating a tween goes through
// Current instead.
Runner* Runner::Existing() {
  return PerWorld<Runner>::Find();
}

Runner* Runner::Current() {
  Runner* r = PerWorld<Runner>::Get();
  if (r == nullptr) {
    Log::Error("tweens need a World");
    return nullptr;
  }
  // A hookId_ of 0 means not hooked yet, so each runner is updated by one hook only. The hook
  // holds a bare pointer, so the runner must stay alive as long as the hook can run.
  if (r->hookId_ == 0) r->hookId_ = World::Get().AddHook(FramePhase::Tweens, [r] { r->Update(); });
  return r;
}

ValueTween Runner::Add(std::unique_ptr<Action> action, float duration, const Object* target) {
  // Written as a negated test so that NaN is caught along with negative values.
  if (!(duration >= 0.0f)) {
    Log::Error("tween duration must be zero or more; using 0");
    duration = 0.0f;
  }
  if (free_.empty()) Grow();
  const int idx = free_.back();
  free_.pop_back();
  TweenState& s = At(idx);
  s = TweenState{};
  // The new serial cuts off old handles to this slot, as Resolve compares it.
  s.serial = ++g_nextSerial;
  s.inUse = true;
  s.duration = duration;
  s.targetId = target != nullptr ? target->InstanceId() : 0;
  s.action = std::move(action);
  // Appended at the end, so a tween added during Update lies past the count taken there and first
  // moves in the next frame.
  active_.push_back(idx);
  return ValueTween::Make(idx, s.serial);
}

void Runner::Grow() {
  // Records come a batch at a time, in one block, so that a new tween seldom allocates; the
  // lists of their numbers are sized for all of them.
  const std::size_t from = chunks_.size() * kChunk;
  // Earlier blocks stay where they are, so a TweenState reference held during a callback survives
  // the growth.
  chunks_.push_back(std::make_unique<TweenState[]>(kChunk));
  const std::size_t to = from + kChunk;
  free_.reserve(to);
  active_.reserve(to);
  // Pushed from high to low, so the lowest new number is at the back and is taken first.
  for (std::size_t i = to; i > from; --i)
    free_.push_back(static_cast<int>(i - 1));
}

TweenState* Runner::Resolve(int slot, std::uint64_t serial) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= chunks_.size() * kChunk) return nullptr;
  TweenState& s = At(slot);
  // A finished tween still resolves until Release clears inUse; ResolveLive is the stricter check.
  return s.inUse && s.serial == serial ? &s : nullptr;
}

void Runner::Update() {
  World& world = World::Get();
  const float scaled = world.DeltaTime();
  const float real = world.UnscaledDeltaTime();
  // The count is fixed before the loop, and only Release removes entries, so the indexes hold
  // while callbacks add tweens.
  const std::size_t n = active_.size();
  for (std::size_t i = 0; i < n; ++i) {
    TweenState& s = At(active_[i]);
    if (s.finished || s.nested) continue;
    Advance(s, s.realTime ? real : scaled);
  }
  Release();
}

void Runner::Advance(TweenState& s, float dt) {
  if (s.paused) return;
  if (s.targetId != 0 && !Object::IsAlive(s.targetId)) {
    KillState(s);
    return;
  }
  try {
    float step = dt;
    if (s.delayElapsed < s.delay) {
      s.delayElapsed += step;
      if (s.delayElapsed < s.delay) return;
      // Time beyond the delay goes into the tween: with delay 0.5, 0.48 waited and a step of 0.05,
      // the tween starts with 0.03.
      step = s.delayElapsed - s.delay;
      s.delayElapsed = s.delay;
    }
    if (!s.begun) {
      s.begun = true;
      s.action->Begin();
    }
    if (Goto(s, s.elapsed + step)) {
      // Marked before the callback, so that control calls on its own handle find the tween ended.
      // KillState would now return at once, hence the direct call for the members below.
      s.finished = true;
      RunCompletion(s);
      KillSequenceMembers(*this, *s.action);
    }
  } catch (const std::exception& e) {
    ReportFailure("update", e);
    // A tween that throws is dropped, so the error is logged once and not on every frame.
    KillState(s);
  }
}

bool Runner::Goto(TweenState& s, double elapsed) {
  s.elapsed = elapsed;
  // Zero length goes straight to the end whatever the loop count, which also avoids dividing by
  // zero below.
  if (s.duration <= 0.0f) {
    s.action->Apply(1.0f, 1.0f, 0);
    return true;
  }
  const double d = s.duration;
  bool done = false;
  int loop;
  double t;
  if (s.loops > 0 && elapsed >= d * s.loops) {
    loop = s.loops - 1;
    t = 1.0;
    done = true;
  } else {
    // With d = 2 and elapsed 5, loop is 2 and t is (5 - 4) / 2 = 0.5.
    loop = static_cast<int>(std::floor(elapsed / d));
    t = (elapsed - loop * d) / d;
  }
  // Odd yoyo loops run backwards, so two loops end on the start value. Turning t before easing
  // makes the way back retrace the same curve.
  if (s.loopType == LoopType::Yoyo && loop % 2 == 1) t = 1.0 - t;
  const float lt = static_cast<float>(t);
  s.action->Apply(EvaluateEase(s.ease, lt), lt, loop);
  return done;
}

void Runner::Finish(TweenState& s, bool complete) {
  if (!s.begun) {
    s.begun = true;
    s.action->Begin();
  }
  if (s.loops > 0) {
    Goto(s, static_cast<double>(s.duration) * s.loops);
  } else {
    // An endless tween has no last loop, so it takes the end value of a forward pass.
    s.action->Apply(1.0f, 1.0f, 0);
  }
  if (complete) RunCompletion(s);
}

void Runner::RunCompletion(TweenState& s) {
  if (s.completeCalled) return;
  // Set before the call, so that neither a nested call nor a throwing callback makes it run twice.
  s.completeCalled = true;
  if (!s.onComplete) return;
  try {
    s.onComplete();
  } catch (const std::exception& e) {
    ReportFailure("completion callback", e);
  }
}

void Runner::KillState(TweenState& s) {
  if (s.finished) return;
  s.finished = true;
  if (s.action) KillSequenceMembers(*this, *s.action);
}

int Runner::KillOf(int targetId, bool complete) {
  // Id 0 means no target; without this check it would match every untargeted tween.
  if (targetId == 0) return 0;
  int count = 0;
  const std::size_t n = active_.size();
  for (std::size_t i = 0; i < n; ++i) {
    TweenState& s = At(active_[i]);
    if (s.finished || s.nested || s.targetId != targetId) continue;
    ++count;
    if (complete) {
      try {
        // The callback is held back here and run after KillState, so it sees the tween as ended,
        // even if applying the end failed.
        Finish(s, false);
      } catch (const std::exception& e) {
        ReportFailure("complete", e);
      }
      KillState(s);
      RunCompletion(s);
    } else {
      KillState(s);
    }
  }
  return count;
}

std::size_t Runner::ActiveCount() const {
  return static_cast<std::size_t>(std::count_if(active_.begin(), active_.end(), [&](int idx) {
    const TweenState& s = At(idx);
    // Finished tweens stay in active_ until Release, so they have to be filtered out.
    return !s.finished && !s.nested;
  }));
}

void Runner::Release() {
  std::erase_if(active_, [&](int idx) {
    TweenState& s = At(idx);
    if (!s.finished) return false;
    // Frees whatever the action and the callback captured now, not when the slot is next used.
    s.action.reset();
    s.onComplete = nullptr;
    s.inUse = false;
    free_.push_back(idx);
    return true;
  });
}

}  // namespace tween_detail

using tween_detail::Runner;
using tween_detail::TweenState;

namespace {

TweenState* Resolve(int slot, std::uint64_t serial) {
  Runner* r = Runner::Existing();
  return r != nullptr ? r->Resolve(slot, serial) : nullptr;
}

TweenState* ResolveLive(int slot, std::uint64_t serial) {
  TweenState* s = Resolve(slot, serial);
  return s != nullptr && !s->finished ? s : nullptr;
}

}  // namespace

ValueTween ValueTween::Make(int slot, std::uint64_t serial) {
  return ValueTween(slot, serial);
}

ValueTween& ValueTween::SetEase(TweenEase ease) {
  if (TweenState* s = ResolveLive(slot_, serial_)) s->ease = ease;
  return *this;
}

ValueTween& ValueTween::SetDelay(float seconds) {
  if (TweenState* s = ResolveLive(slot_, serial_)) s->delay = std::max(0.0f, seconds);
  return *this;
}

ValueTween& ValueTween::SetLoops(int loops, LoopType type) {
  if (TweenState* s = ResolveLive(slot_, serial_)) {
    // Any negative count becomes -1 for endless, and 0 becomes 1.
    s->loops = loops < 0 ? -1 : std::max(1, loops);
    s->loopType = type;
    // The action cannot see loopType, so it gets its own flag to tell a turn from a restart.
    if (auto* seq = tween_detail::AsSequence(*s)) seq->yoyo_ = type == LoopType::Yoyo;
  }
  return *this;
}

ValueTween& ValueTween::SetRealTime(bool on) {
  if (TweenState* s = ResolveLive(slot_, serial_)) s->realTime = on;
  return *this;
}

ValueTween& ValueTween::SetTarget(const Object* target) {
  if (TweenState* s = ResolveLive(slot_, serial_)) s->targetId = target ? target->InstanceId() : 0;
  return *this;
}

ValueTween& ValueTween::OnComplete(std::function<void()> f) {
  if (TweenState* s = ResolveLive(slot_, serial_)) s->onComplete = std::move(f);
  return *this;
}

void ValueTween::Pause() {
  if (TweenState* s = ResolveLive(slot_, serial_)) s->paused = true;
}

void ValueTween::Play() {
  if (TweenState* s = ResolveLive(slot_, serial_)) s->paused = false;
}

void ValueTween::Complete() {
  TweenState* s = ResolveLive(slot_, serial_);
  if (s == nullptr) return;
  if (s->nested) {
    Log::Warning("ValueTween::Complete: the tween belongs to a sequence");
    return;
  }
  Runner* r = Runner::Existing();
  if (s->targetId != 0 && !Object::IsAlive(s->targetId)) {
    // With the target gone the end value cannot be written, so the tween ends without its
    // callback.
    r->KillState(*s);
    return;
  }
  try {
    Runner::Finish(*s, false);
  } catch (const std::exception& e) {
    Log::Error(std::string("tween complete failed: ") + e.what());
  }
  r->KillState(*s);
  Runner::RunCompletion(*s);
}

void ValueTween::Kill() {
  if (TweenState* s = ResolveLive(slot_, serial_)) Runner::Existing()->KillState(*s);
}

bool ValueTween::IsActive() const {
  return ResolveLive(slot_, serial_) != nullptr;
}

bool ValueTween::IsPlaying() const {
  const TweenState* s = ResolveLive(slot_, serial_);
  return s != nullptr && !s->paused;
}

float ValueTween::Duration() const {
  // Uses Resolve, so a finished tween still gives its length until its slot is released. The
  // length is that of one loop, without the delay.
  const TweenState* s = Resolve(slot_, serial_);
  return s != nullptr ? s->duration : 0.0f;
}

int ValueTween::KillTweensOf(const Object* target, bool complete) {
  Runner* r = Runner::Existing();
  return r != nullptr && target != nullptr ? r->KillOf(target->InstanceId(), complete) : 0;
}

std::size_t ValueTween::ActiveCount() {
  Runner* r = Runner::Existing();
  return r != nullptr ? r->ActiveCount() : 0;
}

TweenSequence TweenSequence::Create() {
  Runner* r = Runner::Current();
  if (r == nullptr) return {};
  TweenSequence seq(r->Add(std::make_unique<tween_detail::SequenceAction>(), 0.0f, nullptr));
  // Linear keeps the members at their own speed; any other ease bends the time of the whole line.
  seq.SetEase(TweenEase::Linear);
  return seq;
}

namespace {

tween_detail::SequenceAction* SequenceOf(int slot, std::uint64_t serial, TweenState** state) {
  TweenState* s = ResolveLive(slot, serial);
  if (s == nullptr) return nullptr;
  *state = s;
  return tween_detail::AsSequence(*s);
}

}  // namespace

TweenSequence& TweenSequence::Insert(float at, ValueTween t) {
  TweenState* s = nullptr;
  auto* seq = SequenceOf(slot_, serial_, &s);
  TweenState* m = ResolveLive(t.slot_, t.serial_);
  // The last test refuses to put a sequence into itself.
  if (seq == nullptr || m == nullptr || m == s) {
    Log::Error("TweenSequence::Insert: the sequence or the tween is not active");
    return *this;
  }
  if (m->nested || m->begun) {
    Log::Error("TweenSequence::Insert: the tween already runs or belongs to a sequence");
    return *this;
  }
  if (m->loops < 0) {
    Log::Warning("TweenSequence::Insert: endless loops in a sequence play once");
    m->loops = 1;
  }
  // From here on Update skips the tween and only the sequence moves it.
  m->nested = true;
  const double start = std::max(0.0, static_cast<double>(at));
  // Delay, duration and loops are read once, here, so they must be set, and an inner sequence
  // filled, before inserting. Delay 0.5, duration 2 and 3 loops give 6.5.
  const double span = m->delay + static_cast<double>(m->duration) * m->loops;
  seq->entries.push_back({start, span, t.slot_, t.serial_, {}});
  seq->lastStart = start;
  seq->length = std::max(seq->length, start + span);
  // Goto reads the length from the state, not from the action, so both must grow together.
  s->duration = static_cast<float>(seq->length);
  return *this;
}

TweenSequence& TweenSequence::Append(ValueTween t) {
  TweenState* s = nullptr;
  auto* seq = SequenceOf(slot_, serial_, &s);
  return seq != nullptr ? Insert(static_cast<float>(seq->length), t) : *this;
}

TweenSequence& TweenSequence::Join(ValueTween t) {
  TweenState* s = nullptr;
  auto* seq = SequenceOf(slot_, serial_, &s);
  // lastStart moves only with inserted tweens, so after an interval or a callback Join still lines
  // up with the last tween.
  return seq != nullptr ? Insert(static_cast<float>(seq->lastStart), t) : *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
  TweenState* s = nullptr;
  if (auto* seq = SequenceOf(slot_, serial_, &s)) {
    seq->length += std::max(0.0f, seconds);
    s->duration = static_cast<float>(seq->length);
  }
  return *this;
}

TweenSequence& TweenSequence::InsertCallback(float at, std::function<void()> f) {
  TweenState* s = nullptr;
  if (auto* seq = SequenceOf(slot_, serial_, &s)) {
    const double start = std::max(0.0, static_cast<double>(at));
    // RunTo skips an empty function, but its time still counts towards the length.
    seq->entries.push_back({start, 0.0, -1, 0, std::move(f)});
    seq->length = std::max(seq->length, start);
    s->duration = static_cast<float>(seq->length);
  }
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> f) {
  TweenState* s = nullptr;
  auto* seq = SequenceOf(slot_, serial_, &s);
  return seq != nullptr ? InsertCallback(static_cast<float>(seq->length), std::move(f)) : *this;
}

}  // namespace engine
