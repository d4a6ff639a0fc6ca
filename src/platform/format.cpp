/*
 * Turns numbers, vectors and numbered patterns into text and parses numbers back. FloatText writes
 * the shortest digits that read back as the same value; FormatFixed starts from such digits too,
 * but rounds them itself as decimal text. The parsers trim blanks, insist on using up all the
 * remaining text and leave the output untouched on failure, which the fallback versions build on.
 */
#include "platform/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/log.h"

namespace engine {
namespace {

// Large enough for the longest fixed form of any double (subnormals need ~330 chars).
constexpr std::size_t kNumberBuffer = 400;
constexpr int kMaxDecimals = 99;

template <class F>
std::string NonFiniteText(F v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-Infinity" : "Infinity";
}

template <class F>
std::string FloatText(F v) {
  if (!std::isfinite(v)) return NonFiniteText(v);
  const F a = std::fabs(v);
  // Zero and magnitudes from 1e-5 up to, but not including, 1e15 are written out in full; others
  // get an exponent, so 1e15 becomes "1e+15".
  const bool plain = a == F(0) || (a >= F(1e-5) && a < F(1e15));
  char buf[kNumberBuffer];
  const auto r = std::to_chars(buf, buf + sizeof buf, v,
                               plain ? std::chars_format::fixed : std::chars_format::scientific);
  return std::string(buf, r.ptr);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

template <class I>
bool ParseInteger(std::string_view text, I& out) {
  std::string_view s = Trim(text);
  // from_chars takes '-' but not '+'.
  const bool plus = !s.empty() && s.front() == '+';
  if (plus) s.remove_prefix(1);
  std::string_view digits = s;
  if (!plus && !digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  // Refuses an empty text, a lone sign, inner blanks and a second sign: in "+-5" the '-' is still
  // among the digits here.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return false;
  I value{};
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  // A value too large for the type ends here as well, such as "2147483648" for a 32-bit int.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = value;
  return true;
}

// Adds one unit in the last place of a string of decimal digits.
void IncrementDigits(std::string& digits) {
  // Carries from the right: "199" becomes "200", while "999" becomes "1000", one digit longer,
  // which callers must allow for.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string ToText(int v) {
  return ToText(static_cast<long long>(v));
}

std::string ToText(long long v) {
  // The longest value, the most negative one, takes 20 characters.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string ToText(float v) {
  return FloatText(v);
}
std::string ToText(double v) {
  return FloatText(v);
}

// Appended piece by piece: the chained operator+ form trips a false restrict warning in
// optimised builds of this compiler.
std::string VectorText(const Vec3& v) {
  std::string out;
  out.reserve(32);
  out += '(';
  out += FormatFixed(v.x, 2);
  out += ", ";
  out += FormatFixed(v.y, 2);
  out += ", ";
  out += FormatFixed(v.z, 2);
  out += ')';
  return out;
}

std::string FormatFixed(double v, int decimals) {
  if (decimals < 0 || decimals > kMaxDecimals) {
    Log::Warning("FormatFixed: decimals " + ToText(decimals) + " clamped to [0, 99]");
    decimals = std::clamp(decimals, 0, kMaxDecimals);
  }
  if (!std::isfinite(v)) return NonFiniteText(v);

  char buf[kNumberBuffer];
  // Rounding works on the shortest decimal digits, not the exact binary value. 2.675 is stored
  // slightly below that, yet gives "2.68" at two decimals. The sign is left out here and decided
  // at the end.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
  const std::string_view shortest(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t dot = shortest.find('.');
  std::string whole(shortest.substr(0, dot));
  std::string fraction = dot == std::string_view::npos ? "" : std::string(shortest.substr(dot + 1));

  const auto kept = static_cast<std::size_t>(decimals);
  if (fraction.size() > kept) {
    // Halves round away from zero, since the digits carry no sign.
    const bool roundUp = fraction[kept] >= '5';
    fraction.resize(kept);
    if (roundUp) {
      // Joined so that a carry can cross the decimal point: 9.996 at two decimals is "999", then
      // "1000", split again into "10" and "00". Counting the split from the end keeps it right
      // when a digit is added.
      std::string all = whole + fraction;
      IncrementDigits(all);
      whole = all.substr(0, all.size() - kept);
      fraction = all.substr(all.size() - kept);
    }
  }
  // Fills up short fractions, so 1.5 at two decimals becomes "1.50".
  fraction.resize(kept, '0');

  // No "-0.00": a value that rounds to zero has no sign.
  const bool nonZero = (whole + fraction).find_first_not_of('0') != std::string::npos;
  std::string out = v < 0 && nonZero ? "-" : "";
  out += whole;
  if (kept > 0) out += "." + fraction;
  return out;
}

std::string FormatThousands(long long v) {
  // The magnitude in unsigned arithmetic, so the most negative value has one too.
  const unsigned long long magnitude =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  const std::string digits = std::to_string(magnitude);
  std::string out = v < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes wherever a multiple of three digits is left: 1234567 gets one with 6 left and
    // one with 3 left, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string FormatZeroPadded(long long v, int digits) {
  const unsigned long long magnitude =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string text = std::to_string(magnitude);
  // The width counts digits without the sign, so -5 at width 3 gives "-005". Longer numbers are
  // not cut.
  if (static_cast<int>(text.size()) < digits) text.insert(0, digits - text.size(), '0');
  return v < 0 ? "-" + text : text;
}

namespace detail {

// Replaces {0}, {1} and so on with the arguments and doubled braces with single ones. With "a" and
// "b", the pattern "{0}: {{{1}}}" gives "a: {b}". Inserted text is not scanned again, so braces
// inside an argument stay as they are.
std::string FormatList(std::string_view pattern, std::span<const std::string> args) {
  std::string out;
  out.reserve(pattern.size());
  const std::size_t n = pattern.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = pattern[i];
    // Tested before placeholders, so "{{0}}" gives the literal "{0}".
    if ((c == '{' || c == '}') && i + 1 < n && pattern[i + 1] == c) {
      out += c;
      i += 2;
      continue;
    }
    if (c == '{') {
      std::size_t j = i + 1;
      std::size_t index = 0;
      while (j < n && IsDigit(pattern[j])) {
        // Saturates at args.size(): any larger index is out of range anyway.
        index = std::min(index * 10 + static_cast<std::size_t>(pattern[j] - '0'), args.size());
        ++j;
      }
      if (j > i + 1 && j < n && pattern[j] == '}') {
        if (index < args.size()) {
          out += args[index];
        } else {
          // An index without an argument leaves the placeholder in the output as written.
          out += pattern.substr(i, j + 1 - i);
        }
        i = j + 1;
        continue;
      }
    }
    // Ordinary characters end up here, and so do braces that form no placeholder, such as the one
    // in "{x}".
    out += c;
    ++i;
  }
  return out;
}

}  // namespace detail

bool TryParseInt(std::string_view text, int& out) {
  return ParseInteger(text, out);
}
bool TryParseLong(std::string_view text, long long& out) {
  return ParseInteger(text, out);
}

bool TryParseFloat(std::string_view text, float& out) {
  std::string_view s = Trim(text);
  const bool plus = !s.empty() && s.front() == '+';
  if (plus) s.remove_prefix(1);
  // from_chars would also take "inf" and "nan"; a second sign after '+' is refused here.
  const auto allowed = [](char c) {
    return IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
  };
  if (s.empty() || !std::all_of(s.begin(), s.end(), allowed)) return false;
  if (plus && (s.front() == '+' || s.front() == '-')) return false;
  float value = 0.0f;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  // The character test lets through texts such as "1.2.3" or "1e"; from_chars stops partway
  // through them, and the unread tail refuses them here.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = value;
  return true;
}

int ParseIntOr(std::string_view text, int fallback) {
  int value = 0;
  return TryParseInt(text, value) ? value : fallback;
}

float ParseFloatOr(std::string_view text, float fallback) {
  float value = 0.0f;
  return TryParseFloat(text, value) ? value : fallback;
}

std::string FormatMinutesSeconds(float seconds) {
  // Zero, negative values and NaN all fail the comparison and show as "00:00". Fractions are
  // dropped, and minutes run on past 59: 3725.9 gives "62:05".
  const long long whole = seconds > 0.0f ? static_cast<long long>(seconds) : 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", whole / 60, whole % 60);
  return buffer;
}

}  // namespace engine
