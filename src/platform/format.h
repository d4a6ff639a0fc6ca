#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/math.h"

namespace engine {

// Invariant-culture texts: '.' as decimal separator, no locale involved anywhere.

std::string ToText(int v);
std::string ToText(long long v);
// Shortest text that reads back to the same value; plain digits for ordinary magnitudes
// (1e-5 <= |v| < 1e15), exponent form beyond. NaN, "Infinity", "-Infinity".
std::string ToText(float v);
std::string ToText(double v);

// Fixed number of decimals, rounding half away from zero on the shortest decimal form of v
// (so 2.675 gives "2.68"). Decimals outside [0, 99] are clamped, with a warning.
std::string FormatFixed(double v, int decimals);
// A vector as the engine's logs show it: "(1.00, 2.50, -3.00)".
std::string VectorText(const Vec3& v);
// "1,234,567".
std::string FormatThousands(long long v);
// At least `digits` digits, zero-padded, the sign before them: (-5, 4) gives "-0005".
std::string FormatZeroPadded(long long v, int digits);

namespace detail {

std::string FormatList(std::string_view pattern, std::span<const std::string> args);

template <class T>
std::string FormatArg(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return v ? "True" : "False";
  } else if constexpr (std::is_same_v<T, char>) {
    return std::string(1, v);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return ToText(static_cast<long long>(v));
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(static_cast<unsigned long long>(v));
  } else if constexpr (std::is_same_v<T, float>) {
    return ToText(v);
  } else if constexpr (std::is_floating_point_v<T>) {
    return ToText(static_cast<double>(v));
  } else if constexpr (std::is_pointer_v<T>) {
    static_assert(std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>,
                  "Format takes no pointers other than C strings");
    return v ? std::string(v) : std::string();
  } else {
    static_assert(std::is_convertible_v<const T&, std::string_view>,
                  "Format takes texts, numbers and bools");
    return std::string(std::string_view(v));
  }
}

}  // namespace detail

// Positional placeholders: Format("{0} of {1}", 3, "five"). "{{" and "}}" are literal braces.
// A placeholder that names no argument, or is not a plain index, is kept as written.
template <class... A>
std::string Format(std::string_view pattern, const A&... args) {
  const std::string texts[] = {std::string(), detail::FormatArg(args)...};
  return detail::FormatList(pattern, std::span<const std::string>(texts).subspan(1));
}

// Blanks around the number are allowed; anything else makes the parse fail and leaves `out`
// untouched. Integers: optional sign and decimal digits, range checked.
bool TryParseInt(std::string_view text, int& out);
bool TryParseLong(std::string_view text, long long& out);
// Decimal or exponent notation ("1", "-0.5", ".5", "1e3"); no NaN or infinities.
bool TryParseFloat(std::string_view text, float& out);
int ParseIntOr(std::string_view text, int fallback);
float ParseFloatOr(std::string_view text, float fallback);

// "mm:ss" of a time in seconds: whole minutes (not wrapped at an hour, at least two digits)
// and the whole seconds modulo 60; negative times read as 0.
std::string FormatMinutesSeconds(float seconds);

}  // namespace engine
