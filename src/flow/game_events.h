#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "flow/game_event_names.h"
#include "platform/event_bus.h"
#include "platform/feedback.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/text.h"

class Character;
namespace engine {
class Collider;
}

// The game event: a name, an optional value and an optional position. One shared current
// record; each raise form writes only its own fields and publishes a copy of the whole record,
// so an omitted field keeps what the previous raise left there.
// Names are interned texts; values are held by the record (they may never repeat).
struct MMGameEvent {
  engine::Text EventName;
  engine::ValueText EventValue;
  engine::Vec3 EventPos{0.0f};

  MMGameEvent() = default;
  MMGameEvent(engine::Text name, engine::ValueText value, const engine::Vec3& pos)
      : EventName(name), EventValue(std::move(value)), EventPos(pos) {}

  static void Trigger(engine::Text name);
  static void Trigger(engine::Text name, const engine::ValueText& value);
  static void Trigger(engine::Text name, const engine::Vec3& pos);
  static void Trigger(engine::Text name, const engine::ValueText& value, const engine::Vec3& pos);
  static const MMGameEvent& Current();
};

enum class VantorEventTypes : std::int32_t {
  LevelStart = 0,
  LevelComplete = 1,
  LevelEnd = 2,
  Pause = 3,
  UnPause = 4,
  PlayerDeath = 5,
  RespawnStarted = 6,
  RespawnComplete = 7,
  StarPicked = 8,
  GameOver = 9,
  CharacterSwap = 10,
  CharacterSwitch = 11,
  Repaint = 12,
};

// Level event.
struct VantorEvent {
  VantorEventTypes EventType = VantorEventTypes::LevelStart;
  engine::Ref<Character> OriginCharacter;

  static void Trigger(VantorEventTypes type, const engine::Ref<Character>& origin = {});
  static const VantorEvent& Current();
};

enum class PointsMethods : std::int32_t {
  Add = 0,
  Set = 1,
  AddCoin = 2,
  AddBomb = 3,
  AddScore = 4,
  AddPlate = 5,
};

// Points event.
struct VantorPointEvent {
  PointsMethods PointsMethod = PointsMethods::Add;
  std::int32_t Points = 0;
  engine::Text PointTag;

  static void Trigger(PointsMethods method, std::int32_t points, engine::Text tag = {});
  static const VantorPointEvent& Current();
};

enum class MMCameraEventTypes : std::int32_t {
  SetTargetCharacter = 0,
  SetConfiner = 1,
  StartFollowing = 2,
  StopFollowing = 3,
  SetLookAt = 4,
};

// Camera event.
struct MMCameraEvent {
  MMCameraEventTypes EventType = MMCameraEventTypes::SetTargetCharacter;
  engine::Ref<Character> TargetCharacter;
  engine::Ref<engine::Collider> Bounds;

  static void Trigger(MMCameraEventTypes type, const engine::Ref<Character>& target = {},
                      const engine::Ref<engine::Collider>& bounds = {});
  static const MMCameraEvent& Current();
};

using MMGameEventListener = engine::IEventListener<MMGameEvent>;

// Feedback steps that raise a game event when their bundle plays.
class GameEventFeedback : public engine::FeedbackStep {
 public:
  explicit GameEventFeedback(std::string eventName = {}) : EventName(std::move(eventName)) {}
  const char* Kind() const override { return "GameEvent"; }
  bool KindEnabled() const override { return FeedbackTypeEnabled; }
  void Play(engine::FeedbackPlayer& player, const engine::Vec3& position) override;

  std::string EventName;
  static inline bool FeedbackTypeEnabled = true;
};

class GameEventValueFeedback : public engine::FeedbackStep {
 public:
  GameEventValueFeedback(std::string eventName = {}, std::string eventValue = {})
      : EventName(std::move(eventName)), EventValue(std::move(eventValue)) {}
  const char* Kind() const override { return "GameEventValue"; }
  bool KindEnabled() const override { return FeedbackTypeEnabled; }
  void Play(engine::FeedbackPlayer& player, const engine::Vec3& position) override;

  std::string EventName;
  std::string EventValue;
  static inline bool FeedbackTypeEnabled = true;
};
