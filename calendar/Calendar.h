// SPDX-License-Identifier: MIT
// Calendar and schedule numbers. The week counts of the program are not
// calendar weeks: they count whole weeks from the last day of the previous
// century and cut that count into cycles of 52, 13 and 5 weeks, so they run
// on across year ends.
//
// DateText: "mm-dd-yyyy" (month, day, year with leading zeros).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace calendar {

// Thrown by Date2Julian for a year below 1583; the program writes
// YearTooEarlyMessage at the cursor and ends.
struct YearTooEarly : std::runtime_error {
  YearTooEarly() : std::runtime_error("Date2Julian: Year is less than 1583") {}
};
inline constexpr std::string_view YearTooEarlyMessage = "Date2Julian: Year is less than 1583";

// The Julian day number of a Gregorian date text (1 January 2000 is
// 2451545). Throws YearTooEarly for a year below 1583.
int32_t Date2Julian(std::string_view dateText);

// "mm-dd-yyyy" from month, day and year (signs dropped, cut to 2, 2, 4 digits).
std::string MakeDateText(int16_t month, int16_t day, int16_t year);

// Whole days from 31 December of the last year of the previous century.
int32_t DaysIntoCentury(std::string_view dateText);

struct ScheduleNumbers {
  int32_t centuryDays = 0;
  float centuryWeeks = 0.0f;
  int16_t weekOfYear = 1;     // 1..52
  int16_t weekOfQuarter = 1;  // 1..13
  int16_t cycleWeek = 1;      // 1..5
};

// The schedule numbers of a date text.
ScheduleNumbers ComputeSchedule(std::string_view dateText);

// The quarter (1..4) that a week of the year belongs to, counted the way
// weekOfQuarter is: (weekOfYear div 13) mod 4 + 1. Week 52 begins quarter
// 1, weeks 13, 26 and 39 begin quarters 2, 3 and 4 (each the week whose
// weekOfQuarter is 1).
int16_t QuarterOfYear(int16_t weekOfYear);

// Today's date as a date text.
std::string TodayText(platform::Clock& clock);

}  // namespace calendar
