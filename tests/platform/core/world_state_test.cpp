#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/event_bus.h"
#include "platform/input/input.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

struct Ping {
  std::string from;
};

// Hears pings while live; raises one of its own in its update when asked to.
class Pinger : public ScriptComponent, public IEventListener<Ping> {
 public:
  Pinger(std::vector<std::string>* heard, std::string who) : heard_(heard), who_(std::move(who)) {
    ListenTo<Ping>(this);
  }
  void OnMMEvent(Ping p) override { heard_->push_back(who_ + "<" + p.from); }
  void OnUpdate() override {
    if (raise) EventBus<Ping>::Publish(Ping{who_});
    raise = false;
    if (Input::GetKeyDown("Jump")) jumps.push_back(who_);
  }
  bool raise = false;
  std::vector<std::string> jumps;

 private:
  std::vector<std::string>* heard_;
  std::string who_;
};

struct Counter {
  int n = 0;
};

template <int N>
struct Numbered {
  int n = N;
};

// Makes states Numbered<0..count-1> of the current world, adding `add` to each.
template <int... I>
void TouchNumbered(std::integer_sequence<int, I...>, int add) {
  ((CurrentState<Numbered<I>>().n += add), ...);
}

}  // namespace

// Two live worlds: each one's frames, activations and teardown reach its own buses, input and
// state, whichever world is current.
TEST(WorldState, TwoLiveWorldsShareNothing) {
  std::vector<std::string> heard;
  auto a = std::make_unique<World>();
  Pinger* pa = a->CreateObject("A")->AddComponent<Pinger>(&heard, "a");
  World b;  // the newest world is current
  EXPECT_EQ(World::Current(), &b);
  Pinger* pb = b.CreateObject("B")->AddComponent<Pinger>(&heard, "b");
  EXPECT_EQ(EventBus<Ping>::ListenerCount(), 1u);

  EventBus<Ping>::Publish(Ping{"outside"});
  EXPECT_EQ(heard, (std::vector<std::string>{"b<outside"}));

  heard.clear();
  pa->raise = true;
  a->Frame(0.1f);  // a's update raises on a's bus
  EXPECT_EQ(heard, (std::vector<std::string>{"a<a"}));
  EXPECT_EQ(World::Current(), &b) << "a frame gives the current world back";

  heard.clear();
  pb->raise = true;
  b.Frame(0.1f);
  EXPECT_EQ(heard, (std::vector<std::string>{"b<b"}));

  // Objects made in a from outside its frames still listen on a's bus.
  heard.clear();
  a->CreateObject("A2")->AddComponent<Pinger>(&heard, "a2");
  pa->raise = true;
  a->Frame(0.1f);
  EXPECT_EQ(heard, (std::vector<std::string>{"a2<a", "a<a"}));

  // Input injected into one world is sampled by that world only.
  Input::SetKey("Jump", true);
  b.Frame(0.1f);
  a->Frame(0.1f);
  EXPECT_EQ(pb->jumps, (std::vector<std::string>{"b"}));
  EXPECT_TRUE(pa->jumps.empty());

  b.State<Counter>().n = 3;
  EXPECT_EQ(a->FindState<Counter>(), nullptr);
  EXPECT_EQ(a->State<Counter>().n, 0);

  // Destroying a unsubscribes a's listeners from a's bus, and leaves b current.
  a.reset();
  EXPECT_EQ(World::Current(), &b);
  EXPECT_EQ(EventBus<Ping>::ListenerCount(), 1u);
  heard.clear();
  EventBus<Ping>::Publish(Ping{"again"});
  EXPECT_EQ(heard, (std::vector<std::string>{"b<again"}));
}

TEST(WorldState, AFreshWorldStartsClean) {
  std::vector<std::string> heard;
  {
    TestWorld first;
    first->CreateObject("A")->AddComponent<Pinger>(&heard, "a");
    first->State<Counter>().n = 5;
    Input::SetKey("Jump", true);
    first.Step();
  }
  TestWorld second;
  EXPECT_EQ(EventBus<Ping>::ListenerCount(), 0u);
  EXPECT_EQ(second->State<Counter>().n, 0);
  second.Step();
  EXPECT_FALSE(Input::GetKey("Jump"));
}

// CurrentState reads the current world's table inline: it must follow every change of the
// current world, and a table that grows (and moves) meanwhile.
TEST(WorldState, CurrentStateFollowsTheCurrentWorldAndItsGrowingTable) {
  World a;
  CurrentState<Counter>().n = 1;
  auto b = std::make_unique<World>();  // the newest world is current
  EXPECT_EQ(CurrentState<Counter>().n, 0);
  CurrentState<Counter>().n = 2;
  {
    const World::CurrentScope scope(a);
    EXPECT_EQ(CurrentState<Counter>().n, 1);
    TouchNumbered(std::make_integer_sequence<int, 40>{}, 100);  // a's table grows
    EXPECT_EQ(CurrentState<Counter>().n, 1);
    EXPECT_EQ(CurrentState<Numbered<39>>().n, 139);
  }
  EXPECT_EQ(CurrentState<Counter>().n, 2);
  EXPECT_EQ(CurrentState<Numbered<39>>().n, 39);  // b's own, made now
  a.MakeCurrent();
  EXPECT_EQ(CurrentState<Numbered<39>>().n, 139);
  b->MakeCurrent();
  b.reset();  // the current world goes: a takes its place
  EXPECT_EQ(World::Current(), &a);
  EXPECT_EQ(CurrentState<Counter>().n, 1);
  EXPECT_EQ(CurrentState<Numbered<0>>().n, 100);
}

// Frame hooks run phase by phase, in registration order within one; a hook removed while hooks
// run is not called again, and one added meanwhile first runs in the next pass of its phase.
TEST(WorldState, FrameHooksRunByPhaseAndSurviveChangesWhileRunning) {
  TestWorld tw(0.02f);
  std::vector<std::string> ran;
  int late = 0;
  int added = 0;
  tw->AddHook(FramePhase::EndOfFrame, [&] { ran.push_back("end"); });
  const int second = tw->AddHook(FramePhase::BeginFrame, [&] { ran.push_back("begin2"); });
  int first = 0;
  first = tw->AddHook(FramePhase::BeginFrame, [&] {
    ran.push_back("begin1");
    tw->RemoveHook(second);
    tw->RemoveHook(first);
    added = tw->AddHook(FramePhase::BeginFrame, [&] { ran.push_back("added"); });
  });
  tw->AddHook(FramePhase::PhysicsStep, [&] { ran.push_back("step"); });
  late = tw->AddHook(FramePhase::AfterLateUpdate, [&] { ran.push_back("late"); });
  tw.Step();
  // begin2 was registered first, so it ran before begin1 removed it.
  EXPECT_EQ(ran, (std::vector<std::string>{"begin2", "begin1", "step", "late", "end"}));
  ran.clear();
  tw->RemoveHook(late);
  tw.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"added", "step", "end"}));
  ran.clear();
  tw->RemoveHook(added);
  tw.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"step", "end"}));
}
