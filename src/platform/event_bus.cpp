/*
 * Keeps what EventBus shares across record types: a single nesting counter, so chains that
 * alternate between types still reach the limit, and the error reports.
 */
#include "platform/event_bus.h"

#include <string>

#include "platform/log.h"
#include "platform/object.h"

namespace engine::bus_detail {

int& Depth() {
  static int depth = 0;
  return depth;
}

void ReportDropped(const std::type_info& type) {
  Log::Error("event bus: nested raises went deeper than 64; " + TypeNameOf(type) +
             " raise dropped");
}

void ReportHandlerError(const std::type_info& type, const char* what) {
  Log::Error("event handler for " + TypeNameOf(type) + " failed: " + what);
}

}  // namespace engine::bus_detail
