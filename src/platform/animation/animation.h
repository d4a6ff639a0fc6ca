#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bound_event.h"
#include "platform/component.h"
#include "platform/math.h"

namespace engine {

class PhysicsBody;

// A state machine of named states with lengths, driven by named parameters. Poses: the
// controller captures the local poses of the limbs below it (objects with a PhysicsBody) when it
// is created and, while enabled, writes them back every update to the limbs whose body is
// kinematic. Dynamic limbs (a ragdoll) are left to the physics, and a character whose limbs turn
// kinematic again gets its animated pose back at the next update.
class AnimationController : public Component {
 public:
  enum class UpdateMode { Normal, UnscaledTime };
  enum class ParameterType { Bool, Trigger, Float, Int };
  enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

  struct Condition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
  };
  // From `from` ("" = any state) to `to` once every condition holds and, with an exit time,
  // once the state's normalised time has reached it.
  struct Transition {
    std::string from;
    std::string to;
    std::vector<Condition> conditions;
    float exitTime = -1.0f;  // below 0: no exit time
  };
  // Calls `operation` (a registered named operation) on the components of the animated object
  // when the state's time passes `time` seconds.
  struct AnimationEvent {
    float time = 0.0f;
    std::string operation;
    BoundArgument argument;
  };
  struct State {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = true;
    std::string clip;  // defaults to the state's name
    std::vector<AnimationEvent> events;
  };

  UpdateMode updateMode = UpdateMode::Normal;
  float speed = 1.0f;

  // The first state added is the default one.
  void AddState(State state);
  void AddTransition(Transition transition);
  void AddParameter(std::string name, ParameterType type);

  static int StringToHash(std::string_view name);
  void SetBool(std::string_view name, bool v);
  void SetBool(int id, bool v);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void SetFloat(std::string_view name, float v);
  void SetFloat(int id, float v);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int v);
  void SetInteger(int id, int v);
  int GetInteger(std::string_view name) const;

  void Play(std::string_view state, float normalizedTime = 0.0f);
  const std::string& CurrentStateName() const;
  bool IsInState(std::string_view state) const { return CurrentStateName() == state; }
  // Layer 0 only.
  float NormalizedTime() const;
  const std::string& CurrentClipName() const;
  float CurrentClipLength() const;

  // Captures the limbs' local poses as the animated pose (done on creation).
  void CaptureRestPose();
  // Advances by dt seconds (the update does this with the frame's time).
  void Advance(float dt);

  void OnCreate() override;
  void OnUpdate() override;

 private:
  struct Parameter {
    ParameterType type = ParameterType::Float;
    float value = 0.0f;
  };
  struct Limb {
    Ref<SceneObject> object;
    Vec3 position{0.0f};
    Quat rotation = Identity();
    Quat normalizedRotation = Identity();  // what setting `rotation` leaves on the object
    // Its object's body, found once (looked for again while there is none).
    Ref<PhysicsBody> body;
  };

  // A transition's states and its conditions' parameters, looked up by name once: the update
  // checks the transitions that may leave its state each frame. `from` is -1 for any state; a
  // state is named by the first state of its name; a missing one is -2 (from) or -1 (to).
  struct ResolvedTransition {
    int from = -1;
    int to = -1;
    std::size_t firstParameter = 0;  // into resolvedParameters_, one per condition
  };

  // Every parameter write goes through here: it counts the writes that change a value.
  void Write(Parameter& p, float value);
  Parameter* Find(std::string_view name, ParameterType type, bool create);
  Parameter* FindById(int id);
  const Parameter* Peek(std::string_view name) const;
  int StateIndex(std::string_view name) const;
  void Enter(int state, float normalizedTime);
  void Resolve();
  bool ConditionsHold(const Transition& t, const ResolvedTransition& r);
  void FireEvents(float from, float to);
  void WritePose();

  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::map<std::string, Parameter, std::less<>> parameters_;
  std::map<int, std::string> ids_;
  std::vector<Limb> limbs_;
  // Rebuilt after a state, transition or parameter is added.
  bool resolved_ = false;
  std::vector<ResolvedTransition> resolvedTransitions_;
  std::vector<Parameter*> resolvedParameters_;  // null: no such parameter (reads as 0)
  // Per state, the transitions that may leave it, in order: candidates_[firstCandidate_[s]] up
  // to candidates_[firstCandidate_[s + 1]].
  std::vector<std::size_t> candidates_;
  std::vector<std::size_t> firstCandidate_;
  // Per state, whether a transition that may leave it waits for an exit time.
  std::vector<bool> timedCandidates_;
  // The conditions read nothing but parameters: a state none of whose transitions held, and
  // none of which has an exit time, stays until a parameter changes (or the state does).
  std::uint64_t parameterChanges_ = 0;
  int heldState_ = -1;
  std::uint64_t heldAt_ = 0;
  int current_ = -1;
  float time_ = 0.0f;  // seconds in the current state
};

// Weight of an IK layer (0 = off, 1 = full).
class IkRigLayer : public Component {
 public:
  float Weight = 1.0f;
};

// A chain solver switched on and off by game code; state only when headless.
class IkChainSolver : public Component {
 public:
  bool SolverOn = true;
  float Weight = 1.0f;
  Ref<SceneObject> Target;
};

}  // namespace engine
