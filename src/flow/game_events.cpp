/*
 * Raises the four kinds of event. Each raise writes its arguments into the current record of that
 * kind and then publishes the record to the listeners of its type, while the `Current` functions
 * give read access to the record last written.
 */
#include "flow/game_events.h"

#include "platform/world_state.h"

namespace {

// The current records belong to the world that raises them.
struct Records {
  MMGameEvent gameEvent;
  VantorEvent levelEvent;
  VantorPointEvent pointEvent;
  MMCameraEvent cameraEvent;
};

// Looked up on every call, so a raise always reaches the records of the world that is current at
// that moment.
Records& R() {
  return engine::CurrentState<Records>();
}

}  // namespace

void MMGameEvent::Trigger(engine::Text name) {
  // After a raise with value "3", a raise by name alone still carries "3", so listeners should
  // read the value only for names raised with one.
  R().gameEvent.EventName = name;
  engine::EventBus<MMGameEvent>::Publish(R().gameEvent);
}

void MMGameEvent::Trigger(engine::Text name, const engine::ValueText& value) {
  // Fields are written before publishing, so a listener calling `Current` sees this event, unless
  // a nested raise has overwritten the record.
  R().gameEvent.EventName = name;
  R().gameEvent.EventValue = value;
  engine::EventBus<MMGameEvent>::Publish(R().gameEvent);
}

void MMGameEvent::Trigger(engine::Text name, const engine::Vec3& pos) {
  R().gameEvent.EventName = name;
  R().gameEvent.EventPos = pos;
  engine::EventBus<MMGameEvent>::Publish(R().gameEvent);
}

void MMGameEvent::Trigger(engine::Text name, const engine::ValueText& value,
                          const engine::Vec3& pos) {
  R().gameEvent.EventName = name;
  R().gameEvent.EventValue = value;
  R().gameEvent.EventPos = pos;
  engine::EventBus<MMGameEvent>::Publish(R().gameEvent);
}

const MMGameEvent& MMGameEvent::Current() {
  return R().gameEvent;
}

void VantorEvent::Trigger(VantorEventTypes type, const engine::Ref<Character>& origin) {
  R().levelEvent.EventType = type;
  // Written even when omitted: the default empty reference clears the previous origin, unlike the
  // partial raises of the game event.
  R().levelEvent.OriginCharacter = origin;
  engine::EventBus<VantorEvent>::Publish(R().levelEvent);
}

const VantorEvent& VantorEvent::Current() {
  return R().levelEvent;
}

void VantorPointEvent::Trigger(PointsMethods method, std::int32_t points, engine::Text tag) {
  R().pointEvent.PointsMethod = method;
  R().pointEvent.Points = points;
  // An omitted tag resets the previous one to the default text.
  R().pointEvent.PointTag = tag;
  engine::EventBus<VantorPointEvent>::Publish(R().pointEvent);
}

const VantorPointEvent& VantorPointEvent::Current() {
  return R().pointEvent;
}

void MMCameraEvent::Trigger(MMCameraEventTypes type, const engine::Ref<Character>& target,
                            const engine::Ref<engine::Collider>& bounds) {
  R().cameraEvent.EventType = type;
  R().cameraEvent.TargetCharacter = target;
  R().cameraEvent.Bounds = bounds;
  engine::EventBus<MMCameraEvent>::Publish(R().cameraEvent);
}

const MMCameraEvent& MMCameraEvent::Current() {
  return R().cameraEvent;
}

void GameEventFeedback::Play(engine::FeedbackPlayer&, const engine::Vec3&) {
  // The position passed to the step is not forwarded, so the record keeps its earlier value and
  // position.
  MMGameEvent::Trigger(EventName);
}

void GameEventValueFeedback::Play(engine::FeedbackPlayer&, const engine::Vec3&) {
  // Replaces the stored value even when this one is empty; the position stays as it was.
  MMGameEvent::Trigger(EventName, EventValue);
}
