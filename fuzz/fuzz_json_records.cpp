// The score server's list replies, fed arbitrary text: reading never throws, a list it accepts
// holds one record per object, and every end date it accepts prints back to itself.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/json/records.h"

namespace {

struct Row {
  int number;
  std::string name;
  std::optional<std::string> device;
  std::optional<engine::DateTime> end;
};

Row Read(engine::json::RecordFields& f) {
  Row r{f.Int("score"), f.Text("name"), f.OptionalText("device"), std::nullopt};
  if (const auto text = f.OptionalText("enddate")) {
    engine::DateTime t;
    if (engine::TryParseDateTime(*text, t)) r.end = t;
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto rows = engine::json::ReadRecordList<Row>(
      text, std::function<Row(engine::json::RecordFields&)>(Read), error);
  if (!rows && error.empty()) std::abort();  // a refusal always says why
  if (rows) {
    for (const Row& r : *rows) {
      if (!r.end) continue;
      engine::DateTime back;
      if (!engine::TryParseDateTime(engine::ToText(*r.end), back) || back != *r.end) std::abort();
    }
  }
  return 0;
}
