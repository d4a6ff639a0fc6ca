// The platform core's hot paths: event raises, the frame loop, template copies.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "allocation_counter.h"
#include "flow/game_events.h"
#include "platform/log.h"
#include "platform/world.h"

namespace {

// The work every handler does: compare the name and count a match.
struct CountingListener : engine::IEventListener<MMGameEvent> {
  int hits = 0;
  void OnMMEvent(MMGameEvent e) override {
    if (e.EventName == "SectionCompleted") ++hits;
  }
};

void BM_RaiseTo100Listeners(benchmark::State& state) {
  std::vector<CountingListener> listeners(100);
  for (auto& l : listeners)
    engine::EventBus<MMGameEvent>::Subscribe(&l);
  MMGameEvent::Trigger("SectionCompleted", "Player");  // interns the texts once
  const long long before = bench::Allocations();
  for (auto _ : state)
    MMGameEvent::Trigger("SectionCompleted");
  state.counters["allocs_per_raise"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
  for (auto& l : listeners)
    engine::EventBus<MMGameEvent>::Unsubscribe(&l);
  benchmark::DoNotOptimize(listeners[0].hits);
}
BENCHMARK(BM_RaiseTo100Listeners);

// The baseline: a plain loop over 100 std::function calls doing the same work.
void BM_PlainLoopOf100Functions(benchmark::State& state) {
  std::vector<int> hits(100, 0);
  std::vector<std::function<void(const MMGameEvent&)>> calls;
  for (int i = 0; i < 100; ++i) {
    calls.emplace_back([&hits, i](const MMGameEvent& e) {
      if (e.EventName == "SectionCompleted") ++hits[i];
    });
  }
  const MMGameEvent event("SectionCompleted", "Player", engine::Vec3(0.0f));
  for (auto _ : state) {
    for (auto& f : calls)
      f(event);
  }
  benchmark::DoNotOptimize(hits[0]);
}
BENCHMARK(BM_PlainLoopOf100Functions);

struct Ticker : engine::ScriptComponent {
  int ticks = 0;
  void OnUpdate() override { ++ticks; }
};

// Frames as long as the fixed step: each frame makes exactly one fixed step, so every
// component gets three calls a frame (physics step, update, late update).
constexpr float kStep = 0.02f;
constexpr int kComponents = 10000;

void BM_FrameOf10000Components(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  engine::World world;
  world.SetFixedDeltaTime(kStep);
  std::vector<Ticker*> tickers;
  for (int i = 0; i < kComponents; ++i) {
    tickers.push_back(world.CreateObject("o")->AddComponent<Ticker>());
  }
  world.Frame(kStep);
  const int ticksBefore = tickers[0]->ticks;
  for (auto _ : state)
    world.Frame(kStep);
  if (tickers[0]->ticks - ticksBefore != static_cast<int>(state.iterations()))
    state.SkipWithError("a frame did not update every component once");
  state.counters["per_component"] = benchmark::Counter(
      kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_FrameOf10000Components)->Unit(benchmark::kMicrosecond);

// Baseline for the loop overhead: the calls the frame above makes (physics step, update,
// late update on every component), without the frame around them.
void BM_BareVirtualCalls10000(benchmark::State& state) {
  engine::World world;
  std::vector<engine::Component*> tickers;
  for (int i = 0; i < kComponents; ++i) {
    tickers.push_back(world.CreateObject("o")->AddComponent<Ticker>());
  }
  for (auto _ : state) {
    for (engine::Component* c : tickers)
      c->OnPhysicsStep();
    for (engine::Component* c : tickers)
      c->OnUpdate();
    for (engine::Component* c : tickers)
      c->OnLateUpdate();
    benchmark::ClobberMemory();
  }
  state.counters["per_component"] = benchmark::Counter(
      kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareVirtualCalls10000)->Unit(benchmark::kMicrosecond);

void BM_Instantiate20ObjectTemplate(benchmark::State& state) {
  engine::World world;
  const engine::TemplatePtr t = engine::MakeTemplate("Section", [](engine::SceneObject& root) {
    engine::World& w = engine::World::Get();
    engine::SceneObject* parent = &root;
    for (int i = 0; i < 19; ++i) {
      engine::SceneObject* o = w.CreateObject("part" + std::to_string(i), i % 4 ? parent : &root);
      o->SetLocalPosition({0, 0, static_cast<float>(i)});
      o->AddComponent<Ticker>();
      parent = o;
    }
  });
  std::vector<engine::SceneObject*> copies;
  for (auto _ : state) {
    copies.push_back(engine::Instantiate(t));
    if (copies.size() == 256) {
      state.PauseTiming();
      for (auto* c : copies)
        world.Destroy(c);
      world.Frame(0.0f);
      copies.clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Instantiate20ObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
