#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace scoreserver {

// Longest player name accepted, in characters (code points).
inline constexpr std::size_t kMaxNameChars = 32;

struct ParsedQuery {
  std::map<std::string, std::string, std::less<>> values;  // decoded keys and values
  std::string error;                                       // empty when the query is usable
};

// The query of a request target ("/path?a=1&b=2"): decoded values by key. A malformed
// escape, an empty key or a key given twice makes it unusable.
ParsedQuery ParseQuery(std::string_view target);

// 8-4-4-4-12 lower-case hexadecimal digits, as the game writes its device ids.
bool IsDeviceId(std::string_view text);
// A decimal 32-bit integer in its one canonical form: an optional '-' and at most 10 digits,
// no leading zero, no "-0", nothing else.
std::optional<int> ParseInt32(std::string_view text);
// Valid UTF-8 (shortest forms, no surrogates), no control characters, 1 to kMaxNameChars
// characters.
bool IsValidName(std::string_view text);

}  // namespace scoreserver
