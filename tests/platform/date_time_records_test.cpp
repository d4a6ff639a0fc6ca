/*
 * Checks wall-clock parsing and printing, the replaceable local clock, number formatting and the
 * reading of JSON lists into records. A failed date parse must leave its output alone; a failed
 * list read must return nothing and leave an error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/date_time.h"
#include "platform/format.h"
#include "platform/json/records.h"

namespace {

using engine::DateTime;

TEST(DateTime, ParsesWallClockTextsAndRejectsOthers) {
  DateTime t;
  ASSERT_TRUE(engine::TryParseDateTime("2027-02-28 23:59:59", t));
  EXPECT_EQ(engine::ToText(t), "2027-02-28 23:59:59");
  ASSERT_TRUE(engine::TryParseDateTime("2028-02-29T01:02:03", t));
  EXPECT_EQ(engine::ToText(t), "2028-02-29 01:02:03");
  ASSERT_TRUE(engine::TryParseDateTime("0001-01-01", t));
  // Seconds count from the start of year 1, so a date without a time lands on 0, the same value as
  // a default DateTime.
  EXPECT_EQ(t.seconds, 0);
  EXPECT_EQ(engine::ToText(DateTime{}), "0001-01-01 00:00:00");
  for (const char* bad : {"2027-02-29", "2027-13-01", "2027-01-01 24:00:00", "2027-1-01", "",
                          "2027-01-01 10:00", "2027-01-01 10:00:00Z", "abcd-01-01"}) {
    DateTime keep{42};
    EXPECT_FALSE(engine::TryParseDateTime(bad, keep)) << bad;
    EXPECT_EQ(keep.seconds, 42);
  }
  // Whole days across a leap day and a year boundary.
  const engine::TimeSpan s =
      DateTime::FromCivil(2029, 1, 1) - DateTime::FromCivil(2028, 2, 28, 0, 0, 1);
  // From 28 February 2028 to 1 January 2029 is 308 days, the leap day included. Starting one
  // second after midnight leaves 307 days, 23:59:59.
  EXPECT_EQ(s.Days(), 307);
  EXPECT_EQ(s.Hours(), 23);
  EXPECT_EQ(s.Minutes(), 59);
  EXPECT_EQ(s.Seconds(), 59);
}

TEST(DateTime, TheLocalClockCanBeReplaced) {
  engine::SetLocalClock([] { return DateTime::FromCivil(2030, 5, 6, 7, 8, 9); });
  EXPECT_EQ(engine::ToText(engine::LocalNow()), "2030-05-06 07:08:09");
  // Passing null brings back a running clock, so the fixed time does not leak into later tests of
  // the same process.
  engine::SetLocalClock(nullptr);
  EXPECT_GT(engine::LocalNow().seconds, DateTime::FromCivil(2020, 1, 1).seconds);
}

TEST(Format, ZeroPaddedKeepsTheSignInFront) {
  EXPECT_EQ(engine::FormatZeroPadded(3, 4), "0003");
  EXPECT_EQ(engine::FormatZeroPadded(-5, 4), "-0005");
  EXPECT_EQ(engine::FormatZeroPadded(123456, 4), "123456");
  EXPECT_EQ(engine::FormatThousands(2500000), "2,500,000");
}

struct Pair {
  int a;
  std::string b;
};

TEST(JsonRecords, ReadsListsWithCaseInsensitiveKeysAndChecksTypes) {
  const std::function<Pair(engine::json::RecordFields&)> read = [](engine::json::RecordFields& f) {
    // The second arguments are fallbacks, used when a key is absent or its value is null.
    return Pair{f.Int("a", -1), f.Text("b", "none")};
  };
  std::string error;
  auto list = engine::json::ReadRecordList<Pair>(R"([{"A":1,"b":"x"},{"b":null},{}])", read, error);
  ASSERT_TRUE(list) << error;
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].a, 1);
  EXPECT_EQ((*list)[0].b, "x");
  EXPECT_EQ((*list)[1].a, -1);
  EXPECT_EQ((*list)[1].b, "none");
  // A value of the wrong type fails the whole list instead of taking the fallback: 1.5 and "1" are
  // no Int, 2 is no Text, and 2147483648 is one past the largest int.
  for (const char* bad : {"", "[1]", R"([{"a":1.5}])", R"([{"a":"1"}])", R"([{"b":2}])",
                          R"([{"a":2147483648}])", R"({"a":1})", "[{\"a\":1}"}) {
    EXPECT_FALSE(engine::json::ReadRecordList<Pair>(bad, read, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
