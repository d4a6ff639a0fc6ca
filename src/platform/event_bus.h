#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/world_state.h"

namespace engine {

template <class T>
class IEventListener {
 public:
  virtual ~IEventListener() = default;
  virtual void OnMMEvent(T event) = 0;
};

namespace bus_detail {
// Depth of nested raises over every record type; a runaway chain is cut off here.
inline constexpr int kMaxDepth = 64;
int& Depth();
void ReportDropped(const std::type_info& type);
void ReportHandlerError(const std::type_info& type, const char* what);
}  // namespace bus_detail

// One listener list per record type and world: the static calls reach the current world's
// list, so two worlds never hear each other's events. Delivery is synchronous, newest subscriber
// first, each listener with its own copy; a nested raise completes before the outer one goes on. A
// delivery walks the entries that existed when it began; unsubscribing only marks an entry
// dead (it is never called again) and the list is compacted once no delivery is running.
template <class T>
class EventBus {
 public:
  static void Subscribe(IEventListener<T>* listener) {
    if (listener == nullptr) return;
    auto& s = State();
    for (const Entry& e : s.entries) {
      if (e.alive && e.listener == listener) return;
    }
    s.entries.push_back(Entry{listener, true});
  }

  static void Unsubscribe(IEventListener<T>* listener) {
    auto& s = State();
    for (std::size_t i = s.entries.size(); i-- > 0;) {
      Entry& e = s.entries[i];
      if (e.alive && e.listener == listener) {
        e.alive = false;
        ++s.dead;
        break;
      }
    }
    Compact(s);
  }

  // Takes its own copy: a nested raise may overwrite the caller's record meanwhile.
  static void Publish(const T event) {
    auto& s = State();
    int& depth = bus_detail::Depth();
    if (depth >= bus_detail::kMaxDepth) {
      bus_detail::ReportDropped(typeid(T));
      return;
    }
    ++depth;
    ++s.delivering;
    for (std::size_t i = s.entries.size(); i-- > 0;) {
      if (!s.entries[i].alive) continue;
      IEventListener<T>* listener = s.entries[i].listener;
      try {
        listener->OnMMEvent(event);
      } catch (const std::exception& ex) {
        bus_detail::ReportHandlerError(typeid(T), ex.what());
      } catch (...) {
        bus_detail::ReportHandlerError(typeid(T), "unknown error");
      }
    }
    --s.delivering;
    --depth;
    Compact(s);
  }

  static std::size_t ListenerCount() {
    std::size_t n = 0;
    for (const Entry& e : State().entries)
      n += e.alive ? 1 : 0;
    return n;
  }

  static bool IsSubscribed(const IEventListener<T>* listener) {
    for (const Entry& e : State().entries) {
      if (e.alive && e.listener == listener) return true;
    }
    return false;
  }

 private:
  struct Entry {
    IEventListener<T>* listener;
    bool alive;
  };
  struct Lists {
    std::vector<Entry> entries;
    std::size_t dead = 0;
    int delivering = 0;
  };

  static Lists& State() { return CurrentState<Lists>(); }

  static void Compact(Lists& s) {
    if (s.delivering > 0 || s.dead == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
      if (s.entries[i].alive) s.entries[out++] = s.entries[i];
    }
    s.entries.resize(out);
    s.dead = 0;
  }
};

}  // namespace engine
