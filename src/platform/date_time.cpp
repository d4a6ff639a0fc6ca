/*
 * Converts between calendar dates, a count of seconds from 0001-01-01 and text, and supplies the
 * current local time. DaysFromCivil and the arithmetic in ToText are inverses, both using years
 * that start in March so that a leap day comes last. FromCivil checks no ranges; TryParseDateTime
 * does so before calling it. LocalNow prefers the function stored in Clock() and asks the system
 * only when that is empty.
 */
#include "platform/date_time.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace engine {

namespace {

// Days from 0001-01-01 to the given proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February belong to the previous March-based year.
  y -= m <= 2 ? 1 : 0;
  // Rounds down for negative years too, so yoe stays within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // (153 * month + 2) / 5 is the number of days before a month counted from March = 0: April gives
  // 31, May 61.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  // For 0001-01-01 the year is 0 and doy 306, so the sum below is 306 - 719468 + 719162 = 0.
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719162 days lie between 0001-01-01 and 1970-01-01; the algorithm counts from 1970-01-01.
  return era * 146097 + static_cast<long long>(doe) - 719468 + 719162;
}

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool Digits(std::string_view text, std::size_t at, std::size_t n, int& out) {
  if (at + n > text.size()) return false;
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  out = v;
  return true;
}

std::function<DateTime()>& Clock() {
  static std::function<DateTime()> clock;
  return clock;
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
  const long long days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return DateTime{days * 86400 + hour * 3600LL + minute * 60LL + second};
}

bool TryParseDateTime(std::string_view text, DateTime& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // The size test comes before text[4] and text[7] are read; Digits checks its own bounds.
  if (!Digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, mo) ||
      text[7] != '-' || !Digits(text, 8, 2, d))
    return false;
  if (text.size() != 10) {
    if (text.size() != 19 || (text[10] != ' ' && text[10] != 'T') || !Digits(text, 11, 2, h) ||
        text[13] != ':' || !Digits(text, 14, 2, mi) || text[16] != ':' || !Digits(text, 17, 2, s))
      return false;
  }
  // The month is tested before DaysInMonth, which uses it as a table index.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59)
    return false;
  out = DateTime::FromCivil(y, mo, d, h, mi, s);
  return true;
}

std::string ToText(DateTime t) {
  // Civil date from days since 0001-01-01 (the inverse of DaysFromCivil).
  const long long z =
      (t.seconds >= 0 ? t.seconds / 86400 : (t.seconds - 86399) / 86400) - 719162 + 719468;
  // Because z is rounded down, this is 0 to 86399 even before the zero date: -1 second gives
  // 86399, or 23:59:59 of the day before.
  const long long secs = t.seconds - (z + 719162 - 719468) * 86400;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
  // 400-year era.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
  const int daySecs = static_cast<int>(secs);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02d:%02d:%02d", y, m, d, daySecs / 3600,
                daySecs % 3600 / 60, daySecs % 60);
  return text;
}

DateTime LocalNow() {
  if (Clock()) return Clock()();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec);
}

void SetLocalClock(std::function<DateTime()> clock) {
  Clock() = std::move(clock);
}

}  // namespace engine
