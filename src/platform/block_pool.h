#pragma once

#include <cstddef>

namespace engine {

// Recycles memory blocks by size class: a freed block goes on its class's free list and serves
// the next request of that class. Code that keeps creating and dropping objects of a few sizes
// (physics proxies, shapes and bodies, routine frames) stops reaching malloc once play has run
// for a while. Blocks above the largest class come from malloc and go back to it. Memory is
// kept for the life of the process. Thread-safe. Under AddressSanitizer freed blocks go back
// to the C library, so that a use after free is still caught.
class BlockPool {
 public:
  static void* Allocate(std::size_t size);
  // Null is ignored; `p` must come from Allocate.
  static void Free(void* p);
  // Blocks handed out from a free list rather than malloc, since the process started.
  static long long Reused();
  // False under AddressSanitizer, where freed blocks are not reused.
  static bool Recycles();
};

}  // namespace engine
