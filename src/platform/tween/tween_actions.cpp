/*
 * Defines what each kind of tween does to its target, and the ValueTween functions that create
 * them. Each function wraps an action and passes it through Start to the current world's Runner.
 * The Runner calls Begin once, when the delay is over, to read start values, and then Apply with
 * eased and linear progress to write the value for that moment. Most actions compute from the
 * start value and overwrite other changes, while the blendable ones add only their own change.
 * Actions on objects hold plain references, so the target handed to the Runner is what stops them
 * once the object is destroyed.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene_object.h"
#include "platform/tween/tween_state.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

namespace engine {

using tween_detail::Action;
using tween_detail::Runner;

namespace {

// Progress is not clamped, so an ease that overshoots goes past the end: from 0 to 10 at 1.1 gives
// 11.
float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}
Vec3 Mix(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * t;
}
engine::Color Mix(const engine::Color& a, const engine::Color& b, float t) {
  return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
Quat Mix(const Quat& a, const Quat& b, float t) {
  // slerp takes the shorter way round, and normalizing keeps rounding errors out of the rotation.
  return glm::normalize(glm::slerp(a, b, t));
}

// Without a world the action is dropped and the handle is empty, so chained settings on it do
// nothing.
ValueTween Start(std::unique_ptr<Action> action, float duration, const Object* target) {
  Runner* r = Runner::Current();
  return r != nullptr ? r->Add(std::move(action), duration, target) : ValueTween{};
}

// Calls the getter once, in Begin, and the setter on every update, so whatever else writes the
// value meanwhile is overwritten.
template <class T>
class GetSetAction : public Action {
 public:
  GetSetAction(std::function<T()> get, std::function<void(T)> set, T end)
      : get_(std::move(get)), set_(std::move(set)), end_(end) {}
  void Begin() override { start_ = get_(); }
  void Apply(float eased, float, int) override { set_(Mix(start_, end_, eased)); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T start_{};
  T end_;
};

template <class T>
ValueTween StartGetSet(std::function<T()> get, std::function<void(T)> set, const T& end,
                       float duration) {
  // Checked here, because calling an empty std::function would throw later, inside the update.
  if (!get || !set) {
    Log::Error("ValueTween::To needs a getter and a setter");
    return {};
  }
  // No target is known, so until SetTarget is called nothing ends this tween early when an object
  // used by the two functions goes away.
  return Start(std::make_unique<GetSetAction<T>>(std::move(get), std::move(set), end), duration,
               nullptr);
}

// Which transform value a tween drives.
enum class Channel { Position, LocalPosition, LocalScale };

// Read and Write must cover the same channels, as the actions write back what they read.
Vec3 Read(const SceneObject& o, Channel c) {
  switch (c) {
    case Channel::Position:
      return o.Position();
    case Channel::LocalPosition:
      return o.LocalPosition();
    case Channel::LocalScale:
      return o.LocalScale();
  }
  return Vec3(0.0f);
}

void Write(SceneObject& o, Channel c, const Vec3& v) {
  switch (c) {
    case Channel::Position:
      o.SetPosition(v);
      return;
    case Channel::LocalPosition:
      o.SetLocalPosition(v);
      return;
    case Channel::LocalScale:
      o.SetLocalScale(v);
      return;
  }
}

// Moves and scales, on all axes or one (axis 0..2; -1 for all).
class VectorAction : public Action {
 public:
  VectorAction(SceneObject& o, Channel c, const Vec3& end, int axis)
      : o_(o), c_(c), end_(end), axis_(axis) {}
  void Begin() override { start_ = Read(o_, c_); }
  void Apply(float eased, float, int) override {
    if (axis_ < 0) {
      Write(o_, c_, Mix(start_, end_, eased));
      return;
    }
    // Takes the current vector on each update and changes one axis, so MoveX and MoveY can run
    // together on one object. Only the start value of the driven axis is used.
    Vec3 v = Read(o_, c_);
    v[axis_] = Mix(start_[axis_], end_[axis_], eased);
    Write(o_, c_, v);
  }

 private:
  SceneObject& o_;
  Channel c_;
  Vec3 start_{0.0f};
  Vec3 end_;
  int axis_;
};

// Passing the object as target ties the tween to its life and lets KillTweensOf find it.
ValueTween StartVector(SceneObject& o, Channel c, const Vec3& end, int axis, float duration) {
  return Start(std::make_unique<VectorAction>(o, c, end, axis), duration, &o);
}

// Blends between two rotations, so it turns by 180 degrees at most; RotateEulerAction is the one
// for longer turns.
class RotateAction : public Action {
 public:
  RotateAction(SceneObject& o, const Quat& end, bool local) : o_(o), end_(end), local_(local) {}
  void Begin() override { start_ = local_ ? o_.LocalRotation() : o_.Rotation(); }
  void Apply(float eased, float, int) override {
    const Quat q = Mix(start_, end_, eased);
    if (local_) {
      o_.SetLocalRotation(q);
    } else {
      o_.SetRotation(q);
    }
  }

 private:
  SceneObject& o_;
  Quat start_ = Identity();
  Quat end_;
  bool local_;
};

// The end rotation is worked out once, in Begin, so the tween does not follow an object that moves
// while it turns.
class LookAtAction : public Action {
 public:
  LookAtAction(SceneObject& o, const Vec3& point) : o_(o), point_(point) {}
  void Begin() override {
    start_ = o_.Rotation();
    const Vec3 to = point_ - o_.Position();
    // Closer than about 1e-6 units to the point there is no usable direction, so the object keeps
    // its rotation.
    end_ = glm::dot(to, to) > 1e-12f ? LookRotation(to) : start_;
  }
  void Apply(float eased, float, int) override { o_.SetRotation(Mix(start_, end_, eased)); }

 private:
  SceneObject& o_;
  Vec3 point_;
  Quat start_ = Identity();
  Quat end_ = Identity();
};

// Mixes the three angles as plain numbers: from 0 to 720 it makes two full turns, where a blend of
// rotations would see no difference at all.
class RotateEulerAction : public Action {
 public:
  RotateEulerAction(SceneObject& o, const Vec3& end, bool local)
      : o_(o), end_(end), local_(local) {}
  void Begin() override { start_ = local_ ? o_.LocalEulerAngles() : o_.EulerAngles(); }
  void Apply(float eased, float, int) override {
    const Vec3 e = Mix(start_, end_, eased);
    if (local_) {
      o_.SetLocalEulerAngles(e);
    } else {
      o_.SetEulerAngles(e);
    }
  }

 private:
  SceneObject& o_;
  Vec3 start_{0.0f};
  Vec3 end_;
  bool local_;
};

// Punches: a swing that decays to nothing, back swings scaled by the elasticity.
enum class PunchKind { Scale, Rotation, BlendableRotation };

class PunchAction : public Action {
 public:
  PunchAction(SceneObject& o, PunchKind kind, const Vec3& punch, int vibrato, float elasticity)
      : o_(o),
        kind_(kind),
        punch_(punch),
        swings_(static_cast<float>(std::max(1, vibrato))),
        elasticity_(Clamp01(elasticity)) {}
  void Begin() override {
    startScale_ = o_.LocalScale();
    startRotation_ = o_.LocalRotation();
    applied_ = Vec3(0.0f);
  }
  void Apply(float eased, float, int) override {
    // Clamped because an ease that overshoots 1 would make 1 - p negative and flip the swing.
    const float p = Clamp01(eased);
    float s = std::sin(p * swings_ * std::numbers::pi_v<float>);
    if (s < 0.0f) s *= elasticity_;
    // At p = 1 the factor is exactly 0, so the punch ends on the start value whatever rounding the
    // sine brings.
    const Vec3 offset = punch_ * ((1.0f - p) * s);
    switch (kind_) {
      case PunchKind::Scale:
        o_.SetLocalScale(startScale_ + offset);
        break;
      case PunchKind::Rotation:
        // Built on the rotation read in Begin, so other turns made during the punch are
        // overwritten.
        o_.SetLocalRotation(startRotation_ * Euler(offset));
        break;
      case PunchKind::BlendableRotation:
        // Undo the last offset and apply the new one; the rest of the rotation is others'.
        o_.SetLocalRotation(o_.LocalRotation() * glm::inverse(Euler(applied_)) * Euler(offset));
        // Kept so that the next update removes exactly the offset that was put on.
        applied_ = offset;
        break;
    }
  }

 private:
  SceneObject& o_;
  PunchKind kind_;
  Vec3 punch_;
  float swings_;
  float elasticity_;
  Vec3 startScale_{1.0f};
  Quat startRotation_ = Identity();
  Vec3 applied_{0.0f};
};

enum class ShakeKind { Position, Scale, Rotation };

// Shakes: offsets drawn at segment boundaries and blended in between; the last one is 0.
class ShakeAction : public Action {
 public:
  // The number of segments is vibrato times seconds, rounded, and at least 1: 10 per second over
  // 0.5 s gives 5. As the last segment leads to 0, it takes two or more for the object to move. A
  // randomness of 0 makes each offset point straight opposite the last.
  ShakeAction(SceneObject& o, ShakeKind kind, float duration, const Vec3& strength, int vibrato,
              float randomness, bool fadeOut)
      : o_(o),
        kind_(kind),
        strength_(strength),
        segments_(std::max(1, static_cast<int>(std::lround(vibrato * duration)))),
        randomness_(Clamp(randomness, 0.0f, 180.0f)),
        fadeOut_(fadeOut) {}

  void Begin() override {
    startPosition_ = o_.LocalPosition();
    startScale_ = o_.LocalScale();
    startRotation_ = o_.LocalRotation();
    direction_ = Random::OnUnitSphere();
    // No segment yet, which makes the first Apply start from a zero offset.
    segment_ = -1;
  }

  // Works on linear progress, so the tween's ease has no effect on a shake.
  void Apply(float, float linear, int) override {
    const float p = Clamp01(linear);
    // The cap matters at p = 1, where the product equals segments_ and would name a segment past
    // the last.
    const int seg = std::min(segments_ - 1, static_cast<int>(p * static_cast<float>(segments_)));
    if (seg != segment_) {
      // Starting from the previous target keeps the motion unbroken, also when a long frame skips
      // segments. As the last target is 0, a restarted loop begins from 0 too.
      from_ = segment_ < 0 ? Vec3(0.0f) : to_;
      to_ = seg == segments_ - 1 ? Vec3(0.0f) : Draw(seg);
      segment_ = seg;
    }
    // How far the segment has run: with 5 segments and p = 0.5 the product is 2.5, so segment 2 is
    // half done.
    const float local = p * static_cast<float>(segments_) - static_cast<float>(seg);
    // At the end the offset is exactly 0, so the object lands on its start value.
    const Vec3 offset = p >= 1.0f ? Vec3(0.0f) : Mix(from_, to_, Clamp01(local));
    switch (kind_) {
      case ShakeKind::Position:
        o_.SetLocalPosition(startPosition_ + offset);
        break;
      case ShakeKind::Scale:
        o_.SetLocalScale(startScale_ + offset);
        break;
      case ShakeKind::Rotation:
        o_.SetLocalRotation(startRotation_ * Euler(offset));
        break;
    }
  }

 private:
  // Picks the next offset: the last direction is reversed, then turned by a random angle around a
  // random axis at right angles to it.
  Vec3 Draw(int seg) {
    Vec3 axis = glm::cross(direction_, Random::OnUnitSphere());
    // The cross product vanishes when both vectors lie on one line. Up is tried next, and right
    // serves when the direction itself is up or down.
    if (Magnitude(axis) < kEpsilon) axis = glm::cross(direction_, kUp);
    if (Magnitude(axis) < kEpsilon) axis = kRight;
    const float turn = Random::Range(-randomness_, randomness_);
    // Normalized again so that the direction stays of length 1 and each offset stays within the
    // strength.
    direction_ = Normalized(AngleAxis(turn, Normalized(axis)) * -direction_);
    // Fades by segment, not by frame: with 5 segments, segment 0 has full strength and segment 3
    // has 1 - 3 / 5 = 0.4.
    const float fade =
        fadeOut_ ? 1.0f - static_cast<float>(seg) / static_cast<float>(segments_) : 1.0f;
    // Multiplied axis by axis, so a strength of 0 on an axis keeps the shake off it.
    return direction_ * strength_ * fade;
  }

  SceneObject& o_;
  ShakeKind kind_;
  Vec3 strength_;
  int segments_;
  float randomness_;
  bool fadeOut_;
  Vec3 startPosition_{0.0f};
  Vec3 startScale_{1.0f};
  Quat startRotation_ = Identity();
  Vec3 direction_{0.0f, 1.0f, 0.0f};
  Vec3 from_{0.0f};
  Vec3 to_{0.0f};
  int segment_ = -1;
};

// Adds two motions: the eased way from start to end on all axes, and arcs on y that follow linear
// time, so all hops last equally long whatever the ease.
class JumpAction : public Action {
 public:
  JumpAction(SceneObject& o, const Vec3& end, float power, int count, bool local)
      : o_(o),
        c_(local ? Channel::LocalPosition : Channel::Position),
        end_(end),
        power_(power),
        count_(static_cast<float>(std::max(1, count))) {}
  void Begin() override { start_ = Read(o_, c_); }
  void Apply(float eased, float linear, int) override {
    Vec3 v = Mix(start_, end_, eased);
    const float hop = linear * count_;
    // The fraction within the current hop: with 2 hops and linear 0.25 it is 0.5, the top of the
    // first arc.
    const float s = hop - std::floor(hop);
    // 4 * s * (1 - s) is 0 at both ends of a hop and 1 in the middle, so `power_` is the height
    // above the straight path.
    if (linear < 1.0f) v.y += power_ * 4.0f * s * (1.0f - s);
    Write(o_, c_, v);
  }

 private:
  SceneObject& o_;
  Channel c_;
  Vec3 start_{0.0f};
  Vec3 end_;
  float power_;
  float count_;
};

// Adds the change since its last update, so other writers' changes are kept.
class BlendableAction : public Action {
 public:
  enum class Kind { Move, LocalMove, Scale, Rotate };
  BlendableAction(SceneObject& o, Kind kind, const Vec3& by) : o_(o), kind_(kind), by_(by) {}
  void Begin() override { last_ = Vec3(0.0f); }
  void Apply(float eased, float, int) override {
    const Vec3 now = by_ * eased;
    // With a change of 10 in all, going from 0.3 to 0.5 adds 2. When progress falls back, in a
    // yoyo or at a restart, the difference is negative and takes the change back.
    const Vec3 delta = now - last_;
    switch (kind_) {
      case Kind::Move:
        o_.SetPosition(o_.Position() + delta);
        break;
      case Kind::LocalMove:
        o_.SetLocalPosition(o_.LocalPosition() + delta);
        break;
      case Kind::Scale:
        o_.SetLocalScale(o_.LocalScale() + delta);
        break;
      case Kind::Rotate:
        // Takes off the turn made so far and puts on the new one, in world axes. Turning by the
        // difference of the angles would be wrong, as Euler angles on several axes do not add up.
        o_.SetRotation(Euler(now) * glm::inverse(Euler(last_)) * o_.Rotation());
        break;
    }
    last_ = now;
  }

 private:
  SceneObject& o_;
  Kind kind_;
  Vec3 by_;
  Vec3 last_{0.0f};
};

// Reads the group's alpha when the tween starts, so a fade begun halfway through another carries
// on from what is shown.
class GroupAlphaAction : public Action {
 public:
  GroupAlphaAction(CanvasGroup& g, float end) : g_(g), end_(end) {}
  void Begin() override { start_ = g_.Alpha(); }
  void Apply(float eased, float, int) override { g_.SetAlpha(Mix(start_, end_, eased)); }

 private:
  CanvasGroup& g_;
  float start_ = 0.0f;
  float end_;
};

class GraphicColorAction : public Action {
 public:
  GraphicColorAction(Graphic& g, const engine::Color& end, bool alphaOnly)
      : g_(g), end_(end), alphaOnly_(alphaOnly) {}
  void Begin() override { start_ = g_.GetColor(); }
  void Apply(float eased, float, int) override {
    if (alphaOnly_) {
      // Touches alpha alone, so color changes made elsewhere during a fade are kept; the red,
      // green and blue of end_ go unused.
      g_.SetAlpha(Mix(start_.a, end_.a, eased));
    } else {
      g_.SetColor(Mix(start_, end_, eased));
    }
  }

 private:
  Graphic& g_;
  engine::Color start_;
  engine::Color end_;
  bool alphaOnly_;
};

// Walks the visible characters of `s` (UTF-8 code points; tags skipped when rich) and calls
// `f(k, offset)` with the byte offset after each: k from 0 (the offset before the first, past
// any leading tag) to the count. Stops when `f` returns false.
template <class F>
void ForEachCut(std::string_view s, bool rich, F&& f) {
  // For "<b>Hi</b>" with tags on, f gets (0, 3), (1, 4) and (2, 9): tags after a character belong
  // to the cut behind it, so a closing tag appears together with the last letter.
  std::size_t k = 0;
  std::size_t i = 0;
  auto skipTags = [&] {
    while (rich && i < s.size() && s[i] == '<') {
      const std::size_t close = s.find('>', i);
      // A '<' that is never closed is no tag, so it counts as a visible character.
      if (close == std::string_view::npos) return;
      i = close + 1;
    }
  };
  skipTags();
  while (i < s.size()) {
    if (!f(k, i)) return;
    ++i;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so a two-byte letter counts as one
    // and is never split.
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
      ++i;
    skipTags();
    ++k;
  }
  // The last call is made at the end of the text, with k equal to the count; for an empty text it
  // is the only call.
  f(k, i);
}

// Lets the walk run to its end and keeps the last k it was given.
std::size_t VisibleCount(std::string_view s, bool rich) {
  std::size_t count = 0;
  ForEachCut(s, rich, [&](std::size_t k, std::size_t) {
    count = k;
    return true;
  });
  return count;
}

// The byte offset after `k` visible characters.
std::size_t CutAt(std::string_view s, bool rich, std::size_t k) {
  // Stays at the full size when k is greater than the number of characters.
  std::size_t at = s.size();
  ForEachCut(s, rich, [&](std::size_t n, std::size_t offset) {
    if (n < k) return true;
    at = offset;
    return false;
  });
  return at;
}

// Builds each frame's text from the first characters of the new text and a filler behind them: the
// old text's characters, or random ones when scrambling. The filler shrinks as the new text grows,
// and at full progress the new text stands alone.
class TextAction : public Action {
 public:
  TextAction(TextGraphic& label, std::string end, bool rich, ScrambleMode mode, std::string chars)
      : label_(label), end_(std::move(end)), rich_(rich), mode_(mode), chars_(std::move(chars)) {
    // A custom set without characters falls back to digits, so the random pick in Apply has
    // something to choose from.
    if (mode_ == ScrambleMode::Numerals || (mode_ == ScrambleMode::Custom && chars_.empty())) {
      chars_ = "0123456789";
    }
  }

  void Begin() override {
    start_ = label_.GetText();
    startCount_ = VisibleCount(start_, rich_);
    endCount_ = VisibleCount(end_, rich_);
    // Room for the longest mix, the new text plus either the old one or one byte per scrambled
    // character, so Apply need not enlarge the buffer.
    buffer_.reserve(start_.size() + end_.size() + endCount_);
  }

  void Apply(float eased, float, int) override {
    // Clamped because an overshooting ease would ask for more characters than there are.
    const float p = Clamp01(eased);
    const std::size_t endCount = endCount_;
    const std::size_t startCount = startCount_;
    const auto shown = static_cast<std::size_t>(std::lround(p * static_cast<float>(endCount)));
    buffer_.assign(end_, 0, CutAt(end_, rich_, shown));
    if (shown < endCount) {
      if (mode_ == ScrambleMode::None) {
        // A longer old text loses its extra characters bit by bit. From 10 to 4 characters at p =
        // 0.5, 2 new ones show, 3 of the surplus 6 are dropped and old characters 2 to 6 follow, 7
        // in all.
        const std::size_t surplus = startCount > endCount ? startCount - endCount : 0;
        const auto dropped = static_cast<std::size_t>(std::lround(p * static_cast<float>(surplus)));
        const std::size_t last = startCount - dropped;
        // A shorter old text is used up before the end, and then nothing follows the new part.
        if (shown < last) {
          const std::size_t from = CutAt(start_, rich_, shown);
          buffer_.append(start_, from, CutAt(start_, rich_, last) - from);
        }
      } else {
        // One byte for each character still missing, so the visible length is that of the new text
        // from the start. The draw is repeated on each update, which makes the filler flicker.
        for (std::size_t i = shown; i < endCount; ++i) {
          buffer_.push_back(
              chars_[static_cast<std::size_t>(Random::Range(0, static_cast<int>(chars_.size())))]);
        }
      }
    }
    label_.SetText(buffer_);
  }

 private:
  TextGraphic& label_;
  std::string start_;
  std::string end_;
  bool rich_;
  ScrambleMode mode_;
  std::string chars_;
  std::size_t startCount_ = 0;
  std::size_t endCount_ = 0;
  std::string buffer_;
};

}  // namespace

ValueTween ValueTween::To(std::function<float()> get, std::function<void(float)> set, float end,
                          float duration) {
  return StartGetSet(std::move(get), std::move(set), end, duration);
}
ValueTween ValueTween::To(std::function<Vec3()> get, std::function<void(Vec3)> set, const Vec3& end,
                          float duration) {
  return StartGetSet(std::move(get), std::move(set), end, duration);
}
ValueTween ValueTween::To(std::function<engine::Color()> get,
                          std::function<void(engine::Color)> set, const engine::Color& end,
                          float duration) {
  return StartGetSet(std::move(get), std::move(set), end, duration);
}
ValueTween ValueTween::To(std::function<Quat()> get, std::function<void(Quat)> set, const Quat& end,
                          float duration) {
  return StartGetSet(std::move(get), std::move(set), end, duration);
}

ValueTween ValueTween::Move(SceneObject& o, const Vec3& end, float duration) {
  return StartVector(o, Channel::Position, end, -1, duration);
}
ValueTween ValueTween::LocalMove(SceneObject& o, const Vec3& end, float duration) {
  return StartVector(o, Channel::LocalPosition, end, -1, duration);
}
// Only the component named by the axis is read from the end vector; the zeros are filler. The same
// goes for the other single-axis moves.
ValueTween ValueTween::MoveX(SceneObject& o, float end, float duration) {
  return StartVector(o, Channel::Position, Vec3(end, 0, 0), 0, duration);
}
ValueTween ValueTween::MoveY(SceneObject& o, float end, float duration) {
  return StartVector(o, Channel::Position, Vec3(0, end, 0), 1, duration);
}
ValueTween ValueTween::MoveZ(SceneObject& o, float end, float duration) {
  return StartVector(o, Channel::Position, Vec3(0, 0, end), 2, duration);
}
ValueTween ValueTween::LocalMoveX(SceneObject& o, float end, float duration) {
  return StartVector(o, Channel::LocalPosition, Vec3(end, 0, 0), 0, duration);
}
ValueTween ValueTween::LocalMoveY(SceneObject& o, float end, float duration) {
  return StartVector(o, Channel::LocalPosition, Vec3(0, end, 0), 1, duration);
}
ValueTween ValueTween::LocalMoveZ(SceneObject& o, float end, float duration) {
  return StartVector(o, Channel::LocalPosition, Vec3(0, 0, end), 2, duration);
}
ValueTween ValueTween::Scale(SceneObject& o, const Vec3& end, float duration) {
  return StartVector(o, Channel::LocalScale, end, -1, duration);
}
// One number scales all three axes alike, through the overload above.
ValueTween ValueTween::Scale(SceneObject& o, float end, float duration) {
  return Scale(o, Vec3(end), duration);
}
ValueTween ValueTween::Rotate(SceneObject& o, const Quat& end, float duration) {
  return Start(std::make_unique<RotateAction>(o, end, false), duration, &o);
}
ValueTween ValueTween::LocalRotate(SceneObject& o, const Quat& end, float duration) {
  return Start(std::make_unique<RotateAction>(o, end, true), duration, &o);
}
ValueTween ValueTween::LookAt(SceneObject& o, const Vec3& worldPoint, float duration) {
  return Start(std::make_unique<LookAtAction>(o, worldPoint), duration, &o);
}
// The angles reach the action as given, not brought into one turn, which is what allows several
// turns.
ValueTween ValueTween::RotateEuler(SceneObject& o, const Vec3& endDegrees, float duration) {
  return Start(std::make_unique<RotateEulerAction>(o, endDegrees, false), duration, &o);
}
ValueTween ValueTween::LocalRotateEuler(SceneObject& o, const Vec3& endDegrees, float duration) {
  return Start(std::make_unique<RotateEulerAction>(o, endDegrees, true), duration, &o);
}

ValueTween ValueTween::PunchScale(SceneObject& o, const Vec3& punch, float duration, int vibrato,
                                  float elasticity) {
  return Start(std::make_unique<PunchAction>(o, PunchKind::Scale, punch, vibrato, elasticity),
               duration, &o);
}
ValueTween ValueTween::PunchRotation(SceneObject& o, const Vec3& punchDegrees, float duration,
                                     int vibrato, float elasticity) {
  return Start(
      std::make_unique<PunchAction>(o, PunchKind::Rotation, punchDegrees, vibrato, elasticity),
      duration, &o);
}
// Several of these may run on one object, whereas two plain rotation punches would overwrite each
// other.
ValueTween ValueTween::BlendablePunchRotation(SceneObject& o, const Vec3& punchDegrees,
                                              float duration, int vibrato, float elasticity) {
  return Start(std::make_unique<PunchAction>(o, PunchKind::BlendableRotation, punchDegrees, vibrato,
                                             elasticity),
               duration, &o);
}

// Duration goes in twice: the action needs it to count its segments, the Runner to time the tween.
ValueTween ValueTween::ShakePosition(SceneObject& o, float duration, const Vec3& strength,
                                     int vibrato, float randomness, bool fadeOut) {
  return Start(std::make_unique<ShakeAction>(o, ShakeKind::Position, duration, strength, vibrato,
                                             randomness, fadeOut),
               duration, &o);
}
ValueTween ValueTween::ShakeScale(SceneObject& o, float duration, const Vec3& strength, int vibrato,
                                  float randomness, bool fadeOut) {
  return Start(std::make_unique<ShakeAction>(o, ShakeKind::Scale, duration, strength, vibrato,
                                             randomness, fadeOut),
               duration, &o);
}
ValueTween ValueTween::ShakeRotation(SceneObject& o, float duration, const Vec3& strengthDegrees,
                                     int vibrato, float randomness, bool fadeOut) {
  return Start(std::make_unique<ShakeAction>(o, ShakeKind::Rotation, duration, strengthDegrees,
                                             vibrato, randomness, fadeOut),
               duration, &o);
}

ValueTween ValueTween::Jump(SceneObject& o, const Vec3& end, float power, int count,
                            float duration) {
  return Start(std::make_unique<JumpAction>(o, end, power, count, false), duration, &o);
}
// The same hop in the parent's space, so the object follows a moving parent while it jumps.
ValueTween ValueTween::LocalJump(SceneObject& o, const Vec3& end, float power, int count,
                                 float duration) {
  return Start(std::make_unique<JumpAction>(o, end, power, count, true), duration, &o);
}

ValueTween ValueTween::BlendableMoveBy(SceneObject& o, const Vec3& by, float duration) {
  return Start(std::make_unique<BlendableAction>(o, BlendableAction::Kind::Move, by), duration, &o);
}
ValueTween ValueTween::BlendableLocalMoveBy(SceneObject& o, const Vec3& by, float duration) {
  return Start(std::make_unique<BlendableAction>(o, BlendableAction::Kind::LocalMove, by), duration,
               &o);
}
ValueTween ValueTween::BlendableRotateBy(SceneObject& o, const Vec3& degrees, float duration) {
  return Start(std::make_unique<BlendableAction>(o, BlendableAction::Kind::Rotate, degrees),
               duration, &o);
}
ValueTween ValueTween::BlendableScaleBy(SceneObject& o, const Vec3& by, float duration) {
  return Start(std::make_unique<BlendableAction>(o, BlendableAction::Kind::Scale, by), duration,
               &o);
}

// The target is the component itself, so KillTweensOf must be given the group, not the object it
// sits on.
ValueTween ValueTween::Fade(CanvasGroup& group, float alpha, float duration) {
  return Start(std::make_unique<GroupAlphaAction>(group, alpha), duration, &group);
}
ValueTween ValueTween::Fade(Graphic& graphic, float alpha, float duration) {
  // Black is only a carrier for alpha, as the action ignores its other channels in this mode.
  return Start(std::make_unique<GraphicColorAction>(graphic, engine::Color(0, 0, 0, alpha), true),
               duration, &graphic);
}
ValueTween ValueTween::ColorTo(Graphic& graphic, const engine::Color& end, float duration) {
  return Start(std::make_unique<GraphicColorAction>(graphic, end, false), duration, &graphic);
}

ValueTween ValueTween::Text(TextGraphic& label, std::string end, float duration, bool richText,
                            ScrambleMode scramble, std::string scrambleChars) {
  return Start(std::make_unique<TextAction>(label, std::move(end), richText, scramble,
                                            std::move(scrambleChars)),
               duration, &label);
}
// Writes the digits of the number as text; it does not count up through the values in between.
ValueTween ValueTween::Text(TextGraphic& label, int number, float duration, bool richText,
                            ScrambleMode scramble, std::string scrambleChars) {
  return Text(label, std::to_string(number), duration, richText, scramble,
              std::move(scrambleChars));
}

}  // namespace engine
