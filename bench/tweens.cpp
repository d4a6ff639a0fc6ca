/*
 * Times one world frame while ten thousand endless tweens run, 2,500 of each of four kinds. The
 * benchmark fills a world, runs one frame untimed, hands the frame call to the shared frame
 * runner, then reports the count of active tweens and the time per tween.
 */
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "platform/log.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/world.h"

namespace {

constexpr int kTweens = 10000;

// 10,000 endless tweens (moves, scales, rotations, group fades) advanced by whole frames.
void BM_TweenUpdate(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < kTweens; ++i) {
    engine::SceneObject* o = world.CreateObject("T");
    switch (i % 4) {
      case 0:
        engine::ValueTween::Move(*o, engine::Vec3(1, 2, 3), 1.0f)
            .SetLoops(-1, engine::LoopType::Yoyo);
        break;
      case 1:
        engine::ValueTween::Scale(*o, 2.0f, 0.7f)
            .SetLoops(-1)
            .SetEase(engine::TweenEase::InOutSine);
        break;
      case 2:
        engine::ValueTween::LocalRotate(*o, engine::Euler(0, 90, 0), 1.3f).SetLoops(-1);
        break;
      default:
        engine::ValueTween::Fade(*o->AddComponent<engine::CanvasGroup>(), 0.0f, 0.9f)
            .SetLoops(-1, engine::LoopType::Yoyo);
        break;
    }
  }
  // This frame runs before the timed ones, so work done only on a tween's first update stays out
  // of the result.
  world.Frame(1.0f / 60.0f);
  bench::RunFrames(state, [&world] { world.Frame(1.0f / 60.0f); });
  // Read while the world still exists; a tween that had ended would lower this count.
  state.counters["tweens"] = static_cast<double>(engine::ValueTween::ActiveCount());
  // Time per tween and frame (printed with its unit).
  state.counters["per_tween"] = benchmark::Counter(
      kTweens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
