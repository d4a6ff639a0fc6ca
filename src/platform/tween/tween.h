#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/tween/ease.h"

namespace engine {

class SceneObject;
class CanvasGroup;
class Graphic;
class TextGraphic;

enum class LoopType { Restart, Yoyo };

// What a text tween shows in the characters it has not reached yet.
enum class ScrambleMode {
  None,      // the rest of the old text
  Numerals,  // random digits
  Custom,    // random characters of the given set (single-byte characters)
};

// A handle to a running tween. Tweens advance in the frame's tween phase of the current World
// (game time unless SetRealTime), with the out-quadratic ease unless SetEase. A tween whose
// target is destroyed dies silently. A tween lasting 0 s completes on the next tween update.
// Handles are cheap copies; a handle to a finished or killed tween does nothing.
//
// Start values are read when the tween starts (after its delay); a tween created during a
// frame before the tween phase advances in that same frame.
class ValueTween {
 public:
  ValueTween() = default;

  // Values by getter and setter. Give the tween a target (SetTarget) to tie it to an object.
  static ValueTween To(std::function<float()> get, std::function<void(float)> set, float end,
                       float duration);
  static ValueTween To(std::function<Vec3()> get, std::function<void(Vec3)> set, const Vec3& end,
                       float duration);
  static ValueTween To(std::function<engine::Color()> get, std::function<void(engine::Color)> set,
                       const engine::Color& end, float duration);
  static ValueTween To(std::function<Quat()> get, std::function<void(Quat)> set, const Quat& end,
                       float duration);

  // Transforms (target: the object).
  static ValueTween Move(SceneObject& o, const Vec3& end, float duration);
  static ValueTween LocalMove(SceneObject& o, const Vec3& end, float duration);
  static ValueTween MoveX(SceneObject& o, float end, float duration);
  static ValueTween MoveY(SceneObject& o, float end, float duration);
  static ValueTween MoveZ(SceneObject& o, float end, float duration);
  static ValueTween LocalMoveX(SceneObject& o, float end, float duration);
  static ValueTween LocalMoveY(SceneObject& o, float end, float duration);
  static ValueTween LocalMoveZ(SceneObject& o, float end, float duration);
  static ValueTween Scale(SceneObject& o, const Vec3& end, float duration);
  static ValueTween Scale(SceneObject& o, float end, float duration);
  // Shortest way to a rotation.
  static ValueTween Rotate(SceneObject& o, const Quat& end, float duration);
  static ValueTween LocalRotate(SceneObject& o, const Quat& end, float duration);
  // Through the Euler angles from the current ones to `endDegrees` (turns beyond 360 allowed).
  static ValueTween RotateEuler(SceneObject& o, const Vec3& endDegrees, float duration);
  static ValueTween LocalRotateEuler(SceneObject& o, const Vec3& endDegrees, float duration);
  // Turns the object to face `worldPoint` as seen from where it stands when the tween starts.
  static ValueTween LookAt(SceneObject& o, const Vec3& worldPoint, float duration);

