// One cut of a closed 2,000-triangle torus (normals and UVs) into two capped halves, with the
// allocations of a cut counted. Baseline: copying the mesh's streams into a new mesh, the
// least any cut that hands out new halves has to do.
#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/support/test_meshes.h"
#include "allocation_counter.h"
#include "platform/mesh/mesh_slicer.h"

namespace {

const engine::Mesh& Torus() {
  static const engine::Mesh mesh = test_meshes::Torus(2.0f, 0.5f, 50, 20);  // 2,000 triangles
  return mesh;
}

void BM_SliceTorus(benchmark::State& state) {
  const engine::Mesh& mesh = Torus();
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = bench::Allocations();
    auto result = engine::MeshSlicer::Slice(mesh, {0.05f, 0.02f, 0.0f}, {1.0f, 0.3f, 0.1f});
    allocations += bench::Allocations() - before;
    benchmark::DoNotOptimize(result);
  }
  state.counters["allocs_per_cut"] =
      benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_SliceTorus)->Unit(benchmark::kMicrosecond);

void BM_CopyTorus(benchmark::State& state) {
  const engine::Mesh& mesh = Torus();
  for (auto _ : state) {
    auto copy = std::make_shared<engine::Mesh>(mesh);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyTorus)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
