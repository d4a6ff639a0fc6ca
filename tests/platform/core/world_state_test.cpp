#include <gtest/gtest.h>

#include <string>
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
