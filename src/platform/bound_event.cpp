#include "platform/bound_event.h"

#include <map>
#include <set>

#include "platform/log.h"
#include "platform/world.h"

namespace engine {
namespace {

std::map<std::string, std::vector<OperationRegistry::Invoker>, std::less<>>& Operations() {
  static std::map<std::string, std::vector<OperationRegistry::Invoker>, std::less<>> ops;
  return ops;
}

}  // namespace

void OperationRegistry::Register(std::string name, Invoker invoker) {
  Operations()[std::move(name)].push_back(std::move(invoker));
}

bool OperationRegistry::Invoke(Component& target, std::string_view name, const BoundArgument& arg) {
  const auto it = Operations().find(name);
  if (it == Operations().end()) return false;
  // A copy: an operation may register others while it runs.
  const std::vector<Invoker> invokers = it->second;
  for (const auto& invoker : invokers) {
    bool handled = false;
    World::Guarded(("operation " + std::string(name)).c_str(),
                   [&] { handled = invoker(target, arg); });
    if (handled) return true;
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
  const auto listeners = listeners_;
  for (const auto& f : listeners)
    World::Guarded("bound listener", f);
}

}  // namespace engine
