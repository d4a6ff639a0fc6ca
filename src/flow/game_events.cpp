#include "flow/game_events.h"

namespace {

MMGameEvent g_gameEvent;
VantorEvent g_levelEvent;
VantorPointEvent g_pointEvent;
MMCameraEvent g_cameraEvent;

}  // namespace

void MMGameEvent::Trigger(engine::Text name) {
  g_gameEvent.EventName = name;
  engine::EventBus<MMGameEvent>::Publish(g_gameEvent);
}

void MMGameEvent::Trigger(engine::Text name, engine::Text value) {
  g_gameEvent.EventName = name;
  g_gameEvent.EventValue = value;
  engine::EventBus<MMGameEvent>::Publish(g_gameEvent);
}

void MMGameEvent::Trigger(engine::Text name, const engine::Vec3& pos) {
  g_gameEvent.EventName = name;
  g_gameEvent.EventPos = pos;
  engine::EventBus<MMGameEvent>::Publish(g_gameEvent);
}

void MMGameEvent::Trigger(engine::Text name, engine::Text value, const engine::Vec3& pos) {
  g_gameEvent.EventName = name;
  g_gameEvent.EventValue = value;
  g_gameEvent.EventPos = pos;
  engine::EventBus<MMGameEvent>::Publish(g_gameEvent);
}

const MMGameEvent& MMGameEvent::Current() {
  return g_gameEvent;
}

void VantorEvent::Trigger(VantorEventTypes type, const engine::Ref<Character>& origin) {
  g_levelEvent.EventType = type;
  g_levelEvent.OriginCharacter = origin;
  engine::EventBus<VantorEvent>::Publish(g_levelEvent);
}

const VantorEvent& VantorEvent::Current() {
  return g_levelEvent;
}

void VantorPointEvent::Trigger(PointsMethods method, std::int32_t points, engine::Text tag) {
  g_pointEvent.PointsMethod = method;
  g_pointEvent.Points = points;
  g_pointEvent.PointTag = tag;
  engine::EventBus<VantorPointEvent>::Publish(g_pointEvent);
}

const VantorPointEvent& VantorPointEvent::Current() {
  return g_pointEvent;
}

void MMCameraEvent::Trigger(MMCameraEventTypes type, const engine::Ref<Character>& target,
                            const engine::Ref<engine::Collider>& bounds) {
  g_cameraEvent.EventType = type;
  g_cameraEvent.TargetCharacter = target;
  g_cameraEvent.Bounds = bounds;
  engine::EventBus<MMCameraEvent>::Publish(g_cameraEvent);
}

const MMCameraEvent& MMCameraEvent::Current() {
  return g_cameraEvent;
}

void GameEventFeedback::Play(engine::FeedbackPlayer&, const engine::Vec3&) {
  MMGameEvent::Trigger(EventName);
}

void GameEventValueFeedback::Play(engine::FeedbackPlayer&, const engine::Vec3&) {
  MMGameEvent::Trigger(EventName, EventValue);
}
