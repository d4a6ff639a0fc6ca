#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::json {

// One JSON object of a record list, read field by field. Keys match without regard to case;
// a missing key (or a null) gives the default. A value of the wrong kind or out of range marks
// the record bad and gives the default.
class RecordFields {
 public:
  explicit RecordFields(const void* object) : object_(object) {}

  int Int(std::string_view key, int def = 0);
  std::string Text(std::string_view key, std::string def = std::string());
  // Present and not null.
  std::optional<std::string> OptionalText(std::string_view key);

  // Empty while every field read so far was sound.
  const std::string& Error() const { return error_; }
  // For readers with their own conversions.
  void Fail(std::string error);

 private:
  const void* Find(std::string_view key) const;

  const void* object_;
  std::string error_;
};

// Reads `text` as a JSON array of objects, building one record from each. Never throws: text
// that is not such an array, or any record with a bad field, gives nullopt and the reason in
// `error`.
template <class T>
std::optional<std::vector<T>> ReadRecordList(std::string_view text,
                                             const std::function<T(RecordFields&)>& build,
                                             std::string& error);

// The untyped walk the template rests on.
bool ForEachRecord(std::string_view text, const std::function<bool(RecordFields&)>& each,
                   std::string& error);

template <class T>
std::optional<std::vector<T>> ReadRecordList(std::string_view text,
                                             const std::function<T(RecordFields&)>& build,
                                             std::string& error) {
  std::vector<T> out;
  const bool ok = ForEachRecord(
      text,
      [&](RecordFields& fields) {
        T record = build(fields);
        if (!fields.Error().empty()) return false;
        out.push_back(std::move(record));
        return true;
      },
      error);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace engine::json
