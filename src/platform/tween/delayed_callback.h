#pragma once

#include <functional>

#include "platform/object.h"

namespace engine {

// A call after some seconds of real (unscaled) time, tied to an owner: it never runs once the
// owner is destroyed.
class DelayedCallback {
 public:
  DelayedCallback() = default;

  // Without a world it logs and returns an empty handle.
  static DelayedCallback Start(const Object* owner, float realSeconds, std::function<void()> f);

  void Cancel();
  explicit operator bool() const { return id_ != 0; }

 private:
  explicit DelayedCallback(int id) : id_(id) {}
  int id_ = 0;
};

}  // namespace engine
