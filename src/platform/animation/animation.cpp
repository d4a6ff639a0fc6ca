/*
 * Runs a state machine over named states and holds kinematic limbs at a captured pose. Setters
 * store every parameter as a float and count real changes; Resolve() turns names into indices and
 * pointers after an addition. Each update, Advance() takes at most one transition, then moves the
 * time on and fires the events it passes, and WritePose() follows. The pose does not depend on the
 * state: states supply only names, times and events.
 */
#include "platform/animation/animation.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/bound_event.h"
#include "platform/component_refs.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/world.h"

namespace engine {
namespace {

// Compares stored bytes, so an unchanged NaN counts as equal while 0 and -0 differ.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Lets the name getters return a reference even when there is no state.
const std::string& Empty() {
  static const std::string empty;
  return empty;
}

}  // namespace

// The mask clears the sign bit, so an id is never negative. std::hash may differ between library
// implementations, so ids are for use within a run, not for saving.
int AnimationController::StringToHash(std::string_view name) {
  return static_cast<int>(std::hash<std::string_view>{}(name)&0x7fffffff);
}

void AnimationController::AddState(State state) {
  if (state.clip.empty()) state.clip = state.name;
  // Written as a negated comparison so that NaN is caught too. NormalizedTime() divides by the
  // length and the loop in Advance() subtracts it until the time fits, so it must be above 0.
  if (!(state.length > 0.0f)) {
    Log::Warning("animation state " + state.name + " has no length; 1 s is used");
    state.length = 1.0f;
  }
  for (const AnimationEvent& e : state.events)
    OperationRegistry::NoteBinding(e.operation);
  states_.push_back(std::move(state));
  if (current_ < 0) current_ = 0;
  resolved_ = false;
}

void AnimationController::AddTransition(Transition transition) {
  transitions_.push_back(std::move(transition));
  resolved_ = false;
}

void AnimationController::AddParameter(std::string name, ParameterType type) {
  // The id must be recorded first, because the next line moves `name` away. Adding an existing
  // name again sets its type anew and its value back to 0.
  ids_[StringToHash(name)] = name;
  parameters_[std::move(name)] = Parameter{type, 0.0f};
  resolved_ = false;
}

void AnimationController::Write(Parameter& p, float value) {
  // Equal values (0 and -0 too) answer every condition alike.
  if (!(p.value == value)) ++parameterChanges_;
  p.value = value;
}

void AnimationController::Resolve() {
  // Parameters are never removed and map entries stay put, so the pointers hold until the
  // next addition.
  resolvedTransitions_.clear();
  resolvedParameters_.clear();
  for (const Transition& t : transitions_) {
    ResolvedTransition r;
    if (!t.from.empty()) {
      r.from = StateIndex(t.from);
      // A missing source must not stay at -1, which would make the transition leave from any
      // state.
      if (r.from < 0) r.from = -2;
    }
    r.to = StateIndex(t.to);
    r.firstParameter = resolvedParameters_.size();
    for (const Condition& c : t.conditions) {
      auto it = parameters_.find(c.parameter);
      // A missing parameter still takes a slot, because ConditionsHold() pairs conditions and
      // slots by position.
      resolvedParameters_.push_back(it == parameters_.end() ? nullptr : &it->second);
    }
    resolvedTransitions_.push_back(r);
  }
  // Per state, in order, the transitions that may leave it: from it (a state stands for the
  // first state of its name) or from any state, and to another state.
  candidates_.clear();
  firstCandidate_.clear();
  timedCandidates_.assign(states_.size(), false);
  for (std::size_t s = 0; s < states_.size(); ++s) {
    firstCandidate_.push_back(candidates_.size());
    // With states A, B, A, the third one uses the transitions of index 0.
    const int state = StateIndex(states_[s].name);
    for (std::size_t i = 0; i < resolvedTransitions_.size(); ++i) {
      const ResolvedTransition& r = resolvedTransitions_[i];
      // A missing target (-1) passes this test, so such a transition still takes part in the
      // search in Advance().
      if ((r.from == -1 || r.from == state) && r.to != state) {
        candidates_.push_back(i);
        if (transitions_[i].exitTime >= 0.0f) timedCandidates_[s] = true;
      }
    }
  }
  // The extra entry closes the last state's range: states with 2, 0 and 1 candidates give 0, 2, 2,
  // 3.
  firstCandidate_.push_back(candidates_.size());
  // Forces the next check, since the added state, transition or parameter may let a held state
  // leave.
  heldState_ = -1;
  resolved_ = true;
}

// `type` matters only when the parameter is created; an existing one is returned whatever its
// type.
AnimationController::Parameter* AnimationController::Find(std::string_view name, ParameterType type,
                                                          bool create) {
  auto it = parameters_.find(name);
  if (it != parameters_.end()) return &it->second;
  if (!create) return nullptr;
  AddParameter(std::string(name), type);
  return &parameters_.find(name)->second;
}

// Unlike the setters by name, those by id never create a parameter: an id carries no name to
// create it under. The second lookup cannot miss, as AddParameter() fills both maps and nothing is
// removed from them.
AnimationController::Parameter* AnimationController::FindById(int id) {
  auto it = ids_.find(id);
  if (it == ids_.end()) {
    Log::Warning("animation parameter id " + std::to_string(id) + " is unknown on " +
                 Owner().Name());
    return nullptr;
  }
  return &parameters_.find(it->second)->second;
}

const AnimationController::Parameter* AnimationController::Peek(std::string_view name) const {
  auto it = parameters_.find(name);
  return it == parameters_.end() ? nullptr : &it->second;
}

void AnimationController::SetBool(std::string_view name, bool v) {
  Write(*Find(name, ParameterType::Bool, true), v ? 1.0f : 0.0f);
}
void AnimationController::SetBool(int id, bool v) {
  if (Parameter* p = FindById(id)) Write(*p, v ? 1.0f : 0.0f);
}
bool AnimationController::GetBool(std::string_view name) const {
  const Parameter* p = Peek(name);
  return p != nullptr && p->value != 0.0f;
}
void AnimationController::SetTrigger(std::string_view name) {
  Write(*Find(name, ParameterType::Trigger, true), 1.0f);
}
void AnimationController::SetTrigger(int id) {
  if (Parameter* p = FindById(id)) Write(*p, 1.0f);
}
// Does not create the parameter, since a missing one already reads as 0.
void AnimationController::ResetTrigger(std::string_view name) {
  if (Parameter* p = Find(name, ParameterType::Trigger, false)) Write(*p, 0.0f);
}
void AnimationController::SetFloat(std::string_view name, float v) {
  Write(*Find(name, ParameterType::Float, true), v);
}
void AnimationController::SetFloat(int id, float v) {
  if (Parameter* p = FindById(id)) Write(*p, v);
}
float AnimationController::GetFloat(std::string_view name) const {
  const Parameter* p = Peek(name);
  return p != nullptr ? p->value : 0.0f;
}
void AnimationController::SetInteger(std::string_view name, int v) {
  // Whole numbers are exact in a float up to 16777216; larger ones may be rounded.
  Write(*Find(name, ParameterType::Int, true), static_cast<float>(v));
}
void AnimationController::SetInteger(int id, int v) {
  if (Parameter* p = FindById(id)) Write(*p, static_cast<float>(v));
}
int AnimationController::GetInteger(std::string_view name) const {
  const Parameter* p = Peek(name);
  // The cast drops the fraction, so a parameter set to 2.7 by SetFloat() reads as 2.
  return p != nullptr ? static_cast<int>(p->value) : 0;
}

int AnimationController::StateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Jumps straight to the state without looking at transitions or firing events; an unknown name
// leaves the current state running.
void AnimationController::Play(std::string_view state, float normalizedTime) {
  const int index = StateIndex(state);
  if (index < 0) {
    Log::Warning("animation state " + std::string(state) + " not found on " + Owner().Name());
    return;
  }
  Enter(index, normalizedTime);
}

void AnimationController::Enter(int state, float normalizedTime) {
  current_ = state;
  // Half way into a 4 s state is stored as 2 s; values outside 0 to 1 are clamped.
  time_ = Clamp01(normalizedTime) * states_[static_cast<std::size_t>(state)].length;
}

const std::string& AnimationController::CurrentStateName() const {
  return current_ >= 0 ? states_[static_cast<std::size_t>(current_)].name : Empty();
}

// After a looping step the result is below 1, so an exit time of 1 is not reached there; a state
// that does not loop stops at exactly 1.
float AnimationController::NormalizedTime() const {
  return current_ >= 0 ? time_ / states_[static_cast<std::size_t>(current_)].length : 0.0f;
}

const std::string& AnimationController::CurrentClipName() const {
  return current_ >= 0 ? states_[static_cast<std::size_t>(current_)].clip : Empty();
}

float AnimationController::CurrentClipLength() const {
  return current_ >= 0 ? states_[static_cast<std::size_t>(current_)].length : 0.0f;
}

bool AnimationController::ConditionsHold(const Transition& t, const ResolvedTransition& r) {
  Parameter* const* parameters = resolvedParameters_.data() + r.firstParameter;
  for (std::size_t i = 0; i < t.conditions.size(); ++i) {
    const Condition& c = t.conditions[i];
    const Parameter* p = parameters[i];
    // A missing parameter reads as 0, so IfNot holds for it and If does not.
    const float v = p != nullptr ? p->value : 0.0f;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = v != 0.0f;
        break;
      case ConditionMode::IfNot:
        ok = v == 0.0f;
        break;
      case ConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case ConditionMode::Less:
        ok = v < c.threshold;
        break;
      case ConditionMode::Equals:
        ok = v == c.threshold;
        break;
      case ConditionMode::NotEqual:
        ok = v != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  // Tested before any trigger is cleared, so a trigger set early stays pending until the exit
  // time. An exit time of 0.8 in a 2 s state is reached at 1.6 s.
  if (t.exitTime >= 0.0f && NormalizedTime() < t.exitTime) return false;
  // A transition consumes the triggers it used.
  for (std::size_t i = 0; i < t.conditions.size(); ++i) {
    Parameter* p = parameters[i];
    if (p != nullptr && p->type == ParameterType::Trigger) Write(*p, 0.0f);
  }
  return true;
}

// The range includes `from` and excludes `to`, so an event on the border between two steps fires
// in the later one only.
void AnimationController::FireEvents(float from, float to) {
  const State& s = states_[static_cast<std::size_t>(current_)];
  for (const AnimationEvent& e : s.events) {
    if (!(e.time >= from && e.time < to)) continue;
    bool handled = false;
    const ComponentRefs targets(Owner());
    for (std::size_t i = 0; i < targets.size(); ++i) {
      Component* c = targets[i];
      // Checked right before each call, because an operation that ran earlier in this loop may
      // have changed the object's components.
      if (c == nullptr || !c->IsLive()) continue;
      World::Guarded("animation event", [&] {
        // Invoke() stands left of || so that it runs for every component; the other way round, the
        // first receiver would keep the rest from being called.
        handled = OperationRegistry::Invoke(*c, e.operation, e.argument) || handled;
      });
    }
    if (!handled) {
      Log::Warning("animation event " + e.operation + " has no receiver on " + Owner().Name());
    }
  }
}

void AnimationController::Advance(float dt) {
  if (current_ < 0 || states_.empty()) return;
  if (!resolved_) Resolve();
  const auto current = static_cast<std::size_t>(current_);
  // The search is skipped while the state and the parameter count are those of the last fruitless
  // check.
  if (current_ != heldState_ || parameterChanges_ != heldAt_) {
    bool left = false;
    for (std::size_t k = firstCandidate_[current]; k < firstCandidate_[current + 1]; ++k) {
      const std::size_t i = candidates_[k];
      const ResolvedTransition& r = resolvedTransitions_[i];
      if (ConditionsHold(transitions_[i], r)) {
        if (r.to >= 0) Enter(r.to, 0.0f);
        left = true;
        // Only the first transition that holds is taken, so the order of adding them is their
        // priority. The new state's own transitions wait for the next call, though this call's
        // time already counts for it.
        break;
      }
    }
    // An exit time can come due without any parameter write, so a state with a timed candidate is
    // never held and is checked on each call.
    const bool held = !left && !timedCandidates_[current];
    heldState_ = held ? current_ : -1;
    heldAt_ = parameterChanges_;
  }
  const State& s = states_[static_cast<std::size_t>(current_)];
  const float step = dt * speed;
  // Comes after the transitions, so they still work at zero delta time or zero speed. A negative
  // speed does not play backwards.
  if (step <= 0.0f) return;
  float from = time_;
  float to = time_ + step;
  // A state without events calls nothing on the way, so nothing can change the state either.
  const bool events = !s.events.empty();
  if (s.loop) {
    // One step may cover several rounds. With length 1, time 0.75 and step 1.5, `to` is 2.25:
    // events fire from 0.75 to the end, then over a full round, then from 0 up to 0.25, where the
    // time stays. The small addition lets the excluded upper bound take in an event placed at the
    // very end.
    while (to >= s.length) {
      if (events) FireEvents(from, s.length + 1e-6f);
      to -= s.length;
      from = 0.0f;
    }
    if (events) FireEvents(from, to);
    time_ = to;
  } else {
    if (events) FireEvents(from, std::min(to, s.length + 1e-6f));
    // The time stops at the length, which keeps the last state current until a transition or
    // Play() leaves it.
    time_ = std::min(to, s.length);
  }
}

void AnimationController::CaptureRestPose() {
  // Calling this again replaces the old capture with the limbs' present local poses.
  limbs_.clear();
  for (PhysicsBody* b : Owner().GetComponentsInChildren<PhysicsBody>(true)) {
    SceneObject& o = b->Owner();
    // The pose is the limbs'; the animated object's own body moves with its controller.
    if (&o == &Owner()) continue;
    limbs_.push_back(Limb{Ref<SceneObject>(&o),
                          o.LocalPosition(),
                          o.LocalRotation(),
                          glm::normalize(o.LocalRotation()),
                          {}});
  }
}

void AnimationController::WritePose() {
  for (Limb& limb : limbs_) {
    SceneObject* o = limb.object.Get();
    if (o == nullptr) continue;
    const PhysicsBody* b = limb.body.Get();
    if (b == nullptr) {
      b = o->GetComponent<PhysicsBody>();
      limb.body = const_cast<PhysicsBody*>(b);
    }
    // Asked anew each update, so a limb is released or taken back as soon as its body changes
    // mode.
    if (b == nullptr || !b->IsKinematic()) continue;
    // A limb that holds its pose is left alone: writing it again would only mark its world
    // transform (and everything under it) for recomputation.
    // (The rotation is kept normalised, so that is what it is compared with.)
    if (!SameBits(o->LocalPosition(), limb.position)) o->SetLocalPosition(limb.position);
    if (!SameBits(o->LocalRotation(), limb.normalizedRotation)) {
      o->SetLocalRotation(limb.rotation);
    }
  }
}

void AnimationController::OnCreate() {
  CaptureRestPose();
}

void AnimationController::OnUpdate() {
  const World& w = World::Get();
  Advance(updateMode == UpdateMode::UnscaledTime ? w.UnscaledDeltaTime() : w.DeltaTime());
  // Runs after the events, so a limb that an event has just made kinematic gets its pose in the
  // same update.
  WritePose();
}

}  // namespace engine
