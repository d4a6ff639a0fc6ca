/*
 * Parses and checks text taken from requests: it splits a query into decoded pairs and tests ids,
 * integers and names. The functions share no state and report bad input through their results: an
 * error text, false or an empty optional.
 */
#include "server/request_check.h"

#include <charconv>

#include "platform/net/url.h"

namespace scoreserver {

// Callers must look at error first, since pairs read before the failure remain in values. A target
// without '?' gives an empty map and no error.
ParsedQuery ParseQuery(std::string_view target) {
  ParsedQuery query;
  const auto mark = target.find('?');
  if (mark == std::string_view::npos) return query;
  std::string_view rest = target.substr(mark + 1);
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    // Splitting comes before decoding, so an escaped separator stays data: "a=1%262" gives the
    // value "1&2".
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    if (pair.empty()) continue;
    // Only the first '=' separates, so "a=b=c" gives the value "b=c"; without one the whole pair
    // is the key and the value is empty.
    const auto equals = pair.find('=');
    auto key = engine::PercentDecode(pair.substr(0, equals));
    auto value = engine::PercentDecode(equals == std::string_view::npos ? std::string_view{}
                                                                        : pair.substr(equals + 1));
    if (!key || !value) {
      query.error = "malformed query";
      return query;
    }
    if (key->empty()) {
      query.error = "empty key";
      return query;
    }
    // Keys are compared after decoding, so "a=1&%61=2" counts as a repeat.
    if (!query.values.emplace(std::move(*key), std::move(*value)).second) {
      query.error = "repeated key";
      return query;
    }
  }
  return query;
}

bool IsDeviceId(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

std::optional<int> ParseInt32(std::string_view text) {
  const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  // One spelling per number: "007" or "-0" would be stored as another text than was signed.
  if (digits.front() == '0' && (digits.size() > 1 || digits.size() != text.size())) {
    return std::nullopt;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Ten digits can still overflow: from_chars reports "2147483648" as out of range. The end check
  // refuses trailing text, as in "12a".
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool IsValidName(std::string_view text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      cp = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 41 = 233, code
      // point E9.
      cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by sequence length: C0 80 decodes to 0, below the 0x80 that two bytes
    // require, and is refused as an overlong form.
    if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;  // C0, DEL and C1 controls
    i += length;
    // The limit counts code points, not bytes, so 32 two-byte characters (64 bytes) still pass.
    if (++chars > kMaxNameChars) return false;
  }
  return chars > 0;
}

}  // namespace scoreserver
