#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "characters/biped/biped.h"
#include "content/biped_level.h"
#include "flow/game_events.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/world.h"

namespace {

// The default game's biped standing on a floor after its section started: one frame of its
// balance, its stepping and the joint solver at the game's physics step. Argument 0: held
// still on its drives (it no longer moves); 1: balancing and stepping.
void BM_BipedStandingFrame(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  engine::World world;
  world.SetFixedDeltaTime(0.02f);
  engine::SceneObject* floor = world.CreateObject("Floor");
  floor->SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
  Example* biped = content::AuthorBiped(*world.CreateObject("Section"), engine::Vec3(0.0f));
  world.Frame(1.0f / 60.0f);
  MMGameEvent::Trigger("SectionStart");
  for (int i = 0; i < 120; ++i)
    world.Frame(1.0f / 60.0f);
  if (state.range(0) == 0) biped->CanMove = false;
  for (int i = 0; i < 120; ++i)
    world.Frame(1.0f / 60.0f);
  bench::RunFrames(state, [&world] { world.Frame(1.0f / 60.0f); });
}
BENCHMARK(BM_BipedStandingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
