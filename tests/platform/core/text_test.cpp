/*
 * Checks that a ValueText keeps a string's contents through a copy, and compares and concatenates
 * like that string, for lengths on both sides of the inline limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace {

using engine::Text;
using engine::ValueText;

TEST(ValueText, HoldsShortAndLongValuesAndComparesWithEveryTextKind) {
  const std::string shortest;
  const std::string fits(ValueText::kInline, 'a');
  // One character past kInline, so the loop meets both a text of exactly the inline size and one
  // beyond it.
  const std::string longer(ValueText::kInline + 1, 'b');
  for (const std::string& s : {shortest, fits, longer, std::string("12345")}) {
    const ValueText v(s);
    const ValueText copy = v;
    EXPECT_EQ(copy.view(), s);
    EXPECT_EQ(std::string(copy.c_str()), s);
    EXPECT_EQ(copy.size(), s.size());
    EXPECT_EQ(copy.empty(), s.empty());
    EXPECT_TRUE(copy == s);
    EXPECT_TRUE(copy == std::string_view(s));
    EXPECT_TRUE(copy == s.c_str());
    EXPECT_TRUE(copy == Text(s));
    EXPECT_TRUE(Text(s) == copy);
    EXPECT_FALSE(copy == s + "z");
    EXPECT_EQ("<" + copy + ">", "<" + s + ">");
  }
  EXPECT_TRUE(ValueText(static_cast<const char*>(nullptr)).empty());
}

}  // namespace
