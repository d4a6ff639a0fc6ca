#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Percent-encoding of one query value: the bytes of `value` (UTF-8) are kept when they are
// A-Z a-z 0-9 - . _ ~ and written as %XX (upper-case hex) otherwise.
std::string PercentEncode(std::string_view value);

// The inverse, for one query key or value: %XX gives its byte and '+' a space. Nothing when a
// '%' is not followed by two hexadecimal digits.
std::optional<std::string> PercentDecode(std::string_view text);

}  // namespace engine
