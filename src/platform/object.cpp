/*
 * Provides what all Objects share: an instance id, a mark that says whether that id is live, and
 * slab memory. The constructor takes the next id and sets its byte in a table, the destructor
 * clears it, and Ref reads that byte before it trusts its pointer. operator new and operator
 * delete work out the same size class from the size, which is how a freed block finds its list.
 * Type names and the table of layer names are kept here too, each filled on first use.
 */
#include "platform/object.h"

#include <cxxabi.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/block_pool.h"
#include "platform/layers.h"

namespace engine {
namespace {

// Starts at 1 because 0 is the id of an empty Ref.
int g_nextId = 1;

std::string g_layerNames[Layers::kCount];
bool g_layerNamesSet = false;

void EnsureLayerNames() {
  if (g_layerNamesSet) return;
  g_layerNamesSet = true;
  // Names given before a ResetNames must not survive it, so the table is emptied before the
  // defaults go in.
  for (auto& n : g_layerNames)
    n.clear();
  g_layerNames[0] = "Default";
  g_layerNames[1] = "TransparentFX";
  g_layerNames[2] = "Ignore Raycast";
  g_layerNames[4] = "Water";
  g_layerNames[5] = "UI";
}

// Slabs per thread: objects are made and destroyed on their world's thread. Classes are
// multiples of 16 bytes, so every block keeps operator new's alignment. Slabs are never given
// back; a freed block serves the next object of its class.
struct Slabs {
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kClasses = 64;  // up to 1 KiB
  static constexpr std::size_t kSlab = 64 * 1024;
  struct FreeBlock {
    FreeBlock* next;
  };
  // Entry c - 1 holds the freed blocks of class c, as class 0 means "not from the slabs".
  std::array<FreeBlock*, kClasses> free{};
  // The uncut rest of the current slab. Both ends start null, so the room is 0 and the first
  // request fetches a slab.
  char* next = nullptr;
  char* end = nullptr;
};

thread_local Slabs t_slabs;

// 0 for sizes that do not come from the slabs.
std::size_t SlabClass(std::size_t size) {
  // Asked by both new and delete, so the answer must not change while objects exist: a block would
  // go back to the wrong allocator.
  if (!BlockPool::Recycles()) return 0;
  // Rounds up to whole grains: 40 bytes give (40 + 15) / 16 = 3, a 48-byte block. 1024 bytes give
  // class 64, the last; 1025 give 65 and so 0.
  const std::size_t c = (size + Slabs::kGrain - 1) / Slabs::kGrain;
  return c <= Slabs::kClasses ? c : 0;
}

}  // namespace

void* Object::operator new(std::size_t size) {
  const std::size_t c = SlabClass(size);
  if (c == 0) return ::operator new(size);
  Slabs& slabs = t_slabs;
  if (Slabs::FreeBlock* block = slabs.free[c - 1]) {
    slabs.free[c - 1] = block->next;
    return block;
  }
  const std::size_t bytes = c * Slabs::kGrain;
  if (static_cast<std::size_t>(slabs.end - slabs.next) < bytes) {
    // The tail of the old slab, too short for this block, is left unused.
    slabs.next = static_cast<char*>(::operator new(Slabs::kSlab));
    slabs.end = slabs.next + Slabs::kSlab;
  }
  void* p = slabs.next;
  slabs.next += bytes;
  return p;
}

void Object::operator delete(void* p, std::size_t size) {
  if (p == nullptr) return;
  const std::size_t c = SlabClass(size);
  if (c == 0) {
    ::operator delete(p, size);
    return;
  }
  // The link is written into the dead object's own memory, so the free lists need no storage of
  // their own.
  auto* block = static_cast<Slabs::FreeBlock*>(p);
  block->next = t_slabs.free[c - 1];
  t_slabs.free[c - 1] = block;
}

Object::Object() : id_(g_nextId++) {
  const auto id = static_cast<std::size_t>(id_);
  if (id >= liveCount_) {
    // Doubling keeps regrowth rare: id 1 makes a table of 66 entries, id 66 one of 196. calloc
    // leaves the new entries at 0, which reads as not alive.
    const std::size_t count = id * 2 + 64;
    auto* grown = static_cast<unsigned char*>(std::calloc(count, 1));
    if (grown == nullptr) throw std::bad_alloc();
    if (live_ != nullptr) std::memcpy(grown, live_, liveCount_);
    std::free(live_);
    live_ = grown;
    liveCount_ = count;
  }
  live_[id] = 1;
}

Object::~Object() {
  live_[static_cast<std::size_t>(id_)] = 0;
}

std::string TypeNameOf(const std::type_info& type) {
  return CachedTypeName(type);
}

const std::string& CachedTypeName(const std::type_info& type) {
  // Names are asked for in play (type checks by name, logs): demangle each type once.
  static std::mutex mutex;
  // Never deleted, so names can still be asked for while statics are destroyed. References handed
  // out stay valid because the map does not move its elements when it grows.
  static auto* names = new std::unordered_map<std::type_index, std::string>();
  const std::lock_guard lock(mutex);
  auto [it, added] = names->try_emplace(std::type_index(type));
  if (added) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    // Drop namespaces: logs and object names use the bare class name.
    const auto pos = name.rfind("::");
    // "engine::BoxCollider" becomes "BoxCollider"; a name without "::" is kept whole.
    it->second = pos == std::string::npos ? name : name.substr(pos + 2);
  }
  return it->second;
}

int Layers::NameToLayer(std::string_view name) {
  EnsureLayerNames();
  for (int i = 0; i < kCount; ++i) {
    // Unnamed slots are skipped, so an empty name finds nothing. Of two layers with the same name
    // the lower one wins.
    if (!g_layerNames[i].empty() && g_layerNames[i] == name) return i;
  }
  return -1;
}

std::string Layers::LayerToName(int layer) {
  EnsureLayerNames();
  return layer >= 0 && layer < kCount ? g_layerNames[layer] : std::string();
}

void Layers::SetName(int layer, std::string name) {
  EnsureLayerNames();
  if (layer >= 0 && layer < kCount) g_layerNames[layer] = std::move(name);
}

int Layers::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (std::string_view n : names) {
    const int layer = NameToLayer(n);
    // Unknown names add no bit. With the default names, "Water" and "UI" give 16 | 32 = 48.
    if (layer >= 0) mask |= 1 << layer;
  }
  return mask;
}

void Layers::ResetNames() {
  g_layerNamesSet = false;
}

}  // namespace engine
