/*
 * Keeps a process-wide table from operation names to invokers and runs authored calls through it.
 * BoundEventList::Add notes the name in the current world and stores the entry; Invoke later
 * resolves the target and has the registry try that name's invokers in registration order until
 * one accepts. The noted names belong to a world while the table does not, so UnresolvedBindings
 * depends on what is registered at the time it is called.
 */
#include "platform/bound_event.h"

#include <map>
#include <memory>
#include <set>

#include "platform/log.h"
#include "platform/world.h"

namespace engine {
namespace {

// Shared, so that a call holds on to its invoker without copying it while an operation may
// register others.
using Invokers = std::vector<std::shared_ptr<const OperationRegistry::Invoker>>;

std::map<std::string, Invokers, std::less<>>& Operations() {
  static std::map<std::string, Invokers, std::less<>> ops;
  return ops;
}

}  // namespace

void OperationRegistry::Register(std::string name, Invoker invoker) {
  Operations()[std::move(name)].push_back(
      std::make_shared<const OperationRegistry::Invoker>(std::move(invoker)));
}

bool OperationRegistry::Invoke(Component& target, std::string_view name, const BoundArgument& arg) {
  const auto it = Operations().find(name);
  if (it == Operations().end()) return false;
  // By index over the invokers there were when the call began: an operation may register
  // others while it runs. The failure's label is made only when there is one.
  const Invokers& invokers = it->second;
  auto fail = [name](const char* error) {
    World::ReportFailure(("operation " + std::string(name)).c_str(), error);
  };
  // n is fixed up front, so an invoker added to this name during the call waits for the next one;
  // indexing still works after push_back reallocates the vector.
  for (std::size_t i = 0, n = invokers.size(); i < n; ++i) {
    const std::shared_ptr<const Invoker> invoker = invokers[i];
    try {
      if ((*invoker)(target, arg)) return true;
    } catch (const std::exception& ex) {
      // An invoker that throws counts as not having accepted, and the loop goes on to the next
      // one.
      fail(ex.what());
    } catch (...) {
      fail(nullptr);
    }
  }
  return false;
}

bool OperationRegistry::Has(std::string_view name) {
  return Operations().contains(name);
}

namespace {

struct BoundNames {
  std::set<std::string, std::less<>> names;
};

}  // namespace

void OperationRegistry::NoteBinding(std::string_view name) {
  World* world = World::Current();
  if (world == nullptr) return;
  auto& names = world->State<BoundNames>().names;
  // The search by string_view builds no string for a name that is already noted.
  if (!names.contains(name)) names.emplace(name);
}

std::vector<std::string> OperationRegistry::UnresolvedBindings() {
  std::vector<std::string> out;
  const World* world = World::Current();
  const BoundNames* bound = world != nullptr ? world->FindState<BoundNames>() : nullptr;
  if (bound == nullptr) return out;
  for (const std::string& name : bound->names) {
    if (!Has(name)) out.push_back(name);
  }
  return out;
}

void BoundEventList::Add(Component* target, std::string operation, BoundArgument argument) {
  OperationRegistry::NoteBinding(operation);
  entries_.push_back(Entry{Ref<Component>(target), std::move(operation), std::move(argument)});
}

void BoundEventList::AddListener(std::function<void()> f) {
  listeners_.push_back(std::move(f));
}

void BoundEventList::Clear() {
  entries_.clear();
  listeners_.clear();
}

void BoundEventList::Invoke() const {
  // Works on a copy, since a called operation may add to this list or clear it.
  const auto entries = entries_;
  for (const Entry& e : entries) {
    Component* target = e.target.Get();
    if (target == nullptr) {
      Log::Warning("bound call " + e.operation + " has no target; skipped");
      continue;
    }
    if (!OperationRegistry::Invoke(*target, e.operation, e.argument)) {
      Log::Warning("bound call " + e.operation + " is not an operation of " + target->TypeName());
    }
  }
  // Copied only after the entries have run, so a listener that an entry adds is called in this
  // same pass, and one it removes is not.
  const auto listeners = listeners_;
  for (const auto& f : listeners)
    World::Guarded("bound listener", f);
}

}  // namespace engine
