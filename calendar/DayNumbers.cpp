// SPDX-License-Identifier: MIT
// Day numbers (see DayNumbers.h). The conversions count in eras of 400
// years of the proleptic Gregorian calendar, whose years begin in March so
// that the leap day falls at the end of one.
#include "calendar/DayNumbers.h"

namespace calendar {

namespace {

// The day number of 1 March of year 0 in the eras' reckoning.
constexpr int32_t MarchOfYearZero = 1721120;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

bool IsCalendarDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int Lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int length = Lengths[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= length;
}

int32_t DayNumber(const platform::CalendarDate& date) {
  const int year = date.month <= 2 ? date.year - 1 : date.year;
  const int era = year / 400;
  const int yearOfEra = year - era * 400;
  const int monthFromMarch = date.month > 2 ? date.month - 3 : date.month + 9;
  const int dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return MarchOfYearZero + era * 146097 + dayOfEra;
}

platform::CalendarDate DateOfDay(int32_t dayNumber) {
  const int32_t days = dayNumber - MarchOfYearZero;
  const int32_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int32_t dayOfEra = days - era * 146097;
  const int32_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int32_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  platform::CalendarDate date;
  date.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  date.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

Weekday WeekdayOf(int32_t dayNumber) {
  // Day number 0 was a Monday.
  return static_cast<Weekday>((dayNumber % 7 + 8) % 7);
}

std::optional<int32_t> DayNumberOf(int year, int month, int day) {
  if (!IsCalendarDate(year, month, day)) return std::nullopt;
  return DayNumber({month, day, year});
}

}  // namespace calendar
