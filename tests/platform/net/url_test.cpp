/*
 * Checks percent-encoding with a table run in both directions, then the decoding rules that the
 * table can't show.
 */
#include "platform/net/url.h"

#include <gtest/gtest.h>

namespace {

TEST(PercentEncodeTest, KeepsUnreservedAndEscapesTheRest) {
  struct Case {
    const char* value;
    const char* encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"Ann", "Ann"},
      {"Ann & Bo", "Ann%20%26%20Bo"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a+b=c?d/e#f%", "a%2Bb%3Dc%3Fd%2Fe%23f%25"},
      {"\xC3\xA9", "%C3%A9"},
      {"0f3c2d1e-aaaa-4bbb-8ccc-0123456789ab", "0f3c2d1e-aaaa-4bbb-8ccc-0123456789ab"},
      {"621365BA865988753CB967A721056200", "621365BA865988753CB967A721056200"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::PercentEncode(c.value), c.encoded) << c.value;
    EXPECT_EQ(engine::PercentDecode(c.encoded), std::optional<std::string>(c.value));
  }
  // The explicit length keeps the NUL and the "b" after it; a plain literal would end at "a".
  EXPECT_EQ(engine::PercentEncode(std::string("a\0b", 3)), "a%00b");
}

TEST(PercentDecodeTest, PlusIsSpaceAndBrokenEscapesAreRefused) {
  EXPECT_EQ(engine::PercentDecode("Ann+Bo"), std::optional<std::string>("Ann Bo"));
  EXPECT_EQ(engine::PercentDecode("%c3%a9"), std::optional<std::string>("\xC3\xA9"));
  // An escape needs two hex digits, so these fail by ending early or by having "G" or a second "%"
  // where a digit belongs.
  for (const char* bad : {"%", "%4", "a%G0", "%%", "ab%2"}) {
    EXPECT_FALSE(engine::PercentDecode(bad)) << bad;
  }
}

}  // namespace
