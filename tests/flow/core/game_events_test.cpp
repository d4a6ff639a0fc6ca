/*
 * Raises events and checks who hears them, in what order and with which values. A raise writes the
 * current world's record, then hands copies to the listeners, newest first; a handler may raise
 * again, and that raise runs to its end inside the outer one. The test listener writes down what
 * it gets in a shared list, so the order of entries shows the path of the delivery. Buttons and
 * feedback steps are tested as senders on the same bus.
 */
#include <gtest/gtest.h>

#include <functional>

#include "flow/button_game_event.h"
#include "flow/game_events.h"
#include "platform/feedback.h"
#include "platform/format.h"
#include "platform/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

struct Heard {
  std::string who;
  std::string name;
  std::string value;
  Vec3 pos;
};

// Listens while live and records what it hears; an optional reaction runs inside the handler.
class Listener : public ScriptComponent, public IEventListener<MMGameEvent> {
 public:
  // Subscribes as a listener for as long as the component is live. The list is borrowed and has to
  // outlive the listener.
  Listener(std::vector<Heard>* heard, std::string who) : heard_(heard), who_(std::move(who)) {
    ListenTo<MMGameEvent>(this);
  }
  // Records before it reacts, so an outer event stands ahead of the events raised from inside it.
  // The rename at the end would reach later listeners if they shared one record.
  void OnMMEvent(MMGameEvent e) override {
    heard_->push_back({who_, e.EventName.str(), e.EventValue.str(), e.EventPos});
    if (react) react(e);
    e.EventName = "changed";
  }
  std::function<void(const MMGameEvent&)> react;

 private:
  std::vector<Heard>* heard_;
  std::string who_;
};

// Reduces the records to "who:name", such as "second:E", so that a whole delivery order can be
// compared at once.
std::vector<std::string> Order(const std::vector<Heard>& heard) {
  std::vector<std::string> out;
  for (const auto& h : heard)
    out.push_back(h.who + ":" + h.name);
  return out;
}

class GameEvents : public ::testing::Test {
 protected:
  Listener* Add(const std::string& who) {
    return w->CreateObject(who)->AddComponent<Listener>(&heard, who);
  }
  // Declared before the world, so it is destroyed after the listeners that point to it.
  std::vector<Heard> heard;
  TestWorld w;
};

}  // namespace

TEST_F(GameEvents, OmittedFieldsKeepThePreviousRaise) {
  Add("l");
  MMGameEvent::Trigger(GameEventNames::SectionPrepare, "RESTART");
  MMGameEvent::Trigger(GameEventNames::SectionStart);
  // The second raise gave no value, so the "RESTART" of the first is still in the record.
  EXPECT_EQ(heard[1].value, "RESTART");

  MMGameEvent::Trigger(GameEventNames::GOTONEXTSEC, Vec3(1, 2, 3));
  MMGameEvent::Trigger(GameEventNames::CHECKPINS, "7");
  EXPECT_EQ(heard[3].value, "7");
  // The position comes from the raise before, which gave no value of its own; the two raises fill
  // different fields of one record.
  EXPECT_EQ(heard[3].pos, Vec3(1, 2, 3));

  MMGameEvent::Trigger("All", "v", Vec3(4, 5, 6));
  EXPECT_EQ(MMGameEvent::Current().EventPos, Vec3(4, 5, 6));
  EXPECT_EQ(MMGameEvent::Current().EventName, "All");
}

TEST_F(GameEvents, EachWorldHasItsOwnRecordAndListeners) {
  Add("mine");
  MMGameEvent::Trigger(GameEventNames::SectionPrepare, "RESTART");
  {
    TestWorld other;
    std::vector<Heard> otherHeard;
    // Creating the second world made it the current one, so the raise below goes to its listeners
    // and not to "mine".
    other->CreateObject("theirs")->AddComponent<Listener>(&otherHeard, "theirs");
    EXPECT_EQ(MMGameEvent::Current().EventValue, "") << "a new world starts with an empty record";
    MMGameEvent::Trigger(GameEventNames::SectionStart, "2");
    EXPECT_EQ(Order(otherHeard), (std::vector<std::string>{"theirs:SectionStart"}));
    w->MakeCurrent();
    // The first world's value is still there while the second world is alive, so the record was
    // switched and not copied back.
    EXPECT_EQ(MMGameEvent::Current().EventValue, "RESTART");
  }
  EXPECT_EQ(Order(heard), (std::vector<std::string>{"mine:SectionPrepare"}));
}

