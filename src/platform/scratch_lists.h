#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace engine {

// Lists kept per nesting level, for code that takes a snapshot of a list and may be entered
// again from the callbacks it runs (activation, destroys, root walks): each level keeps its
// storage, so a snapshot allocates nothing once the lists have grown. A deque, so that a deeper
// level never moves the lists of the shallower ones.
template <class T>
class ScratchLists {
 public:
  // The next level's list, empty; the level is given back when the lease ends.
  class Lease {
   public:
    explicit Lease(ScratchLists& lists) : lists_(lists), list_(lists.Take()) {}
    ~Lease() { lists_.Give(); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    std::vector<T>& operator*() const { return list_; }
    std::vector<T>* operator->() const { return &list_; }

   private:
    ScratchLists& lists_;
    std::vector<T>& list_;
  };

 private:
  std::vector<T>& Take() {
    if (depth_ == levels_.size()) levels_.emplace_back();
    std::vector<T>& list = levels_[depth_++];
    list.clear();
    return list;
  }
  // Cleared at once, so that no reference outlives its use.
  void Give() { levels_[--depth_].clear(); }

  std::deque<std::vector<T>> levels_;
  std::size_t depth_ = 0;
};

}  // namespace engine
