/*
 * Turns contacts, game events, activation changes and ray results into bound lists, feedbacks and
 * further game events. Most handlers follow one path: check the tag or layer, consult a latch
 * where there is one, then react at once or through a delayed routine. The place of the latch
 * matters, since whatever runs before it repeats on every passing contact. Name latches and the
 * entry and exit flags of ActionOnTriggerMM are cleared at "SectionStart", while the detection
 * flags of CheckNearBy and ChecKNearByEvent are not cleared by their classes.
 */
#include "props/reactions/event_reactions.h"

#include <algorithm>

#include "characters/input/kit_characters.h"
#include "characters/racers/tube_race.h"
#include "platform/log.h"
#include "platform/world.h"

namespace names = GameEventNames;

namespace {

// The editor-bound raises, by name.
const bool kRegistered = [] {
  // Registered from the initialiser of a namespace constant, so no instance has to exist first.
  // The second template argument below is the type of the argument that the bound call passes on.
  engine::RegisterOperation<HelpTriggerGameEvent>("TriggerGameEvent",
                                                  &HelpTriggerGameEvent::TriggerGameEvent);
  engine::RegisterOperation<HelpTriggerGameEvent, std::string>(
      "TriggerCustomGEN", &HelpTriggerGameEvent::TriggerCustomGEN);
  return true;
}();

// What a contact calls the other side: the body's object when there is one.
const engine::SceneObject* ContactTransform(const engine::Contact& contact) {
  // The result can be null when the contact carries neither object, so callers have to check it.
  if (const engine::SceneObject* o = contact.bodyObject.Get()) return o;
  return contact.gameObject.Get();
}

// The other side carries `tag` and its body's squared speed is above `minSquared`.
bool TaggedFasterThan(const engine::Contact& contact, const std::string& tag, float minSquared) {
  const engine::SceneObject* o = ContactTransform(contact);
  const engine::PhysicsBody* body = contact.body.Get();
  if (o == nullptr || body == nullptr || o->Tag() != tag) return false;
  // Comparing squares avoids a square root. A velocity of (3, 4, 0) gives 25: too slow for a limit
  // of 30, which is about 5.5 units per second, but well above a limit of 2.
  const engine::Vec3 v = body->Velocity();
  return glm::dot(v, v) > minSquared;
}

}  // namespace

bool TriggerNameLatch::Take(const std::string& name) {
  if (Contains(name)) return false;
  names_.push_back(name);
  return true;
}

bool TriggerNameLatch::Contains(const std::string& name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

bool TagListed(const std::vector<std::string>& tags, const std::string& tag) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

engine::TimedRoutine DelayedGameEvent(float delay, engine::Text name, bool withValue,
                                      engine::Text value) {
  // The texts are by-value parameters and so live in the coroutine frame; references could dangle,
  // as the caller has returned by the time the wait ends. Without withValue the value is ignored,
  // so callers can pass an empty one.
  co_await engine::WaitSeconds{delay};
  if (withValue) {
    MMGameEvent::Trigger(name, value);
  } else {
    MMGameEvent::Trigger(name);
  }
}

// ---------------------------------------------------------------------------------------------
// NameLatchedRelay, ZINTOnTrigerEnterMM

NameLatchedRelay::NameLatchedRelay() {
  ListenTo<MMGameEvent>(this);
}

void NameLatchedRelay::OnCreate() {
  InitializeFeedbacks();
}

void NameLatchedRelay::InitializeFeedbacks() {
  engine::PrepareIfSet(EnterFeedback, &Owner());
}

void NameLatchedRelay::OnActivate() {
  triggerdBy.Clear();
}

void NameLatchedRelay::OnDeactivate() {
  triggerdBy.Clear();
}

void NameLatchedRelay::OnMMEvent(MMGameEvent e) {
  // An override has to call this version too, or names taken in one section would stay latched in
  // the next while the object remains active.
  if (e.EventName == names::SectionStart) triggerdBy.Clear();
}

void ZINTOnTrigerEnterMM::OnTriggerEnter(engine::Collider& other) {
  const engine::SceneObject& o = other.Owner();
  if (!TagListed(CheckTags, o.Tag())) return;
  engine::PlayIfSet(EnterFeedback);
  newEventEnter.Invoke();
  // Only the delayed event is latched; the feedback and the bound list above run on every listed
  // entry. Two colliders named "Ball" invoke the list twice but raise the event once. With
  // TriggerOnlyOnce off, no name is taken and each entry raises it.
  if (TriggerOnlyOnce && !triggerdBy.Take(o.Name())) return;
  StartRoutine(MMDelayedCallTrg(0.1f));
}

engine::TimedRoutine ZINTOnTrigerEnterMM::MMDelayedCallTrg(float delay) {
  co_await engine::WaitSeconds{delay};
  // Name and value are read after the wait, so a change to either field during the delay is what
  // gets sent.
  MMGameEvent::Trigger(engine::Text(TriggerEventName), engine::Text(std::to_string(TriggerVal)));
}

// ---------------------------------------------------------------------------------------------
// ActionOnTriggerMM

ActionOnTriggerMM::ActionOnTriggerMM() {
  ListenTo<MMGameEvent>(this);
}

void ActionOnTriggerMM::OnCreate() {
  InitializeFeedbacks();
}

void ActionOnTriggerMM::InitializeFeedbacks() {
  engine::PrepareIfSet(EnterFeedback, &Owner());
  engine::PrepareIfSet(ExitFeedBack, &Owner());
}

void ActionOnTriggerMM::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) {
    isTriggeredEnter = false;
    isTriggeredExit = false;
  }
}

