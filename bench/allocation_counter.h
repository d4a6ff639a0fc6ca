#pragma once

// Counts every allocation of the benchmark program, those of the libraries it uses (Bullet,
// SQLite, the C++ library) included: malloc and its kin are replaced for the whole process and
// forward to the C library's own functions. Include it in exactly one file of a program.

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace bench {

inline std::atomic<long long> g_allocations{0};
// Those of the calling thread alone: the settings writer's allocations are not the frame's.
inline thread_local long long t_allocations = 0;

inline long long Allocations() {
  return g_allocations.load(std::memory_order_relaxed);
}

inline long long ThreadAllocations() {
  return t_allocations;
}

inline void CountAllocation() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  ++t_allocations;
}

// Runs `frame` once per benchmark iteration and reports the allocations of a frame.
template <class State, class Frame>
void RunFrames(State& state, Frame&& frame) {
  const long long before = Allocations();
  long frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      frames > 0 ? static_cast<double>(Allocations() - before) / static_cast<double>(frames) : 0.0;
}

}  // namespace bench

// operator new and delete go through malloc and free, counted there.
extern "C" {
void* malloc(std::size_t size) {
  bench::CountAllocation();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  bench::CountAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  bench::CountAllocation();
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  bench::CountAllocation();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  bench::CountAllocation();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  bench::CountAllocation();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* p) {
  __libc_free(p);
}
}
