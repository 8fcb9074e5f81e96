// SPDX-License-Identifier: MIT
// Dates of the Gregorian calendar as day numbers and back, for reckoning
// with dates of the past and the future (claim weeks, weeks ahead): the day
// number is the Julian day number Date2Julian gives (1 January 2000 is
// 2451545), and the day of the week follows from it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/Clock.h"

namespace calendar {

enum class Weekday { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// Whether month and day name a day of that year (years 1 to 9999).
bool IsCalendarDate(int year, int month, int day);

// The day number of a date (which must be a calendar date).
int32_t DayNumber(const platform::CalendarDate& date);

// The date of a day number.
platform::CalendarDate DateOfDay(int32_t dayNumber);

Weekday WeekdayOf(int32_t dayNumber);

// The day number of a calendar date, or nothing.
std::optional<int32_t> DayNumberOf(int year, int month, int day);

}  // namespace calendar
