/*
 * Pins the exact text that number formatting and placeholder substitution produce, and what the
 * parsers accept, using tables of input and expected result. Parsers write their output only on
 * success, so the tables preset a marker value and check that it survives a failure. Formatting
 * and parsing meet in the round-trip test, where the shortest text of a float must still read back
 * as the same float.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <utility>

#include <cmath>
#include <limits>
#include <string>

#include "platform/text.h"
#include "support/log_capture.h"

namespace {

using engine::Format;
using engine::FormatFixed;
using engine::ToText;

TEST(ToTextTest, Integers) {
  EXPECT_EQ(ToText(0), "0");
  EXPECT_EQ(ToText(-42), "-42");
  EXPECT_EQ(ToText(std::numeric_limits<int>::min()), "-2147483648");
  EXPECT_EQ(ToText(std::numeric_limits<long long>::max()), "9223372036854775807");
}

TEST(ToTextTest, FloatsAreShortestAndPlain) {
  struct Case {
    float value;
    const char* text;
  };
  // The text has just enough digits to identify the float, so 0.1f prints as 0.1 and not as its
  // longer stored value. 0.0001 stays plain while 1e-7 and 1e20 switch to an exponent, and
  // negative zero keeps its sign.
  const Case cases[] = {
      {1.0f, "1"},           {0.5f, "0.5"},   {-2.25f, "-2.25"},       {0.1f, "0.1"},
      {3.14159f, "3.14159"}, {100.0f, "100"}, {123456.7f, "123456.7"}, {0.0001f, "0.0001"},
      {0.0f, "0"},           {-0.0f, "-0"},   {1e20f, "1e+20"},        {1e-7f, "1e-07"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToText(c.value), c.text) << c.text;
}

TEST(ToTextTest, NonFinite) {
  EXPECT_EQ(ToText(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(ToText(std::numeric_limits<float>::infinity()), "Infinity");
  EXPECT_EQ(ToText(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(ToTextTest, FloatsRoundTrip) {
  // 16777217 is one past 2^24 and has no float of its own; it is stored as 16777216, and the round
  // trip is compared with that stored value.
  const float values[] = {0.1f, 1.0f / 3.0f, -123.456f, 16777217.0f, 1e-5f, 7e14f, 1e30f};
  for (float v : values) {
    float back = 0.0f;
    ASSERT_TRUE(engine::TryParseFloat(ToText(v), back)) << ToText(v);
    EXPECT_EQ(back, v) << ToText(v);
  }
  EXPECT_EQ(ToText(0.1), "0.1");
  EXPECT_EQ(ToText(1.0 / 3.0), "0.3333333333333333");
}

TEST(FormatFixedTest, RoundsHalfAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 2.675 and 9.995 are stored slightly below their written values, yet must round up as the
  // decimal text suggests; rounding the exact binary value would give 2.67 and 9.99. A negative
  // number that rounds to zero, such as -0.001, loses its sign.
  const Case cases[] = {
      {1.0, 2, "1.00"},
      {2.675, 2, "2.68"},
      {0.125, 2, "0.13"},
      {-0.125, 2, "-0.13"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {9.995, 2, "10.00"},
      {999.9, 0, "1000"},
      {-0.001, 2, "0.00"},
      {-0.0, 1, "0.0"},
      {1234.5, 1, "1234.5"},
      {0.05, 1, "0.1"},
      {1e20, 1, "100000000000000000000.0"},
      {0.000123, 5, "0.00012"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.text;
}

TEST(FormatFixedTest, NonFiniteAndBadDecimals) {
  EXPECT_EQ(FormatFixed(std::nan(""), 2), "NaN");
  EXPECT_EQ(FormatFixed(-INFINITY, 2), "-Infinity");
  LogCapture log;
  // Negative decimals count as 0 and log one warning, so 1.5 becomes 2. The capture must exist
  // before the call to see it.
  EXPECT_EQ(FormatFixed(1.5, -3), "2");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

TEST(FormatThousandsTest, GroupsByThree) {
  EXPECT_EQ(engine::FormatThousands(0), "0");
  EXPECT_EQ(engine::FormatThousands(999), "999");
  EXPECT_EQ(engine::FormatThousands(1234), "1,234");
  EXPECT_EQ(engine::FormatThousands(-1234567), "-1,234,567");
  // The magnitude of this value does not fit in a long long, so an implementation that simply
  // negates it first would overflow.
  EXPECT_EQ(engine::FormatThousands(std::numeric_limits<long long>::min()),
            "-9,223,372,036,854,775,808");
}

TEST(FormatTest, ArgumentKinds) {
  const std::string s = "str";
  const std::string_view sv = "view";
  const char* cs = "cstr";
  const char* none = nullptr;
  EXPECT_EQ(Format("{0} {1} {2} {3}", s, sv, cs, "lit"), "str view cstr lit");
  EXPECT_EQ(Format("{0}|{1}|{2}|{3}|{4}", 7, -3LL, 2u, 0.5f, 2.25), "7|-3|2|0.5|2.25");
  EXPECT_EQ(Format("{0} {1}", true, false), "True False");
  // A null C string formats as nothing, and a char as its character, not its code.
  EXPECT_EQ(Format("[{0}]{1}", none, 'x'), "[]x");
  EXPECT_EQ(Format("{0}", engine::Text("interned")), "interned");
}

TEST(FormatTest, Placeholders) {
  struct Case {
    const char* pattern;
    const char* text;
  };
  // Only indexes 0 and 1 have arguments here. An index without an argument, one too large for any
  // integer type, or a malformed placeholder stays in the text as written. Doubled braces collapse
  // to one, so {{0}} yields a literal {0} and is not replaced.
  const Case cases[] = {
      {"{1} before {0}", "b before a"},
      {"{0}{0}", "aa"},
      {"no placeholders", "no placeholders"},
      {"{{0}} {0}", "{0} a"},
      {"}}{{", "}{"},
      {"{2} {10} {99999999999999999999999}", "{2} {10} {99999999999999999999999}"},
      {"{x} {} { 0} {0", "{x} {} { 0} {0"},
      {"lone { and }", "lone { and }"},
      {"{", "{"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.pattern, "a", "b"), c.text) << c.pattern;
  EXPECT_EQ(Format("{0}"), "{0}");
}

TEST(ParseTest, Integers) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // Surrounding whitespace, one sign and leading zeros are accepted. What remains must be decimal
  // digits only and fit an int, so "1,000", "0x10" and 2147483648 fail.
  const Case cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-17", true, -17},
      {"+5", true, 5},
      {"  12\t\n", true, 12},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, std::numeric_limits<int>::min()},
      {"007", true, 7},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"+-1", false, 0},
      {"1 2", false, 0},
      {"12a", false, 0},
      {"1.0", false, 0},
      {"0x10", false, 0},
      {"1,000", false, 0},
  };
  for (const Case& c : cases) {
    int out = -99;
    EXPECT_EQ(engine::TryParseInt(c.text, out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.ok ? c.value : -99) << '"' << c.text << '"';
  }
  EXPECT_EQ(engine::ParseIntOr("x", 3), 3);
  EXPECT_EQ(engine::ParseIntOr(" 8 ", 3), 8);
}

TEST(ParseTest, Longs) {
  long long out = 0;
  EXPECT_TRUE(engine::TryParseLong("-9223372036854775808", out));
  EXPECT_EQ(out, std::numeric_limits<long long>::min());
  EXPECT_TRUE(engine::TryParseLong("4000000000", out));
  EXPECT_EQ(out, 4000000000LL);
  EXPECT_FALSE(engine::TryParseLong("9223372036854775808", out));
  // The failed parse of a number one past the maximum leaves the previous result in place.
  EXPECT_EQ(out, 4000000000LL);
}

TEST(ParseTest, Floats) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  };
  // An exponent and a bare point on either side of the digits are accepted. "NaN" is refused
  // although ToText prints it, so non-finite values do not round-trip. 1e39 fails because the
  // largest float is about 3.4e38.
  const Case cases[] = {
      {"1", true, 1.0f},    {"-0.5", true, -0.5f},   {"1e3", true, 1000.0f}, {".5", true, 0.5f},
      {"+2.5", true, 2.5f}, {" 3.25 ", true, 3.25f}, {"1E-2", true, 0.01f},  {"5.", true, 5.0f},
      {"", false, 0},       {"abc", false, 0},       {"1,5", false, 0},      {"1.5x", false, 0},
      {"1e", false, 0},     {".", false, 0},         {"-", false, 0},        {"+-1", false, 0},
      {"NaN", false, 0},    {"inf", false, 0},       {"0x1p3", false, 0},    {"1e39", false, 0},
      {"1 .5", false, 0},
  };
  for (const Case& c : cases) {
    float out = -99.0f;
    EXPECT_EQ(engine::TryParseFloat(c.text, out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.ok ? c.value : -99.0f) << '"' << c.text << '"';
  }
  EXPECT_EQ(engine::ParseFloatOr("1,5", 2.0f), 2.0f);
  EXPECT_EQ(engine::ParseFloatOr("-1.5", 2.0f), -1.5f);
}

TEST(Format, MinutesAndSecondsDoNotWrapWholeMinutes) {
  // Fractions are dropped, so 125.5 is 2 * 60 + 5 and gives 02:05. Negative times show as 00:00,
  // and minutes run on past 59: 6000 s is 100:00.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "00:00"},  {9.99f, "00:09"},   {60.0f, "01:00"},    {125.5f, "02:05"},
      {-3.0f, "00:00"}, {3600.0f, "60:00"}, {6000.0f, "100:00"},
  };
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(engine::FormatMinutesSeconds(seconds), text) << seconds;
}

}  // namespace
