// SPDX-License-Identifier: MIT
#include "calendar/Calendar.h"

#include <cstdlib>

#include "text/NumberText.h"

namespace calendar {

namespace {

// A field of a date text read as a 16-bit whole number (halves to even).
int16_t DateField(std::string_view dateText, std::size_t first, std::size_t count) {
  // A text that ends before the field reads as 0, so a date without a year makes Date2Julian throw
  // YearTooEarly.
  if (first >= dateText.size()) return 0;
  std::string_view piece = dateText.substr(first, count);
  double value = text::RoundHalfEven(text::ReadNumber(piece));
  // Clamped before the cast, since converting an out-of-range double to int16_t is undefined.
  if (value > 32767.0) value = 32767.0;
  if (value < -32768.0) value = -32768.0;
  return static_cast<int16_t>(value);
}

}  // namespace

int32_t Date2Julian(std::string_view dateText) {
  int16_t month = DateField(dateText, 0, 2);
  int16_t day = DateField(dateText, 3, 2);
  int16_t year = DateField(dateText, 6, std::string_view::npos);
  if (year < 1583) throw YearTooEarly();
  int16_t m;
  // Years are counted from March, so that a leap day comes last: January and February become
  // months 10 and 11 of the year before.
  if (month > 2) {
    m = static_cast<int16_t>(month - 3);
  } else {
    m = static_cast<int16_t>(month + 9);
    year = static_cast<int16_t>(year - 1);
  }
  int16_t c = static_cast<int16_t>(year / 100);
  int16_t ya = static_cast<int16_t>(year % 100);
  // For 01-01-2000, m is 10, c 19 and ya 99: 693960 + 36159 + 306 + 1 + 1721119 = 2451545.
  int32_t result = (146097 * static_cast<int32_t>(c)) / 4 + (1461 * static_cast<int32_t>(ya)) / 4 +
                   static_cast<int16_t>((153 * m + 2) / 5) + day + 1721119;
  return result;
}

std::string MakeDateText(int16_t month, int16_t day, int16_t year) {
  auto digits = [](int16_t value) { return text::FileNumberText(value).substr(1); };
  auto right = [](std::string s, std::size_t n) { return s.substr(s.size() - n); };
  return right("0" + digits(month), 2) + "-" + right("0" + digits(day), 2) + "-" +
         right("000" + digits(year), 4);
}

// Counts from December 31 before the century's "00" year, so 01-01-2000 gives 1. Years before 1600
// throw YearTooEarly, as their base year is 1499.
int32_t DaysIntoCentury(std::string_view dateText) {
  int16_t year = DateField(dateText, 6, std::string_view::npos);
  int16_t baseYear = static_cast<int16_t>(year - (year % 100) - 1);
  std::string baseText = MakeDateText(12, 31, baseYear);
  int32_t base = Date2Julian(baseText);
  int32_t date = Date2Julian(dateText);
  return std::abs(base - date);
}

// For 01-15-2024, 8781 days give w = 1254, hence week 7 of the year, 8 of the quarter and 5 of the
// cycle.
ScheduleNumbers ComputeSchedule(std::string_view dateText) {
  ScheduleNumbers numbers;
  numbers.centuryDays = DaysIntoCentury(dateText);
  numbers.centuryWeeks = static_cast<float>(static_cast<double>(numbers.centuryDays) / 7.0);
  int32_t w = static_cast<int32_t>(text::RoundHalfEven(static_cast<double>(numbers.centuryWeeks)));
  numbers.weekOfYear = static_cast<int16_t>(w % 52 + 1);
  numbers.weekOfQuarter = static_cast<int16_t>(numbers.weekOfYear % 13 + 1);
  numbers.cycleWeek = static_cast<int16_t>(w % 5 + 1);
  return numbers;
}

// Quarters turn at weeks 13, 26 and 39, where weekOfQuarter is 1; the % 4 puts week 52 back in
// quarter 1.
int16_t QuarterOfYear(int16_t weekOfYear) {
  return static_cast<int16_t>((weekOfYear / 13) % 4 + 1);
}

std::string TodayText(platform::Clock& clock) {
  platform::CalendarDate today = clock.Today();
  return MakeDateText(static_cast<int16_t>(today.month), static_cast<int16_t>(today.day),
                      static_cast<int16_t>(today.year));
}

}  // namespace calendar
