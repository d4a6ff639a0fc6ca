#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// A wall-clock date and time, in whole seconds from 0001-01-01 00:00:00 (the zero date). It
// carries no zone: subtracting two of them gives the wall-clock difference.
struct DateTime {
  long long seconds = 0;

  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0);
  friend bool operator==(DateTime, DateTime) = default;
};

// A signed length of time in whole seconds, split into days, hours, minutes and seconds, each
// truncated toward zero (so a negative span has every part negative or zero).
struct TimeSpan {
  long long totalSeconds = 0;

  long long Days() const { return totalSeconds / 86400; }
  int Hours() const { return static_cast<int>(totalSeconds % 86400 / 3600); }
  int Minutes() const { return static_cast<int>(totalSeconds % 3600 / 60); }
  int Seconds() const { return static_cast<int>(totalSeconds % 60); }
};

inline TimeSpan operator-(DateTime a, DateTime b) {
  return TimeSpan{a.seconds - b.seconds};
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or with a 'T' between, read as local wall-clock time;
// false (and `out` untouched) for anything else or a date that does not exist.
bool TryParseDateTime(std::string_view text, DateTime& out);
// "YYYY-MM-DD HH:MM:SS".
std::string ToText(DateTime t);

// The device's current local wall-clock time. Tests put their own clock in place; an empty
// function restores the device's.
DateTime LocalNow();
void SetLocalClock(std::function<DateTime()> clock);

}  // namespace engine
