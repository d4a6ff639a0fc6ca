#pragma once

#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/bound_event.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/routine.h"

// Small relays that level authors place in sections: one stimulus (a contact, a game event,
// activation, a ground ray, an editor call), one filter, a latch so that each source fires
// once, and one reaction (a bound list, a feedback, a game event).

// Latch of collider object names: two objects with the same name share one entry.
class TriggerNameLatch {
 public:
  // True the first time `name` is seen since the last Clear.
  bool Take(const std::string& name);
  void Clear() { names_.clear(); }
  bool Contains(const std::string& name) const;

 private:
  std::vector<std::string> names_;
};

// True when `tag` is one of `tags` (an empty list lets nothing pass).
bool TagListed(const std::vector<std::string>& tags, const std::string& tag);

// Raises a game event (name, or name and value) after a delay of game time.
engine::TimedRoutine DelayedGameEvent(float delay, engine::Text name, bool withValue,
                                      engine::Text value);

// Base of the relays that latch per collider name: the latch clears on activation,
// deactivation and "SectionStart"; `EnterFeedback` is prepared on creation.
class NameLatchedRelay : public engine::ScriptComponent, public MMGameEventListener {
 public:
  NameLatchedRelay();

  engine::Ref<engine::FeedbackPlayer> EnterFeedback;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnMMEvent(MMGameEvent e) override;
  virtual void InitializeFeedbacks();

 protected:
  TriggerNameLatch triggerdBy;
};

// The model: a trigger entry with a listed tag plays the feedback and the bound list, and
// raises `TriggerEventName` with `TriggerVal` 0.1 s later, once per collider name.
class ZINTOnTrigerEnterMM : public NameLatchedRelay {
 public:
  bool TriggerOnlyOnce = true;
  std::vector<std::string> CheckTags;
  int TriggerVal = 1;
  std::string TriggerEventName;
  engine::BoundEventList newEventEnter;

  void OnTriggerEnter(engine::Collider& other) override;
  engine::TimedRoutine MMDelayedCallTrg(float delay);
};

class ActionOnTriggerMM : public engine::ScriptComponent, public MMGameEventListener {
 public:
  ActionOnTriggerMM();

  std::vector<std::string> TagsToCheck;
  // Compared as a number with the collider's layer index (not as a bit mask).
  int TriggerLayerMask = 0;
  bool useOnTriggerExit = false;
  bool useOnTriggerEnter = false;
  engine::BoundEventList EventTriggerEnter;
  engine::BoundEventList EventTriggerExit;
  std::string TriggerEnterEventNameFAIL = "STARTMISSLE";
  std::string TriggerEnterEventNameGOOD = "GOODFLY";
  float DelayEnter = 0.0f;
  std::string TriggerExitEventNameFAIL = "STARTMISSLE";
  std::string TriggerExitEventNameGOOD = "GOODFLY";
  float DelayExit = 0.0f;
  engine::Ref<engine::FeedbackPlayer> EnterFeedback;
  engine::Ref<engine::FeedbackPlayer> ExitFeedBack;

  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;
  virtual void InitializeFeedbacks();
  bool ConditionCheck() const { return true; }
  bool IsTriggeredEnter() const { return isTriggeredEnter; }
  bool IsTriggeredExit() const { return isTriggeredExit; }

 private:
  bool isTriggeredEnter = false;
  bool isTriggeredExit = false;
};

// A jointed prop: a listed contact plays its feedback and bound list; a blast tears its joint
// loose once, which wins the level.
class ZINTActionOnCollision : public NameLatchedRelay {
 public:
  bool RemoveJoint = false;
  std::vector<std::string> CheckTags;
  engine::BoundEventList newEventEnter;

  void OnCreate() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnMMEvent(MMGameEvent e) override;
  void RemoveJointNow();
  bool HasJoint() const { return static_cast<bool>(joint); }
  bool RagDollDestroyed() const { return ragDollDestroyed; }

 private:
  engine::Ref<engine::ConfigurableJoint> joint;
  bool ragDollDestroyed = false;
};

class ZINTOnTriggerAction : public NameLatchedRelay {
 public:
  engine::BoundEventList newEventEnter;
  std::vector<std::string> CheckTags;

  void OnTriggerEnter(engine::Collider& other) override;
};

