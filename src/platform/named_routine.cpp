/*
 * Keeps a table from routine names to the makers registered under them, and starts a routine by
 * asking a name's makers in registration order until one accepts the component.
 */
#include "platform/named_routine.h"

#include <map>
#include <vector>

#include "platform/log.h"

namespace engine {
namespace {

// Built on first use, so a registration made during another file's static initialisation already
// finds the table. The transparent std::less<> lets a string_view be looked up directly.
std::map<std::string, std::vector<NamedRoutines::Maker>, std::less<>>& Makers() {
  static std::map<std::string, std::vector<NamedRoutines::Maker>, std::less<>> makers;
  return makers;
}

}  // namespace

void NamedRoutines::Register(std::string name, Maker maker) {
  Makers()[std::move(name)].push_back(std::move(maker));
}

bool NamedRoutines::Has(std::string_view name) {
  return Makers().contains(name);
}

RoutineHandle NamedRoutines::Start(Component& target, std::string_view name,
                                   const BoundArgument& arg) {
  if (const auto it = Makers().find(name); it != Makers().end()) {
    // A copy: a routine may register others as it starts.
    const std::vector<Maker> makers = it->second;
    for (const Maker& make : makers) {
      if (std::optional<TimedRoutine> routine = make(target, arg)) {
        return target.StartRoutine(std::move(*routine));
      }
    }
  }
  Log::Error("No routine named " + std::string(name) + " on " + target.TypeName());
  return {};
}

}  // namespace engine
