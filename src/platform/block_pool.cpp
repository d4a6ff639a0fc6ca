/*
 * Hands out blocks that carry their size class in a 16-byte header, written when malloc supplies
 * the block and read back by Free to choose between a free list and the C library. An idle block
 * stores its list link in the first bytes of its own payload, so the lists need no extra memory
 * and Free overwrites those bytes. One mutex guards the lists of all classes.
 */
#include "platform/block_pool.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuse = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kReuse = false;
#else
constexpr bool kReuse = true;
#endif
#else
constexpr bool kReuse = true;
#endif

// The header keeps the payload 16-byte aligned, as malloc's is.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kSmallest = 32;
constexpr std::size_t kClasses = 8;  // 32 bytes to 4 KiB
constexpr std::uint32_t kLarge = kClasses;

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex mutex;
  std::array<FreeBlock*, kClasses> free{};
  std::atomic<long long> reused{0};
};

// Never destroyed: Bullet objects of static lifetime may be freed after exit begins.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

// Rounds up to a power of two: 33 bytes gives class 1 (64 bytes), 4096 gives class 7, 4097 falls
// through to kLarge, and 0 lands in class 0.
std::uint32_t ClassOf(std::size_t size) {
  std::size_t block = kSmallest;
  for (std::uint32_t c = 0; c < kClasses; ++c, block *= 2) {
    if (size <= block) return c;
  }
  return kLarge;
}

std::size_t ClassSize(std::uint32_t c) {
  return kSmallest << c;
}

std::uint32_t& ClassField(void* payload) {
  return *reinterpret_cast<std::uint32_t*>(static_cast<char*>(payload) - kHeader);
}

}  // namespace

void* BlockPool::Allocate(std::size_t size) {
  const std::uint32_t c = ClassOf(size);
  if (kReuse && c != kLarge) {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (FreeBlock* block = pool.free[c]) {
      // The header still holds c from the block's first allocation, so only the link has to be
      // undone.
      pool.free[c] = block->next;
      pool.reused.fetch_add(1, std::memory_order_relaxed);
      return block;
    }
  }
  // Allocates the whole class size, not the request, because the block may later serve a larger
  // request of its class.
  const std::size_t payload = c == kLarge ? size : ClassSize(c);
  void* raw = std::malloc(kHeader + payload);
  if (raw == nullptr) throw std::bad_alloc();
  void* p = static_cast<char*>(raw) + kHeader;
  ClassField(p) = c;
  return p;
}

void BlockPool::Free(void* p) {
  if (p == nullptr) return;
  const std::uint32_t c = ClassField(p);
  if (kReuse && c != kLarge) {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    auto* block = static_cast<FreeBlock*>(p);
    block->next = pool.free[c];
    pool.free[c] = block;
    return;
  }
  std::free(static_cast<char*>(p) - kHeader);
}

bool BlockPool::Recycles() {
  return kReuse;
}

long long BlockPool::Reused() {
  return ThePool().reused.load(std::memory_order_relaxed);
}

}  // namespace engine
