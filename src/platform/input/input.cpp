/*
 * Collects injected input changes in a queue and applies them as one batch when the world's frame
 * begins. The injection methods pass each change to Queue, which also hooks Sample and ConsumeStep
 * into the current world. Sample runs the feeder, clears last frame's edges and finished touches,
 * then replays the queue in order. The query methods read the resulting per-world State, and for
 * edges they pick the frame or the step flags depending on whether a fixed step is running.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <map>

#include "platform/log.h"
#include "platform/world.h"

namespace engine {
namespace {

// One button's level plus two separate copies of its edges: Sample clears the frame pair,
// ConsumeStep the step pair. A press and release in the same batch leave held false but both edges
// set, so a very short press is still seen.
struct Edge {
  bool held = false;
  bool frameDown = false;
  bool frameUp = false;
  bool stepDown = false;
  bool stepUp = false;

  void Press() {
    // A repeated press of a held button makes no new edge; Release is guarded the same way.
    if (held) return;
    held = true;
    frameDown = stepDown = true;
  }
  void Release() {
    if (!held) return;
    held = false;
    frameUp = stepUp = true;
  }
};

enum class Op {
  PointerDown,
  PointerMove,
  PointerUp,
  TouchBegin,
  TouchMove,
  TouchEnd,
  TouchCancel,
  Key,
  Axis,
  ClearAxis
};

struct Pending {
  Op op = Op::PointerMove;
  int finger = 0;
  Vec2 position{0.0f};
  std::string name;
  bool down = false;
  float value = 0.0f;
};

struct TouchState {
  Touch touch;
  bool beganThisFrame = false;
};

// The input of one world (see World::State); hooked into that world's frame on first use.
struct State {
  Edge pointer;
  Vec2 pointerPos{0.0f};
  std::map<std::string, Edge, std::less<>> keys;
  std::map<std::string, float, std::less<>> axes;
  std::vector<TouchState> touches;
  std::vector<Pending> queue;
  std::vector<Pending> sampling;
  std::function<void(double)> feeder;
  bool hooked = false;
};

State& S() {
  return CurrentState<State>();
}

bool InStep() {
  const World* w = World::Current();
  return w != nullptr && w->InFixedStep();
}

bool Down(const Edge& e) {
  return InStep() ? e.stepDown : e.frameDown;
}
bool Up(const Edge& e) {
  return InStep() ? e.stepUp : e.frameUp;
}

// Finished touches stay listed until the next sample but are skipped here, so a finger that lifts
// and lands again in one batch gets a new entry. The returned pointer is valid only until the
// touch list changes.
TouchState* FindTouch(int finger) {
  for (TouchState& t : S().touches) {
    if (t.touch.fingerId == finger && t.touch.phase != TouchPhase::Ended &&
        t.touch.phase != TouchPhase::Canceled) {
      return &t;
    }
  }
  return nullptr;
}

void Sample() {
  State& s = S();
  // The feeder runs before the queue is taken, so what it injects is applied in this same sample.
  if (s.feeder) {
    const World* w = World::Current();
    s.feeder(w != nullptr ? w->UnscaledTime() : 0.0);
  }
  // The step edges are left alone: a frame may pass without a physics step, and they must last
  // until one has run.
  s.pointer.frameDown = s.pointer.frameUp = false;
  for (auto& [name, e] : s.keys)
    e.frameDown = e.frameUp = false;
  // A finished touch has been readable for one whole frame by now.
  std::erase_if(s.touches, [](const TouchState& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
  });
  for (TouchState& t : s.touches) {
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = Vec2(0.0f);
    t.beganThisFrame = false;
  }
  // Swapped with a kept buffer: sampling allocates nothing once the buffers have grown.
  std::vector<Pending>& queue = s.sampling;
  // After the swap, an entry pushed to s.queue inside the loop waits for the next sample and does
  // not disturb the vector being walked.
  queue.swap(s.queue);
  for (const Pending& p : queue) {
    switch (p.op) {
      case Op::PointerDown:
        s.pointer.Press();
        s.pointerPos = p.position;
        break;
      case Op::PointerMove:
        s.pointerPos = p.position;
        break;
      case Op::PointerUp:
        s.pointer.Release();
        s.pointerPos = p.position;
        break;
      case Op::TouchBegin:
        // A second begin for a finger that is still down is ignored, which keeps one live entry
        // per finger.
        if (FindTouch(p.finger) == nullptr) {
          s.touches.push_back(
              TouchState{Touch{p.finger, p.position, Vec2(0.0f), TouchPhase::Began}, true});
        }
        break;
      case Op::TouchMove:
        if (TouchState* t = FindTouch(p.finger)) {
          // In the frame of its begin a touch only takes the new position, keeping phase Began and
          // a zero delta. Otherwise the moves of a batch add up: x going 100, 110, 125 gives a
          // delta of 25.
          if (!t->beganThisFrame) {
            t->touch.deltaPosition += p.position - t->touch.position;
            t->touch.phase = TouchPhase::Moved;
          }
          t->touch.position = p.position;
        }
        break;
      case Op::TouchEnd:
      case Op::TouchCancel:
        if (TouchState* t = FindTouch(p.finger)) {
          if (t->beganThisFrame) {
            s.queue.push_back(p);  // a touch is seen as begun for one frame before it ends
          } else {
            t->touch.phase = p.op == Op::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
          }
        }
        break;
      case Op::Key: {
        Edge& e = s.keys[p.name];
        if (p.down) {
          e.Press();
        } else {
          e.Release();
        }
        break;
      }
      case Op::Axis:
        s.axes[p.name] = p.value;
        break;
      case Op::ClearAxis:
        if (auto it = s.axes.find(p.name); it != s.axes.end()) s.axes.erase(it);
        break;
    }
  }
  queue.clear();
}

// Clearing after the physics step means a second step in the same frame no longer sees the edge.
void ConsumeStep() {
  State& s = S();
  s.pointer.stepDown = s.pointer.stepUp = false;
  for (auto& [name, e] : s.keys)
    e.stepDown = e.stepUp = false;
}

void EnsureHooked() {
  World* w = World::Current();
  if (w == nullptr) return;
  State& s = S();
  // The flag lives in the world's own State, so each world gets the two hooks once.
  if (s.hooked) return;
  s.hooked = true;
  w->AddHook(FramePhase::BeginFrame, [] { Sample(); });
  w->AddHook(FramePhase::AfterPhysics, [] { ConsumeStep(); });
}

Pending P(Op op, int finger = 0, const Vec2& position = Vec2(0.0f), std::string name = {},
          bool down = false, float value = 0.0f) {
  Pending p;
  p.op = op;
  p.finger = finger;
  p.position = position;
  p.name = std::move(name);
  p.down = down;
  p.value = value;
  return p;
}

void Queue(Pending p) {
  EnsureHooked();
  S().queue.push_back(std::move(p));
}

// Null for a name that has never been set, which the callers read as not held and without edges.
const Edge* Key(std::string_view name) {
  const auto& keys = S().keys;
  auto it = keys.find(name);
  return it == keys.end() ? nullptr : &it->second;
}

float KeyAxis(std::initializer_list<const char*> plus, std::initializer_list<const char*> minus) {
  float v = 0.0f;
  for (const char* k : plus)
    v += Input::GetKey(k) ? 1.0f : 0.0f;
  for (const char* k : minus)
    v -= Input::GetKey(k) ? 1.0f : 0.0f;
  // Right and D held together sum to 2 and are clamped to 1; Right with A cancels to 0.
  return Clamp(v, -1.0f, 1.0f);
}

}  // namespace

bool Input::GetMouseButtonDown(int button) {
  return button == 0 && Down(S().pointer);
}
bool Input::GetMouseButton(int button) {
  return button == 0 && S().pointer.held;
}
bool Input::GetMouseButtonUp(int button) {
  return button == 0 && Up(S().pointer);
}
Vec2 Input::MousePosition() {
  return S().pointerPos;
}

int Input::TouchCount() {
  return static_cast<int>(S().touches.size());
}

Touch Input::GetTouch(int index) {
  if (index < 0 || index >= TouchCount()) {
    Log::Error("Input.GetTouch: no touch at index " + std::to_string(index));
    return Touch{};
  }
  return S().touches[static_cast<std::size_t>(index)].touch;
}

bool Input::GetKey(std::string_view name) {
  const Edge* e = Key(name);
  return e != nullptr && e->held;
}
bool Input::GetKeyDown(std::string_view name) {
  const Edge* e = Key(name);
  return e != nullptr && Down(*e);
}
bool Input::GetKeyUp(std::string_view name) {
  const Edge* e = Key(name);
  return e != nullptr && Up(*e);
}

float Input::GetAxis(std::string_view name) {
  const auto& axes = S().axes;
  // Even a set value of 0 hides the keys until ClearAxis removes the entry.
  if (auto it = axes.find(name); it != axes.end()) return it->second;
  // The kit input's first player reads the same keys.
  if (name == "Horizontal" || name == "Player1_Horizontal") {
    return KeyAxis({"Right", "D"}, {"Left", "A"});
  }
  if (name == "Vertical" || name == "Player1_Vertical") return KeyAxis({"Up", "W"}, {"Down", "S"});
  // The pointer axes: the held pointer's movement this frame, a tenth of an axis per pixel.
  if (name == "Mouse X" || name == "Mouse Y") {
    // Reads the first listed touch, and the result is not clamped: a move of 25 pixels gives 2.5.
    if (TouchCount() < 1) return 0.0f;
    const Vec2 d = GetTouch(0).deltaPosition * 0.1f;
    return name == "Mouse X" ? d.x : d.y;
  }
  return 0.0f;
}

void Input::PointerDown(const Vec2& position) {
  Queue(P(Op::PointerDown, 0, position));
  Queue(P(Op::TouchBegin, 0, position));
}
void Input::PointerMove(const Vec2& position) {
  Queue(P(Op::PointerMove, 0, position));
  Queue(P(Op::TouchMove, 0, position));
}
void Input::PointerUp(const Vec2& position) {
  Queue(P(Op::PointerUp, 0, position));
  // TouchEnd carries no position, so this move brings the touch to the release point first.
  Queue(P(Op::TouchMove, 0, position));
  Queue(P(Op::TouchEnd, 0, position));
}
void Input::TouchBegin(int fingerId, const Vec2& position) {
  Queue(P(Op::TouchBegin, fingerId, position));
}
void Input::TouchMove(int fingerId, const Vec2& position) {
  Queue(P(Op::TouchMove, fingerId, position));
}
void Input::TouchEnd(int fingerId) {
  Queue(P(Op::TouchEnd, fingerId));
}
void Input::TouchCancel(int fingerId) {
  Queue(P(Op::TouchCancel, fingerId));
}
void Input::SetKey(std::string_view name, bool down) {
  Queue(P(Op::Key, 0, Vec2(0.0f), std::string(name), down));
}
void Input::SetAxis(std::string_view name, float value) {
  Queue(P(Op::Axis, 0, Vec2(0.0f), std::string(name), false, Clamp(value, -1.0f, 1.0f)));
}
void Input::ClearAxis(std::string_view name) {
  Queue(P(Op::ClearAxis, 0, Vec2(0.0f), std::string(name)));
}

void Input::SetFeeder(std::function<void(double)> feeder) {
  // Hooked here because the feeder may be the only source of input, and without the hook nothing
  // would ever call it.
  EnsureHooked();
  S().feeder = std::move(feeder);
}

// The hooked flag is deliberately kept. The hooks stay on the world, so clearing it would add them
// again, and a second Sample in the same frame would wipe the edges set by the first.
void Input::Reset() {
  State& s = S();
  s.sampling.clear();
  s.pointer = Edge{};
  s.pointerPos = Vec2(0.0f);
  s.keys.clear();
  s.axes.clear();
  s.touches.clear();
  s.queue.clear();
  s.feeder = nullptr;
}

}  // namespace engine
