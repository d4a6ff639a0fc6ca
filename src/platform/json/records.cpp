/*
 * Parses reply text as a JSON array and hands its objects, one after another, to a callback
 * through a reader of named fields. The walk owns the parsed document and a reader only points
 * into it, so a reader must not outlive the callback it was passed to. Getters answer a bad value
 * with the default and record an error; the walk stops at the first callback that returns false
 * and prefixes that error with the entry's index.
 */
#include "platform/json/records.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace engine::json {

namespace {

bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters fold, 'A' (65) to 'a' (97); other bytes, such as UTF-8 sequences, must
    // match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

const nlohmann::json& Object(const void* p) {
  return *static_cast<const nlohmann::json*>(p);
}

}  // namespace

const void* RecordFields::Find(std::string_view key) const {
  const nlohmann::json& object = Object(object_);
  // An exact match first, then the first key equal without regard to case.
  if (auto it = object.find(key); it != object.end()) return it->is_null() ? nullptr : &*it;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (SameKey(it.key(), key)) return it->is_null() ? nullptr : &*it;
  }
  return nullptr;
}

void RecordFields::Fail(std::string error) {
  // The first error wins, so the message names the field that went wrong first even if the
  // callback reads on.
  if (error_.empty()) error_ = std::move(error);
}

int RecordFields::Int(std::string_view key, int def) {
  const auto* v = static_cast<const nlohmann::json*>(Find(key));
  if (v == nullptr) return def;
  if (v->is_number_integer()) {
    // The parser stores non-negative literals as unsigned, so each kind has its own range check:
    // 2147483648 is refused here. 3.0 never gets this far, because it is stored as a float.
    if (v->is_number_unsigned()) {
      const auto u = v->get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return static_cast<int>(u);
    } else {
      const auto i = v->get<std::int64_t>();
      if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
        return static_cast<int>(i);
    }
    Fail("\"" + std::string(key) + "\" is out of range");
    return def;
  }
  Fail("\"" + std::string(key) + "\" is not an integer");
  return def;
}

std::string RecordFields::Text(std::string_view key, std::string def) {
  std::optional<std::string> v = OptionalText(key);
  return v ? *v : def;
}

std::optional<std::string> RecordFields::OptionalText(std::string_view key) {
  const auto* v = static_cast<const nlohmann::json*>(Find(key));
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) {
    Fail("\"" + std::string(key) + "\" is not a text");
    return std::nullopt;
  }
  return v->get<std::string>();
}

bool ForEachRecord(std::string_view text, const std::function<bool(RecordFields&)>& each,
                   std::string& error) {
  // With exceptions off, malformed text comes back as a discarded value.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "the reply is not JSON";
    return false;
  }
  if (!doc.is_array()) {
    error = "the reply is not a JSON array";
    return false;
  }
  for (std::size_t i = 0; i < doc.size(); ++i) {
    if (!doc[i].is_object()) {
      error = "entry " + std::to_string(i) + " is not an object";
      return false;
    }
    RecordFields fields(&doc[i]);
    if (!each(fields)) {
      error = "entry " + std::to_string(i) + ": " + fields.Error();
      return false;
    }
  }
  return true;
}

}  // namespace engine::json