TEST_F(GameEvents, NewestSubscriberHearsFirstAndCopiesAreOwnedByEachListener) {
  Add("first");
  Add("second");
  MMGameEvent::Trigger("E");
  EXPECT_EQ(Order(heard), (std::vector<std::string>{"second:E", "first:E"}));
  // The second listener renamed its copy; the first still saw "E".
  EXPECT_EQ(MMGameEvent::Current().EventName, "E");
}

TEST_F(GameEvents, SubscribingTwiceDeliversOnce) {
  Listener* l = Add("l");
  // The constructor has already subscribed this listener; the second call must find it and add
  // nothing.
  EventBus<MMGameEvent>::Subscribe(l);
  EXPECT_EQ(EventBus<MMGameEvent>::ListenerCount(), 1u);
  MMGameEvent::Trigger("E");
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(GameEvents, NestedRaiseCompletesBeforeTheOuterGoesOn) {
  Add("first");
  Listener* second = Add("second");
  second->react = [](const MMGameEvent& e) {
    // Without the name check, "Inner" would raise itself again from its own delivery.
    if (e.EventName == "Outer") MMGameEvent::Trigger("Inner", "nested");
  };
  MMGameEvent::Trigger("Outer", "outer");
  EXPECT_EQ(Order(heard), (std::vector<std::string>{"second:Outer", "second:Inner", "first:Inner",
                                                    "first:Outer"}));
  EXPECT_EQ(heard[3].value, "outer");  // the outer delivery keeps its own record
  // The current record is not put back after a nested raise: it holds the last event raised,
  // although the outer delivery ended later.
  EXPECT_EQ(MMGameEvent::Current().EventValue, "nested");
}

TEST_F(GameEvents, ListenersAddedOrRemovedDuringADelivery) {
  Listener* first = Add("first");
  Listener* second = Add("second");
  second->react = [&](const MMGameEvent& e) {
    if (e.EventName != "E") return;
    first->Owner().SetActive(false);  // unsubscribed mid-delivery: must not hear it
    Add("late");                      // added mid-delivery: hears only later raises
  };
  MMGameEvent::Trigger("E");
  // "first" was still waiting its turn when it was switched off, and "late" joined too late for
  // this raise.
  EXPECT_EQ(Order(heard), (std::vector<std::string>{"second:E"}));
  second->react = nullptr;
  MMGameEvent::Trigger("F");
  // "late" is now the newest, so it comes before "second"; "first" is still off.
  EXPECT_EQ(Order(heard), (std::vector<std::string>{"second:E", "late:F", "second:F"}));
}

TEST_F(GameEvents, DeactivatedListenerHearsNothingAndNobodyIsFine) {
  MMGameEvent::Trigger("Nobody");
  Listener* l = Add("l");
  // Disabling the component is enough to silence it; its object stays active.
  l->SetEnabled(false);
  MMGameEvent::Trigger("E");
  EXPECT_TRUE(heard.empty());
}

TEST_F(GameEvents, RunawayNestingIsCutOff) {
  Listener* l = Add("l");
  l->react = [](const MMGameEvent& e) { MMGameEvent::Trigger(e.EventName); };
  MMGameEvent::Trigger("Loop");
  // One listener adds one entry per nesting level, so the 64 entries are the depth at which the
  // bus stops and logs the cut.
  EXPECT_EQ(heard.size(), 64u);
  EXPECT_TRUE(w.log().Contains("deeper than 64"));
}

TEST_F(GameEvents, OtherRecordsWriteAllTheirFields) {
  struct PointsListener : ScriptComponent, IEventListener<VantorPointEvent> {
    PointsListener() { ListenTo<VantorPointEvent>(this); }
    void OnMMEvent(VantorPointEvent e) override { got.push_back(e); }
    std::vector<VantorPointEvent> got;
  };
  auto* p = w->CreateObject("p")->AddComponent<PointsListener>();
  VantorPointEvent::Trigger(PointsMethods::AddCoin, 5, "Coin");
  VantorPointEvent::Trigger(PointsMethods::Set, 0);
  ASSERT_EQ(p->got.size(), 2u);
  EXPECT_EQ(p->got[0].PointTag, "Coin");
  // The second raise gave no tag, and the tag is empty: these records don't carry over "Coin" as
  // the game event would.
  EXPECT_EQ(p->got[1].PointTag, "");
  EXPECT_EQ(p->got[1].PointsMethod, PointsMethods::Set);
  VantorEvent::Trigger(VantorEventTypes::Repaint);
  // Fixes the number behind the name, so renumbering the event types shows up here.
  EXPECT_EQ(static_cast<int>(VantorEvent::Current().EventType), 12);
}

TEST_F(GameEvents, ButtonAndFeedbackSenders) {
  Add("l");
  SceneObject* panel = w->CreateObject("Panel");
  auto* button = w->CreateObject("Next", panel)->AddComponent<Korvani::Tools::ButtonMMGameEvent>();
  button->ButtonAction(GameEventNames::GoToNextLevel);
  button->ButtonActionStr(GameEventNames::GameOver);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].name, "GoToNextLevel");
  // The button calls fill in a value themselves: "1" for ButtonAction and "Player" for
  // ButtonActionStr.
  EXPECT_EQ(heard[0].value, "1");
  EXPECT_EQ(heard[1].value, "Player");
  // The line lists event name, value, the button's object and its parent.
  EXPECT_TRUE(w.log().Contains("ButtonAction GoToNextLevel 1 Next Panel"));
  EXPECT_TRUE(w.log().Contains("ButtonActionStr GameOver Player"));

  // Without a parent the log line still comes, with an empty parent name.
  auto* lone = w->CreateObject("Lone")->AddComponent<Korvani::Tools::ButtonMMGameEvent>();
  lone->ButtonAction("X");
  EXPECT_TRUE(w.log().Contains("ButtonAction X 1 Lone "));

  heard.clear();
  auto* fb = w->CreateObject("fb")->AddComponent<FeedbackPlayer>();
  fb->AddStep<GameEventFeedback>("Named");
  fb->AddStep<GameEventValueFeedback>("Valued", "3");
  fb->AddStep<GameEventFeedback>("Off")->Active = false;
  fb->Prepare();
  fb->Play();
  // The third step is inactive and sends nothing; the other two run in the order they were added.
  EXPECT_EQ(Order(heard), (std::vector<std::string>{"l:Named", "l:Valued"}));
  // The switch is static and stops all steps of this type. Steps with a value are another type and
  // still run, so one entry is added to the two already there. It must be turned on again for
  // later tests.
  GameEventFeedback::FeedbackTypeEnabled = false;
  fb->Play();
  GameEventFeedback::FeedbackTypeEnabled = true;
  EXPECT_EQ(Order(heard).back(), "l:Valued");
  EXPECT_EQ(heard.size(), 3u);
}

// Values that never come again (instance ids, decimals, timer seconds) are carried by the
// records, not interned: raising them leaves the interned texts as they were.
TEST_F(GameEvents, ValuesThatNeverRepeatAreNotKept) {
  Add("l");
  MMGameEvent::Trigger("ChangeSpeed", "0");
  // Counted after a first raise, so that the event name itself is already interned and can't spoil
  // the comparison.
  const std::size_t interned = engine::Text::InternedCount();
  for (int i = 0; i < 20000; ++i) {
    MMGameEvent::Trigger("ChangeSpeed", engine::ToText(0.25f * float(i)));
  }
  const std::string longValue(100, 'x');
  MMGameEvent::Trigger("ChangeSpeed", longValue);
  EXPECT_EQ(engine::Text::InternedCount(), interned);
  // Entry 0 is the raise before the loop, so pass i lands at i + 1: the last pass, 19999, is entry
  // 20000 with the value 4999.75.
  EXPECT_EQ(heard[20000].value, engine::ToText(0.25f * 19999.0f));
  EXPECT_EQ(heard.back().value, longValue);
  EXPECT_TRUE(MMGameEvent::Current().EventValue == longValue);
}
