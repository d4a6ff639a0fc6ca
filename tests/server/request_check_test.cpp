/*
 * Checks how a raw request target is split and decoded into keys and values, and how single values
 * are then judged as device ids, 32-bit integers or names. ParseQuery reports trouble as an error
 * text, ParseInt32 as an empty optional, and the two validators as a bool. The tests share no
 * state, and their loops print the input that failed.
 */
#include "server/request_check.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using namespace scoreserver;

TEST(ParseQueryTest, DecodesValuesAndRefusesRepeatsAndBadEscapes) {
  // The escaped ampersand has to stay inside the name, so the query must be split into pairs
  // before the values are decoded. A key with nothing after "=" and a key without "=" both give an
  // empty value.
  const ParsedQuery q = ParseQuery("/x?name=Ann%20%26%20Bo&score=120&empty=&flag&plus=a+b");
  EXPECT_EQ(q.error, "");
  EXPECT_EQ(q.values.at("name"), "Ann & Bo");
  EXPECT_EQ(q.values.at("score"), "120");
  EXPECT_EQ(q.values.at("empty"), "");
  EXPECT_EQ(q.values.at("flag"), "");
  EXPECT_EQ(q.values.at("plus"), "a b");
  EXPECT_TRUE(ParseQuery("/x").values.empty());
  EXPECT_TRUE(ParseQuery("/x?").error.empty());

  struct Case {
    const char* target;
    const char* error;
  };
  const Case refused[] = {
      {"/x?a=1&a=2", "repeated key"},
      {"/x?a=1&%61=2", "repeated key"},  // the same key once
                                         // decoded
      {"/x?a=%zz", "malformed query"},
      {"/x?a=%4", "malformed query"},
      {"/x?=1", "empty key"},
  };
  for (const Case& c : refused)
    EXPECT_EQ(ParseQuery(c.target).error, c.error) << c.target;
}

TEST(RequestValuesTest, DeviceIds) {
  EXPECT_TRUE(IsDeviceId("0f3c2d1e-1111-4222-8333-0123456789ff"));
  // These differ from the valid id in length, letter case, a missing hyphen or a digit outside the
  // hexadecimal range.
  for (const char* bad :
       {"", "0f3c2d1e-1111-4222-8333-0123456789f", "0f3c2d1e-1111-4222-8333-0123456789fff",
        "0F3C2D1E-1111-4222-8333-0123456789FF", "0f3c2d1e11111-4222-8333-0123456789f",
        "0f3c2d1e-1111-4222-8333-0123456789fg", "' OR 1=1 --------------------------"}) {
    EXPECT_FALSE(IsDeviceId(bad)) << bad;
  }
}

TEST(RequestValuesTest, Int32) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // An empty optional keeps a refusal apart from a real 0. The two limits are accepted, while
  // 2147483648, one above the upper one, must be refused and not wrap round to a negative number.
  const Case cases[] = {
      {"0", 0},
      {"120", 120},
      {"-5", -5},
      {"007", std::nullopt},  // leading zeros and "-0" would be stored as another text
      {"00", std::nullopt},
      {"-0", std::nullopt},
      {"-05", std::nullopt},
      {"-10", -10},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+5", std::nullopt},
      {"12a", std::nullopt},
      {" 1", std::nullopt},
      {"1.5", std::nullopt},
      {"00000000001", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseInt32(c.text), c.value) << c.text;
}

TEST(RequestValuesTest, Names) {
  const std::string longest(kMaxNameChars, 'a');
  // Each of these characters takes two bytes, so this name has twice kMaxNameChars bytes and is
  // still valid: the limit counts characters. One more of them makes it too long, as the refused
  // list shows.
  std::string longestWide;
  for (std::size_t i = 0; i < kMaxNameChars; ++i)
    longestWide += "\xC3\xA9";
  for (const std::string& good :
       {std::string("Ann"), std::string("Ann & Bo"), std::string("_UserName"), longest, longestWide,
        std::string("\xF0\x9F\x98\x80")}) {
    EXPECT_TRUE(IsValidName(good)) << good;
  }
  // The string with a zero byte needs its explicit length of 6. Built from the literal alone it
  // would end at "Ann", which is a valid name.
  const std::string bad[] = {
      "",
      longest + "a",
      longestWide + "\xC3\xA9",
      "Ann\nBo",
      std::string("Ann\0Bo", 6),
      "Ann\x7F",
      "\xC2\x85",          // a C1 control
      "\xC3",              // cut short
      "\xC0\xAF",          // overlong
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xFF",
  };
  for (const std::string& b : bad)
    EXPECT_FALSE(IsValidName(b)) << b;
}

}  // namespace