class DoActionOnEnter : public engine::ScriptComponent {
 public:
  engine::BoundEventList newEvent;

  void OnTriggerEnter(engine::Collider& other) override;
};

// Only `newEventEnter` has an effect; the rest is prepared and kept for the editor.
class DoActionOnEnterMM : public engine::ScriptComponent, public MMGameEventListener {
 public:
  DoActionOnEnterMM();

  engine::BoundEventList newEventEnter;
  std::string TriggerEventName = "SECTIONDONE";
  engine::Ref<engine::FeedbackPlayer> EnterFeedback;
  engine::Ref<engine::FeedbackPlayer> EnterFeedbackPlayer;

  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent /*e*/) override {}
  virtual void InitializeFeedbacks();
};

class DoActionOnFeedBack : public engine::ScriptComponent, public MMGameEventListener {
 public:
  DoActionOnFeedBack();

  engine::BoundEventList DoEvent;
  std::string ConditionFeddback = "SectionStart";

  void OnMMEvent(MMGameEvent e) override;
};

// A fast body with the tag `ConditionTag` hitting or leaving the object.
class DoActionOnLeave : public engine::ScriptComponent {
 public:
  engine::BoundEventList eventLeaveTrigger;
  engine::BoundEventList eventEnterTrigger;
  std::string ConditionTag = "Brick";

  void OnContactEnter(const engine::Contact& contact) override;
  void OnContactExit(const engine::Contact& contact) override;
};

class DoActionOnEnable : public engine::ScriptComponent {
 public:
  bool isActive = false;
  engine::BoundEventList eventOnEnable;

  void OnActivate() override;
};

// Invokes its list on every deactivation after the first "SectionStart" it saw while active.
class ActionOnDisable : public engine::ScriptComponent, public MMGameEventListener {
 public:
  ActionOnDisable();

  engine::BoundEventList onDisableEvent;

  void OnDeactivate() override;
  void OnMMEvent(MMGameEvent e) override;
  bool IamReadyNow() const { return IamReady; }

 private:
  bool IamReady = false;
};

// A downward ray every frame: "RayGrounded" "1" / "0" on each change of ground contact, and
// the bound list (throttled) while the ray hits nothing.
class ActionOnRayHit : public engine::ScriptComponent {
 public:
  int hitLayerMask = 0;
  float rayLength = 50.0f;
  engine::Ref<engine::SceneObject> rayPoint;
  float delayBeforeExecute = 0.0f;
  engine::BoundEventList OnRayHitEvent;

  void OnFirstFrame() override;
  void OnUpdate() override;
  bool IsGrounded() const { return isGrounded; }

 private:
  engine::RaycastHit rayVision;
  engine::Ref<engine::SceneObject> localTrans;
  float lastExecution = 0.0f;
  bool isGrounded = false;
};

class HelpTriggerGameEvent : public engine::ScriptComponent {
 public:
  std::string GameEventName = "SomeGameEentName";

  void TriggerGameEvent();
  void TriggerCustomGEN(std::string _gameEvent);
};

// A sphere of `TriggerRadius` noticing the first listed character that walks in.
class CheckNearBy : public engine::ScriptComponent {
 public:
  engine::Ref<engine::Renderer> CapsuleMesh;
  float TriggerRadius = 5.0f;
  std::vector<std::string> TagsToCheck;
  engine::Ref<engine::FeedbackPlayer> DetectFeedback;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  virtual void InitializeFeedbacks();
  bool Detected() const { return detected; }

 protected:
  // The sphere before the first frame: `addIfMissing` adds one when the object has none.
  void TakeTriggerSphere(bool addIfMissing);
  // The first passing entry: logs, latches, plays the feedback. False when it does not pass.
  bool FirstDetection(engine::Collider& other);

  bool detected = false;
  engine::Ref<engine::SphereCollider> triggerSphere;
};

class ChecKNearByEvent : public CheckNearBy {
 public:
  engine::BoundEventList NewEventOnTrigger;
  engine::BoundEventList NewEventOnTriggerExit;

  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  bool DetectedExit() const { return detectedExit; }

 private:
  bool detectedExit = false;
};

// A boost pad for runners: "BOOST" with the name of the runner's root object.
class Boost : public engine::ScriptComponent {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};
