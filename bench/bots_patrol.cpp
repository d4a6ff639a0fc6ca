// Fifty bots patrolling a baked section while a leader walks its crowd of thirty units up and
// down beside them: the time per iteration is the time of one frame (1/60 s, physics at 50 Hz).
// Counters: nav_share, the part of the frame spent in the navigation queries (path plans);
// paths_per_frame; bake_ms, the section's bake; allocs_per_frame over the timed frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "allocation_counter.h"
#include "characters/bots/bots.h"
#include "characters/crowd/formation.h"
#include "platform/log.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/template.h"
#include "platform/world.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr int kBots = 50;
constexpr int kUnits = 30;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 600;

struct Scene {
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
  engine::NavigationSurface* surface = nullptr;
  SceneObject* leader = nullptr;
};

SceneObject* Static(engine::World& w, SceneObject& parent, const Vec3& at, const Vec3& size) {
  SceneObject* o = w.CreateObject("Static", &parent);
  o->SetLocalPosition(at);
  o->AddComponent<engine::BoxCollider>()->SetSize(size);
  return o;
}

void Kinematic(SceneObject& o, bool trigger) {
  auto* shape = o.AddComponent<engine::SphereCollider>();
  shape->SetRadius(0.4f);
  shape->SetTrigger(trigger);
  auto* body = o.AddComponent<engine::PhysicsBody>();
  body->SetKinematic(true);
  body->SetUseGravity(false);
}

// A 40 by 40 section with a row of blocks across the bots' half, baked when switched on; the
// bots patrol between random points of their half, the crowd walks the other.
std::unique_ptr<Scene> MakeScene() {
  engine::Log::SetEnabled(false);
  engine::Random::Seed(1);
  engine::Physics::ResetSettings();
  auto s = std::make_unique<Scene>();
  engine::World& w = *s->world;
  w.SetFixedDeltaTime(0.02f);
  SceneObject* section = w.CreateObject("Section");
  section->SetActive(false);
  Static(w, *section, Vec3(0.0f, -0.5f, 0.0f), Vec3(40.0f, 1.0f, 40.0f));
  for (int i = 0; i < 6; ++i)
    Static(w, *section, Vec3(-15.0f + 6.0f * i, 1.0f, 5.0f), Vec3(3.0f, 2.0f, 1.0f));
  s->surface = section->AddComponent<engine::NavigationSurface>();
  section->SetActive(true);

  std::vector<engine::Ref<SceneObject>> points;
  for (int i = 0; i < 24; ++i) {
    SceneObject* p = w.CreateObject("Point", section);
    p->SetPosition(
        Vec3(engine::Random::Range(-18.0f, 18.0f), 0.0f, engine::Random::Range(-2.0f, 18.0f)));
    points.emplace_back(p);
  }
  for (int i = 0; i < kBots; ++i) {
    SceneObject* o = w.CreateObject("Bot", section);
    o->SetTag("Bot");
    o->SetPosition(points[static_cast<std::size_t>(i % 24)]->Position());
    Kinematic(*o, true);
    o->AddComponent<engine::NavigationAgent>()->speed = 2.0f;
    auto* bot = o->AddComponent<AgentMove>();
    for (int k = 0; k < 4; ++k)
      bot->PatrollPoints.push_back(points[static_cast<std::size_t>((i * 7 + k * 5) % 24)]);
  }

  // The leader, its formation of thirty slots and its crowd in a box of six by five.
  s->leader = w.CreateObject("Leader");
  s->leader->SetTag("Player");
  s->leader->SetPosition(Vec3(0.0f, 0.0f, -12.0f));
  SceneObject* slots = w.CreateObject("Slots", w.CreateObject("Formation", s->leader));
  for (int i = 0; i < kUnits; ++i)
    w.CreateObject("Slot", slots)
        ->SetLocalPosition(Vec3(float(i % 6) - 2.5f, 0.0f, -1.0f - float(i / 6)));
  Kinematic(*s->leader, false);
  s->leader->AddComponent<BotCounter>();
  SceneObject* crowd = w.CreateObject("Crowd", s->leader);
  auto* box = crowd->AddComponent<BoxFormation>();
  box->SetWidth(6);
  box->SetDeph(5);
  box->SetMaxAmt(kUnits);
  auto* army = crowd->AddComponent<ExampleArmy>();
  army->_unitPrefab =
      engine::MakeTemplate("Unit", [](SceneObject& root) { Kinematic(root, false); });
  army->_unitSpeed = 6.0f;
  return s;
}

// The leader walks up and down its half; its crowd follows it to the formation's slots.
void Frame(Scene& s) {
  const float t = static_cast<float>(s.world->Time());
  s.leader->SetPosition(Vec3(12.0f * std::sin(t * 0.5f), 0.0f, -12.0f));
  s.world->Frame(kFrame);
}

void BM_BotsPatrolFrame(benchmark::State& state) {
  auto scene = MakeScene();
  engine::World::CurrentScope scope(*scene->world);
  for (int i = 0; i < kWarmUpFrames; ++i)
    Frame(*scene);
  const engine::NavigationQueryStats before = engine::NavigationStats();
  const long long allocsBefore = bench::Allocations();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    Frame(*scene);
  const auto wall = std::chrono::steady_clock::now() - start;
  const long long allocs = bench::Allocations() - allocsBefore;
  const engine::NavigationQueryStats after = engine::NavigationStats();
  const double frames = static_cast<double>(state.iterations());
  state.counters["nav_share"] =
      static_cast<double>((after.time - before.time).count()) / static_cast<double>(wall.count());
  state.counters["paths_per_frame"] = static_cast<double>(after.paths - before.paths) / frames;
  state.counters["bake_ms"] = scene->surface->BakeMilliseconds();
  state.counters["polygons"] = scene->surface->PolygonCount();
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
}
BENCHMARK(BM_BotsPatrolFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