void ActionOnTriggerMM::OnTriggerEnter(engine::Collider& other) {
  if (!useOnTriggerEnter) return;
  const engine::SceneObject& o = other.Owner();
  if (TriggerLayerMask != o.Layer()) return;
  // An empty list lets every tag pass here, so it has to be tested first: TagListed alone would
  // refuse everything.
  if (!TagsToCheck.empty() && !TagListed(TagsToCheck, o.Tag())) return;
  // This records that an entry happened and does not block the next one; every passing entry
  // invokes the list and starts another delayed event.
  isTriggeredEnter = true;
  EventTriggerEnter.Invoke();
  StartRoutine(DelayedGameEvent(DelayEnter, TriggerEnterEventNameGOOD, false, {}));
}

void ActionOnTriggerMM::OnTriggerExit(engine::Collider& other) {
  if (!useOnTriggerExit) return;
  const engine::SceneObject& o = other.Owner();
  if (TriggerLayerMask != o.Layer()) return;
  // With no tags listed, an exit raises the delayed event only; the exit flag and the bound list
  // are used just for listed tags.
  if (TagsToCheck.empty()) {
    StartRoutine(DelayedGameEvent(DelayExit, TriggerExitEventNameGOOD, false, {}));
    return;
  }
  if (!TagListed(TagsToCheck, o.Tag())) return;
  isTriggeredExit = true;
  EventTriggerExit.Invoke();
  StartRoutine(DelayedGameEvent(DelayExit, TriggerExitEventNameGOOD, false, {}));
}

// ---------------------------------------------------------------------------------------------
// ZINTActionOnCollision

void ZINTActionOnCollision::OnCreate() {
  NameLatchedRelay::OnCreate();
  joint = GetComponent<engine::ConfigurableJoint>();
  ragDollDestroyed = false;
}

void ZINTActionOnCollision::OnMMEvent(MMGameEvent e) {
  NameLatchedRelay::OnMMEvent(e);
  // A win from any source counts, not only this prop's own. From then on contacts play no feedback
  // and RemoveJointNow leaves the joint in place.
  if (e.EventName == names::SectionCompleted) ragDollDestroyed = true;
}

void ZINTActionOnCollision::OnContactEnter(const engine::Contact& contact) {
  const engine::SceneObject* o = contact.gameObject.Get();
  if (o == nullptr || !TagListed(CheckTags, o->Tag())) return;
  // Taken before both reactions, so a name that touches the prop again is ignored entirely until
  // the latch is cleared.
  if (!triggerdBy.Take(o->Name())) return;
  if (!ragDollDestroyed) engine::PlayIfSet(EnterFeedback);
  newEventEnter.Invoke();
}