  // Punches swing away from the start value and back, `vibrato` swings over the tween, each
  // swing back past the start scaled by `elasticity` (0..1); they end on the start value.
  static ValueTween PunchScale(SceneObject& o, const Vec3& punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
  static ValueTween PunchRotation(SceneObject& o, const Vec3& punchDegrees, float duration,
                                  int vibrato = 10, float elasticity = 1.0f);
  // The punch as a change of its own on top of the local rotation: other writers' turns (and
  // other blendable punches) during it are kept.
  static ValueTween BlendablePunchRotation(SceneObject& o, const Vec3& punchDegrees, float duration,
                                           int vibrato = 10, float elasticity = 1.0f);
  // Shakes jump `vibrato` times per second to random offsets within `strength`, each turned
  // from the opposite of the last by up to `randomness` degrees; with fadeOut the offsets
  // shrink to 0. They end on the start value. Draws use engine::Random.
  static ValueTween ShakePosition(SceneObject& o, float duration, const Vec3& strength,
                                  int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
  static ValueTween ShakeScale(SceneObject& o, float duration, const Vec3& strength,
                               int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
  static ValueTween ShakeRotation(SceneObject& o, float duration, const Vec3& strengthDegrees,
                                  int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
  // Moves to `end` (eased) while hopping `count` arcs of height `power` (linear in time).
  static ValueTween Jump(SceneObject& o, const Vec3& end, float power, int count, float duration);
  static ValueTween LocalJump(SceneObject& o, const Vec3& end, float power, int count,
                              float duration);
  // Additive: each update adds its own change, so several of them (and other writers) add up.
  static ValueTween BlendableMoveBy(SceneObject& o, const Vec3& by, float duration);
  static ValueTween BlendableLocalMoveBy(SceneObject& o, const Vec3& by, float duration);
  static ValueTween BlendableRotateBy(SceneObject& o, const Vec3& degrees, float duration);
  static ValueTween BlendableScaleBy(SceneObject& o, const Vec3& by, float duration);

  // Interface (target: the component).
  static ValueTween Fade(CanvasGroup& group, float alpha, float duration);
  static ValueTween Fade(Graphic& graphic, float alpha, float duration);
  static ValueTween ColorTo(Graphic& graphic, const engine::Color& end, float duration);
  // Writes `end` in progressively, character by character (rich-text tags count as no
  // characters when richText is on).
  static ValueTween Text(TextGraphic& label, std::string end, float duration, bool richText = true,
                         ScrambleMode scramble = ScrambleMode::None,
                         std::string scrambleChars = {});
  static ValueTween Text(TextGraphic& label, int number, float duration, bool richText = true,
                         ScrambleMode scramble = ScrambleMode::None,
                         std::string scrambleChars = {});

  // Settings, best set right after creation.
  ValueTween& SetEase(TweenEase ease);
  ValueTween& SetDelay(float seconds);
  // -1 loops forever.
  ValueTween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Unscaled time: runs while the time scale is 0.
  ValueTween& SetRealTime(bool on = true);
  ValueTween& SetTarget(const Object* target);
  ValueTween& OnComplete(std::function<void()> f);

  // Control.
  void Pause();
  void Play();
  // Jumps to the end, runs the completion callback and ends.
  void Complete();
  // Ends without applying anything more and without callbacks.
  void Kill();
  bool IsActive() const;
  bool IsPlaying() const;
  float Duration() const;

  // Kills every tween whose target is `target`; with complete, completes them instead.
  // Returns how many.
  static int KillTweensOf(const Object* target, bool complete = false);
  // Running tweens of the current world (sequence members not counted).
  static std::size_t ActiveCount();

  bool operator==(const ValueTween&) const = default;

 protected:
  friend class TweenSequence;
  ValueTween(int slot, std::uint64_t serial) : slot_(slot), serial_(serial) {}

 public:
  // Internal: a handle for a slot of the world's tweens.
  static ValueTween Make(int slot, std::uint64_t serial);

 protected:
  int slot_ = -1;
  std::uint64_t serial_ = 0;
};

// Tweens and callbacks placed on one time line, played as one tween (linear ease unless set).
// Members are run by the sequence only: their own controls do nothing once added.
class TweenSequence : public ValueTween {
 public:
  TweenSequence() = default;
  static TweenSequence Create();

  TweenSequence& Append(ValueTween t);
  // At the start of the last appended or joined tween.
  TweenSequence& Join(ValueTween t);
  TweenSequence& Insert(float at, ValueTween t);
  TweenSequence& AppendInterval(float seconds);
  TweenSequence& AppendCallback(std::function<void()> f);
  TweenSequence& InsertCallback(float at, std::function<void()> f);

 private:
  explicit TweenSequence(ValueTween t) : ValueTween(t) {}
};

}  // namespace engine