void ZINTActionOnCollision::RemoveJointNow() {
  engine::ConfigurableJoint* j = joint.Get();
  // A second blast stops here, as the first one has dropped the joint reference and completed the
  // section.
  if (j == nullptr || !RemoveJoint || ragDollDestroyed) return;
  // Our own handler marks the prop done before the joint goes.
  MMGameEvent::Trigger(names::SectionCompleted);
  engine::Destroy(j);
  // Dropped right away, so HasJoint answers false without depending on when the destruction takes
  // effect.
  joint.Reset();
}

// ---------------------------------------------------------------------------------------------
// ZINTOnTriggerAction

void ZINTOnTriggerAction::OnTriggerEnter(engine::Collider& other) {
  const engine::SceneObject& o = other.Owner();
  if (!TagListed(CheckTags, o.Tag())) return;
  // The latch guards the bound list itself here, unlike in ZINTOnTrigerEnterMM, where the list
  // runs before it.
  if (!triggerdBy.Take(o.Name())) return;
  newEventEnter.Invoke();
}

// ---------------------------------------------------------------------------------------------
// Plain relays

void DoActionOnEnter::OnTriggerEnter(engine::Collider& /*other*/) {
  newEvent.Invoke();
}

DoActionOnEnterMM::DoActionOnEnterMM() {
  ListenTo<MMGameEvent>(this);
}

void DoActionOnEnterMM::OnCreate() {
  InitializeFeedbacks();
}

void DoActionOnEnterMM::InitializeFeedbacks() {
  engine::PrepareIfSet(EnterFeedback, &Owner());
  engine::PrepareIfSet(EnterFeedbackPlayer, &Owner());
}

void DoActionOnEnterMM::OnTriggerEnter(engine::Collider& /*other*/) {
  newEventEnter.Invoke();
}

DoActionOnFeedBack::DoActionOnFeedBack() {
  ListenTo<MMGameEvent>(this);
}

void DoActionOnFeedBack::OnMMEvent(MMGameEvent e) {
  // ConditionFeddback is compared with game event names; no feedback player is involved.
  if (e.EventName == ConditionFeddback) DoEvent.Invoke();
}

void DoActionOnLeave::OnContactEnter(const engine::Contact& contact) {
  // The entry limit is far higher than the one for leaving: squared speed 30 against 2. A body can
  // therefore be too slow to count as a hit and still count when it leaves.
  if (TaggedFasterThan(contact, ConditionTag, 30.0f)) eventEnterTrigger.Invoke();
}

void DoActionOnLeave::OnContactExit(const engine::Contact& contact) {
  if (TaggedFasterThan(contact, ConditionTag, 2.0f)) eventLeaveTrigger.Invoke();
}

void DoActionOnEnable::OnActivate() {
  // isActive is a switch of this component, not the object's active state, and it is off by
  // default.
  if (isActive) eventOnEnable.Invoke();
}

ActionOnDisable::ActionOnDisable() {
  ListenTo<MMGameEvent>(this);
}

void ActionOnDisable::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) IamReady = true;
}

void ActionOnDisable::OnDeactivate() {
  if (!IamReady) return;
  engine::Log::Info("Turns out I'm not FUBAR");
  onDisableEvent.Invoke();
}

// ---------------------------------------------------------------------------------------------
// ActionOnRayHit

void ActionOnRayHit::OnFirstFrame() {
  isGrounded = false;
  localTrans = &Owner();
}

void ActionOnRayHit::OnUpdate() {
  // rayPoint has to be assigned before the first update, since it is dereferenced directly.
  const engine::SceneObject& from = *rayPoint;
  // The direction is rayPoint's own down, so tilting that object tilts the ray with it.
  const bool hit =
      engine::Physics::Raycast(from.Position(), -from.Up(), rayVision, rayLength, hitLayerMask);
  if (hit) {
    // Only the change to grounded is announced; while the ray keeps hitting, the frame ends here
    // without an event.
    if (!isGrounded) {
      MMGameEvent::Trigger(names::RayGrounded, "1");
      isGrounded = true;
    }
    return;
  }
  const float now = engine::Time::time();
  // OnRayHitEvent runs on a miss, despite its name. The comparison is strict: with a delay of 0.5,
  // a call at time 2.0 allows the next one only after 2.5. Ground contact does not restart the
  // interval, and since lastExecution begins at 0, the first call also has to wait until the time
  // exceeds the delay.
  if (now - lastExecution > delayBeforeExecute) {
    lastExecution = now;
    OnRayHitEvent.Invoke();
  }
  // False at the start, so an object that begins in the air sends no "0" until it has touched
  // ground once.
  if (isGrounded) {
    MMGameEvent::Trigger(names::RayGrounded, "0");
    isGrounded = false;
  }
}

// ---------------------------------------------------------------------------------------------
// HelpTriggerGameEvent

void HelpTriggerGameEvent::TriggerGameEvent() {
  MMGameEvent::Trigger(engine::Text(GameEventName));
}

void HelpTriggerGameEvent::TriggerCustomGEN(std::string _gameEvent) {
  // The name comes from the bound call's argument, and GameEventName plays no part.
  MMGameEvent::Trigger(engine::Text(_gameEvent));
}

// ---------------------------------------------------------------------------------------------
// CheckNearBy, ChecKNearByEvent

void CheckNearBy::OnCreate() {
  InitializeFeedbacks();
  // Only the drawing of the capsule is switched off; detection relies on the sphere collider.
  if (engine::Renderer* mesh = CapsuleMesh.Get()) mesh->SetEnabled(false);
}

void CheckNearBy::InitializeFeedbacks() {
  engine::PrepareIfSet(DetectFeedback, &Owner());
}

void CheckNearBy::TakeTriggerSphere(bool addIfMissing) {
  triggerSphere = GetComponent<engine::SphereCollider>();
  // An added sphere is made a trigger, while an existing one keeps its own setting. Either way
  // TriggerRadius replaces the radius.
  if (!triggerSphere && addIfMissing) {
    auto* sphere = Owner().AddComponent<engine::SphereCollider>();
    sphere->SetTrigger(true);
    triggerSphere = sphere;
  }
  if (engine::SphereCollider* s = triggerSphere.Get()) s->SetRadius(TriggerRadius);
}

void CheckNearBy::OnFirstFrame() {
  TakeTriggerSphere(false);
}

bool CheckNearBy::FirstDetection(engine::Collider& other) {
  // An unlisted collider leaves the latch untouched, so it cannot use up the one detection.
  if (detected || !TagListed(TagsToCheck, other.Owner().Tag())) return false;
  engine::Log::Info("LookAt Me Detected: " + other.Owner().Name());
  detected = true;
  engine::PlayIfSet(DetectFeedback);
  return true;
}

void CheckNearBy::OnTriggerEnter(engine::Collider& other) {
  if (!FirstDetection(other)) return;
  const engine::SceneObject& o = other.Owner();
  // Both kinds of character get this object as their target, but only AutoMovePlayer is also
  // called, after its target is set. An object with neither component has still used up the
  // detection.
  if (auto* character = o.GetComponent<PhysicsBodyCharacter>()) character->LookAtTrans = &Owner();
  if (auto* mover = o.GetComponent<AutoMovePlayer>()) {
    mover->LookAtTrans = &Owner();
    mover->LookAtMe();
  }
}

void ChecKNearByEvent::OnFirstFrame() {
  TakeTriggerSphere(true);
}

void ChecKNearByEvent::OnTriggerEnter(engine::Collider& other) {
  // This replaces the base handler, so no look-at target is set; the bound list is the whole
  // reaction besides the shared feedback.
  if (FirstDetection(other)) NewEventOnTrigger.Invoke();
}

void ChecKNearByEvent::OnTriggerExit(engine::Collider& other) {
  // The exit has its own latch and does not ask for an earlier entry. It plays the same feedback
  // as the detection.
  if (detectedExit || !TagListed(TagsToCheck, other.Owner().Tag())) return;
  engine::Log::Info("LookAt Me Detected Exit: " + other.Owner().Name());
  detectedExit = true;
  engine::PlayIfSet(DetectFeedback);
  NewEventOnTriggerExit.Invoke();
}

// ---------------------------------------------------------------------------------------------
// Boost

void Boost::OnTriggerEnter(engine::Collider& other) {
  engine::SceneObject& o = other.Owner();
  // The tag is tested on the collider's own object, not on the root whose name is sent. There is
  // no latch, so every entry raises the event again.
  if (!o.CompareTag("Player") && !o.CompareTag("Enemy")) return;
  MMGameEvent::Trigger(names::BOOST, engine::Text(FindRacerRoot(o)->Name()));
}
